// Gaussian cube file: title and comment lines, the atom count with the grid
// origin, three lines of grid axes and one line per atom with its atomic
// number and position; every length is in bohr. The volumetric values after
// the atoms belong to the density viewer and are not read. The molecule is
// stored in the box of the grid, centred in it.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 256;
constexpr float kBohr = 0.52917701f;

float coordinate_of(const atomtypetag &a, int k) { return k == 0 ? a.x : (k == 1 ? a.y : a.z); }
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

    // The grid box: from the steps when the grid starts at the origin, else
    // twice the origin's distance from 0 on each axis with the molecule
    // moved off the negative side. An axis that the second rule leaves
    // without length takes the grid's own length on it. A step that points
    // down its axis gives a grid running down from the origin: the box has
    // the length of its steps, and the atoms keep their places.
    float len[3];
    const bool at_origin = std::fabs(o[0]) < FLT_EPSILON && std::fabs(o[1]) < FLT_EPSILON &&
                           std::fabs(o[2]) < FLT_EPSILON;
    for (int k = 0; k < 3; ++k) {
        const float grid = kBohr * static_cast<float>(n[k]) * std::fabs(step[k][k]);
        len[k] = at_origin ? grid : 2.0f * std::fabs(o[k]);
        if (!at_origin && len[k] < FLT_EPSILON) len[k] = grid;
    }
    if (!at_origin)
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
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x += 0.5f - (flo[0] + fhi[0]) * 0.5f;
        lAtom[i].y += 0.5f - (flo[1] + fhi[1]) * 0.5f;
        lAtom[i].z += 0.5f - (flo[2] + fhi[2]) * 0.5f;
        show_record_as_displayed_atom(i);
        m[i].partner = 0;
    }
    nXYZ = nAtom;
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 1.0f;
    if (mol_bond == 0) add_default_bond_spec();
    return 0;
}
