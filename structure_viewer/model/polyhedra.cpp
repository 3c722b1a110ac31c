#include "polyhedra.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "bond_search.h"
#include "model_globals.h"
#include "view_services.h"

int face_list[MAX_POLY_FACES][MAX_FACE_VERTICES];
int n[MAX_FACE_VERTICES];
int n_list;

namespace {

// Set when a hull had more faces than a polyhedron record holds.
int g_faces_cut;

// The faces and corners of the scratch polyhedron p, the corners of its
// faces one after another. Only the part a polyhedron uses is touched.
polyfacetag g_scratch_faces[MAX_POLY_FACES];
polycornertag g_scratch_corners[MAX_POLY_FACES * MAX_FACE_VERTICES];

// Points p at the scratch faces (p is the one record not made by create).
void use_scratch_faces()
{
    if (p.face != g_scratch_faces) {
        p.face = g_scratch_faces;
        p.nf = 0;
    }
}

int clamped(int value, int hi) { return value < 0 ? 0 : value > hi ? hi : value; }

// A set of ligand columns, one bit each.
struct BitSet128 {
    std::uint64_t w[2];
    void clear() { w[0] = w[1] = 0; }
    void set(int i) { w[i >> 6] |= std::uint64_t{1} << (i & 63); }
    bool operator==(const BitSet128 &o) const { return w[0] == o.w[0] && w[1] == o.w[1]; }
};
static_assert(MAX_LIGANDS <= 128 && MAX_POLY_FACES <= 64, "a ligand number fits a BitSet128, a face number a word");

void cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void column(float lig[3][MAX_LIGANDS], int c, float out[3])
{
    out[0] = lig[0][c];
    out[1] = lig[1][c];
    out[2] = lig[2][c];
}

// One stable insertion pass, descending by row r.
void insertion_pass(float lig[3][MAX_LIGANDS], int count, int r)
{
    for (int i = 1; i < count; ++i) {
        float col[3];
        column(lig, i, col);
        int j = i;
        while (j > 0 && lig[r][j - 1] < col[r]) {
            for (int k = 0; k < 3; ++k) lig[k][j] = lig[k][j - 1];
            --j;
        }
        for (int k = 0; k < 3; ++k) lig[k][j] = col[k];
    }
}

}  // namespace

polygontag *polygontag::create(int nf, const int *corners)
{
    static_assert(sizeof(polygontag) % alignof(polyfacetag) == 0 && sizeof(polyfacetag) % alignof(polycornertag) == 0,
                  "the faces and corners follow the record in its block");
    nf = clamped(nf, MAX_POLY_FACES);
    std::size_t total = 0;
    for (int f = 0; f < nf; ++f) total += static_cast<std::size_t>(clamped(corners[f], MAX_FACE_VERTICES));
    void *block = ::operator new(sizeof(polygontag) + static_cast<std::size_t>(nf) * sizeof(polyfacetag) +
                                 total * sizeof(polycornertag));
    auto *rec = new (block) polygontag;
    auto *faces = reinterpret_cast<polyfacetag *>(reinterpret_cast<unsigned char *>(block) + sizeof(polygontag));
    auto *next = reinterpret_cast<polycornertag *>(faces + nf);
    for (int f = 0; f < nf; ++f) {
        polyfacetag *face = new (faces + f) polyfacetag;
        face->nv = clamped(corners[f], MAX_FACE_VERTICES);
        face->v = next;
        for (int v = 0; v < face->nv; ++v) new (next + v) polycornertag{{0, 0, 0}};
        next += face->nv;
    }
    rec->nf = nf;
    rec->face = nf > 0 ? faces : nullptr;
    return rec;
}

void sort_by_XYZ1(float lig[3][MAX_LIGANDS], int count)
{
    if (count > MAX_LIGANDS) count = MAX_LIGANDS;
    insertion_pass(lig, count, 0);
    insertion_pass(lig, count, 1);
    insertion_pass(lig, count, 2);
}

int find_next_v1(float pt[3], float pts[][3], int count)
{
    double best = 1000000.0;
    int idx = 0;
    for (int i = 0; i < count; ++i) {
        const double dx = pts[i][0] - pt[0], dy = pts[i][1] - pt[1], dz = pts[i][2] - pt[2];
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            idx = i;
        }
    }
    return idx;
}

int check_dubl_poly_face(int *list, int count)
{
    for (int f = 0; f < p.nf && f < MAX_POLY_FACES && p.face; ++f) {
        if (p.face[f].nv != count) continue;
        bool all = true;
        for (int v = 0; v < count && all; ++v) {
            bool found = false;
            for (int w = 0; w < count && !found; ++w) found = face_list[f][v] == list[w];
            all = found;
        }
        if (all) return count;
    }
    return 0;
}

