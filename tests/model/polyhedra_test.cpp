// Coordination polyhedra from ligand sets, and the lattice-plane vertex order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model_globals.h"
#include "polyhedra.h"
#include "view_services.h"

namespace {

constexpr double kPiThird() { return 3.14159265358979323846 / 3; }

struct P3 {
    float x, y, z;
};

// One centre at c with the given ligands; builds the polyhedra.
void build(const std::vector<P3> &ligands, P3 c = {0.3f, 0.2f, 0.1f})
{
    nAtom = 1;
    std::memset(&lAtom[0], 0, sizeof lAtom[0]);
    lAtom[0].color[0] = 0.25f;
    nXYZ = 1 + static_cast<int>(ligands.size());
    m[0] = atomtag{};
    m[0].x = c.x;
    m[0].y = c.y;
    m[0].z = c.z;
    m[0].nnb = static_cast<int16_t>(ligands.size());
    for (std::size_t i = 0; i < ligands.size(); ++i) {
        m[i + 1] = atomtag{};
        m[i + 1].x = c.x + ligands[i].x;
        m[i + 1].y = c.y + ligands[i].y;
        m[i + 1].z = c.z + ligands[i].z;
        m[0].nb[i] = static_cast<int16_t>(i + 1);
    }
    poly_list[0] = 0;
    nPoly = 1;
    makePoly1();
}

void expect_closed_outward(const polygontag &poly)
{
    for (int f = 0; f < poly.nf; ++f) {
        const polyfacetag &face = poly.face[f];
        const float *nrm = face.normal;
        // The normal points away from the centre and every other vertex of
        // the face lies in its plane.
        EXPECT_GT(nrm[0] * face.v[0][0] + nrm[1] * face.v[0][1] + nrm[2] * face.v[0][2], 0) << f;
        for (int v = 1; v < face.nv; ++v) {
            const float d[3] = {face.v[v][0] - face.v[0][0], face.v[v][1] - face.v[0][1], face.v[v][2] - face.v[0][2]};
            EXPECT_NEAR(nrm[0] * d[0] + nrm[1] * d[1] + nrm[2] * d[2], 0, 1e-5);
        }
    }
}

// A closed hull with every face drawn anticlockwise from outside: each edge
// runs once in each direction, in the two faces that share it.
void expect_closed_surface(const polygontag &poly)
{
    std::map<std::vector<float>, int> edges;
    for (int f = 0; f < poly.nf; ++f) {
        const polyfacetag &face = poly.face[f];
        for (int v = 0; v < face.nv; ++v) {
            const float *a = face.v[v], *b = face.v[(v + 1) % face.nv];
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
    }
    for (const auto &e : edges) {
        EXPECT_EQ(e.second, 1) << "an edge drawn twice the same way";
        const std::vector<float> &k = e.first;
        EXPECT_EQ(edges.count({k[3], k[4], k[5], k[0], k[1], k[2]}), 1u) << "an edge of one face only";
    }
}

std::vector<P3> sphere_points(int count, float r)
{
    std::vector<P3> pts;
    for (int i = 0; i < count; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / count, t = i * 2.399963229728653;
        const double s = std::sqrt(1 - z * z);
        pts.push_back({static_cast<float>(r * s * std::cos(t)), static_cast<float>(r * s * std::sin(t)),
                       static_cast<float>(r * z)});
    }
    return pts;
}

}  // namespace

TEST(Polyhedra, HullFaces)
{
    const float a = 0.2f;
    struct Case {
        const char *name;
        std::vector<P3> ligands;
        int faces, vertices;
    } cases[] = {
        {"octahedron", {{a, 0, 0}, {-a, 0, 0}, {0, a, 0}, {0, -a, 0}, {0, 0, a}, {0, 0, -a}}, 8, 3},
        {"tetrahedron", {{a, a, a}, {a, -a, -a}, {-a, a, -a}, {-a, -a, a}}, 4, 3},
        {"cube",
         {{a, a, a}, {a, a, -a}, {a, -a, a}, {a, -a, -a}, {-a, a, a}, {-a, a, -a}, {-a, -a, a}, {-a, -a, -a}},
         6, 4},
    };
    for (const Case &c : cases) {
        build(c.ligands);
        ASSERT_EQ(tp.count(), 1) << c.name;
        const polygontag &poly = tp[0];
        EXPECT_EQ(poly.nf, c.faces) << c.name;
        for (int f = 0; f < poly.nf; ++f) EXPECT_EQ(poly.face[f].nv, c.vertices) << c.name;
        expect_closed_outward(poly);
        expect_closed_surface(poly);
        EXPECT_EQ(poly.state, 'y');
        EXPECT_FLOAT_EQ(poly.center[0], 0.3f);
        EXPECT_FLOAT_EQ(poly.color[0], 0.25f);
    }
}

// Three ligands on a line span no plane. An octahedron with one more ligand
// beyond +x (so -x, +x and 2x are collinear and +x lies inside the hull)
// has the eight triangles -x/2x with +-y, +-z, and no face of all ligands.
TEST(Polyhedra, CollinearLigandsMakeNoFace)
{
    const float a = 0.2f;
    build({{a, 0, 0}, {-a, 0, 0}, {0, a, 0}, {0, -a, 0}, {0, 0, a}, {0, 0, -a}, {2 * a, 0, 0}});
    ASSERT_EQ(tp.count(), 1);
    EXPECT_EQ(tp[0].nf, 8);
    for (int f = 0; f < tp[0].nf; ++f) {
        EXPECT_EQ(tp[0].face[f].nv, 3) << f;
        for (int v = 0; v < tp[0].face[f].nv; ++v) EXPECT_NE(tp[0].face[f].v[v][0], a) << "+x is inside the hull";
    }
    expect_closed_outward(tp[0]);
}

// Seventy ligands in one plane (a 7 x 10 grid, with rows of collinear
// ligands) give one face holding every ligand.
TEST(Polyhedra, FlatLigandSetIsOneFace)
{
    std::vector<P3> grid;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 10; ++j) grid.push_back({0.1f * (i - 3), 0.1f * (j - 4.5f), 0.05f});
    build(grid);
    ASSERT_EQ(tp.count(), 1);
    ASSERT_EQ(tp[0].nf, 1);
    ASSERT_EQ(tp[0].face[0].nv, MAX_LIGANDS);
    // Every ligand is a corner, once.
    std::set<std::vector<float>> want, got;
    for (const P3 &g : grid) want.insert({(0.3f + g.x) - 0.3f, (0.2f + g.y) - 0.2f, (0.1f + g.z) - 0.1f});
    for (int v = 0; v < MAX_LIGANDS; ++v) {
        const float *c = tp[0].face[0].v[v];
        got.insert({c[0], c[1], c[2]});
    }
    EXPECT_EQ(got, want);
}

