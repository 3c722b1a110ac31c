// Atom, bond and polyhedron reports, polyhedron measures and the bond-valence
// sum.
#include "structure_reports.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model_globals.h"
#include "symmetry_text.h"

namespace {

// Turns a picked object into a console report and works out the geometry of coordination
// polyhedra. report_picked_object sorts a pick name into atom, bond or polyhedron by its range and
// passes the index on. report_polyhedron takes its distances from measure_distance, then feeds the
// volume into the elongation, whose success decides whether the variance is tried.
// report_bond_valence starts with that same report and works on the distances it returns. The
// model tables are read and not changed here, so they must be filled beforehand.
constexpr double EPS = 1.1920928955078125e-07;  // 2^-23

std::string bounded(const char *text, size_t cap) { return std::string(text, strnlen(text, cap)); }

// The callers use the result as a vector from the centre of the polyhedron, so f.v has to hold
// positions relative to that centre.
void vertex(const polyfacetag &f, int v, double out[3])
{
    const double s = cCellX.scale;
    for (int i = 0; i < 3; ++i) out[i] = f.v[v][i] * s;
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double len(const double a[3]) { return std::sqrt(dot(a, a)); }

// Angle at the centre between two vertex vectors, degrees.
double centre_angle(const double a[3], const double b[3])
{
    return std::acos(dot(a, b) / (len(a) * len(b))) * 180.0 * 0.31830988148145367;
}

// Shapes with a quadratic elongation and a bond-angle variance: the
// tetrahedron (4 ligands, 4 triangles), octahedron (6, 8 triangles) and cube
// (8, 6 squares). 0 for any other polyhedron.
int supported_shape(int k)
{
    const polygontag &p = tp[unsigned(k)];
    // Both the ligand count and the faces must fit: a trigonal prism also has 6 ligands, but its 5
    // faces fail faces_of(8, 3) and it returns 0.
    const int cn = m[poly_list[k]].nnb;
    auto faces_of = [&p](int nf, int nv) {
        if (p.nf != nf) return false;
        for (int f = 0; f < p.nf; ++f)
            if (p.face[f].nv != nv) return false;
        return true;
    };
    if (cn == 4 && faces_of(4, 3)) return 4;
    if (cn == 6 && faces_of(8, 3)) return 6;
    if (cn == 8 && faces_of(6, 4)) return 8;
    return 0;
}

// Reads one number from `in`; false at the end of input or for a line that
// is not a number.
bool read_number(FILE *in, float &value)
{
    char line[256];
    if (!in || !std::fgets(line, sizeof line, in)) return false;
    char *end = nullptr;
    const double v = std::strtod(line, &end);
    if (end == line) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    if (*end != '\0' || !std::isfinite(v)) return false;
    value = float(v);
    return true;
}

void rule(int n)
{
    std::fputs(std::string(size_t(n), '-').c_str(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

// Splits the faces into fans of triangles from vertex 0 (a square gives 0-1-2 and 0-2-3) and adds
// the tetrahedra they form with the centre. The pieces carry no sign, so the sum is the volume
// when the centre lies inside a convex polyhedron.
double _calc_Poly_Vol(int k)
{
    const polygontag &p = tp[unsigned(k)];
    double sum = 0.0;
    for (int f = 0; f < p.nf && f < MAX_POLY_FACES; ++f) {
        const polyfacetag &face = p.face[f];
        double A[3], B[3], C[3];
        vertex(face, 0, A);
        for (int v = 1; v + 1 < face.nv && v + 1 < MAX_FACE_VERTICES; ++v) {
            vertex(face, v, B);
            vertex(face, v + 1, C);
            const double la = len(A), lb = len(B), lc = len(C);
            const double cab = dot(A, B) / (la * lb), cac = dot(A, C) / (la * lc), cbc = dot(B, C) / (lb * lc);
            // r is the squared triple product of the unit vectors along A, B and C. For a regular
            // octahedron with ligands at 2 Å they are perpendicular, r = 1, a face adds 0.5 * 8 =
            // 4, and eight faces give 32 / 3 = 10.667 Å^3.
            const double r = 1.0 - cbc * cbc - cac * cac - cab * cab + 2.0 * cab * cbc * cac;
            sum += 0.5 * la * lb * lc * std::sqrt(std::fmax(0.0, r));
        }
    }
    return 0.3333333 * sum;
}

double _calc_Poly_elong(int k, float volume)
{
    const int shape = supported_shape(k);
    if (!shape || !(volume > 0.0f)) return -1.0;
    // a3 is the cubed edge of the regular shape with this volume, and factor the squared
    // centre-to-vertex distance for edge 1. An octahedron of 10.667 Å^3 has a3 = 22.63, an edge of
    // 2.828 Å and l02 = 4, so six ligands at 2 Å give an elongation of 1.
    double a3 = 0.0, factor = 0.0;
    switch (shape) {
    case 4: a3 = 12.0 * volume * 0.7071067811865475; factor = 6.0 * 0.0625; break;
    case 6: a3 = 3.0 * volume * 0.7071067811865475; factor = 2.0 * 0.25; break;
    case 8: a3 = volume; factor = 3.0 * 0.25; break;
    }
    const double a = std::exp(std::log(a3) * 0.3333333333333333);
    const double l02 = a * a * factor;
    const atomtag &c = m[poly_list[k]];
    const double s = cCellX.scale;
    double sum = 0.0;
    for (int j = 0; j < c.nnb; ++j) {
        const atomtag &l = m[c.nb[j]];
        const double d[3] = {(l.x - c.x) * s, (l.y - c.y) * s, (l.z - c.z) * s};
        sum += dot(d, d) / l02;
    }
    return sum / c.nnb;
}

double _calc_Poly_var(int k, float)
{
    const int shape = supported_shape(k);
    if (!shape) return -1.0;
    const float ideal = shape == 4 ? 109.471f : shape == 6 ? 90.0f : 70.529f;
    const polygontag &p = tp[unsigned(k)];
    // The angles of the polyhedron edges: every edge lies in two faces.
    double sum = 0.0;
    // An edge is met once from either face, so this counts double: an octahedron reaches 8 * 3 =
    // 24, which means 12 edges and a divisor of 11. The factor 0.5 below takes the same doubling
    // out of sum.
    int edges2 = 0;
    for (int f = 0; f < p.nf; ++f) {
        const polyfacetag &face = p.face[f];
        for (int v = 0; v < face.nv; ++v) {
            double A[3], B[3];
            vertex(face, v, A);
            vertex(face, (v + 1) % face.nv, B);
            const double d = centre_angle(A, B) - ideal;
            sum += d * d;
            ++edges2;
        }
    }
    return sum * 0.5 / (edges2 / 2 - 1);
}

MeasureResult report_atom(int i)
{
    const atomtag &a = m[i];
    const atomtypetag &s = lAtom[a.site];
    int trans[3] = {a.trans[0], a.trans[1], a.trans[2]};
    const vectorftag f = make_symmetry(a.sym, trans, vectorftag{s.x, s.y, s.z});
    // Must start empty, because get_symmetry_string appends to what it finds.
    char op[SYMMETRY_TEXT_SIZE] = "";
    get_symmetry_string(a.sym, op);
    const std::string label = bounded(s.label, sizeof s.label), element = bounded(s.element, sizeof s.element);
    std::printf("\nATOM: %i %s%3s %8.5f %8.5f %8.5f  ", a.site + 1, label.c_str(), element.c_str(), f.x, f.y,
                f.z);
    std::printf("(%2i,%2i,%2i)+ %s\n", a.trans[0], a.trans[1], a.trans[2], op);
    MeasureResult r;
    char status[128];
    std::snprintf(status, sizeof status, "%s ( %s ) %8.5f %8.5f %8.5f", label.c_str(), element.c_str(), f.x, f.y,
                  f.z);
    r.status = status;
    r.show_status = true;
    return r;
}

std::vector<double> report_polyhedron(int k)
{
    const int c = poly_list[k];
    const atomtag &centre = m[c];
    std::printf("\nPolyhedron\n");
    std::printf("\n");
    auto line = [](int i) { return atom_line(i, "  "); };
    std::fputs(line(c).c_str(), stdout);
    rule(76);
    for (int j = 0; j < centre.nnb; ++j) std::fputs(line(centre.nb[j]).c_str(), stdout);
    rule(76);
    std::printf("\n");
    std::vector<double> d;
    double sum = 0.0;
    for (int j = 0; j < centre.nnb; ++j) {
        d.push_back(measure_distance(c, centre.nb[j], DISTANCE_LIGAND).value);
        sum += d.back();
    }
    rule(39);
    const int n = centre.nnb;
    const double mean = n > 0 ? sum / n : 0.0;
    std::printf("Average bond length =%8.4f Angstrom\n", mean);
    std::printf("\n");
    const double V = _calc_Poly_Vol(k);
    if (V > 0.0) std::printf("Polyhedral volume =%8.4f Angstrom^3\n", V);
    double dist = 0.0;
    // Mean relative deviation: 1.9, 2.0 and 2.1 Å have the mean 2.0 and give (0.05 + 0 + 0.05) / 3
    // = 0.03333.
    for (double x : d) dist += std::fabs(x - mean) / mean;
    std::printf("Distortion index (bond length) =%8.5f\n", n > 0 ? dist / n : 0.0);
    const double lambda = _calc_Poly_elong(k, float(V));
    // An unsupported shape or a volume of 0 gives -1 and skips both lines.
    if (lambda > 0.0) {
        std::printf("Quadratic elongation =%8.4f\n", lambda);
        // A variance that would print as 0.0000 is the rounding of a
        // regular polyhedron's float vertices: no line, as for exactly 0.
        const double var = _calc_Poly_var(k, float(V));
        if (var >= 0.00005) std::printf("Bond angle variance =%9.4f deg^2\n", var);
    }
    return d;
}

void report_bond_valence(int k, FILE *in)
{
    const std::vector<double> d = report_polyhedron(k);
    rule(42);
    std::printf("Input a bond valence parameter: ");
    std::fflush(stdout);
    float r0 = 0.0f;
    if (!read_number(in, r0)) {
        std::printf("\nNo bond valence parameter was read: the bond-valence sum ends.\n");
        return;
    }
    double bvs = 0.0;
    // 2.7027 is 1 / 0.37: a ligand at exactly r0 adds 1, and one 0.37 Å farther away adds 1/e,
    // about 0.368.
    for (double x : d) bvs += std::exp((r0 - x) * 2.7027027027027026);
    std::printf("Bond valence sum =%6.3f\n", bvs);
    std::printf("Input an oxidation number [0 for quit]: ");
    std::fflush(stdout);
    float v = 0.0f;
    if (!read_number(in, v)) {
        std::printf("\nNo oxidation number was read: the bond-valence sum ends.\n");
        return;
    }
    // A negative oxidation number (an anion centre) counts by its magnitude.
    const double V = std::fabs(double(v));
    // The sum solved for one distance shared by n equal ligands: V = 4, n = 6 and r0 = 1.8 give
    // 1.8 - 0.37 * ln(0.6667) = 1.950 Å. An entry of 0 stops here, as its logarithm does not
    // exist.
    if (V >= EPS && !d.empty())
        std::printf("Expected bond length =%6.3f Angstrom\n", r0 - 0.37 * std::log(V / double(d.size())));
}

// With 10 atoms and 12 bonds, names 1 to 10 are atoms, 11 is bond 0 and 23 is polyhedron 0. Pick
// names start at 1, hence the - 1 in the index.
MeasureResult report_picked_object(int name)
{
    if (name >= 1 && name <= nXYZ) return report_atom(name - 1);
    if (name > nXYZ && name <= nXYZ + nBonds) {
        const bondtag &b = bAtom[name - nXYZ - 1];
        return measure_distance(b.a1, b.a2, DISTANCE_BOND);
    }
    if (name > nXYZ + nBonds && name <= nXYZ + nBonds + nPoly) {
        report_polyhedron(name - nXYZ - nBonds - 1);
        return MeasureResult{};
    }
    return MeasureResult{};
}
