/*
 * Supplies the steps a molecule reader runs in order: clear the counts and neighbour lists, fill
 * atoms and bonds, then turn the coordinates into fractions of a cubic cell and fill the displayed
 * atoms. The steps share lAtom, m, nAtom and mol_bond. Coordinates in lAtom stay in Å until
 * place_molecule_in_box divides them by the edge, so extents, bond lengths and the grid box checks
 * must come before that. The refuse functions close WinStream themselves, and the reader returns
 * their result at once. The grid checks at the end change no atom.
 */
#include "molecule_box.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "atom_kinds.h"
#include "bond_search.h"
#include "crystal_builder.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "shell_services.h"

int line_shift[MAX_CHAIN_TERMINATORS];
int num_shift = 0;

namespace {
bool g_neighbours_reported = false;
}  // namespace

int _get_shift_num(int serial)
{
    const int n = num_shift < MAX_CHAIN_TERMINATORS ? num_shift : MAX_CHAIN_TERMINATORS;
    // Searching from the last terminator makes the first hit the number of TER serials below this
    // one, provided they ascend. With serials 4 and 9 stored, 10 gives 10 - 2 = 8, 5 gives 5 - 1 =
    // 4, and 3 stays 3.
    for (int b = n - 1; b >= 0; --b)
        if (line_shift[b] < serial) return serial - (b + 1);
    return serial;
}

void MoleculeExtent::note(float x, float y, float z)
{
    const float v[3] = {x, y, z};
    // The negated test also lets a NaN in, and the next value then replaces it. No box is built on
    // such a minimum: place_molecule_in_box refuses non-finite atoms before it uses the extent.
    for (int k = 0; k < 3; ++k)
        if (!(v[k] > min[k])) min[k] = v[k];
}

MoleculeExtent extent_of_atoms()
{
    // Starts at FLT_MAX so that any finite coordinate replaces it; without atoms it stays there.
    MoleculeExtent e(FLT_MAX);
    const int n = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < n; ++i) e.note(lAtom[i].x, lAtom[i].y, lAtom[i].z);
    return e;
}

void begin_molecule_read()
{
    nAtom = 0;
    mol_bond = 0;
    g_neighbours_reported = false;
    // The whole array is cleared, not just the atoms to come, because a bond also marks the atom
    // at its other end.
    for (int i = 0; i < MAX_ATOMS_IN_ASYMM; ++i) {
        m[i].nnb = 0;
        m[i].partner = 0;
    }
}

void begin_molecule_atom(int i)
{
    reset_atom_record(i);
    if (i >= 0 && i < MAX_ATOMS_IN_ASYMM) m[i].nnb = 0;
}

int add_molecule_neighbour(int first, int second, int count, bool skip_duplicate)
{
    if (count > MAX_ATOMS_IN_ASYMM) count = MAX_ATOMS_IN_ASYMM;
    if (first < 1 || first > count || second < 1 || second > count) {
        std::printf("The bond between atoms %i and %i names an atom outside 1..%i\n", first, second, count);
        return -1;
    }
    const int i = first - 1, j = second - 1;
    atomtag &a = m[i];
    // Only the list of `first` is searched, so a bond given from both ends is stored once in each
    // list: 3-5 puts index 4 into m[2], and 5-3 puts index 2 into m[4].
    if (skip_duplicate)
        for (int k = 0; k < a.nnb && k < MAX_NEIGHBOURS; ++k)
            if (a.nb[k] == j) return 0;
    // A full list is no failure: the entry is dropped, the other atom gets no partner mark, and
    // reading goes on.
    if (a.nnb >= MAX_NEIGHBOURS) {
        if (!g_neighbours_reported) {
            report_named_limit("Number of Neighbours out of range", "nnb", a.nnb + 1, "MAX_NEIGHBOURS",
                               MAX_NEIGHBOURS);
            g_neighbours_reported = true;
        }
        return 0;
    }
    // The index must fit int16_t, which limits MAX_ATOMS_IN_ASYMM to 32768.
    a.nb[a.nnb++] = static_cast<int16_t>(j);
    m[j].partner = 1;
    return 1;
}

int refuse_truncated(const char *what, int read, int announced)
{
    std::printf("The file ends after %i of its %i %s\n", read, announced, what);
    return close_structure_file(-1);
}

