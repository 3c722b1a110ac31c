// Atom and vector glyphs, and the sphere, cylinder and cone geometry that
// every atom and bond of one tessellation shares.
#include "atom_glyphs.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "display_lists.h"
#include "matrix3.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "thermal_params.h"

// Holds the axes of the last atom given to make_th_ellips only, so the glyph must be drawn before
// the next call.
float termMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Indexed by site, not by displayed atom: symmetry-equivalent atoms overwrite the same entry,
// perhaps with the axes in another order.
ellipsoid_axes ellAtom[3000];
float V[3];
float VV[3][3];

namespace {

constexpr float kEps = 1.1920928955078125e-07f;
constexpr double kPi = 3.1415927;
constexpr double kTwoPi = 6.2831854;

// ---------------------------------------------------------- probability table

// Probability that a 3-D unit normal vector lies within radius r.
double chi3_cdf(double r)
{
    // Closed form of the radial integral. It is 0 at r = 0 and rises steadily towards 1, which the
    // bisection in probability_table relies on.
    return std::erf(r / std::sqrt(2.0)) - std::sqrt(2.0 / 3.14159265358979323846) * r * std::exp(-0.5 * r * r);
}

// radius[k] belongs to k + 1 percent, so radius[49] is the 50 percent radius, 1.5382.
struct probability_table {
    float radius[100];
    probability_table()
    {
        for (int k = 0; k < 99; ++k) {
            double p = (k + 1) / 100.0, lo = 0.0, hi = 10.0;
            // Halves the bracket 0..10 until it can shrink no further in double precision; the
            // result is then rounded to four decimals.
            for (int it = 0; it < 200; ++it) {
                double mid = 0.5 * (lo + hi);
                (chi3_cdf(mid) < p ? lo : hi) = mid;
            }
            radius[k] = float(std::round(0.5 * (lo + hi) * 10000.0) / 10000.0);
        }
        // A probability of exactly 1 has no finite radius, so the last entry is a fixed cut-off
        // and is not solved for.
        radius[99] = 5.9503f;
    }
};

const probability_table& table()
{
    // Built on the first call, so the bisection runs once and not at all if no ellipsoid is drawn.
    static const probability_table t;
    return t;
}

// ------------------------------------------------------------ geometry lists

enum geometry_kind { SOLID_SPHERE, WIRE_SPHERE, DOT_SPHERE, CYLINDER, CONE, BAND_SPHERE, UPPER_HALF, LOWER_HALF, ELLIPSES };

// Keyed by kind, slices, stacks and GLUT window. The window is part of the key because a list
// number means nothing in another window's context.
std::map<std::tuple<int, int, int, int>, GLuint>& list_cache()
{
    static std::map<std::tuple<int, int, int, int>, GLuint> cache;
    return cache;
}

// Lists 1 to 6 keep their fixed numbers: they are made (empty) before the
// first generated list, so glGenLists never hands them out.
void reserve_fixed_lists()
{
    for (GLuint n = 1; n <= 6; ++n)
        if (!glIsList(n)) {
            glNewList(n, GL_COMPILE);
            glEndList();
        }
}

int clamp_tess(int n, int lo) { return n < lo ? lo : (n > 500 ? 500 : n); }

// Point on the unit sphere with its poles on z: i runs from 0 at +z to stacks at -z, j runs around
// z. With 4 slices and 2 stacks, i = 1 and j = 1 give (0, 1, 0).
void sphere_point(int i, int j, int slices, int stacks, float p[3])
{
    double phi = kPi * i / stacks, theta = kTwoPi * j / slices;
    p[0] = float(std::sin(phi) * std::cos(theta));
    p[1] = float(std::sin(phi) * std::sin(theta));
    p[2] = float(std::cos(phi));
}

// On a unit sphere about the origin a point is its own normal; this would be wrong for any other
// shape.
void vertex_n(const float p[3])
{
    glNormal3fv(p);
    glVertex3fv(p);
}

void emit_wire_sphere(int slices, int stacks)
{
    float a[3], b[3];
    glBegin(GL_LINES);
    // Latitude rings leave out i = 0 and i = stacks, where a ring shrinks to a pole. Two stacks
    // give the equator alone, one stack gives no ring.
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            sphere_point(i, j, slices, stacks, a);
            sphere_point(i, j + 1, slices, stacks, b);
            vertex_n(a);
            vertex_n(b);
        }
    for (int j = 0; j < slices; ++j)
        for (int i = 0; i < stacks; ++i) {
            sphere_point(i, j, slices, stacks, a);
            sphere_point(i + 1, j, slices, stacks, b);
            vertex_n(a);
            vertex_n(b);
        }
    glEnd();
}

