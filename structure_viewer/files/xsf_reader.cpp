// XSF structure files: a periodic structure given by lattice vectors
// (PRIMVEC or CONVVEC) and Cartesian positions (PRIMCOORD or CONVCOORD), or
// a molecule given by an ATOMS list. The significant lines are copied first,
// noting where each keyword stands; the sections are then read from the
// copy. The result is always P1 with the atoms of the whole cell (or of the
// molecule's box), which the crystal builder expands like any crystal.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "atom_kinds.h"
#include "axis_frame.h"
#include "format_table.h"
#include "integer_fields.h"
#include "matrix3.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"

namespace {

constexpr int kLineCap = 256;
constexpr double kInvPi = 0.31830988148145367;  // 1/3.1415927 as the angle step uses it
constexpr float kBoxFactor = 1.5001f;

enum Keyword { kPrimVec, kPrimCoord, kConvVec, kConvCoord, kAtoms, kKeywordCount };
const char *const kKeywordNames[kKeywordCount] = {"PRIMVEC", "PRIMCOORD", "CONVVEC", "CONVCOORD", "ATOMS"};
// Recognised, but they change nothing.
const char *const kDimensionWords[] = {"MOLECULE", "POLYMER", "SLAB", "CRYSTAL"};

struct Copy {
    std::vector<std::string> lines;
    bool found[kKeywordCount] = {};
    int after[kKeywordCount] = {-1, -1, -1, -1, -1};  // index of the line after the keyword
};

bool is_keyword_line(const std::string &line)
{
    char word[kLineCap];
    if (std::sscanf(line.c_str(), "%255s", word) != 1) return false;
    for (const char *k : kKeywordNames)
        if (std::strcmp(word, k) == 0) return true;
    for (const char *k : kDimensionWords)
        if (std::strcmp(word, k) == 0) return true;
    return std::strcmp(word, "ANIMSTEPS") == 0 || std::strstr(word, "BEGIN_") != nullptr;
}

// First pass: the significant lines up to the first data grid. An animated
// file repeats its keywords once per step; the first step is the one read.
void copy_significant_lines(FILE *f, Copy &copy)
{
    char line[kLineCap];
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        if (checkEmptyLine(line)) continue;
        char word[kLineCap];
        if (std::sscanf(line, "%255s", word) != 1) continue;
        if (std::strstr(word, "BEGIN_BLOCK_DATAGRID") != nullptr) break;
        if (std::strcmp(word, "ANIMSTEPS") == 0) continue;
        const int index = static_cast<int>(copy.lines.size());
        for (int k = 0; k < kKeywordCount; ++k)
            if (std::strcmp(word, kKeywordNames[k]) == 0 && !copy.found[k]) {
                copy.found[k] = true;
                copy.after[k] = index + 1;
            }
        copy.lines.emplace_back(line);
    }
}

bool has_nonzero_digit(const char *word)
{
    for (; *word; ++word)
        if (*word >= '1' && *word <= '9') return true;
    return false;
}

bool has_letter(const char *word)
{
    for (; *word; ++word)
        if ((*word >= 'A' && *word <= 'Z') || (*word >= 'a' && *word <= 'z')) return true;
    return false;
}

bool all_digits(const char *word)
{
    if (!*word) return false;
    for (; *word; ++word)
        if (*word < '0' || *word > '9') return false;
    return true;
}

// One atom line: an atomic number or (from the first symbol line on) an
// element symbol, then x y z in Å. A word of digits alone is an atomic
// number also among symbol lines (files mix the two forms).
bool read_atom_line(const std::string &line, bool &symbols, char *element, std::size_t cap, float r[3])
{
    char word[kLineCap];
    if (std::sscanf(line.c_str(), "%255s", word) != 1) return false;
    // A word with a letter is a symbol, digits after it too (X2, Q1).
    if (!symbols && (!has_nonzero_digit(word) || has_letter(word))) symbols = true;
    if (symbols && !all_digits(word)) {
        if (std::sscanf(line.c_str(), "%255s %f %f %f", word, &r[0], &r[1], &r[2]) != 4) return false;
        char symbol[4];
        element_of_text(word, symbol);
        copy_field(element, cap, symbol);
    } else {
        int z = 0;
        const char *rest = nullptr;
        if (read_int_word(line.c_str(), z, "atomic number", 0, &rest) != 1 ||
            std::sscanf(rest, "%f %f %f", &r[0], &r[1], &r[2]) != 3)
            return false;
        char symbol[4];
        element_of_atomic_number(z, symbol);
        copy_field(element, cap, symbol);
    }
    return std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]);
}