int line_number_read(FILE *f)
{
    const long end = f != nullptr ? std::ftell(f) : -1;
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return 0;
    int lines = 0, last = EOF;
    for (long k = 0; k < end; ++k) {
        const int c = std::fgetc(f);
        if (c == EOF) break;
        // A CR LF pair counts once, at its LF: the CR branch looks ahead and puts the LF back. A
        // CR just before `end` counts here, since what follows lies beyond the position. For "a",
        // CR, LF, "b" the loop gives 1 and the unclosed last line makes it 2.
        if (c == '\n' || (c == '\r' && k + 1 == end)) ++lines;
        else if (c == '\r') {
            const int next = std::fgetc(f);
            if (next != '\n') ++lines;
            if (next != EOF) std::ungetc(next, f);
        }
        last = c;
    }
    std::fseek(f, end, SEEK_SET);
    // A last line that the end of the file closed has no line end.
    if (end > 0 && last != '\n' && last != '\r') ++lines;
    return lines;
}

int refuse_short_atom_line(const char *file_kind)
{
    // The line number is worked out by reading WinStream again, so this must come before the
    // close.
    std::printf("Line %i of the %s is an atom line of fewer than three coordinates\n", line_number_read(WinStream),
                file_kind);
    return close_structure_file(-1);
}

bool three_coordinates(char *const *f, int nf, int first, atomtypetag &a)
{
    float *xyz[3] = {&a.x, &a.y, &a.z};
    int coordinates = 0;
    // A missing field ends the loop and leaves the sum below 3. %f also accepts "nan" and "inf",
    // which are left to the finite test of place_molecule_in_box.
    for (int k = 0; k < 3 && first + k < nf; ++k) coordinates += std::sscanf(f[first + k], "%f", xyz[k]) == 1 ? 1 : 0;
    return coordinates == 3;
}

int place_molecule_in_box(const MoleculeExtent &extent, float max_start, float factor, float margin)
{
    const int n = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    if (n <= 0) {
        std::printf("The file holds no atoms: there is no structure to show\n");
        return -1;
    }
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(lAtom[i].x) || !std::isfinite(lAtom[i].y) || !std::isfinite(lAtom[i].z)) {
            std::printf("Atom %i of the file has no finite coordinates\n", i + 1);
            return -1;
        }
    float shift[3];
    // A negative minimum moves to 0, while a positive one is doubled: -2..4 becomes 0..6, and 3..5
    // becomes 6..8. The centring at the end takes out this offset.
    for (int k = 0; k < 3; ++k) shift[k] = std::fabs(extent.min[k]);
    float edge = max_start;
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < n; ++i) {
        float *v[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            *v[k] += shift[k];
            if (std::fabs(*v[k]) > edge) edge = std::fabs(*v[k]);
            if (*v[k] < lo[k]) lo[k] = *v[k];
            if (*v[k] > hi[k]) hi[k] = *v[k];
        }
    }
    edge *= factor;
    // The largest extent of the molecule, and the edge that keeps every atom
    // off the faces (a single atom, or none apart, gets a small box).
    float widest = 0.0f;
    for (int k = 0; k < 3; ++k) widest = std::fmax(widest, hi[k] - lo[k]);
    // With a width of 6, a largest coordinate of 6 and a margin of 2, the edge grows from 6 to 10.
    // With margin 0 a single atom at the origin still gets an edge of 1, which keeps the division
    // by the edge valid.
    const float least = margin > 0.0f ? widest + 2.0f * margin : 2.0f * MOLECULE_BOX_MARGIN;
    if (!(edge >= least)) edge = least;
    if (!std::isfinite(edge) || !std::isfinite(widest)) {
        std::printf("The coordinates of the file give no finite molecule box\n");
        return -1;
    }

    // Every refusal lies above this point, so the cell is overwritten only when the box is usable.
    set_atoms_name();
    cCellX.lattice = 'P';
    cCellX.a = cCellX.b = cCellX.c = edge;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    set_P1_identity("P 1");
    Btype = 0;

    const float inv = 1.0f / edge;
    float flo[3] = {10000.0f, 10000.0f, 10000.0f}, fhi[3] = {-10000.0f, -10000.0f, -10000.0f};
    for (int i = 0; i < n; ++i) {
        float *v[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            *v[k] *= inv;
            if (*v[k] < flo[k]) flo[k] = *v[k];
            if (*v[k] > fhi[k]) fhi[k] = *v[k];
        }
    }
    for (int k = 0; k < 3; ++k) {
        // Moves the middle of the occupied span to 0.5. Fractions 0..0.6 in an edge of 10 give d =
        // 0.2 and end at 0.2..0.8, which is 2 Å from both faces.
        const float d = 0.5f - (flo[k] + fhi[k]) * 0.5f;
        for (int i = 0; i < n; ++i) (k == 0 ? lAtom[i].x : k == 1 ? lAtom[i].y : lAtom[i].z) += d;
    }
    return 0;
}