void emit_dot_sphere(int slices, int stacks)
{
    float p[3];
    glBegin(GL_POINTS);
    for (int i = 0; i <= stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            sphere_point(i, j, slices, stacks, p);
            vertex_n(p);
        }
    glEnd();
}

// Sphere with its poles on y, in latitude bands from..to-1 of half bands per
// hemisphere and `around` segments: the surface of the ellipsoid and of the
// partly occupied site.
void band_point(int w, int j, int half, int around, float p[3])
{
    // w runs from -half at y = -1 to half at y = +1, with 0 on the equator. For half = 2, w = 1 is
    // latitude 45 degrees, y = 0.7071.
    double phi = double(w) / half * kPi * 0.5, theta = kTwoPi * j / around;
    p[0] = float(std::cos(phi) * std::sin(theta));
    p[1] = float(std::sin(phi));
    p[2] = float(std::cos(phi) * std::cos(theta));
}

void emit_band_sphere(int half, int around, int from, int to)
{
    float a[3], b[3], c[3], d[3];
    glBegin(GL_TRIANGLES);
    for (int w = from; w < to; ++w)
        for (int j = 0; j < around; ++j) {
            band_point(w, j, half, around, a);
            band_point(w, j + 1, half, around, b);
            band_point(w + 1, j + 1, half, around, c);
            band_point(w + 1, j, half, around, d);
            // At the lower pole a and b coincide, and at the upper pole c and d do, so the
            // triangle that would have no area is dropped. Half = 2 with 8 segments around gives
            // 48 triangles for the whole sphere instead of 64.
            if (w != -half) {
                vertex_n(a);
                vertex_n(b);
                vertex_n(c);
            }
            if (w + 1 != half) {
                vertex_n(a);
                vertex_n(c);
                vertex_n(d);
            }
        }
    glEnd();
}

// The three principal ellipses of a unit ellipsoid, as line segments.
void emit_ellipses(int slices, int stacks)
{
    glBegin(GL_LINES);
    // Draws one unit circle of m segments, in the xz, yz or xy plane for which = 0, 1 or 2. No
    // normals are given, so the caller must turn lighting off.
    auto loop = [](int m, int which) {
        for (int t = 0; t < m; ++t)
            for (int e = 0; e < 2; ++e) {
                double th = double(t + e) / m * 6.2831854;
                double s = std::sin(th), c = std::cos(th);
                if (which == 0) glVertex3d(s, 0.0, c);
                else if (which == 1) glVertex3d(0.0, s, c);
                else glVertex3d(s, c, 0.0);
            }
    };
    loop(stacks, 0);
    loop(slices, 1);
    loop(slices, 2);
    glEnd();
}

