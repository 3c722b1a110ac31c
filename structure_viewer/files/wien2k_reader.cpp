// Structure files of the WIEN2k package: the fixed-column struct file (one
// block per inequivalent atom listing all its equivalent positions) and the
// keyword-driven ASSE file (a lattice block and an atoms block). Both list
// every position of the cell but the centring images, so both store P1 with
// the identity and let Check_Lattice_Type add the centring of the file's
// lattice. Lengths are in bohr.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "symmetry_ops.h"

namespace {

constexpr float kBohr = 0.52917701f;
constexpr int kStructLineCap = 128;
// The ASSE reader scans words with %255s into buffers of this size, so the width in that format
// and this value must change together: 255 characters plus the terminator.
constexpr int kAsseLineCap = 256;

// The number from column `col` on (counted from 1), as read_int_word gives
// it: 1 read, 0 none (also for a line short of the column), -1 beyond int.
int read_int_from(const char *line, int col, int *value, const char *field)
{
    // The line must reach the column before the pointer moves there, or the read would start
    // behind the terminator. For column 16 a line of 15 characters gives 0, while one of 16 is
    // read from index 15.
    if (std::strlen(line) < static_cast<std::size_t>(col)) return 0;
    return read_int_word(line + col - 1, *value, field, 0);
}

// Clears the whole record first, so nothing of an earlier structure stays in the slot. The readers
// take no displacement value from either format, hence the fixed Biso of 1.
void new_atom(int i)
{
    reset_atom_record(i);
    lAtom[i].Biso = 1.0f;
}

// Reads one line of the struct file; false at the end of the file.
bool struct_line(char *line)
{
    return get_next_line(line, kStructLineCap, WinStream);
}

// x, y, z of atom i from columns 13-25, 26-38 and 39-51.
void read_position(const char *line, int i)
{
    read_float_columns(line, 13, 25, &lAtom[i].x);
    read_float_columns(line, 26, 38, &lAtom[i].y);
    read_float_columns(line, 39, 51, &lAtom[i].z);
}

// Turns the lattice word of the struct file into a centring letter. The C words name the centred
// face by its two axes, so CYZ is A and CXZ is B. A lone B means body-centred and becomes I, not
// B-face centring. Unknown words, a C without a known axis pair included, count as P.
char struct_lattice(const char *line)
{
    if (std::strncmp(line, "CXY", 3) == 0) return 'C';
    if (std::strncmp(line, "CYZ", 3) == 0) return 'A';
    if (std::strncmp(line, "CXZ", 3) == 0) return 'B';
    switch (line[0]) {
    case 'P': return 'P';
    case 'F': return 'F';
    case 'B': return 'I';
    case 'R': return 'R';
    case 'H': return 'H';
    default: return 'P';
    }
}

// Rhombohedral positions to the hexagonal (obverse) axes, inside [0, 1).
void rhombohedral_to_hexagonal()
{
    const float t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        // For example (0.1, 0.5, 0.3) gives (-0.2, 0, 0.3) and, after the wrap below, (0.8, 0,
        // 0.3).
        float v[3] = {t2 * a.x - t1 * a.y - t1 * a.z, t1 * a.x + t1 * a.y - t2 * a.z, t1 * (a.x + a.y + a.z)};
        for (float &c : v) {
            // One step each way is enough for input inside [0, 1), since x and y then stay between
            // -2/3 and 2/3. The upper test must come second: a tiny negative value plus 1 can
            // round to exactly 1.0, which it takes back to 0.
            if (c < 0.0f) c += 1.0f;
            if (c >= 1.0f) c -= 1.0f;
        }
        a.x = v[0];
        a.y = v[1];
        a.z = v[2];
    }
}

// P1 with the identity plus the centring copies of the file's lattice; the
// lattice letter shown is P.
void p1_ending()
{
    Btype = 0;
    // Held across set_P1_identity and put back, so that Check_Lattice_Type works with the file's
    // lattice whatever that call leaves in the cell. Setting P any earlier than after that check
    // would lose the centring.
    const char lattice = cCellX.lattice;
    set_P1_identity("P1");
    cCellX.lattice = lattice;
    Check_Lattice_Type();
    cCellX.lattice = 'P';
    update_atom_type();
}