TEST(Polyhedra, SquarePlanarIsOneFace)
{
    const float a = 0.2f;
    build({{a, 0, 0}, {0, a, 0}, {-a, 0, 0}, {0, -a, 0}});
    ASSERT_EQ(tp[0].nf, 1);
    EXPECT_EQ(tp[0].face[0].nv, 4);
    // Drawn round the square, never across it: consecutive vertices are
    // neighbours at distance a*sqrt(2).
    const polyfacetag &f = tp[0].face[0];
    for (int v = 0; v < 4; ++v) {
        const float *p = f.v[v], *q = f.v[(v + 1) % 4];
        EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), a * std::sqrt(2.0f), 1e-6);
    }
}

TEST(Polyhedra, LigandOrderByZThenYThenX)
{
    float lig[3][MAX_LIGANDS] = {};
    const float pts[5][3] = {{1, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0}};
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 3; ++k) lig[k][c] = pts[c][k];
    sort_by_XYZ1(lig, 5);
    const float want[5][3] = {{0, 0, 1}, {2, 1, 0}, {0, 1, 0}, {3, 0, 0}, {1, 0, 0}};
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(lig[k][c], want[c][k]) << c;
}

TEST(Polyhedra, NearestPointTieTakesEarliest)
{
    float pt[3] = {0, 0, 0};
    float pts[3][3] = {{2, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(find_next_v1(pt, pts, 3), 1);
}

TEST(Polyhedra, FaceCapAt50)
{
    // 40 points on a sphere have a hull of 2*40-4 = 76 triangles.
    testing::internal::CaptureStdout();
    build(sphere_points(40, 0.2f));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(tp.count(), 1);
    EXPECT_EQ(tp[0].nf, MAX_POLY_FACES);
    expect_closed_outward(tp[0]);
    EXPECT_NE(out.find("MAX_POLY_FACES=50"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(54, '=')), std::string::npos);
}

TEST(Polyhedra, SeventyLigandsStayInsideTheTables)
{
    testing::internal::CaptureStdout();
    build(sphere_points(MAX_LIGANDS, 0.2f));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(tp[0].nf, MAX_POLY_FACES);
}

namespace {

// The faces by the plain rule, triple by triple: the vertex sets in the
// order found (triples of a found face and collinear triples passed over, a
// plane with ligands on both sides refused, a vertex set found again
// dropped, at most MAX_POLY_FACES).
std::vector<std::set<int>> faces_by_rule(float lig[3][MAX_LIGANDS], int count)
{
    std::vector<std::set<int>> faces;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            for (int k = j + 1; k < count; ++k) {
                bool known = false;
                for (const auto &f : faces) known = known || (f.count(i) && f.count(j) && f.count(k));
                if (known) continue;
                float e1[3], e2[3], nrm[3];
                for (int a = 0; a < 3; ++a) {
                    e1[a] = lig[a][j] - lig[a][i];
                    e2[a] = lig[a][k] - lig[a][i];
                }
                nrm[0] = e1[1] * e2[2] - e1[2] * e2[1];
                nrm[1] = e1[2] * e2[0] - e1[0] * e2[2];
                nrm[2] = e1[0] * e2[1] - e1[1] * e2[0];
                double nn = 0, l1 = 0, l2 = 0;
                for (int a = 0; a < 3; ++a) {
                    nn += static_cast<double>(nrm[a]) * nrm[a];
                    l1 += static_cast<double>(e1[a]) * e1[a];
                    l2 += static_cast<double>(e2[a]) * e2[a];
                }
                if (!(nn > 1e-12 * l1 * l2)) continue;
                std::set<int> members{i, j, k};
                int off = 0, sides = 0;
                for (int v = 0; v < count; ++v) {
                    if (v == i || v == j || v == k) continue;
                    double w = 0;
                    for (int a = 0; a < 3; ++a) w += static_cast<double>(nrm[a]) * (lig[a][v] - lig[a][i]);
                    if (std::fabs(w) < 1e-5) {
                        members.insert(v);
                    } else {
                        ++off;
                        sides += w >= 0 ? 1 : -1;
                    }
                }
                if (off != std::abs(sides)) continue;
                bool twice = false;
                for (const auto &f : faces) twice = twice || f == members;
                if (twice) continue;
                if (static_cast<int>(faces.size()) == MAX_POLY_FACES) return faces;
                faces.push_back(members);
            }
    return faces;
}

}  // namespace

// The search passes over triples that a ligand on either side of an earlier
// cutting plane settles; that must change no face. Ligand sets with inner
// ligands, with many ligands in one plane and with more faces than a record
// holds give the faces of the plain rule, in its order.
TEST(Polyhedra, FacesFollowThePlainRule)
{
    std::vector<std::vector<P3>> sets;
    std::vector<P3> grid;  // a 3 x 4 x 5 block of a lattice: corners, edges, faces and inner points
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 5; ++k) grid.push_back({0.1f * i - 0.1f, 0.1f * j - 0.15f, 0.1f * k - 0.2f});
    sets.push_back(grid);
    std::vector<P3> cloud;  // a random cloud: most ligands inside the hull
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f - 0.5f;
    };
    for (int i = 0; i < MAX_LIGANDS; ++i) cloud.push_back({next(), next(), next()});
    sets.push_back(cloud);
    std::vector<P3> ball = sphere_points(24, 0.2f);  // convex, and one ligand inside
    ball.push_back({0.01f, 0.02f, 0.0f});
    sets.push_back(ball);
    // Few ligands: a cloud of seven, and a cube with one corner pushed in
    // and a ligand inside (the search tests every triple in full).
    sets.emplace_back(cloud.begin(), cloud.begin() + 7);
    sets.push_back({{0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, -0.2f}, {0.2f, -0.2f, 0.2f}, {0.2f, -0.2f, -0.2f},
                    {-0.2f, 0.2f, 0.2f}, {-0.2f, 0.2f, -0.2f}, {-0.1f, -0.1f, 0.1f}, {0.0f, 0.01f, -0.02f}});
    for (std::size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(s);
        const int count = static_cast<int>(sets[s].size());
        float lig[3][MAX_LIGANDS];
        for (int c = 0; c < count; ++c) {
            lig[0][c] = sets[s][c].x;
            lig[1][c] = sets[s][c].y;
            lig[2][c] = sets[s][c].z;
        }
        sort_by_XYZ1(lig, count);
        const std::vector<std::set<int>> want = faces_by_rule(lig, count);
        testing::internal::CaptureStdout();
        search_poly_face(nullptr, lig, count);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(p.nf, static_cast<int>(want.size()));
        for (int f = 0; f < p.nf; ++f) {
            std::set<int> got;
            for (int v = 0; v < p.face[f].nv; ++v) {
                int column = -1;
                for (int c = 0; c < count && column < 0; ++c)
                    if (lig[0][c] == p.face[f].v[v][0] && lig[1][c] == p.face[f].v[v][1] && lig[2][c] == p.face[f].v[v][2])
                        column = c;
                got.insert(column);
            }
            EXPECT_EQ(got, want[f]) << "face " << f;
        }
    }
}

