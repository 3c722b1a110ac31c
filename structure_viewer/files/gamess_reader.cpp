// GAMESS input: the atoms of the $DATA group, placed in the box of the grid
// whose header lies in the companion file of the same name with the
// extension "mmp". The result is a P 1 crystal whose cell is the grid box.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "atom_kinds.h"
#include "axis_frame.h"
#include "format_table.h"
#include "fortran_io.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {
constexpr int kLineCap = 80;

// True when the line holds nothing but blanks and its end.
bool is_blank(const char *line)
{
    for (; *line; ++line)
        if (!std::strchr(" \t\r\n", *line)) return false;
    return true;
}

// Name of the grid file: the input path up to its last dot (in the file
// name itself), then "mmp"; a name without a dot gets ".mmp".
std::string companion_name(const char *path)
{
    std::string p(path);
    const std::size_t slash = p.find_last_of('/');
    const std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".mmp";
    return p.substr(0, dot + 1) + "mmp";
}

// A word that is one number as GAMESS reads it: Fortran's exponent letters
// D and E in either case (1.3070932D+02).
bool fortran_number(const char *word, float &value)
{
    if (std::strpbrk(word, "0123456789") == nullptr) return false;
    return fortran_io::read_real_field(word, 0, value);
}

// The words of a line (split at blanks, tabs and commas) into `w`, whose
// text `copy` holds; their count.
int words_of(const char *line, char (&copy)[kLineCap], char *(&w)[8])
{
    std::snprintf(copy, sizeof copy, "%s", line);
    return split_molecule_fields(copy, w, 8);
}

// The atom name and x, y, z of an atom line "NAME CHARGE X Y Z"; false when
// the line holds no atom of three coordinates.
bool atom_line(const char *line, char (&name)[kLineCap], float &charge, float (&xyz)[3])
{
    char copy[kLineCap];
    char *w[8];
    const int nw = words_of(line, copy, w);
    if (nw < 5 || !fortran_number(w[1], charge)) return false;
    for (int k = 0; k < 3; ++k)
        if (!fortran_number(w[2 + k], xyz[k])) return false;
    copy_field(name, sizeof name, w[0]);
    return true;
}

// Stores an atom read by atom_line as the next atom. The name is free text
// (H, Hydrogen, OXYGEN): the nuclear charge names the element where it is
// a whole number of the element table, the name otherwise.
void add_atom(const char *name, float charge, const float (&xyz)[3])
{
    const int i = nAtom;
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    const bool whole = std::fabs(charge) < 1000.0f && std::fabs(charge - std::round(charge)) < 1e-4f;
    if (!whole || !element_of_atomic_number(static_cast<int>(std::round(charge)), a.element))
        element_of_text(name, a.element);
    copy_field(a.label, sizeof a.label, name);
    a.x = xyz[0];
    a.y = xyz[1];
    a.z = xyz[2];
    a.Biso = 1.0f;
    ++nAtom;
}

// What a card of an atom's basis announces. Without a $BASIS group GAMESS
// reads each atom's basis in $DATA, after the atom line and up to a blank
// line: shells ("S 3": the type, the number of primitives and at most a
// scale factor), each followed by its primitives one a line, or a basis by
// its name ("N31 6": the name, the number of Gaussians and scale factors;
// "TZV" alone). The number of primitive lines after the card (0 after a
// named basis); -1 when the line is no card; -2 when its count lies beyond
// the range of its field (reported).
int basis_card(const char *line)
{
    char copy[kLineCap];
    char *w[8];
    const int nw = words_of(line, copy, w);
    if (nw < 1 || nw > 6 || !std::isalpha(static_cast<unsigned char>(w[0][0]))) return -1;
    float v;
    for (int k = 1; k < nw; ++k)
        if (!fortran_number(w[k], v)) return -1;
    int count = 0;
    if (nw > 1) {
        const int got = whole_int_word(w[1], count, "number of Gaussians");
        if (got <= 0) return got < 0 ? -2 : -1;
    }
    const bool shell = w[0][1] == '\0' && std::strchr("SPDFGHILspdfghil", w[0][0]) != nullptr;
    if (!shell) return 0;
    return nw <= 3 && count >= 1 ? count : -1;
}