// Finds a word anywhere in the line, written all in lower or all in upper case; a mixed form such
// as Atoms does not match. On no match *at keeps its old value, and at may be null when the place
// is not needed.
bool contains(const char *line, const char *lower, const char *upper, const char **at)
{
    const char *p = std::strstr(line, lower);
    if (!p) p = std::strstr(line, upper);
    if (p && at) *at = p;
    return p != nullptr;
}

}  // namespace

// Reads by line order alone: title, lattice and atom count, one skipped line, cell, then the atom
// blocks. Returns 0, or -1 after a failure, when the global cell and title may already be
// overwritten. nAtom grows by whole blocks, so after a failure inside a block it still counts just
// the complete blocks before it.
int readWIENfile(char *path)
{
    nAtom = 0;
    tAtom = 0;
    cCellX.lattice = 'P';
    Title[0] = '\0';
    if (open_structure_file(path) == nullptr) return -1;
    char line[kStructLineCap];

    if (!struct_line(line)) {
        std::printf("The struct file (%s) is empty\n", path);
        return close_structure_file(-1);
    }
    strip_line_end(line);
    // Trailing blanks are cut, but the loop stops at one character, so an empty line is never
    // indexed before its start and a blank title stays a single space.
    std::size_t len = std::strlen(line);
    while (len > 1 && line[len - 1] == ' ') line[--len] = '\0';
    copy_field(Title, sizeof Title, line);

    int count = 0;
    if (!struct_line(line)) {
        std::printf("The struct file (%s) ends before its cell line\n", path);
        return close_structure_file(-1);
    }
    cCellX.lattice = struct_lattice(line);
    char field[4];
    // The count is an I3 field in columns 28 to 30 ("NONEQUIV.ATOMS:100").
    column_text(line, 28, 30, field, sizeof field);
    if (read_int_word(field, count, "atom count", 0) != 1 || count < 0) count = 0;

    skipLines(WinStream, 1);
    if (!struct_line(line)) {
        std::printf("The struct file (%s) ends before its cell line\n", path);
        return close_structure_file(-1);
    }
    // Lengths the line does not give are refused by the cell check; angles it
    // does not give become 90 below.
    cCellX.a = cCellX.b = cCellX.c = 0.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 0.0f;
    read_float_columns(line, 1, 10, &cCellX.a);
    read_float_columns(line, 11, 20, &cCellX.b);
    read_float_columns(line, 21, 30, &cCellX.c);
    if (std::strlen(line) > 30) {
        read_float_columns(line, 31, 40, &cCellX.alpha);
        read_float_columns(line, 41, 50, &cCellX.beta);
        read_float_columns(line, 51, 60, &cCellX.gamma);
    }
    // Replaces whatever gamma the line gives. It also keeps gamma away from zero, so the defaults
    // near the end do not turn it into 90.
    if (cCellX.lattice == 'H' || cCellX.lattice == 'R') cCellX.gamma = 120.0f;
    cCellX.a *= kBohr;
    cCellX.b *= kBohr;
    cCellX.c *= kBohr;

    // A block is one position line, the multiplicity line, mult - 1 further positions, the line of
    // Z and three skipped lines. With a multiplicity of 4 that makes 1 + 1 + 3 + 1 + 3 = 9 lines;
    // a wrong multiplicity would shift every later block.
    for (int k = 0; k < count; ++k) {
        // The first position comes before the multiplicity, so it waits in its own buffer until
        // the block is known to fit into lAtom.
        char first[kStructLineCap];
        int mult = 0;
        const bool lines = struct_line(first) && struct_line(line);
        const int got = lines ? read_int_from(line, 16, &mult, "multiplicity") : 0;
        if (got < 0) return close_structure_file(-1);
        if (got == 0) {
            std::printf("The struct file (%s) ends inside the block of atom %i\n", path, k + 1);
            return close_structure_file(-1);
        }
        if (mult < 1) {
            std::printf("Atom %i of the struct file has the multiplicity %i\n", k + 1, mult);
            return close_structure_file(-1);
        }
        // Compared by subtraction because nAtom + mult could overflow an int for a huge
        // multiplicity. The check covers the whole block before any of its atoms is written.
        if (mult > MAX_ATOMS_IN_ASYMM - nAtom) {
            report_atoms_out_of_range(nAtom);
            return close_structure_file(-1);
        }
        new_atom(nAtom);
        read_position(first, nAtom);
        for (int j = 1; j < mult; ++j) {
            if (!struct_line(line)) {
                std::printf("The struct file (%s) ends inside the block of atom %i\n", path, k + 1);
                return close_structure_file(-1);
            }
            new_atom(nAtom + j);
            read_position(line, nAtom + j);
        }
        if (!struct_line(line)) {
            std::printf("The struct file (%s) ends inside the block of atom %i\n", path, k + 1);
            return close_structure_file(-1);
        }
        int z = 0;
        char element[4] = "";
        const int got_z = read_int_from(line, 56, &z, "atomic number");
        if (got_z < 0) return close_structure_file(-1);
        // The table starts at index 0, so Z = 1 takes dPar[0]. A Z outside the table does not stop
        // the reading: the atoms keep their positions and get an empty element.
        if (got_z == 1 && z >= 1 && z <= NUM_ELEMENTS) {
            copy_field(element, sizeof element, dPar[z - 1].symbol);
        } else {
            std::printf("Atom %i of the struct file has no atomic number of the element table\n", k + 1);
        }
        // The line of Z gives the element of the block's atoms.
        const long z_line_end = std::ftell(WinStream);
        // All atoms of the block share one file position, taken before the three remaining lines
        // are skipped.
        for (int j = 0; j < mult; ++j) {
            copy_field(lAtom[nAtom + j].element, sizeof lAtom[nAtom + j].element, element);
            copy_field(lAtom[nAtom + j].label, sizeof lAtom[nAtom + j].label, element);
            set_atom_line_end(nAtom + j, z_line_end);
        }
        nAtom += mult;
        skipLines(WinStream, 3);
    }
    close_structure_file(0);

    // Must come before p1_ending, so that the centring is added to positions on the hexagonal axes
    // that the gamma of 120 describes.
    if (cCellX.lattice == 'R') rhombohedral_to_hexagonal();
    set_atoms_name();
    if (std::fabs(cCellX.alpha) < FLT_EPSILON) cCellX.alpha = 90.0f;
    if (std::fabs(cCellX.beta) < FLT_EPSILON) cCellX.beta = 90.0f;
    if (std::fabs(cCellX.gamma) < FLT_EPSILON) cCellX.gamma = 90.0f;
    p1_ending();
    return 0;
}