// For the band kinds the two counts change roles: slices is the number of latitude bands from pole
// to pole and stacks the number of segments around. An odd count loses a band: 7 slices give half
// = 3, so six bands.
void emit_geometry(int kind, int slices, int stacks)
{
    switch (kind) {
    case SOLID_SPHERE: emit_solid_sphere(slices, stacks); break;
    case WIRE_SPHERE: emit_wire_sphere(slices, stacks); break;
    case DOT_SPHERE: emit_dot_sphere(slices, stacks); break;
    case CYLINDER: emit_cylinder(slices, stacks); break;
    case CONE: emit_cone(slices, stacks); break;
    case BAND_SPHERE: {
        int half = slices / 2 > 0 ? slices / 2 : 1;
        emit_band_sphere(half, stacks, -half, half);
        break;
    }
    case UPPER_HALF: {
        int half = slices / 2 > 0 ? slices / 2 : 1;
        emit_band_sphere(half, stacks, 0, half);
        break;
    }
    case LOWER_HALF: {
        int half = slices / 2 > 0 ? slices / 2 : 1;
        emit_band_sphere(half, stacks, -half, 0);
        break;
    }
    case ELLIPSES: emit_ellipses(slices, stacks); break;
    }
}

// Returns the cached list or compiles it. Clamping comes before the key is made, so requests for
// 1, 2 or 3 slices share one list. A cached list can be fetched even while another is being
// compiled; a missing one then yields 0, and calling list 0 draws nothing.
GLuint geometry_list(int kind, int slices, int stacks)
{
    slices = clamp_tess(slices, 3);
    stacks = clamp_tess(stacks, kind == BAND_SPHERE || kind == UPPER_HALF || kind == LOWER_HALF ? 3 : 1);
    auto key = std::make_tuple(kind, slices, stacks, glutGetWindow());
    auto& cache = list_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    // A list cannot be made while another is being compiled: the builders
    // prepare what they call first (prepare_glyph_lists).
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0) return 0;
    reserve_fixed_lists();
    GLuint id = glGenLists(1);
    glNewList(id, GL_COMPILE);
    emit_geometry(kind, slices, stacks);
    glEndList();
    cache[key] = id;
    return id;
}

// Reports a site whose tensor cannot be drawn, once for each set of values.
void report_flat_tensor(int site)
{
    static float reported[3000][6];
    static bool seen[3000];
    if (site < 0 || site >= 3000) return;
    // Only the last reported tensor of each site is kept, so a changed tensor is reported again,
    // and so is a return to earlier values.
    if (seen[site] && std::memcmp(reported[site], lAtom[site].aniso, sizeof reported[site]) == 0) return;
    seen[site] = true;
    std::memcpy(reported[site], lAtom[site].aniso, sizeof reported[site]);
    std::printf(" Atom %s: the displacement tensor is not positive definite; drawn as a sphere\n",
                lAtom[site].label);
}

}  // namespace

// ------------------------------------------------------------ shared geometry

void emit_solid_sphere(int slices, int stacks)
{
    slices = clamp_tess(slices, 3);
    // Clamped here too, because this is also called directly, without geometry_list. With a single
    // stack both pole tests below would fail and nothing would be drawn.
    stacks = clamp_tess(stacks, 2);
    float a[3], b[3], c[3], d[3];
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            sphere_point(i, j, slices, stacks, a);
            sphere_point(i + 1, j, slices, stacks, b);
            sphere_point(i + 1, j + 1, slices, stacks, c);
            sphere_point(i, j + 1, slices, stacks, d);
            if (i != stacks - 1) {
                vertex_n(a);
                vertex_n(b);
                vertex_n(c);
            }
            if (i != 0) {
                vertex_n(a);
                vertex_n(c);
                vertex_n(d);
            }
        }
    glEnd();
}