int finish_molecule_box(const char *path, const MoleculeExtent &extent, float max_start)
{
    // An atom that was left out may have set the reader's minimum, so the extent is taken again
    // from the atoms that remain.
    const MoleculeExtent fitted =
        leave_out_atoms_naming_no_element(path, true) > 0 ? extent_of_atoms() : extent;
    // Periodic copies of the box must lie farther apart than any bond the
    // rebuild may look for: the default search distance and the longest bond
    // of the file.
    float margin = MOLECULE_BOX_MARGIN;
    if (def_mol_bond > margin && std::isfinite(def_mol_bond)) margin = def_mol_bond;
    const int count = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    // Bond lengths must be measured here, while lAtom still holds Å; after place_molecule_in_box
    // the differences would be fractions.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < m[i].nnb && k < MAX_NEIGHBOURS; ++k) {
            const int j = m[i].nb[k];
            if (j < 0 || j >= count) continue;
            const float d = std::sqrt((lAtom[i].x - lAtom[j].x) * (lAtom[i].x - lAtom[j].x) +
                                      (lAtom[i].y - lAtom[j].y) * (lAtom[i].y - lAtom[j].y) +
                                      (lAtom[i].z - lAtom[j].z) * (lAtom[i].z - lAtom[j].z));
            if (d > margin && std::isfinite(d)) margin = d;
        }
    if (place_molecule_in_box(fitted, max_start, 1.0f, margin) != 0) return -1;
    const int n = nAtom;
    for (int i = 0; i < n; ++i) {
        show_record_as_displayed_atom(i);
        atomtag &a = m[i];
        a.poly = -1;
        if (a.partner != 1) a.partner = 0;
        // Code that walks nb by nnb stays inside the array after this.
        if (a.nnb < 0 || a.nnb > MAX_NEIGHBOURS) a.nnb = 0;
    }
    nXYZ = n;
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 1.0f;
    // mol_bond holds the bond count of a MOLDA file but the number of CONECT records of a PDB
    // file; only its being zero matters here.
    if (mol_bond == 0) add_default_bond_spec();
    return 0;
}

int split_molecule_fields(char *line, char **fields, int cap)
{
    int n = 0;
    char *p = line;
    // Runs of separators count as one, so "1.0,,2.0" gives two fields and no empty one. strchr
    // also finds the closing NUL, which is why *p is tested before each call. The line is cut up
    // by the NULs written into it.
    while (*p && n < cap) {
        while (*p && std::strchr(", \t\r\n", *p)) ++p;
        if (!*p) break;
        fields[n++] = p;
        while (*p && !std::strchr(", \t\r\n", *p)) ++p;
        if (*p) *p++ = '\0';
    }
    return n;
}

int read_atom_count_line(char *line, int cap)
{
    get_line(line, cap, WinStream);
    int count = 0;
    const int got = read_int_word(line, count, "atom count", 0);
    // On -1 the stream is already closed, and the caller only has to return.
    if (got < 0) return close_structure_file(-1);
    if (got == 0 || count < 0) count = 0;
    if (count > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(count);
        return close_structure_file(-1);
    }
    return count;
}