void new_atom(int i, const char *element, const float f[3])
{
    reset_atom_record(i);
    atomtypetag &a = lAtom[i];
    a.x = f[0];
    a.y = f[1];
    a.z = f[2];
    a.Biso = 1.0f;
    copy_field(a.element, sizeof a.element, element);
}

// Fractional position of the Cartesian r as the row vector r times M^-1.
void to_fractional(const matrtag &inv, const float r[3], float f[3])
{
    for (int k = 0; k < 3; ++k)
        f[k] = r[0] * inv.m[k] + r[1] * inv.m[3 + k] + r[2] * inv.m[6 + k];
}

// The cell of three lattice vectors (rows of M) into cCellX and M^-1;
// false with a message for vectors that span no volume. A left-handed frame
// is mirrored along one axis (its vector negated in M), as the density
// viewer mirrors the grids of the same file.
bool cell_from_vectors(matrtag &M, matrtag &inv)
{
    double len[3];
    for (int r = 0; r < 3; ++r) {
        const float *v = M.m + 3 * r;
        len[r] = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                           static_cast<double>(v[2]) * v[2]);
    }
    const double det = DM(M);
    if (!(len[0] > 0.0) || !(len[1] > 0.0) || !(len[2] > 0.0) || !std::isfinite(det) ||
        std::fabs(det) <= 1e-6 * len[0] * len[1] * len[2]) {
        std::printf("The lattice vectors of the XSF file span no cell volume\n");
        return false;
    }
    {
        double v[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) v[r][c] = M.m[3 * r + c];
        const int mirror = mirrored_axis(v);
        if (mirror >= 0) {
            for (int c = 0; c < 3; ++c) M.m[3 * mirror + c] = -M.m[3 * mirror + c];
            std::printf("The lattice vectors of the XSF file make a left-handed frame: the structure is mirrored "
                        "along axis %i\n",
                        mirror + 1);
        }
    }
    auto angle = [&](int i, int j) {
        const float *u = M.m + 3 * i, *w = M.m + 3 * j;
        const double dot = static_cast<double>(u[0]) * w[0] + static_cast<double>(u[1]) * w[1] +
                           static_cast<double>(u[2]) * w[2];
        return static_cast<float>(std::acos(dot / (len[i] * len[j])) * 180.0 * kInvPi);
    };
    set_cell_without_su(static_cast<float>(len[0]), static_cast<float>(len[1]), static_cast<float>(len[2]),
                        angle(1, 2), angle(0, 2), angle(0, 1));
    inv = RM(M);
    return true;
}

bool read_vectors(const Copy &copy, int start, matrtag &M)
{
    for (int r = 0; r < 3; ++r) {
        const std::size_t i = static_cast<std::size_t>(start + r);
        if (i >= copy.lines.size() ||
            std::sscanf(copy.lines[i].c_str(), "%f %f %f", &M.m[3 * r], &M.m[3 * r + 1], &M.m[3 * r + 2]) != 3) {
            std::printf("The lattice vectors of the XSF file are incomplete\n");
            return false;
        }
    }
    return true;
}

// PRIMCOORD or CONVCOORD: the count line, then that many atom lines.
bool read_coord_section(const Copy &copy, int start, const matrtag &inv)
{
    const std::size_t n_lines = copy.lines.size();
    int count = 0;
    const int got = static_cast<std::size_t>(start) < n_lines
                        ? read_int_word(copy.lines[start].c_str(), count, "atom count", 0)
                        : 0;
    if (got < 0) return false;
    if (got == 0 || count < 0) {
        std::printf("The atom count of the XSF file cannot be read\n");
        return false;
    }
    if (count > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(count);
        return false;
    }
    bool symbols = false;
    for (int i = 0; i < count; ++i) {
        const std::size_t li = static_cast<std::size_t>(start) + 1 + static_cast<std::size_t>(i);
        char element[4];
        float r[3], f[3];
        if (li >= n_lines || is_keyword_line(copy.lines[li]) ||
            !read_atom_line(copy.lines[li], symbols, element, sizeof element, r)) {
            std::printf("The XSF file announces %i atoms but gives %i readable atom lines\n", count, i);
            nAtom = i;
            return false;
        }
        to_fractional(inv, r, f);
        new_atom(i, element, f);
        nAtom = i + 1;
    }
    return true;
}