// An open tube without end caps. Normals are purely radial, and stacks only divides the length,
// for example at z = 0, 0.5 and 1 for two stacks.
void emit_cylinder(int slices, int stacks)
{
    slices = clamp_tess(slices, 3);
    stacks = clamp_tess(stacks, 1);
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < stacks; ++k)
        for (int j = 0; j < slices; ++j) {
            double t0 = kTwoPi * j / slices, t1 = kTwoPi * (j + 1) / slices;
            float z0 = float(k) / stacks, z1 = float(k + 1) / stacks;
            float c0 = float(std::cos(t0)), s0 = float(std::sin(t0));
            float c1 = float(std::cos(t1)), s1 = float(std::sin(t1));
            glNormal3f(c0, s0, 0); glVertex3f(c0, s0, z0);
            glNormal3f(c1, s1, 0); glVertex3f(c1, s1, z0);
            glNormal3f(c1, s1, 0); glVertex3f(c1, s1, z1);
            glNormal3f(c0, s0, 0); glVertex3f(c0, s0, z0);
            glNormal3f(c1, s1, 0); glVertex3f(c1, s1, z1);
            glNormal3f(c0, s0, 0); glVertex3f(c0, s0, z1);
        }
    glEnd();
}

void emit_cone(int slices, int stacks)
{
    slices = clamp_tess(slices, 3);
    stacks = clamp_tess(stacks, 1);
    // The radius falls by 1 over a height of 1, so the side slopes at 45 degrees and its unit
    // normal is (cos, sin, 1) / sqrt(2).
    const float n = float(1.0 / std::sqrt(2.0));
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < stacks; ++k)
        for (int j = 0; j < slices; ++j) {
            double t0 = kTwoPi * j / slices, t1 = kTwoPi * (j + 1) / slices;
            float z0 = float(k) / stacks, z1 = float(k + 1) / stacks;
            float r0 = 1.0f - z0, r1 = 1.0f - z1;
            float c0 = float(std::cos(t0)), s0 = float(std::sin(t0));
            float c1 = float(std::cos(t1)), s1 = float(std::sin(t1));
            glNormal3f(c0 * n, s0 * n, n); glVertex3f(r0 * c0, r0 * s0, z0);
            glNormal3f(c1 * n, s1 * n, n); glVertex3f(r0 * c1, r0 * s1, z0);
            glNormal3f(c1 * n, s1 * n, n); glVertex3f(r1 * c1, r1 * s1, z1);
            // In the last ring r1 is 0 and both upper corners meet at the apex, so the second
            // triangle would have no area.
            if (k + 1 != stacks) {
                glNormal3f(c0 * n, s0 * n, n); glVertex3f(r0 * c0, r0 * s0, z0);
                glNormal3f(c1 * n, s1 * n, n); glVertex3f(r1 * c1, r1 * s1, z1);
                glNormal3f(c0 * n, s0 * n, n); glVertex3f(r1 * c0, r1 * s0, z1);
            }
        }
    // base disk, facing -z
    for (int j = 0; j < slices; ++j) {
        double t0 = kTwoPi * j / slices, t1 = kTwoPi * (j + 1) / slices;
        glNormal3f(0, 0, -1);
        glVertex3f(0, 0, 0);
        // The later angle comes first, so that the disk winds counter-clockwise when seen from
        // below, in agreement with its normal.
        glVertex3f(float(std::cos(t1)), float(std::sin(t1)), 0);
        glVertex3f(float(std::cos(t0)), float(std::sin(t0)), 0);
    }
    glEnd();
}

unsigned solid_sphere_list(int slices, int stacks) { return geometry_list(SOLID_SPHERE, slices, stacks); }
// Two stacks at least, because a wire sphere with one has no latitude ring and a dot sphere has
// points at the poles only.
unsigned wire_sphere_list(int slices, int stacks) { return geometry_list(WIRE_SPHERE, slices, stacks < 2 ? 2 : stacks); }
unsigned dot_sphere_list(int slices, int stacks) { return geometry_list(DOT_SPHERE, slices, stacks < 2 ? 2 : stacks); }