bool cell_holds_atoms_apart(const double v[3][3], const double *frac, bool periodic, const char *axes,
                            const char *grid_file)
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    double len[3], height[3];
    const double volume = std::fabs(v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                                    v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                                    v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]));
    for (int k = 0; k < 3; ++k) {
        // The other two edges span the face that axis k crosses; the volume divided by the area of
        // that face gives the height. In a skewed cell this is less than the edge length.
        const double *p = v[(k + 1) % 3], *q = v[(k + 2) % 3];
        const double c[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        len[k] = std::sqrt(v[k][0] * v[k][0] + v[k][1] * v[k][1] + v[k][2] * v[k][2]);
        // The distance between the two faces across axis k.
        height[k] = volume / std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    auto refuse = [&]() {
        std::printf("The grid box (%g x %g x %g Angstrom) of (%s) is too large to hold the atoms apart:\n", len[0],
                    len[1], len[2], grid_file);
        return false;
    };
    for (int i = 0; i < atoms; ++i) {
        const atomtypetag &a = lAtom[i];
        for (int k = 0; k < 3; ++k) {
            // Off a face in the file by more than the shortest bond the
            // builder makes, on it for the builder. An atom closer to a face
            // is on it as in any crystal, in a box of any size.
            const double f = periodic ? frac[3 * i + k] - std::floor(frac[3 * i + k]) : frac[3 * i + k];
            const double low = std::fabs(f), high = std::fabs(f - 1.0);
            // Both conditions are needed, because a fraction grows with the box: 0.001 of the
            // height is 0.01 Å at 10 Å but 1 Å at 1000 Å. Only an atom clearly off the face in Å
            // yet on it in fractions is refused.
            const bool near_low = low * height[k] > BUILDER_BOND_FLOOR && low <= BUILDER_BOX_TOL;
            const bool near_high = high * height[k] > BUILDER_BOND_FLOOR && high <= BUILDER_BOX_TOL;
            if (!near_low && !near_high) continue;
            refuse();
            std::printf(" atom %i (%.*s) lies %g Angstrom off a face on %c, within %g of an edge of it\n", i + 1,
                        static_cast<int>(sizeof a.label), a.label, (near_low ? low : high) * height[k], axes[k],
                        BUILDER_BOX_TOL);
            return false;
        }
    }
    for (int i = 0; i < atoms; ++i)
        for (int j = i + 1; j < atoms; ++j) {
            const atomtypetag &p = lAtom[i], &q = lAtom[j];
            double d[3], r[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                d[k] = frac[3 * i + k] - frac[3 * j + k];
                // Takes the nearest image on each axis: a difference of 0.9 becomes -0.1.
                if (periodic) d[k] -= std::floor(d[k] + 0.5);
                for (int c = 0; c < 3; ++c) r[c] += d[k] * v[k][c];
            }
            const double apart_by = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            if (apart_by <= BUILDER_BOND_FLOOR) continue;  // built as in any crystal
            bool apart = false;
            // One axis beyond the tolerance is enough to tell the atoms apart; the box is refused
            // only when all three differences fall within it.
            for (int k = 0; k < 3 && !apart; ++k) apart = std::fabs(d[k]) > BUILDER_LOOSE_TOL;
            if (apart) continue;
            refuse();
            std::printf(" atoms %i (%.*s) and %i (%.*s), %g Angstrom apart, lie within %g of an edge of each other\n",
                        i + 1, static_cast<int>(sizeof p.label), p.label, j + 1, static_cast<int>(sizeof q.label),
                        q.label, apart_by, BUILDER_LOOSE_TOL);
            return false;
        }
    return true;
}

bool box_holds_atoms_apart(const float corner[3], const float len[3], const char *grid_file)
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    std::vector<double> frac(3 * static_cast<std::size_t>(atoms > 0 ? atoms : 0));
    for (int i = 0; i < atoms; ++i) {
        const double r[3] = {lAtom[i].x, lAtom[i].y, lAtom[i].z};
        for (int k = 0; k < 3; ++k) frac[3 * i + k] = (r[k] - corner[k]) / len[k];
    }
    // A rectangular box is a cell with its edges on the diagonal, so each height equals its edge.
    // Its faces do not repeat, hence periodic is false.
    const double v[3][3] = {{len[0], 0, 0}, {0, len[1], 0}, {0, 0, len[2]}};
    return cell_holds_atoms_apart(v, frac.data(), false, "xyz", grid_file);
}