// ATOMS: atom lines up to the next keyword line. With lattice vectors the
// positions become fractional through M^-1; without, they stay in Å for
// the molecule's box.
bool read_atoms_section(const Copy &copy, int start, bool periodic, const matrtag &inv, double minimum[3])
{
    bool symbols = false;
    for (std::size_t li = static_cast<std::size_t>(start); li < copy.lines.size(); ++li) {
        const std::string &line = copy.lines[li];
        if (is_keyword_line(line)) break;
        if (nAtom >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(nAtom + 1);
            return false;
        }
        char element[4];
        float r[3], f[3];
        if (!read_atom_line(line, symbols, element, sizeof element, r)) {
            std::printf("Atom line %i of the XSF ATOMS block cannot be read: %s\n", nAtom + 1, line.c_str());
            return false;
        }
        if (periodic) {
            to_fractional(inv, r, f);
        } else {
            for (int k = 0; k < 3; ++k) f[k] = r[k];
        }
        new_atom(nAtom, element, f);
        for (int k = 0; k < 3; ++k)
            if (f[k] < minimum[k]) minimum[k] = f[k];
        ++nAtom;
    }
    return true;
}

float &coordinate(int i, int k) { return k == 0 ? lAtom[i].x : (k == 1 ? lAtom[i].y : lAtom[i].z); }

// The cubic box of a molecule: 1.5001 times its largest shifted coordinate,
// with the molecule's bounding box centred at 0.5, so no atom lies on a face
// of the box. A single atom at the origin (or none) gets a box of 1.5001 Å.
void molecule_box(const double minimum[3])
{
    double largest = -100000.0;
    for (int i = 0; i < nAtom; ++i)
        for (int k = 0; k < 3; ++k) {
            float &c = coordinate(i, k);
            c = static_cast<float>(c + std::fabs(minimum[k]));
            if (std::fabs(c) > largest) largest = std::fabs(c);
        }
    if (!(largest > 1e-6)) largest = 1.0;
    const float edge = static_cast<float>(largest * kBoxFactor);
    cCellX.a = cCellX.b = cCellX.c = edge;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    if (nAtom == 0) return;
    const float inv = 1.0f / edge;
    double lo[3] = {10000.0, 10000.0, 10000.0}, hi[3] = {-10000.0, -10000.0, -10000.0};
    for (int i = 0; i < nAtom; ++i)
        for (int k = 0; k < 3; ++k) {
            float &c = coordinate(i, k);
            c *= inv;
            if (c < lo[k]) lo[k] = c;
            if (c > hi[k]) hi[k] = c;
        }
    for (int i = 0; i < nAtom; ++i)
        for (int k = 0; k < 3; ++k) {
            float &c = coordinate(i, k);
            c = static_cast<float>(c + 0.5 - 0.5 * (lo[k] + hi[k]));
        }
}

}  // namespace

int readXSFfile(char *path)
{
    FILE *in = std::fopen(path, "r");
    if (in == nullptr) {
        std::printf("The file (%s) was not opened\n", path);
        return -1;
    }
    Copy copy;
    copy_significant_lines(in, copy);
    if (close_read_file(in, 0) != 0) return -1;

    nAtom = 0;
    tAtom = 0;
    cCellX.a = cCellX.b = cCellX.c = 1.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    copy_field(Title, sizeof Title, "XCrySDen file");

    matrtag M{}, inv{};
    M.m[0] = M.m[4] = M.m[8] = 1.0f;
    inv = M;
    const bool *found = copy.found;
    bool vectors = false;
    if (found[kPrimVec] || found[kConvVec]) {
        const int start = found[kPrimVec] ? copy.after[kPrimVec] : copy.after[kConvVec];
        if (!read_vectors(copy, start, M) || !cell_from_vectors(M, inv)) return -1;
        vectors = true;
    }

    bool ok = true;
    if (found[kPrimCoord] && found[kPrimVec]) {
        ok = read_coord_section(copy, copy.after[kPrimCoord], inv);
    } else if (found[kConvCoord] && found[kConvVec] && !found[kPrimVec] && !found[kPrimCoord]) {
        ok = read_coord_section(copy, copy.after[kConvCoord], inv);
    } else if (found[kAtoms] && !found[kPrimCoord] && !found[kConvCoord]) {
        double minimum[3] = {100000.0, 100000.0, 100000.0};
        const bool periodic = vectors && found[kPrimVec];
        ok = read_atoms_section(copy, copy.after[kAtoms], periodic, inv, minimum);
        // The box fits the atoms that remain when some name no element (the
        // points X of a vector field).
        if (ok && !periodic && leave_out_atoms_naming_no_element(path, false) > 0) {
            const MoleculeExtent fitted = extent_of_atoms();
            for (int k = 0; k < 3; ++k) minimum[k] = fitted.min[k];
        }
        if (ok && !periodic) molecule_box(minimum);
    }
    if (!ok) return -1;

    set_atoms_name();
    Btype = 0;
    set_P1_identity("P1");
    tAtom = 0;
    update_atom_type();
    return 0;
}