// The face search of one rebuild tests at most MAX_FACE_TRIPLES ligand
// triples: of 220 centres sharing 70 ligands (54740 triples each) the first
// 219 get their polyhedron, the last one none, and the limit is named.
TEST(Polyhedra, TripleBoundLeavesLastPolyhedraWithoutFaces)
{
    std::vector<P3> grid;  // 70 ligands in one plane: one face, quickly found
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 10; ++j) grid.push_back({0.1f * (i - 3), 0.1f * (j - 4.5f), 0.05f});
    const int centres = 220, per = MAX_LIGANDS;
    ASSERT_EQ(MAX_FACE_TRIPLES / (per * (per - 1) * (per - 2) / 6), centres - 1);
    nAtom = 1;
    std::memset(&lAtom[0], 0, sizeof lAtom[0]);
    nXYZ = per + centres;
    for (int i = 0; i < nXYZ; ++i) m[i] = atomtag{};
    for (int i = 0; i < per; ++i) {
        m[i].x = grid[i].x;
        m[i].y = grid[i].y;
        m[i].z = grid[i].z;
    }
    nPoly = 0;
    for (int c = per; c < nXYZ; ++c) {
        m[c].nnb = static_cast<int16_t>(per);
        for (int i = 0; i < per; ++i) m[c].nb[i] = static_cast<int16_t>(i);
        poly_list[nPoly++] = c;
    }
    testing::internal::CaptureStdout();
    makePoly1();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(tp.count(), centres);
    for (int k = 0; k < centres - 1; ++k) ASSERT_EQ(tp[k].nf, 1) << k;
    EXPECT_EQ(tp[centres - 1].nf, 0);
    EXPECT_EQ(out, std::string(54, '=') +
                       "\nNumber of Polyhedron Corners out of Range (polyhedra left without faces)\n polyhedra=1\n"
                       " MAX_FACE_TRIPLES=12000000\n" +
                       std::string(54, '=') + "\n");
}

