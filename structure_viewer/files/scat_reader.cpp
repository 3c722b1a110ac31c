// Two atom-list files of other programs: the SCAT "f01" list (atomic
// numbers and Cartesian positions, with an optional "C04D" cell file beside
// it; without one the atoms form a molecule in a box) and MXDORTO's
// "file07.dat" (atom kinds, their counts, a cell and fractional positions).
// Both store P 1 with the identity as the only operation.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "atom_kinds.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "shell_services.h"

namespace {

// Factor from bohr to Angstrom. The companion cell file is always scaled by it, the atom positions
// only when the SCAT file gives unit code 1.
constexpr float kBohr = 0.52917701f;
constexpr int kScatLineCap = 80;
constexpr int kMxdLineCap = 90;
// Zero-based index of the element table's last row, which readMXDfile falls back on for an element
// that row_of cannot find.
constexpr int kDefaultRow = NUM_ELEMENTS - 1;

// Returns a reference, so loops over the axes can read and change a position in place. A k other
// than 0 or 1 selects z.
float &coordinate(int i, int k) { return k == 0 ? lAtom[i].x : (k == 1 ? lAtom[i].y : lAtom[i].z); }

// The three numbers of the companion cell file, in bohr; false when it does
// not open (no error) and, with `bad` set, when it cannot be read.
bool read_companion(const char *path, float cell[3], float shift[3], bool &bad)
{
    bad = false;
    const std::size_t len = std::strlen(path);
    // Besides rejecting a path with no three characters to replace, this keeps the unsigned len -
    // 3 below from wrapping round to a huge length.
    if (len < 3) return false;
    // The last three characters are replaced whatever they are: "water.f01" becomes "water.C04D".
    std::string name(path, len - 3);
    name += "C04D";
    if (!companion_file_or_report(name.c_str(), "cell file of the input")) {
        bad = true;
        return false;
    }
    FILE *mfile = std::fopen(name.c_str(), "r");
    if (!mfile) return false;
    int unused[3];
    // The three leading integers are read just to step over them. The || chain stops at the first
    // short read, so cell and shift may be partly filled when bad is set.
    bad = std::fscanf(mfile, "%i %i %i", &unused[0], &unused[1], &unused[2]) != 3 ||
          std::fscanf(mfile, "%f %f %f", &cell[0], &cell[1], &cell[2]) != 3 ||
          std::fscanf(mfile, "%f %f %f", &shift[0], &shift[1], &shift[2]) != 3;
    std::fclose(mfile);
    for (int k = 0; k < 3 && !bad; ++k) {
        // Written as !(x > 0) so that a NaN edge fails as well as a zero or negative one.
        // readSCATfile later divides by these edges.
        if (!(cell[k] > 0.0f) || !std::isfinite(cell[k]) || !std::isfinite(shift[k])) bad = true;
        // Edges and shifts leave this function in Angstrom, so an edge of 10 in the file becomes
        // about 5.29. The caller must not scale them again.
        cell[k] *= kBohr;
        shift[k] *= kBohr;
    }
    if (bad) std::printf("The cell file (%s) gives no cell\n", name.c_str());
    // True here means that the file was opened, even if its numbers were refused. The caller
    // therefore has to test bad before it uses the cell.
    return true;
}

// The displayed atoms of the molecule: one per atom of lAtom.
void fill_displayed_atoms()
{
    for (int i = 0; i < nAtom; ++i) {
        atomtag &d = m[i];
        show_record_as_displayed_atom(i);
        d.nnb = 0;
        // A partner value of 1 is kept; whatever else the record holds becomes 0.
        if (d.partner != 1) d.partner = 0;
    }
    nXYZ = nAtom;
}

void p1_ending(const char *symbol)
{
    Btype = 0;
    set_P1_identity(symbol);
}

// The radius of an element-table row by radii_type; false for another type.
bool radius_of(const elementtag &row, float &radius)
{
    // For any other radii_type the radius argument stays untouched, so callers store a fallback in
    // it before the call.
    switch (radii_type) {
    case 0: radius = row.R_atomic; return true;
    case 1: radius = row.R_ionic; return true;
    case 2: radius = row.R_vdw; return true;
    default: return false;
    }
}

const elementtag *row_of(const char *symbol)
{
    // The comparison is exact, including upper and lower case, and the first matching row wins.
    // Callers must handle the null pointer of an unknown symbol.
    for (int r = 0; r < NUM_ELEMENTS; ++r)
        if (std::strcmp(dPar[r].symbol, symbol) == 0) return &dPar[r];
    return nullptr;
}

bool next_line(char *line, int cap)
{
    return get_next_line(line, cap, WinStream);
}

}  // namespace