// The tessellations here must match those the drawing functions ask for: doubled for dot spheres,
// and cylinder and cone at the atom values for spin arrows. A list missed here comes back as 0
// during compilation, and its part of the glyph is silently absent.
void prepare_glyph_lists(int slices, int stacks, int bond_slices, int bond_stacks)
{
    for (int kind : {SOLID_SPHERE, BAND_SPHERE, UPPER_HALF, LOWER_HALF, ELLIPSES, CYLINDER, CONE})
        geometry_list(kind, slices, stacks);
    wire_sphere_list(slices, stacks);
    dot_sphere_list(2 * slices, 2 * stacks);
    cylinder_list(bond_slices, bond_stacks);
    solid_sphere_list(20, 20);  // compass origin
    cone_list(11, 1);           // compass arrows
}
unsigned cylinder_list(int slices, int stacks) { return geometry_list(CYLINDER, slices, stacks); }
unsigned cone_list(int slices, int stacks) { return geometry_list(CONE, slices, stacks); }

// Call it while the window that is going away is still current, since only that window's entries
// are removed. Without a current window no GL call is made. Later requests compile the lists anew.
void release_glyph_lists()
{
    int window = glutGetWindow();
    auto& cache = list_cache();
    for (auto it = cache.begin(); it != cache.end();) {
        if (std::get<3>(it->first) == window) {
            if (window) glDeleteLists(it->second, 1);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------- glyphs

float probability_radius(int p)
{
    if (p < 1) p = 1;
    if (p > 100) p = 100;
    return table().radius[p - 1];
}

// Cyclic Jacobi iteration for a symmetric matrix with n at most 3. It reads only the diagonal and
// upper triangle of a and destroys the latter. Returns 0 when converged and -1 after 50 sweeps; in
// that case V keeps its old values while VV is already overwritten. The eigenvalues are not
// sorted.
int jacobi(float a[3][3], int n)
{
    float b[3], d[3], z[3];
    for (int p = 0; p < n; ++p) {
        for (int q = 0; q < n; ++q) VV[p][q] = p == q ? 1.0f : 0.0f;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0f;
    }
    // Equals x' = c*x - s*y and y' = s*x + c*y. Written with tau = s / (1 + c), the change is a
    // small correction to the old value, which loses less to rounding.
    auto rotate = [](float& x, float& y, float s, float tau) {
        float g = x, h = y;
        x = g - s * (h + g * tau);
        y = h + s * (g - h * tau);
    };
    for (int i = 1; i <= 50; ++i) {
        float sm = 0.0f;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) sm += std::fabs(a[p][q]);
        // The limit is absolute, not relative to the size of the matrix. A NaN never passes this
        // test, so such input ends in -1.
        if (sm < kEps) {
            for (int p = 0; p < n; ++p) V[p] = d[p];
            return 0;
        }
        // The first three sweeps rotate only the larger elements: for n = 3 and sm = 0.09 the
        // threshold is 0.002. Later sweeps take every element that is not zero.
        float tresh = i < 4 ? 0.2f * sm / float(n * n) : 0.0f;
        for (int p = 0; p < n - 1; ++p)
            for (int q = p + 1; q < n; ++q) {
                float g = 100.0f * std::fabs(a[p][q]);
                // After four sweeps an element too small to matter beside both diagonal values is
                // set to zero without a rotation.
                if (i > 4 && std::fabs((std::fabs(d[p]) + g) - std::fabs(d[p])) < kEps &&
                    std::fabs((std::fabs(d[q]) + g) - std::fabs(d[q])) < kEps) {
                    a[p][q] = 0.0f;
                } else if (std::fabs(a[p][q]) > tresh) {
                    float h = d[q] - d[p], t;
                    if (std::fabs((std::fabs(h) + g) - std::fabs(h)) < kEps) {
                        t = a[p][q] / h;
                    } else {
                        // Takes the smaller of the two possible tangents, which keeps the rotation
                        // within 45 degrees and the iteration stable. With both diagonal values 1
                        // and an off-diagonal 0.5, theta is 0 and t is 1, giving eigenvalues 0.5
                        // and 1.5.
                        float theta = 0.5f * h / a[p][q];
                        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                        if (theta < 0.0f) t = -t;
                    }
                    float c = 1.0f / std::sqrt(1.0f + t * t), s = t * c, tau = s / (1.0f + c);
                    h = t * a[p][q];
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    a[p][q] = 0.0f;
                    for (int j = 0; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
                    for (int j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
                    for (int j = q + 1; j < n; ++j) rotate(a[p][j], a[q][j], s, tau);
                    for (int j = 0; j < n; ++j) rotate(VV[j][p], VV[j][q], s, tau);
                }
            }
        // Rebuilds the diagonal from the sum of the sweep's changes, so that rounding errors of
        // the single updates do not pile up in d.
        for (int p = 0; p < n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0f;
        }
    }
    return -1;
}

// Scales the site's tensor, turns it by the atom's symmetry operation, brings it to Cartesian axes
// and diagonalises it. False comes back only for a site out of range or a tensor whose mean is not
// positive; a sphere of the isotropic equivalent returns true. The index i is not checked.
bool make_th_ellips(int i)
{
    const atomtag& at = m[i];
    const int t = at.site;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Set before any return, so a caller never finds the axes of an earlier atom.
    std::memcpy(termMatrix, identity, sizeof termMatrix);
    if (t < 0 || t >= 3000) return false;
    // An atom without a tensor of its own is drawn from its isotropic value.
    float u[6];
    displacement_tensor(lAtom[t], u);
    double f[6];
    // With Btype 0 each component has its own factor from TR; otherwise all six are divided by one
    // constant. The order is 11, 22, 33, 12, 13, 23, as the matrix below shows.
    for (int c = 0; c < 6; ++c) f[c] = Btype == 0 ? TR[c] : 1.0 / 19.7392088;
    matrtag U = {{float(u[0] * f[0]), float(u[3] * f[3]), float(u[4] * f[4]),
                  float(u[3] * f[3]), float(u[1] * f[1]), float(u[5] * f[5]),
                  float(u[4] * f[4]), float(u[5] * f[5]), float(u[2] * f[2])}};
    matrtag R;
    // An operation number out of range falls back to the first operation.
    const int k = at.sym >= 0 && at.sym < nPos ? at.sym : 0;
    // The stored operation is read with rows and columns exchanged.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) R.m[3 * row + col] = float(sPos[k].r[3 * col + row]);
    matrtag rts, rvs;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            rts.m[3 * r + c] = RTS[r][c];
            rvs.m[3 * r + c] = RVS[r][c];
        }
    matrtag A = MM(rts, MM(MM(R, MM(U, TM(R))), rvs));
    float a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = A.m[3 * r + c];
    // A third of the trace is the mean of the eigenvalues whatever the axes, so it is usable even
    // if jacobi fails.
    const double ueq = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    const bool converged = jacobi(a, 3) == 0;
    const bool positive = converged && V[0] > 0.0f && V[1] > 0.0f && V[2] > 0.0f &&
                          std::isfinite(V[0]) && std::isfinite(V[1]) && std::isfinite(V[2]);
    if (positive) {
        // Eigenvalues are mean square displacements, so their roots are lengths: 0.04 gives 0.2.
        ellAtom[t] = {std::sqrt(V[0]), std::sqrt(V[1]), std::sqrt(V[2])};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) termMatrix[4 * c + r] = VV[r][c];
        return true;
    }
    // A tensor that is not positive definite (or does not diagonalise) is
    // drawn as the sphere of its isotropic equivalent, or as the plain atom
    // sphere when even that is not positive.
    report_flat_tensor(t);
    // Eigenvalues 0.04, 0.01 and -0.02 have the mean 0.01 and are drawn as a sphere of radius 0.1
    // before scaling.
    if (ueq > 0.0 && std::isfinite(ueq)) {
        float r = float(std::sqrt(ueq));
        ellAtom[t] = {r, r, r};
        return true;
    }
    ellAtom[t] = {0.0f, 0.0f, 0.0f};
    return false;
}

// Expects the principal axes to be on the matrix stack already, as it only scales along x, y and
// z. An rms displacement of 0.2 at 50 percent gives a semi-axis of 0.2 * 1.5382 = 0.3076, divided
// by the cell's display scale. A scale of 0 counts as 1.
void drawEllipse(float ua, float ub, float uc, int probability, int slices, int stacks)
{
    float S = cCellX.scale != 0.0f ? cCellX.scale : 1.0f;
    float K = probability_radius(probability) / S;
    glPushMatrix();
    glScalef(ua * K, ub * K, uc * K);
    if (TEOL == 1) {
        set_lighting(false);
        glLineWidth(TEOLw);
        glCallList(geometry_list(ELLIPSES, slices, stacks));
        set_lighting(true);
    }
    glCallList(geometry_list(BAND_SPHERE, slices, stacks));
    glPopMatrix();
    glLineWidth(1.0f);
}

// The upper half, towards +y, takes the caller's colour and the lower half is white. White is
// still the current colour on return.
void drawVacancy(float r, int slices, int stacks)
{
    glPushMatrix();
    glScalef(r, r, r);
    glCallList(geometry_list(UPPER_HALF, slices, stacks));
    glColor3f(1.0f, 1.0f, 1.0f);
    glCallList(geometry_list(LOWER_HALF, slices, stacks));
    glPopMatrix();
    glLineWidth(1.0f);
}

// Draws an arrow from the current origin along s; a zero vector or zero H draws nothing. With R =
// H = 1 and scale 1 the shaft has radius 0.06 and length 0.8, and the head adds 0.24.
void drawSolidSpin(float R, int slices, int stacks, float H, float* rgb, float* s)
{
    if ((std::fabs(s[0]) < kEps && std::fabs(s[1]) < kEps && std::fabs(s[2]) < kEps) || std::fabs(H) < kEps)
        return;
    float S = cCellX.scale != 0.0f ? cCellX.scale : 1.0f;
    float k = 0.4f / S;
    float rc = 0.15f * R * k, L = (R + H) * k;
    glColor3fv(rgb);
    glPushMatrix();
    bool up = std::fabs(s[0]) < kEps && std::fabs(s[1]) < kEps && std::fabs(s[2] - 1.0f) < kEps;
    bool down = std::fabs(s[0]) < kEps && std::fabs(s[1]) < kEps && std::fabs(s[2] + 1.0f) < kEps;
    // For a vector along -z the rotation axis computed below would be zero, so a half turn about y
    // is used.
    if (down) {
        glRotatef(180.0f, 0.0f, -1.0f, 0.0f);
    } else if (!up) {
        double len = std::sqrt(double(s[0]) * s[0] + double(s[1]) * s[1] + double(s[2]) * s[2]);
        double angle = std::acos(s[2] / len) * 180.0 * 0.31831015504887655;
        if (std::fabs(s[0]) >= kEps || std::fabs(s[1]) >= kEps)
            glRotatef(float(angle), -s[1], s[0], 0.0f);
        else if (s[2] < 0.0f)
            glRotatef(180.0f, 0.0f, -1.0f, 0.0f);
    }
    // The shaft's scaling is undone before the head is placed; otherwise L would be applied twice
    // to the translation.
    glPushMatrix();
    glScalef(rc, rc, L);
    glCallList(cylinder_list(slices, stacks));
    glPopMatrix();
    glTranslatef(0.0f, 0.0f, L);
    glScalef(2.0f * rc, 2.0f * rc, 0.3f * L);
    glCallList(cone_list(slices, stacks));
    glPopMatrix();
}

void drawDotSphere(float r, int slices, int stacks)
{
    set_lighting(false);
    glPushMatrix();
    glScalef(r, r, r);
    // Twice the atom tessellation, as prepared in prepare_glyph_lists: 20 slices and 20 stacks
    // give 41 rows of 40 points.
    glCallList(dot_sphere_list(2 * slices, 2 * stacks));
    glPopMatrix();
    set_lighting(true);
}