// The records of one rebuild, face by face: a square pyramid (four
// triangles and the square base) and a tetrahedron, each face's corners in
// drawing order (numbers of the centre's ligands) and its normal, as the
// search has always given them. Each record keeps its own faces after the
// next polyhedron is searched.
TEST(Polyhedra, RecordsKeepFaceCornerAndNormalOrder)
{
    struct Face {
        std::vector<int> corners;
        float normal[3];
    };
    struct Poly {
        P3 centre;
        std::vector<P3> ligands;
        std::vector<Face> faces;
    } polys[] = {
        {{0.3f, 0.2f, 0.1f},
         {{0.21f, 0.02f, -0.05f}, {-0.01f, 0.19f, -0.05f}, {-0.2f, -0.01f, -0.05f}, {0.0f, -0.22f, -0.05f},
          {0.01f, 0.0f, 0.2f}},
         {{{0, 1, 4}, {0.0425000042f, 0.0549999997f, 0.0383999944f}},
          {{4, 1, 2}, {-0.0500000045f, 0.0475000106f, 0.0400999933f}},
          {{3, 0, 4}, {0.0600000061f, -0.0525000021f, 0.0437999964f}},
          {{4, 2, 3}, {-0.0525000058f, -0.0500000082f, 0.0460999981f}},
          {{0, 3, 2, 1}, {0.0f, 0.0f, -0.0798999965f}}}},
        {{-0.4f, 0.6f, 0.25f},
         {{0.15f, 0.1f, 0.12f}, {0.1f, -0.16f, -0.1f}, {-0.14f, 0.12f, -0.09f}, {-0.11f, -0.1f, 0.15f}},
         {{{0, 2, 3}, {-0.0414000116f, 0.0633000061f, 0.0632000118f}},
          {{1, 0, 3}, {0.0518000126f, -0.058699999f, 0.057599999f}},
          {{3, 2, 1}, {-0.0693999976f, -0.0579000041f, -0.0443999991f}},
          {{0, 1, 2}, {0.0590000041f, 0.0533000045f, -0.0764000118f}}}},
    };
    nAtom = 1;
    std::memset(&lAtom[0], 0, sizeof lAtom[0]);
    int at = 0;
    nPoly = 0;
    for (const Poly &q : polys) {
        const int c = at++;
        m[c] = atomtag{};
        m[c].x = q.centre.x;
        m[c].y = q.centre.y;
        m[c].z = q.centre.z;
        m[c].nnb = static_cast<int16_t>(q.ligands.size());
        for (std::size_t i = 0; i < q.ligands.size(); ++i) {
            m[at] = atomtag{};
            m[at].x = q.centre.x + q.ligands[i].x;
            m[at].y = q.centre.y + q.ligands[i].y;
            m[at].z = q.centre.z + q.ligands[i].z;
            m[c].nb[i] = static_cast<int16_t>(at++);
        }
        poly_list[nPoly++] = c;
    }
    nXYZ = at;
    makePoly1();
    ASSERT_EQ(tp.count(), 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Poly &q = polys[k];
        const polygontag &rec = tp[k];
        const atomtag &c = m[poly_list[k]];
        EXPECT_EQ(rec.center[0], c.x);
        ASSERT_EQ(rec.nf, static_cast<int>(q.faces.size()));
        for (int f = 0; f < rec.nf; ++f) {
            const Face &want = q.faces[f];
            const polyfacetag &face = rec.face[f];
            ASSERT_EQ(face.nv, static_cast<int>(want.corners.size())) << "face " << f;
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(face.normal[i], want.normal[i]) << "face " << f;
            for (int v = 0; v < face.nv; ++v) {
                const atomtag &l = m[c.nb[want.corners[v]]];
                EXPECT_EQ(face.v[v][0], l.x - c.x) << "face " << f << " corner " << v;
                EXPECT_EQ(face.v[v][1], l.y - c.y) << "face " << f << " corner " << v;
                EXPECT_EQ(face.v[v][2], l.z - c.z) << "face " << f << " corner " << v;
            }
        }
    }
}