void sort_poly_face(float lig[3][MAX_LIGANDS])
{
    use_scratch_faces();
    const int f = p.nf;
    if (f < 0 || f >= MAX_POLY_FACES || n_list < 1) return;
    const int total = n_list < MAX_FACE_VERTICES ? n_list : MAX_FACE_VERTICES;
    face_list[f][0] = n[0];
    int nv = 1;
    // The candidates not placed yet, in the order of n.
    int left[MAX_FACE_VERTICES];
    int nleft = 0;
    for (int c = 1; c < total; ++c) left[nleft++] = c;
    float pts[MAX_FACE_VERTICES][3];
    while (nleft > 0) {
        // The last candidate is the nearest of one.
        int pick = 0;
        if (nleft > 1) {
            float last[3];
            column(lig, face_list[f][nv - 1], last);
            for (int i = 0; i < nleft; ++i) column(lig, n[left[i]], pts[i]);
            pick = find_next_v1(last, pts, nleft);
        }
        face_list[f][nv++] = n[left[pick]];
        for (int i = pick + 1; i < nleft; ++i) left[i - 1] = left[i];
        --nleft;
    }
    p.face[f].nv = nv;
    float nrm[3] = {0, 0, 0};
    if (nv >= 3) {
        float p0[3], p1[3], p2[3], e1[3], e2[3];
        column(lig, face_list[f][0], p0);
        column(lig, face_list[f][1], p1);
        column(lig, face_list[f][2], p2);
        for (int k = 0; k < 3; ++k) {
            e1[k] = p1[k] - p0[k];
            e2[k] = p2[k] - p0[k];
        }
        cross(e1, e2, nrm);
        if (nrm[0] * p0[0] + nrm[1] * p0[1] + nrm[2] * p0[2] < 0) {
            for (int a = 0, b = nv - 1; a < b; ++a, --b) {
                const int t = face_list[f][a];
                face_list[f][a] = face_list[f][b];
                face_list[f][b] = t;
            }
            for (float &c : nrm) c = -c;
        }
    }
    for (int k = 0; k < 3; ++k) p.face[f].normal[k] = nrm[k];
}