// Returns 0, or -1 on failure, where nAtom keeps the number of atoms accepted so far. Positions
// pass through a fixed order of steps: scaling to Angstrom, division by the cell edges to
// fractions around 0, then a shift of 0.5 to the middle of the cell. Swapping steps would mix
// units.
int readSCATfile(char *path)
{
    nAtom = 0;
    // The file names no bonds; a flag left by an earlier molecule would keep
    // the bond search from running.
    mol_bond = 0;
    float cell[3] = {0, 0, 0}, shift[3] = {0, 0, 0};
    bool bad_companion = false;
    // Read before the structure file is opened, so a refused cell file can return at once with
    // nothing to close.
    const bool companion = read_companion(path, cell, shift, bad_companion);
    if (bad_companion) return -1;

    if (open_structure_file(path) == nullptr) return -1;
    copy_field(Title, sizeof Title, "SCAT f01 file");
    char line[kScatLineCap];
    // The first line is consumed without being used; the atom list starts on the second.
    if (!next_line(line, sizeof line)) {
        std::printf("The SCAT file (%s) is empty\n", path);
        return close_structure_file(-1);
    }
    // Starts at 1 because the heading line is already read. Blank lines are counted too, so the
    // number in the error message matches the place in the file.
    int count = 0, line_no = 1;
    for (;;) {
        if (!next_line(line, sizeof line)) {
            std::printf("The SCAT file (%s) ends before the '-' line that closes its atom list\n", path);
            nAtom = count;
            return close_structure_file(-1);
        }
        ++line_no;
        // Only the first column is tested, and before the line is parsed as an atom, so the
        // closing line never reaches the number checks.
        if (line[0] == '-') break;
        if (checkEmptyLine(line)) continue;
        // count is also the index of the next record, so the limit has to be tested before
        // lAtom[count] and m[count] are written.
        if (count >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(count + 1);
            nAtom = count;
            return close_structure_file(-1);
        }
        int z = 0, unused = 0;
        float r[3];
        const char *rest = line;
        const int got = read_int_word(line, z, "atomic number", 0, &rest);
        if (got < 0) {
            nAtom = count;
            return close_structure_file(-1);
        }
        // After the atomic number come one integer that is dropped and three coordinates: "8 8 0.0
        // 0.0 1.2" gives z = 8 and the position (0, 0, 1.2).
        if (got == 0 || std::sscanf(rest, "%i %f %f %f", &unused, &r[0], &r[1], &r[2]) != 4 || !std::isfinite(r[0]) ||
            !std::isfinite(r[1]) || !std::isfinite(r[2])) {
            std::printf("Line %i of the SCAT file is no atom line\n", line_no);
            nAtom = count;
            return close_structure_file(-1);
        }
        reset_atom_record(count);
        atomtypetag &a = lAtom[count];
        a.x = r[0];
        a.y = r[1];
        a.z = r[2];
        // Atomic numbers count from 1 and table rows from 0, so z = 8 takes dPar[7]. A number
        // outside the table is reported, but the atom stays in the list.
        if (z >= 1 && z <= NUM_ELEMENTS) {
            copy_field(a.element, sizeof a.element, dPar[z - 1].symbol);
        } else {
            std::printf("Atom %i of the SCAT file has the atomic number %i, which the element table lacks\n",
                        count + 1, z);
        }
        copy_field(a.label, sizeof a.label, a.element);
        m[count].nnb = 0;
        ++count;
    }
    nAtom = count;
    set_atoms_name();
    int unit = 0;
    bool unit_found = false;
    // The search goes on from the line after the '-' and ends at the first line containing "Unit",
    // whether or not a number can be read from it.
    while (next_line(line, sizeof line)) {
        if (std::strstr(line, "Unit")) {
            const int got = read_int_word(line, unit, "unit code", 0);
            if (got < 0) return close_structure_file(-1);
            unit_found = got == 1;
            break;
        }
    }
    close_structure_file(0);
    if (!unit_found) std::printf("The SCAT file (%s) names no unit; the positions are taken as Angstrom\n", path);

    // unit is still 0 when no code was found, which leaves the positions unscaled. This must come
    // before the division below, as the companion's edges are already in Angstrom.
    if (unit == 1)
        for (int i = 0; i < nAtom; ++i)
            for (int k = 0; k < 3; ++k) coordinate(i, k) *= kBohr;

    float *edge[3] = {&cCellX.a, &cCellX.b, &cCellX.c};
    if (companion) {
        for (int k = 0; k < 3; ++k) {
            *edge[k] = cell[k];
            // With a shift of 1, an edge of 5 and a coordinate of 2 this gives 0.2, which the
            // final shift turns into 0.7.
            for (int i = 0; i < nAtom; ++i) coordinate(i, k) = (coordinate(i, k) - shift[k]) / cell[k];
        }
    } else {
        // A box 1.2 times the largest shifted coordinate of each axis, the
        // atoms centred in it. The box is widened where that leaves less
        // than the bond-search distance (plus 0.5 Angstrom) between the
        // molecule and its periodic image, so that a scene file written from
        // it, which the crystal builder reads back, finds no bonds across the
        // faces and shows the same atoms. An axis on which every atom sits
        // at 0 (one atom, a flat molecule) gets no zero edge either.
        const float gap = (def_mol_bond > 0.0f ? def_mol_bond : 0.0f) + 0.5f;
        for (int k = 0; k < 3; ++k) {
            float lowest = 10000.0f;
            for (int i = 0; i < nAtom; ++i) lowest = std::fmin(lowest, coordinate(i, k));
            float largest = -100000.0f, top = -100000.0f, bottom = 100000.0f;
            for (int i = 0; i < nAtom; ++i) {
                float &c = coordinate(i, k);
                // Example for one axis: -1 and 2 become 0 and 3. With a gap of 2.5 the edge is the
                // larger of 3.6 and 5.5, so the fractions are 0 and 0.545; centring gives -0.273
                // and 0.273, and the final shift 0.227 and 0.773.
                c += std::fabs(lowest);
                largest = std::fmax(largest, std::fabs(c));
                top = std::fmax(top, c);
                bottom = std::fmin(bottom, c);
            }
            // Also covers an empty atom list, where largest still has its negative starting value.
            if (!(largest > 1e-6f)) largest = 1.0f;
            const float extent = nAtom > 0 ? top - bottom : 0.0f;
            *edge[k] = std::fmax(1.2f * largest, extent + gap);
            float lo = 10000.0f, hi = -10000.0f;
            for (int i = 0; i < nAtom; ++i) {
                float &c = coordinate(i, k);
                c /= *edge[k];
                lo = std::fmin(lo, c);
                hi = std::fmax(hi, c);
            }
            // Centres on the midpoint between the two extremes, not on the mean of the atoms, so
            // both faces get the same margin.
            for (int i = 0; i < nAtom; ++i) coordinate(i, k) -= 0.5f * (lo + hi);
        }
    }

    p1_ending("P 1");
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    // Applies to both branches: fractions measured from the cell centre become fractions measured
    // from its corner.
    for (int i = 0; i < nAtom; ++i)
        for (int k = 0; k < 3; ++k) coordinate(i, k) += 0.5f;
    fill_displayed_atoms();
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 1.0f;
    if (mol_bond == 0) add_default_bond_spec();
    return 0;
}