// A made record gives each face its own corners, however many: faces of
// none, of three and of MAX_FACE_VERTICES; more than MAX_POLY_FACES faces
// are cut to that many.
TEST(Polyhedra, CreatedRecordGivesEachFaceItsOwnCorners)
{
    const int counts[] = {3, 0, MAX_FACE_VERTICES, 1};
    polygontag *rec = polygontag::create(4, counts);
    ASSERT_EQ(rec->nf, 4);
    for (int f = 0; f < 4; ++f) {
        ASSERT_EQ(rec->face[f].nv, counts[f]);
        for (int v = 0; v < counts[f]; ++v)
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(rec->face[f].v[v][i], 0.0f);
                rec->face[f].v[v][i] = static_cast<float>(1000 * f + 3 * v + i);
            }
    }
    for (int f = 0; f < 4; ++f)
        for (int v = 0; v < counts[f]; ++v)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(rec->face[f].v[v][i], static_cast<float>(1000 * f + 3 * v + i));
    tp.clear();
    tp.add(rec);  // the list frees the block
    std::vector<int> many(MAX_POLY_FACES + 5, 3);
    tp.add(polygontag::create(static_cast<int>(many.size()), many.data()));
    EXPECT_EQ(tp[1].nf, MAX_POLY_FACES);
    tp.clear();
}