void search_poly_face(float * /*unused*/, float lig[3][MAX_LIGANDS], int count)
{
    if (count > MAX_LIGANDS) count = MAX_LIGANDS;
    if (count < 0) count = 0;
    use_scratch_faces();
    p.nf = 0;
    // The ligands of each face found so far (set as the face is stored). A
    // triple whose three ligands all lie on one found face spans that face's
    // plane again and is passed over; otherwise a flat or nearly flat ligand
    // set (every triple in the one plane) costs a full comparison per triple.
    BitSet128 on_face[MAX_POLY_FACES];
    // The same by ligand: the found faces each ligand lies on, one bit a
    // face (tested for every triple, so one word).
    std::uint64_t faces_of[MAX_LIGANDS];
    for (int v = 0; v < count; ++v) faces_of[v] = 0;
    // Most triples span a plane that cuts the set. A ligand on each side
    // settles such a triple without the pass over every ligand (which would
    // find the same: these tests only skip). The ligands tried first: one
    // above and one below the last plane that cut the set (the planes of
    // neighbouring triples differ little), then the set's extremes along the
    // axis and the diagonal nearest the plane's normal. Of a few ligands
    // (a tetrahedron, an octahedron, a cube) the pass itself is shorter than
    // these tries.
    const bool guided = count > 8;
    int above_at = -1, below_at = -1;
    int axis_hi[3] = {0, 0, 0}, axis_lo[3] = {0, 0, 0}, diag_hi[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int v = 1; v < count && guided; ++v) {
        for (int k = 0; k < 3; ++k) {
            if (lig[k][v] > lig[k][axis_hi[k]]) axis_hi[k] = v;
            if (lig[k][v] < lig[k][axis_lo[k]]) axis_lo[k] = v;
        }
        for (int d = 0; d < 8; ++d) {
            const auto along = [&](int u) {
                return (d & 1 ? lig[0][u] : -lig[0][u]) + (d & 2 ? lig[1][u] : -lig[1][u]) +
                       (d & 4 ? lig[2][u] : -lig[2][u]);
            };
            if (along(v) > along(diag_hi[d])) diag_hi[d] = v;
        }
    }
    bool full = false;
    for (int i1 = 0; i1 < count && !full; ++i1)
        for (int i2 = i1 + 1; i2 < count && !full; ++i2)
            for (int i3 = i2 + 1; i3 < count && !full; ++i3) {
                if ((faces_of[i1] & faces_of[i2] & faces_of[i3]) != 0) continue;
                float a[3], b[3], c[3], e1[3], e2[3], nrm[3];
                column(lig, i1, a);
                column(lig, i2, b);
                column(lig, i3, c);
                for (int k = 0; k < 3; ++k) {
                    e1[k] = b[k] - a[k];
                    e2[k] = c[k] - a[k];
                }
                cross(e1, e2, nrm);
                // Three ligands on a line span no plane: every other ligand
                // would count as lying in it.
                const double nn = static_cast<double>(nrm[0]) * nrm[0] + static_cast<double>(nrm[1]) * nrm[1] +
                                  static_cast<double>(nrm[2]) * nrm[2];
                const double l1 = static_cast<double>(e1[0]) * e1[0] + static_cast<double>(e1[1]) * e1[1] +
                                  static_cast<double>(e1[2]) * e1[2];
                const double l2 = static_cast<double>(e2[0]) * e2[0] + static_cast<double>(e2[1]) * e2[1] +
                                  static_cast<double>(e2[2]) * e2[2];
                if (!(nn > 1e-12 * l1 * l2)) continue;
                // Side of ligand v: 0 in the plane, 1 above, -1 below.
                const auto side = [&](int v) {
                    const double w = static_cast<double>(nrm[0]) * (lig[0][v] - a[0]) +
                                     static_cast<double>(nrm[1]) * (lig[1][v] - a[1]) +
                                     static_cast<double>(nrm[2]) * (lig[2][v] - a[2]);
                    return std::fabs(w) < 1e-5 ? 0 : w >= 0 ? 1 : -1;
                };
                const auto other = [&](int v) { return v >= 0 && v != i1 && v != i2 && v != i3; };
                if (guided) {
                    int seen = 0;  // 1: a ligand above, 2: one below
                    const auto look = [&](int v) {
                        if (!other(v)) return;
                        const int sv = side(v);
                        seen |= sv > 0 ? 1 : sv < 0 ? 2 : 0;
                    };
                    look(above_at);
                    look(below_at);
                    if (seen != 3) {
                        const float x = std::fabs(nrm[0]), y = std::fabs(nrm[1]), z = std::fabs(nrm[2]);
                        const int k = x >= y && x >= z ? 0 : y >= z ? 1 : 2;
                        look(axis_hi[k]);
                        look(axis_lo[k]);
                    }
                    if (seen != 3) {
                        const int d = (nrm[0] >= 0 ? 1 : 0) | (nrm[1] >= 0 ? 2 : 0) | (nrm[2] >= 0 ? 4 : 0);
                        look(diag_hi[d]);
                        look(diag_hi[7 - d]);
                    }
                    if (seen == 3) continue;
                }
                n[0] = i1;
                n[1] = i2;
                n[2] = i3;
                n_list = 3;
                int first_above = -1, first_below = -1;
                for (int v = 0; v < count && (first_above < 0 || first_below < 0); ++v) {
                    if (v == i1 || v == i2 || v == i3) continue;
                    const int s = side(v);
                    if (s == 0) {
                        if (n_list < MAX_FACE_VERTICES) n[n_list++] = v;
                    } else if (s > 0) {
                        if (first_above < 0) first_above = v;
                    } else if (first_below < 0) {
                        first_below = v;
                    }
                }
                // Ligands on both sides: the plane cuts the polyhedron.
                if (first_above >= 0 && first_below >= 0) {
                    above_at = first_above;
                    below_at = first_below;
                    continue;
                }
                BitSet128 members;
                members.clear();
                for (int v = 0; v < n_list; ++v) members.set(n[v]);
                bool twice = false;
                for (int f = 0; f < p.nf && !twice; ++f) twice = on_face[f] == members;
                if (twice) continue;
                if (p.nf >= MAX_POLY_FACES) {
                    g_faces_cut = 1;
                    full = true;
                    break;
                }
                sort_poly_face(lig);
                on_face[p.nf] = members;
                for (int v = 0; v < n_list; ++v) faces_of[n[v]] |= std::uint64_t{1} << p.nf;
                ++p.nf;
            }
    polycornertag *next = g_scratch_corners;
    for (int f = 0; f < p.nf; ++f) {
        polyfacetag &face = p.face[f];
        face.v = next;
        for (int v = 0; v < face.nv; ++v) column(lig, face_list[f][v], face.v[v]);
        next += face.nv;
    }
}