// Returns 0 or -1. The header is checked completely before an atom is stored, and nAtom then grows
// with each accepted line, so a failure midway leaves the atoms read up to there. Unlike
// readSCATfile, it does not fill the displayed atoms or the range.
int readMXDfile(char *path)
{
    nAtom = 0;
    tAtom = 0;
    mol_bond = 0;
    if (open_structure_file(path) == nullptr) return -1;
    char line[kMxdLineCap];
    const char *sep = ", \t\n\r";
    if (!next_line(line, sizeof line)) {
        std::printf("The MXDORTO file (%s) is empty\n", path);
        return close_structure_file(-1);
    }
    strip_line_end(line);
    // The title ends at the first comma; without one, strcspn gives the full length and nothing is
    // cut.
    line[std::strcspn(line, ",")] = '\0';
    copy_field(Title, sizeof Title, line);

    int atoms = 0, kinds = 0;
    const bool counts_line = next_line(line, sizeof line);
    const char *rest = line;
    const int got_atoms = counts_line ? read_int_word(line, atoms, "atom count", 0, &rest) : 0;
    // The kind count is read from where the atom count ended, and only if that one was found,
    // since rest is not meaningful otherwise.
    const int got_kinds = got_atoms == 1 ? read_int_word(rest, kinds, "atom kind count", 0) : 0;
    if (got_atoms < 0 || got_kinds < 0) return close_structure_file(-1);
    if (got_kinds != 1 || atoms < 0 || kinds < 0) {
        std::printf("Line 2 of the MXDORTO file gives no atom and kind counts\n");
        return close_structure_file(-1);
    }
    if (atoms > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(atoms);
        return close_structure_file(-1);
    }
    // Must precede the loops below, which index AtomT and per_kind up to kinds.
    if (kinds > MAX_ATOM_TYPES) {
        report_types_out_of_range(kinds);
        return close_structure_file(-1);
    }

    // The -1 marks a missing line: the loop then runs zero times and the test after it reports the
    // early end.
    if (!next_line(line, sizeof line)) kinds = -1;
    char *tok = std::strtok(line, sep);
    // strtok keeps its place in hidden state between calls, so no other strtok scan may be started
    // inside this loop.
    for (int k = 0; k < kinds; ++k, tok = std::strtok(nullptr, sep)) {
        if (!tok) {
            std::printf("Line 3 of the MXDORTO file names %i of its %i atom kinds\n", k, kinds);
            return close_structure_file(-1);
        }
        atomkindtag &t = AtomT[k];
        std::memset(&t, 0, sizeof t);
        element_of_text(tok, t.element);
    }
    if (kinds < 0) {
        std::printf("The MXDORTO file (%s) ends before its atom kinds\n", path);
        return close_structure_file(-1);
    }

    int per_kind[MAX_ATOM_TYPES] = {};
    int sum = 0;
    // An emptied line yields no token, so a missing line is reported as a missing count for kind
    // 1.
    if (!next_line(line, sizeof line)) line[0] = '\0';
    tok = std::strtok(line, sep);
    for (int k = 0; k < kinds; ++k, tok = std::strtok(nullptr, sep)) {
        const int got = tok ? read_int_word(tok, per_kind[k], "atom count of a kind", 0) : 0;
        if (got < 0) return close_structure_file(-1);
        if (got == 0 || per_kind[k] < 0 ||
            per_kind[k] > MAX_ATOMS_IN_ASYMM) {
            std::printf("Line 4 of the MXDORTO file gives no atom count for kind %i\n", k + 1);
            return close_structure_file(-1);
        }
        sum += per_kind[k];
    }
    // This equality also protects the atom loop: it stores exactly sum records, and atoms was
    // already checked against MAX_ATOMS_IN_ASYMM, so no limit test is needed there.
    if (sum != atoms) {
        std::printf("The atom counts of the MXDORTO kinds add up to %i, not to the %i atoms of line 2\n", sum,
                    atoms);
        return close_structure_file(-1);
    }

    skipLines(WinStream, 3);
    float v[7];
    // At least four numbers are required because the edges are the second to fourth; the first and
    // the last three are not used.
    if (!next_line(line, sizeof line) ||
        std::sscanf(line, "%f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) < 4) {
        std::printf("Line 8 of the MXDORTO file gives no cell\n");
        return close_structure_file(-1);
    }
    cCellX.a = v[1];
    cCellX.b = v[2];
    cCellX.c = v[3];
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    skipLines(WinStream, 1);

    tAtom = kinds;
    // Atom lines carry no kind and are assigned by order: with counts 2 and 4, the first two lines
    // belong to kind 0 and the next four to kind 1.
    for (int k = 0; k < kinds; ++k)
        for (int j = 0; j < per_kind[k]; ++j) {
            char head[28];
            float r[3];
            if (!next_line(line, sizeof line)) {
                std::printf("The MXDORTO file ends after %i of its %i atoms\n", nAtom, atoms);
                return close_structure_file(-1);
            }
            // Cuts the line to its first 27 characters, so whatever follows them cannot be scanned
            // as part of a position.
            copy_field(head, sizeof head, line);
            if (std::sscanf(head, "%f %f %f", &r[0], &r[1], &r[2]) != 3 || !std::isfinite(r[0]) ||
                !std::isfinite(r[1]) || !std::isfinite(r[2])) {
                std::printf("Atom line %i of the MXDORTO file gives no position\n", nAtom + 1);
                return close_structure_file(-1);
            }
            reset_atom_record(nAtom);
            atomtypetag &a = lAtom[nAtom];
            a.x = r[0];
            a.y = r[1];
            a.z = r[2];
            copy_field(a.element, sizeof a.element, AtomT[k].element);
            char label[32];
            // The number restarts with each kind, giving O1, O2 and then H1, H2.
            std::snprintf(label, sizeof label, "%s%i", AtomT[k].element, j + 1);
            copy_field(a.label, sizeof a.label, label);
            ++nAtom;
        }
    close_structure_file(0);
    p1_ending("P 1");

    // Radius and colour from the element table; an element it lacks keeps
    // the default row's radius and colour.
    const elementtag &def = dPar[kDefaultRow];
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        // Stored first because radius_of leaves the radius alone for an unknown radii_type, and an
        // element without a row never reaches that call.
        a.radius = def.R_atomic;
        if (const elementtag *row = row_of(a.element)) {
            for (int c = 0; c < 3; ++c) a.color[c] = row->color[c];
            radius_of(*row, a.radius);
        } else {
            for (int c = 0; c < 3; ++c) a.color[c] = def.color[c];
        }
    }
    // The kinds repeat the lookup, with the default row standing in as a whole for a missing
    // element; color and pcolor start out equal.
    for (int k = 0; k < tAtom; ++k) {
        atomkindtag &t = AtomT[k];
        const elementtag *row = row_of(t.element);
        const elementtag &src = row ? *row : def;
        t.radius = src.R_atomic;
        radius_of(src, t.radius);
        for (int c = 0; c < 3; ++c) t.color[c] = t.pcolor[c] = src.color[c];
    }
    return 0;
}
