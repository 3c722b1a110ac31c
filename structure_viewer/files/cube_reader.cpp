// Gaussian cube file: title and comment lines, the atom count with the grid
// origin, three lines of grid axes and one line per atom with its atomic
// number and position; every length is in bohr. The volumetric values after
// the atoms belong to the density viewer and are not read. The cell is the
// one the grid fills, as the density viewer takes it: N steps of a grid
// that starts at the origin (one period of a periodic code), N - 1 steps of
// a box placed elsewhere; a molecule's box along the coordinate axes has the
// molecule centred in it.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "atom_kinds.h"
#include "axis_frame.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 256;
constexpr float kBohr = 0.52917701f;

float coordinate_of(const atomtypetag &a, int k) { return k == 0 ? a.x : (k == 1 ? a.y : a.z); }

// The structure's last steps: every atom shown, the whole cell drawn, the
// default bonds.
void finish_cube_read()
{
    for (int i = 0; i < nAtom; ++i) {
        show_record_as_displayed_atom(i);
        m[i].partner = 0;
    }
    nXYZ = nAtom;
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 1.0f;
    if (mol_bond == 0) add_default_bond_spec();
}

// The cell that the grid's three axis vectors span: N steps from the origin
// for a grid that starts there (one period, the atoms at their fractional
// places in it), N - 1 steps from the grid's origin for a box placed
// elsewhere. A left-handed frame is mirrored along the axis the density
// viewer mirrors, so that the atoms stay where the density puts them.
int cell_of_grid(const char *path, const float o[3], const int n[3], const float step[3][3], bool at_origin)
{
    double v[3][3];
    for (int k = 0; k < 3; ++k) {
        const double steps = at_origin ? n[k] : n[k] - 1;
        for (int c = 0; c < 3; ++c) v[k][c] = steps * static_cast<double>(step[k][c]) * kBohr;
    }
    if (!(axes_volume_fraction(v) > 1e-6)) {
        std::printf("The grid of (%s) gives a box without volume\n", path);
        return -1;
    }
    const int mirror = mirrored_axis(v);
    if (mirror >= 0) {
        for (double &x : v[mirror]) x = -x;
        std::printf("The grid axes of (%s) make a left-handed frame: the structure is mirrored along axis %i\n",
                    path, mirror + 1);
    }
    double inv[3][3];
    inverse_by_adjugate(v, axes_triple_product(v), inv);
    std::vector<double> frac(3 * static_cast<std::size_t>(nAtom));
    for (int i = 0; i < nAtom; ++i) {
        const atomtypetag &a = lAtom[i];
        const double r[3] = {static_cast<double>(a.x) - o[0], static_cast<double>(a.y) - o[1],
                             static_cast<double>(a.z) - o[2]};
        double *f = &frac[3 * static_cast<std::size_t>(i)];
        for (int c = 0; c < 3; ++c) f[c] = r[0] * inv[0][c] + r[1] * inv[1][c] + r[2] * inv[2][c];
        // The mirror of a box keeps the box: its far face becomes the near one.
        if (mirror >= 0 && !at_origin) f[mirror] += 1.0;
    }
    if (!cell_holds_atoms_apart(v, frac.data(), at_origin, "abc", path)) return -1;
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x = static_cast<float>(frac[3 * static_cast<std::size_t>(i)]);
        lAtom[i].y = static_cast<float>(frac[3 * static_cast<std::size_t>(i) + 1]);
        lAtom[i].z = static_cast<float>(frac[3 * static_cast<std::size_t>(i) + 2]);
    }
    double cell[6];
    cell_of_axes(v, cell);
    set_cell_without_su(static_cast<float>(cell[0]), static_cast<float>(cell[1]), static_cast<float>(cell[2]),
                        static_cast<float>(cell[3]), static_cast<float>(cell[4]), static_cast<float>(cell[5]));
    set_P1_identity("P 1");
    Btype = 0;
    finish_cube_read();
    return 0;
}
}  // namespace