// Whether the line is a primitive of a shell: its number, its exponent and
// its one or two coefficients. -1 for a number beyond the range of its field
// (reported).
int primitive_line(const char *line)
{
    char copy[kLineCap];
    char *w[8];
    const int nw = words_of(line, copy, w);
    if (nw < 3 || nw > 4) return 0;
    float v;
    for (int k = 1; k < nw; ++k)
        if (!fortran_number(w[k], v)) return 0;
    int number = 0;
    return whole_int_word(w[0], number, "primitive number");
}

// Case-blind search for `word` in `line`.
bool holds_word(const char *line, const char *word)
{
    const std::size_t n = std::strlen(word);
    for (const char *p = line; *p; ++p)
        if (strncasecmp(p, word, n) == 0) return true;
    return false;
}

// The end of the $DATA group: " $END" in any case, or END as before.
bool ends_group(const char *line) { return holds_word(line, "$END") || std::strstr(line, "END") != nullptr; }

// Whether a word names one of GAMESS's built-in basis sets (GBASIS), in any
// case: the card of a basis by name in $DATA.
bool basis_set_name(const char *word)
{
    static const char *const kNames[] = {
        "MINI", "MIDI", "STO", "N21", "N31", "N311", "G3L", "G3LX", "DZV", "DH", "BC", "TZV", "MC", "KTZV",
        "KTZVP", "KTZVPP", "CCD", "CCT", "CCQ", "CC5", "CC6", "ACCD", "ACCT", "ACCQ", "ACC5", "ACC6", "CCDC",
        "CCTC", "CCQC", "CC5C", "CC6C", "ACCDC", "ACCTC", "ACCQC", "ACC5C", "ACC6C", "CCDWC", "CCTWC", "CCQWC",
        "CC5WC", "CC6WC", "ACCDWC", "ACCTWC", "ACCQWC", "ACC5WC", "ACC6WC", "SBKJC", "HW", "MCP", "IMCP",
        "MNDO", "AM1", "PM3", "RM1", "DFTB"};
    for (const char *n : kNames)
        if (strcasecmp(word, n) == 0) return true;
    for (const char *prefix : {"PCSEG-", "APCSEG-", "SPK-", "MCP-", "IMCP-", "ZFK"})
        if (strncasecmp(word, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// ---- point groups of the $DATA group

// A 3x3 matrix acting on column vectors, row by row.
struct Op {
    double m[9];
};

Op product(const Op &a, const Op &b)
{
    Op c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) c.m[3 * r + k] += a.m[3 * r + j] * b.m[3 * j + k];
    return c;
}

bool same_op(const Op &a, const Op &b)
{
    for (int k = 0; k < 9; ++k)
        if (std::fabs(a.m[k] - b.m[k]) > 1e-9) return false;
    return true;
}

Op rotation_z(double turn)
{
    const double c = std::cos(turn), s = std::sin(turn);
    return Op{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

// The operations of a point group, from its generators: every product of
// them, the identity first.
std::vector<Op> closure(const std::vector<Op> &generators)
{
    std::vector<Op> group{Op{{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    for (std::size_t i = 0; i < group.size() && group.size() <= 192; ++i)
        for (const Op &g : generators) {
            const Op next = product(g, group[i]);
            bool known = false;
            for (const Op &h : group) known = known || same_op(h, next);
            if (!known) group.push_back(next);
        }
    return group;
}

// The point group of $DATA's second line ("C1", "CNV 2", "DNH 6", in any
// case) in GAMESS's master frame: the principal axis along z, the plane of
// CS the xy plane, a plane of CNV the xz plane, a twofold axis of DN, DNH and
// DND along x, the twofold (fourfold) axes of the cubic groups along x, y and
// z and a threefold axis along x = y = z. False for a name GAMESS does not
// know, or an axis order NAXIS outside 1..8 where the name holds N.
bool point_group(const char *line, std::vector<Op> &ops, std::string &name)
{
    char group[16] = {}, extra[16] = {};
    int n = 0;
    const int got = std::sscanf(line, "%15s %d %15s", group, &n, extra);
    if (got < 1) return false;
    for (char &c : group) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool axial = std::strchr(group, 'N') != nullptr;
    if (axial && (got < 2 || n < 1 || n > 8)) return false;
    const double pi = 3.14159265358979323846;
    const Op sigma_h{{1, 0, 0, 0, 1, 0, 0, 0, -1}}, sigma_xz{{1, 0, 0, 0, -1, 0, 0, 0, 1}};
    const Op c2x{{1, 0, 0, 0, -1, 0, 0, 0, -1}}, c2z{{-1, 0, 0, 0, -1, 0, 0, 0, 1}};
    const Op inversion{{-1, 0, 0, 0, -1, 0, 0, 0, -1}}, c3{{0, 0, 1, 1, 0, 0, 0, 1, 0}};
    const Op sigma_d{{0, 1, 0, 1, 0, 0, 0, 0, 1}};
    const Op cn = rotation_z(2.0 * pi / (n > 0 ? n : 1)), s2n = product(rotation_z(pi / (n > 0 ? n : 1)), sigma_h);
    const Op c4z = rotation_z(pi / 2.0);
    const struct {
        const char *name;
        std::vector<Op> generators;
    } groups[] = {
        {"C1", {}},
        {"CS", {sigma_h}},
        {"CI", {inversion}},
        {"CN", {cn}},
        {"S2N", {s2n}},
        {"CNH", {cn, sigma_h}},
        {"CNV", {cn, sigma_xz}},
        {"DN", {cn, c2x}},
        {"DNH", {cn, c2x, sigma_h}},
        {"DND", {s2n, c2x}},
        {"T", {c2z, c3}},
        {"TH", {c2z, c3, inversion}},
        {"TD", {c2z, c3, sigma_d}},
        {"O", {c4z, c3}},
        {"OH", {c4z, c3, inversion}},
    };
    const std::string g(group);
    const std::vector<Op> *gen = nullptr;
    for (const auto &e : groups)
        if (g == e.name) gen = &e.generators;
    if (gen == nullptr) return false;
    ops = closure(*gen);
    name = axial ? g + " " + std::to_string(n) : g;
    return true;
}

// Atoms closer than this (Å) are one atom: the images of an atom on a
// symmetry element.
constexpr double kSameSite = 1e-3;

// Expands the unique atoms of $DATA (nAtom of them, in Å) by the
// operations: each atom is followed by its distinct images, as GAMESS lists
// the atoms of the molecule. Images that fall on an atom of the same element
// are one atom. -1 after a message when an image falls on an atom of another
// element or the atoms would exceed the atom table.
int expand_unique_atoms(const std::vector<Op> &ops)
{
    const int unique = nAtom;
    std::vector<atomtypetag> out;
    std::vector<long> ends;
    for (int u = 0; u < unique; ++u) {
        const atomtypetag &a = lAtom[u];
        for (const Op &g : ops) {
            const double p[3] = {g.m[0] * a.x + g.m[1] * a.y + g.m[2] * a.z,
                                 g.m[3] * a.x + g.m[4] * a.y + g.m[5] * a.z,
                                 g.m[6] * a.x + g.m[7] * a.y + g.m[8] * a.z};
            bool seen = false;
            for (const atomtypetag &b : out) {
                const double d = std::hypot(p[0] - b.x, p[1] - b.y, p[2] - b.z);
                if (d >= kSameSite) continue;
                if (std::strncmp(a.element, b.element, sizeof a.element) != 0) {
                    std::printf("Atom %i (%.*s) of the GAMESS input falls by the point group on an atom of "
                                "another element\n",
                                u + 1, static_cast<int>(sizeof a.element), a.element);
                    return -1;
                }
                seen = true;
                break;
            }
            if (seen) continue;
            if (out.size() >= static_cast<std::size_t>(MAX_ATOMS_IN_ASYMM)) {
                report_atoms_out_of_range(static_cast<int>(out.size()) + 1);
                return -1;
            }
            atomtypetag image = a;
            image.x = static_cast<float>(p[0]);
            image.y = static_cast<float>(p[1]);
            image.z = static_cast<float>(p[2]);
            out.push_back(image);
            ends.push_back(atom_line_end(u));
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        lAtom[i] = out[i];
        set_atom_line_end(static_cast<int>(i), ends[i]);
    }
    nAtom = static_cast<int>(out.size());
    return 0;
}

// Prints that the line just read, in the basis of atom `atom` (from 1), is
// `what`, closes WinStream and returns -1.
int refuse_basis_line(const char *what, int atom)
{
    std::printf("Line %i of the GAMESS input is %s of atom %i\n", line_number_read(WinStream), what, atom);
    return close_structure_file(-1);
}
}  // namespace

int readGAM_MMPfile(char *path)
{
    nAtom = 0;
    if (open_structure_file(path) == nullptr) return -1;
    char line[kLineCap];
    // Without a $BASIS group GAMESS reads each atom's basis from $DATA.
    bool basis_group = false;
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        basis_group = basis_group || holds_word(line, "$BASIS");
    }
    std::rewind(WinStream);
    bool data = false;
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        if (holds_word(line, "$DATA")) {
            data = true;
            break;
        }
    }
    if (!data) {
        std::printf("The file (%s) holds no $DATA group\n", path);
        return close_structure_file(-1);
    }
    get_line(line, kLineCap, WinStream);
    strip_line_end(line);
    copy_field(Title, sizeof Title, line);
    // The point-group line; for every group but C1 a line follows that
    // places the molecule's frame, blank for GAMESS's master frame.
    get_line(line, kLineCap, WinStream);
    std::vector<Op> ops;
    std::string group;
    if (!point_group(line, ops, group)) {
        strip_line_end(line);
        std::printf("Line %i of the GAMESS input names no point group of GAMESS: %s\n", line_number_read(WinStream),
                    line);
        return close_structure_file(-1);
    }
    if (group != "C1") {
        get_line(line, kLineCap, WinStream);
        if (!is_blank(line)) {
            strip_line_end(line);
            std::printf("Line %i of the GAMESS input places the frame of point group %s by points of its own, "
                        "which is not read (only the master frame, a blank line): %s\n",
                        line_number_read(WinStream), group.c_str(), line);
            return close_structure_file(-1);
        }
    }
    // The atom lines: one after the other, or each followed by the cards of
    // its basis and a blank line, which are passed over.
    bool in_basis = false;  // after an atom line, up to the next blank line
    int cards = 0;          // cards of the basis of the last atom
    while (!lines_ended(WinStream)) {
        get_line(line, kLineCap, WinStream);
        if (ends_group(line)) break;
        if (is_blank(line)) {
            in_basis = false;
            cards = 0;
            continue;
        }
        // A card of a basis by name (N31 6 1.0 1.0 1.0) reads as an atom line
        // too; after an atom of an input without a $BASIS group it is the
        // card.
        int primitives = in_basis ? basis_card(line) : -1;
        if (primitives == -2) return close_structure_file(-1);
        char name[kLineCap];
        float charge = 0.0f, xyz[3];
        bool by_name = false;
        if (primitives == 0 && !basis_group) {
            char copy[kLineCap];
            char *w[8];
            by_name = words_of(line, copy, w) > 0 && basis_set_name(w[0]);
        }
        if (!by_name && atom_line(line, name, charge, xyz)) {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(-1);
            }
            add_atom(name, charge, xyz);
            in_basis = true;
            cards = 0;
            continue;
        }
        if (primitives < 0) {
            if (cards == 0) return refuse_short_atom_line("GAMESS input");
            return refuse_basis_line("neither an atom line nor a card of the basis", nAtom);
        }
        ++cards;
        for (int p = 0; p < primitives; ++p) {
            get_line(line, kLineCap, WinStream);
            const int got = primitive_line(line);
            if (got < 0) return close_structure_file(-1);
            if (got == 0) return refuse_basis_line("not the next primitive of a shell in the basis", nAtom);
        }
    }
    close_structure_file(0);
    if (nAtom == 0) {
        std::printf("The $DATA group of (%s) holds no atoms\n", path);
        return -1;
    }
    if (group != "C1") {
        const int unique = nAtom;
        if (expand_unique_atoms(ops) != 0) return -1;
        std::printf("GAMESS input in point group %s: %i unique atoms give the molecule's %i\n", group.c_str(),
                    unique, nAtom);
    }
    set_atoms_name();

    const std::string grid = companion_name(path);
    if (!companion_file_or_report(grid.c_str(), "grid file of the input")) return -1;
    FILE *g = std::fopen(grid.c_str(), "r");
    if (!g) {
        std::printf("The file (%s) was not opened\n", grid.c_str());
        return -1;
    }
    char l1[kLineCap], l2[kLineCap], l3[kLineCap], l4[kLineCap];
    get_line(l1, kLineCap, g);
    get_line(l2, kLineCap, g);
    get_line(l3, kLineCap, g);
    get_line(l4, kLineCap, g);
    std::fclose(g);
    int n[3];
    float o[3], s[3];
    const char *p = l2;
    int counts = 0;
    for (int k = 0; k < 3 && counts == k; ++k) {
        const int got = read_int_word(p, n[k], "grid point count", 0, &p);
        if (got < 0) return -1;
        counts += got;
    }
    if (counts != 3 || std::sscanf(l3, "%f %f %f", &o[0], &o[1], &o[2]) != 3 ||
        std::sscanf(l4, "%f %f %f", &s[0], &s[1], &s[2]) != 3) {
        std::printf("The grid header (%s) gives no grid counts, origin and steps\n", grid.c_str());
        return -1;
    }
    // The box of the grid's N points per axis, which reach both faces: N - 1
    // steps, as RUMA reads the grid file. A negative step runs the grid down
    // its axis from the origin: the box is the one of the same grid stored
    // upward from its low end. RUMA turns such an axis round only where the
    // steps make a left-handed frame (the one axis it mirrors); along the
    // others the fractions run down x, y or z as the file's points do.
    const double frame[3][3] = {{s[0], 0, 0}, {0, s[1], 0}, {0, 0, s[2]}};
    const int mirror = mirrored_axis(frame);
    bool downward[3];
    float len[3];
    for (int k = 0; k < 3; ++k) {
        downward[k] = s[k] < 0.0f && k != mirror;
        if (s[k] < 0.0f) {
            o[k] += s[k] * static_cast<float>(n[k] - 1);
            s[k] = -s[k];
        }
        len[k] = s[k] * static_cast<float>(n[k] - 1);
    }
    if (!(len[0] > 0.0f && len[1] > 0.0f && len[2] > 0.0f)) {
        std::printf("The grid header (%s) gives a grid box without volume\n", grid.c_str());
        return -1;
    }
    if (!box_holds_atoms_apart(o, len, grid.c_str())) return -1;
    set_cell_without_su(len[0], len[1], len[2], 90.0f, 90.0f, 90.0f);
    // Fractions of the box whose corner is the grid origin.
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x = (lAtom[i].x - o[0]) / len[0];
        lAtom[i].y = (lAtom[i].y - o[1]) / len[1];
        lAtom[i].z = (lAtom[i].z - o[2]) / len[2];
        float *f[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k)
            if (downward[k]) *f[k] = 1.0f - *f[k];
    }
    Btype = 0;
    set_P1_identity("P1");
    tAtom = 0;
    update_atom_type();
    return 0;
}