// Walks the file as a small state machine: outside a block only a header line counts, and inside
// one each line belongs to that block until its end line. Lengths stay in bohr until the whole
// file is read. Returns 0, or -1 after a failure.
int readWIEN_ASSEfile(char *path)
{
    nAtom = 0;
    tAtom = 0;
    cCellX.lattice = 'P';
    cCellX.a = cCellX.b = cCellX.c = 0.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    copy_field(Title, sizeof Title, "ASSE file");
    if (open_structure_file(path) == nullptr) return -1;
    enum { kNone, kLattice, kAtoms } block = kNone;
    char line[kAsseLineCap];
    int line_no = 0;
    while (!lines_ended(WinStream)) {
        get_line(line, sizeof line, WinStream);
        ++line_no;
        if (block == kNone) {
            if (contains(line, "atoms", "ATOMS", nullptr)) {
                block = kAtoms;
                // A later atoms block replaces the atoms of an earlier one instead of adding to
                // them.
                nAtom = 0;
            } else if (contains(line, "lattice", "LATTICE", nullptr)) {
                block = kLattice;
            }
            continue;
        }
        if (block == kLattice) {
            enum { kNo, kType, kAlat, kAngle, kEnd } what = kNo;
            const char *at = nullptr, *type_at = nullptr, *alat_at = nullptr, *angle_at = nullptr;
            // The tests overwrite each other, so on a line holding several of these words the last
            // match wins, with end the strongest.
            if (contains(line, "type", "TYPE", &type_at)) what = kType;
            if (contains(line, "alat", "ALAT", &alat_at)) what = kAlat;
            if (contains(line, "angle", "ANGLE", &angle_at)) what = kAngle;
            if (contains(line, "end", "END", &at)) what = kEnd;
            if (what == kType) {
                // Skips the four letters of the word and one separator. In "type CXZ" the offset
                // is 5, the letter is C and rest is "XZ", which gives B. A line that stops before
                // the offset yields a blank and leaves the lattice unchanged.
                const std::size_t offset = static_cast<std::size_t>(type_at - line) + 5;
                const char letter = offset < std::strlen(line) ? line[offset] : ' ';
                const char *rest = line + offset + (letter ? 1 : 0);
                switch (letter) {
                case 'P': case 'F': case 'I': case 'R': cCellX.lattice = letter; break;
                case 'B': cCellX.lattice = 'I'; break;
                case 'H': cCellX.lattice = 'P'; break;
                case 'C':
                    if (std::strncmp(rest, "XY", 2) == 0) cCellX.lattice = 'C';
                    else if (std::strncmp(rest, "YZ", 2) == 0) cCellX.lattice = 'A';
                    else if (std::strncmp(rest, "XZ", 2) == 0) cCellX.lattice = 'B';
                    else cCellX.lattice = 'C';
                    break;
                default:
                    if (std::isalpha(static_cast<unsigned char>(letter))) cCellX.lattice = letter;
                    break;
                }
                // Type and angle lines act in file order: an angle line with three values after
                // this one replaces the 120, while one before it is overridden.
                if (letter == 'R' || letter == 'H') cCellX.gamma = 120.0f;
            } else if (what == kAlat) {
                float v[3] = {cCellX.a, cCellX.b, cCellX.c};
                if (std::strlen(alat_at) > 4 && std::sscanf(alat_at + 4, "%f %f %f", &v[0], &v[1], &v[2]) >= 1) {
                    cCellX.a = v[0];
                    cCellX.b = v[1];
                    cCellX.c = v[2];
                }
                cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
            } else if (what == kAngle) {
                // Starts from the current angles, so a line with fewer than three numbers changes
                // only the leading ones: "angle 90 100" leaves gamma as it was.
                float v[3] = {cCellX.alpha, cCellX.beta, cCellX.gamma};
                if (std::strlen(angle_at) > 5 &&
                    std::sscanf(angle_at + 5, "%f %f %f", &v[0], &v[1], &v[2]) >= 1) {
                    cCellX.alpha = v[0];
                    cCellX.beta = v[1];
                    cCellX.gamma = v[2];
                }
                cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
            } else if (what == kEnd) {
                block = kNone;
            }
            continue;
        }
        // atoms block
        if (checkEmptyLine(line)) continue;
        // Tested before the atom scan, which would refuse the end line as a malformed atom.
        if (contains(line, "end", "END", nullptr)) {
            block = kNone;
            continue;
        }
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return close_structure_file(-1);
        }
        char label[kAsseLineCap], kind[kAsseLineCap];
        float r[3];
        // All five fields are required. The finiteness test is separate because %f also accepts
        // nan and inf.
        if (std::sscanf(line, "%255s %255s %f %f %f", label, kind, &r[0], &r[1], &r[2]) != 5 ||
            !std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) {
            std::printf("Line %i of the ASSE file is no atom line\n", line_no);
            return close_structure_file(-1);
        }
        if (std::strstr(kind, "xyz") || std::strstr(kind, "XYZ")) {
            // Written as a negated comparison so that a NaN length is refused along with zero and
            // negative ones before the division.
            if (!(cCellX.a > 0.0f) || !(cCellX.b > 0.0f) || !(cCellX.c > 0.0f)) {
                std::printf("Line %i of the ASSE file gives Cartesian positions before the cell lengths\n",
                            line_no);
                return close_structure_file(-1);
            }
            // Position and length are both still in bohr here, so the quotient is a plain
            // fraction: 5 over a length of 10 gives 0.5. Converting the lengths before the end of
            // the loop would spoil this.
            r[0] /= cCellX.a;
            r[1] /= cCellX.b;
            r[2] /= cCellX.c;
        }
        new_atom(nAtom);
        atomtypetag &a = lAtom[nAtom];
        copy_field(a.label, sizeof a.label, label);
        a.x = r[0];
        a.y = r[1];
        a.z = r[2];
        ++nAtom;
    }
    close_structure_file(0);
    cCellX.a *= kBohr;
    cCellX.b *= kBohr;
    cCellX.c *= kBohr;

    // The element of each label, by the one rule of the readers (OA is O).
    for (int i = 0; i < nAtom; ++i) element_of_text(lAtom[i].label, lAtom[i].element);
    set_atoms_name();
    p1_ending();
    return 0;
}