void makePoly1()
{
    tp.clear();
    g_faces_cut = 0;
    use_scratch_faces();
    int cut_polys = 0, unsearched = 0;
    long long triples = 0;
    float lig[3][MAX_LIGANDS];
    const int np = nPoly < MAX_POLYHEDRA ? nPoly : MAX_POLYHEDRA;
    if (np > 0) tp.reserve(static_cast<std::size_t>(np));
    for (int k = 0; k < np; ++k) {
        const int c = poly_list[k];
        int count = 0;
        if (c >= 0 && c < nXYZ && c < MAX_NUM_OF_ATOMS) {
            const int nn = m[c].nnb < MAX_LIGANDS ? m[c].nnb : MAX_LIGANDS;
            for (int j = 0; j < nn; ++j) {
                const int a = m[c].nb[j];
                if (a < 0 || a >= nXYZ) continue;
                const float d[3] = {m[a].x - m[c].x, m[a].y - m[c].y, m[a].z - m[c].z};
                // Atoms that share a site (Mg and Al of a mixed site) are one
                // corner of the polyhedron.
                bool shared = false;
                for (int q = 0; q < count && !shared; ++q)
                    shared = std::fabs(lig[0][q] - d[0]) < 1e-6f && std::fabs(lig[1][q] - d[1]) < 1e-6f &&
                             std::fabs(lig[2][q] - d[2]) < 1e-6f;
                if (shared) continue;
                lig[0][count] = d[0];
                lig[1][count] = d[1];
                lig[2][count] = d[2];
                ++count;
            }
        }
        sort_by_XYZ1(lig, count);
        g_faces_cut = 0;
        const long long mine = static_cast<long long>(count) * (count - 1) * (count - 2) / 6;
        if (triples + mine <= MAX_FACE_TRIPLES) {
            triples += mine;
            search_poly_face(nullptr, lig, count);
        } else {
            ++unsearched;
            p.nf = 0;
        }
        if (g_faces_cut) ++cut_polys;
        // The record holds only the faces and corners in use, in one block,
        // so rebuilds of many small polyhedra touch little memory.
        int corners[MAX_POLY_FACES];
        int total = 0;
        for (int f = 0; f < p.nf; ++f) total += corners[f] = p.face[f].nv;
        polygontag *rec = polygontag::create(p.nf, corners);
        for (int f = 0; f < p.nf; ++f) std::memcpy(rec->face[f].normal, p.face[f].normal, sizeof p.face[f].normal);
        // The scratch corners, like the record's, run face after face.
        if (total > 0) std::memcpy(rec->face[0].v, p.face[0].v, static_cast<std::size_t>(total) * sizeof(polycornertag));
        rec->state = 'y';
        if (c >= 0 && c < nXYZ && c < MAX_NUM_OF_ATOMS) {
            const int s = m[c].site;
            for (int i = 0; i < 3; ++i)
                rec->color[i] = (s >= 0 && s < nAtom && s < MAX_ATOMS_IN_ASYMM) ? lAtom[s].color[i] : 0.5f;
            rec->center[0] = m[c].x;
            rec->center[1] = m[c].y;
            rec->center[2] = m[c].z;
        }
        tp.add(rec);
    }
    if (cut_polys > 0)
        report_named_limit("Number of Polyhedron Faces out of Range (further faces dropped)", "polyhedra", cut_polys,
                           "MAX_POLY_FACES", MAX_POLY_FACES);
    if (unsearched > 0)
        report_named_limit("Number of Polyhedron Corners out of Range (polyhedra left without faces)", "polyhedra",
                           unsearched, "MAX_FACE_TRIPLES", static_cast<int>(MAX_FACE_TRIPLES));
}

void HKLordering()
{
    const int cnt = cPNum < 9 ? cPNum : 9;
    if (cnt < 3) return;
    float src[9][3];
    std::memcpy(src, cPlane1, sizeof src);
    int order[9];
    bool used[9] = {};
    int nord = 1;
    order[0] = 0;
    used[0] = true;
    int cur = 0;
    // Every pass appends at least one vertex, so at most cnt - 1 passes run.
    while (nord < cnt) {
        float d[9][3];
        for (int i = 0; i < cnt; ++i)
            for (int k = 0; k < 3; ++k) d[i][k] = src[i][k] - src[cur][k];
        const int pass_cur = cur;
        int best = -1, best_sum = -100;
        bool found = false;
        for (int i = 0; i < cnt && nord < cnt; ++i) {
            if (used[i]) continue;
            int sum = 0;
            for (int j = 0; j < cnt; ++j) {
                if (j == i || j == pass_cur) continue;
                float x[3];
                cross(d[i], d[j], x);
                sum += (x[0] * Normal[0] + x[1] * Normal[1] + x[2] * Normal[2]) >= 0 ? 1 : -1;
            }
            if (sum == cnt - 2) {
                order[nord++] = i;
                used[i] = true;
                cur = i;
                found = true;
            } else if (sum > best_sum) {
                best_sum = sum;
                best = i;
            }
        }
        // Rounding with nearly collinear vertices can leave no vertex that
        // passes the test: take the one closest to passing.
        if (!found && best >= 0) {
            order[nord++] = best;
            used[best] = true;
            cur = best;
        }
        if (!found && best < 0) break;
    }
    for (int i = 0; i < nord; ++i) std::memcpy(cPlane1[i], src[order[i]], sizeof cPlane1[i]);
}