int readCUBEfile(char *path)
{
    nAtom = 0;
    FILE *mfile = std::fopen(path, "r");
    if (!mfile) {
        std::printf("The file (%s) was not opened\n", path);
        return -1;
    }
    char line[kLineCap];
    get_line(line, kLineCap, mfile);
    char word[kLineCap];
    if (std::sscanf(line, "%255s", word) == 1) copy_field(Title, sizeof Title, word);
    get_line(line, kLineCap, mfile);

    int count = 0;
    float o[3] = {0.0f, 0.0f, 0.0f};
    get_line(line, kLineCap, mfile);
    const char *rest = line;
    int got = read_int_word(line, count, "atom count", 0, &rest);
    if (got < 0) return close_read_file(mfile, -1);
    if (got == 0 || std::sscanf(rest, "%f %f %f", &o[0], &o[1], &o[2]) != 3) {
        std::printf("The cube file (%s) gives no atom count and grid origin\n", path);
        return close_read_file(mfile, -1);
    }
    // A negative count announces orbital values after the atoms.
    if (count < -MAX_ATOMS_IN_ASYMM || count > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(count);
        return close_read_file(mfile, -1);
    }
    int n[3];
    float step[3][3];
    for (int k = 0; k < 3; ++k) {
        get_line(line, kLineCap, mfile);
        got = read_int_word(line, n[k], "grid point count", 0, &rest);
        if (got < 0) return close_read_file(mfile, -1);
        if (got == 0 || std::sscanf(rest, "%f %f %f", &step[k][0], &step[k][1], &step[k][2]) != 3) {
            std::printf("The cube file (%s) gives no grid axis %i\n", path, k + 1);
            return close_read_file(mfile, -1);
        }
    }
    for (int k = 0; k < 3; ++k) o[k] *= kBohr;
    if (count < 0) count = -count;

    begin_molecule_read();
    float lowest[3] = {10000.0f, 10000.0f, 10000.0f};
    for (int i = 0; i < count; ++i) {
        if (lines_ended(mfile)) {
            std::printf("The file ends after %i of its %i atoms\n", i, count);
            return close_read_file(mfile, -1);
        }
        get_line(line, kLineCap, mfile);
        int z;
        float charge, x, y, zc;
        got = read_int_word(line, z, "atomic number", 0, &rest);
        if (got < 0) return close_read_file(mfile, -1);
        if (got == 0 || std::sscanf(rest, "%f %f %f %f", &charge, &x, &y, &zc) != 4) {
            std::printf("The file ends after %i of its %i atoms\n", i, count);
            return close_read_file(mfile, -1);
        }
        if (z < 1 || z > NUM_ELEMENTS) {
            std::printf("Atom %i has the atomic number %i, outside the element table (1 to %i)\n", i + 1, z,
                        NUM_ELEMENTS);
            return close_read_file(mfile, -1);
        }
        begin_molecule_atom(i);
        atomtypetag &a = lAtom[i];
        a.x = x * kBohr;
        a.y = y * kBohr;
        a.z = zc * kBohr;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) {
            std::printf("Atom %i of the file has no finite coordinates\n", i + 1);
            return close_read_file(mfile, -1);
        }
        copy_field(a.element, sizeof a.element, dPar[z - 1].symbol);
        copy_field(a.label, sizeof a.label, dPar[z - 1].symbol);
        nAtom = i + 1;
        const float v[3] = {a.x, a.y, a.z};
        for (int k = 0; k < 3; ++k)
            if (v[k] < lowest[k]) lowest[k] = v[k];
    }
    if (close_read_file(mfile, 0) != 0) return -1;
    if (nAtom == 0) {
        std::printf("The file holds no atoms: there is no structure to show\n");
        return -1;
    }
    set_atoms_name();

    const bool at_origin = std::fabs(o[0]) < FLT_EPSILON && std::fabs(o[1]) < FLT_EPSILON &&
                           std::fabs(o[2]) < FLT_EPSILON;
    bool axial = true;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            if (c != k && std::fabs(step[k][c]) > 1e-6f * std::fabs(step[k][k])) axial = false;
    if (at_origin || !axial) return cell_of_grid(path, o, n, step, at_origin);

    // A molecule's box along x, y and z: twice the origin's distance from 0
    // on each axis with the molecule moved off the negative side. An axis
    // that this leaves without length takes the grid's own length on it.
    float len[3];
    for (int k = 0; k < 3; ++k) {
        const float grid = kBohr * static_cast<float>(n[k]) * std::fabs(step[k][k]);
        len[k] = 2.0f * std::fabs(o[k]);
        if (len[k] < FLT_EPSILON) len[k] = grid;
    }
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x += std::fabs(lowest[0]);
        lAtom[i].y += std::fabs(lowest[1]);
        lAtom[i].z += std::fabs(lowest[2]);
    }
    if (!(len[0] > 0.0f && len[1] > 0.0f && len[2] > 0.0f) || !std::isfinite(len[0] + len[1] + len[2])) {
        std::printf("The grid of (%s) gives a box without volume\n", path);
        return -1;
    }
    // The molecule is centred in the box below: the box's corner lies half
    // an edge before the middle of the molecule.
    float corner[3];
    for (int k = 0; k < 3; ++k) {
        float lo = coordinate_of(lAtom[0], k), hi = lo;
        for (int i = 1; i < nAtom; ++i) {
            lo = std::fmin(lo, coordinate_of(lAtom[i], k));
            hi = std::fmax(hi, coordinate_of(lAtom[i], k));
        }
        corner[k] = 0.5f * (lo + hi) - 0.5f * len[k];
    }
    if (!box_holds_atoms_apart(corner, len, path)) return -1;
    set_cell_without_su(len[0], len[1], len[2], 90.0f, 90.0f, 90.0f);
    set_P1_identity("P 1");
    Btype = 0;

    float flo[3] = {10000.0f, 10000.0f, 10000.0f}, fhi[3] = {-10000.0f, -10000.0f, -10000.0f};
    for (int i = 0; i < nAtom; ++i) {
        float *v[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            *v[k] /= len[k];
            if (*v[k] < flo[k]) flo[k] = *v[k];
            if (*v[k] > fhi[k]) fhi[k] = *v[k];
        }
    }
    // The density viewer keeps the file's order along a downward axis of a
    // right-handed frame (it mirrors only the axis of a left-handed one):
    // along such an axis the box's fractions run down x, y or z.
    double v[3][3] = {{step[0][0], 0, 0}, {0, step[1][1], 0}, {0, 0, step[2][2]}};
    const int mirror = mirrored_axis(v);
    for (int i = 0; i < nAtom; ++i) {
        float *f[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            *f[k] += 0.5f - (flo[k] + fhi[k]) * 0.5f;
            if (step[k][k] < 0.0f && k != mirror) *f[k] = 1.0f - *f[k];
        }
    }
    finish_cube_read();
    return 0;
}