TEST(Polyhedra, NoCentresLeaveListEmpty)
{
    build({{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}});
    nPoly = 0;
    makePoly1();
    EXPECT_EQ(tp.count(), 0);
}

namespace {
void set_plane(const std::vector<P3> &v, P3 normal)
{
    cPNum = static_cast<int>(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        cPlane1[i][0] = v[i].x;
        cPlane1[i][1] = v[i].y;
        cPlane1[i][2] = v[i].z;
    }
    Normal[0] = normal.x;
    Normal[1] = normal.y;
    Normal[2] = normal.z;
}
}  // namespace

TEST(Polyhedra, PlaneOutlineOrderedAnticlockwise)
{
    // A hexagon in the plane z = 0.5 with its vertices scrambled.
    std::vector<P3> hex;
    const int scramble[6] = {0, 3, 1, 5, 2, 4};
    for (int i : scramble)
        hex.push_back({static_cast<float>(std::cos(i * kPiThird())), static_cast<float>(std::sin(i * kPiThird())), 0.5f});
    set_plane(hex, {0, 0, 1});
    HKLordering();
    for (int i = 0; i < 6; ++i) {
        const double ang = std::atan2(cPlane1[i][1], cPlane1[i][0]);
        EXPECT_NEAR(std::remainder(ang - i * kPiThird(), 2 * 3.14159265358979), 0.0, 1e-5) << i;
    }
}

TEST(Polyhedra, PlaneOrderingEndsOnNonConvexOutline)
{
    // From the first vertex of this arrow no vertex has all others on its
    // left, so the convex test alone never makes progress; the ordering must
    // still end and keep every vertex.
    set_plane({{0, 0, 0}, {2, 0, 0}, {1, 0.3f, 0}, {1, 2, 0}}, {0, 0, 1});
    HKLordering();
    EXPECT_EQ(cPNum, 4);
    std::multiset<float> ys;
    for (int i = 0; i < 4; ++i) ys.insert(cPlane1[i][1]);
    EXPECT_EQ(ys, (std::multiset<float>{0, 0, 0.3f, 2}));
}
