// Gaussian cube file: title and comment lines, the atom count with the grid
// origin, three lines of grid axes and one line per atom with its atomic
// number and position; every length is in bohr. The volumetric values after
// the atoms belong to the density viewer and are not read. The cell is the
// one the grid fills, as the density viewer takes it: N steps of a grid
// that starts at the origin (one period of a periodic code), N - 1 steps of
// a box placed elsewhere (a molecule's box), the atoms at their places from
// the grid's origin either way. A box holds a molecule: it is drawn from its
// own atoms, each once where the file puts it, even outside the box.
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

// The structure's last steps: every atom shown, the whole cell drawn, the
// default bonds. The atoms of a box are a molecule, drawn as the molecule
// readers' are (format 2's rules, which the scene file records): each once
// at its place, not folded into the box nor repeated on its faces as a
// crystal's would be, since a box is no period of anything.
void finish_cube_read(bool molecule)
{
    if (molecule) scene_molecule = 2;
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
// elsewhere (the atoms' fractions may lie outside 0..1 there: a molecule
// may reach out of its box). A left-handed frame is mirrored along the
// axis the density viewer mirrors, so that the atoms stay where the
// density puts them.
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
    finish_cube_read(!at_origin);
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
    // A grid that starts at the coordinate origin is one period; any other
    // is a box, whatever its origin on each axis (0 on some axes only, off
    // the molecule's middle), as the density viewer reads the same grid
    // (the test is the density viewer's, on the file's values in bohr).
    const bool at_origin = std::fabs(o[0]) < FLT_EPSILON && std::fabs(o[1]) < FLT_EPSILON &&
                           std::fabs(o[2]) < FLT_EPSILON;
    for (int k = 0; k < 3; ++k) o[k] *= kBohr;
    if (count < 0) count = -count;

    begin_molecule_read();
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
    }
    if (close_read_file(mfile, 0) != 0) return -1;
    if (nAtom == 0) {
        std::printf("The file holds no atoms: there is no structure to show\n");
        return -1;
    }
    set_atoms_name();

    return cell_of_grid(path, o, n, step, at_origin);
}
