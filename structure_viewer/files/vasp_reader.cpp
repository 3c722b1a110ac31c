// VASP position files: a title, a scale factor, three lattice vectors, the
// atom counts per kind (after a line of element symbols in files of the
// newer layout), an optional "Selective dynamics" line, the coordinate mode
// (Direct or Cartesian) and one position per atom. A file without the
// symbol line takes its elements, in order, from the "POTCAR" lines of the
// *.out file beside it. The structure is stored as P1 with the identity.
// Lines are read whole at any length: a file of many kinds has symbol and
// count lines of hundreds of characters, and numbers may be written wide.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "atom_kinds.h"
#include "axis_frame.h"
#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"

namespace {

constexpr double kInvPi = 0.31830988148145367;

using Symbol = std::string;

// The companion's name: the path up to its last dot (in the file name, not
// in a directory) followed by "out"; a name without a dot gets ".out".
std::string companion_name(const char *path)
{
    std::string p(path);
    const std::size_t slash = p.find_last_of('/');
    const std::size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".out";
    return p.substr(0, dot + 1) + "out";
}

// The element of a potential name (Fe_pv, Fe_sv_GW, H.75, Ga_d) or of a
// word of the symbol line (Fe, Fe/abc), by the one rule of the readers; a
// name of no element stays as written, for the line that leaves its atoms
// out.
Symbol element_of_potential(const char *token)
{
    char element[4];
    element_of_text(token, element);
    return element;
}

// The elements of the first run of POTCAR lines, one per line in order; -1
// after a message when the companion cannot be opened or names none.
int read_potcar_lines(const std::string &name, std::vector<Symbol> &lines)
{
    if (!companion_file_or_report(name.c_str(), "POTCAR listing of the input")) return -1;
    FILE *f = std::fopen(name.c_str(), "r");
    if (!f) {
        std::printf("The file (%s) was not opened\n", name.c_str());
        return -1;
    }
    std::string line;
    bool seen = false;
    while (get_next_line(line, f)) {
        if (!std::strstr(line.c_str(), "POTCAR")) {
            if (seen) break;
            continue;
        }
        seen = true;
        // Each word is no longer than the line.
        std::vector<char> t1(line.size() + 1), t2(line.size() + 1), t3(line.size() + 1);
        if (std::sscanf(line.c_str(), "%s %s %s", t1.data(), t2.data(), t3.data()) != 3) continue;
        const Symbol s = element_of_potential(t3.data());
        if (!s.empty()) lines.push_back(s);
    }
    std::fclose(f);
    if (lines.empty()) {
        std::printf("The file (%s) has no POTCAR lines that name the elements\n", name.c_str());
        return -1;
    }
    return 0;
}

// The distinct elements in their order, at most `most` of them.
std::vector<Symbol> distinct(const std::vector<Symbol> &kinds, std::size_t most)
{
    std::vector<Symbol> out;
    for (const Symbol &s : kinds) {
        if (out.size() >= most) break;
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    }
    return out;
}

// The kinds of the counts from the companion's POTCAR lines. The lines are
// kinds of their own (the same element in several kinds, as in a magnetic
// set-up: Ni, O, Ni) when there are as many as the counts, or one more that
// repeats the first: a listing of the species repeats the first one before
// its details (Fe, O, Fe for two kinds). Otherwise the distinct elements
// are the kinds; the caller refuses them when they are not as many as the
// counts, for a companion that names more elements than the file has
// counts is not the file's (which of them the counts belong to is no more
// than a guess).
std::vector<Symbol> kinds_of_potcar(const std::vector<Symbol> &lines, std::size_t counts)
{
    const bool repeat = lines.size() == counts + 1 && lines.back() == lines.front();
    if (lines.size() == counts || repeat)
        return std::vector<Symbol>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(counts));
    return distinct(lines, lines.size());
}

// Atom kinds hold one element each: the limit counts distinct elements,
// however many kinds the file gives; the count reported stops at the first
// element beyond the limit.
bool elements_fit(const std::vector<Symbol> &kinds)
{
    const int n = static_cast<int>(distinct(kinds, MAX_ATOM_TYPES + 1).size());
    if (n <= MAX_ATOM_TYPES) return true;
    report_types_out_of_range(n);
    return false;
}

bool next_line(std::string &line)
{
    return get_next_line(line, WinStream);
}

bool is_symbol_line(const char *line)
{
    const char *p = line;
    while (*p == ' ' || *p == '\t') ++p;
    return std::isalpha(static_cast<unsigned char>(*p)) != 0;
}

std::vector<std::string> words(const char *line)
{
    std::vector<std::string> out;
    std::string w;
    for (const char *p = line;; ++p) {
        const bool sep = *p == '\0' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
        if (!sep) {
            w += *p;
        } else if (!w.empty()) {
            out.push_back(w);
            w.clear();
        }
        if (*p == '\0') break;
    }
    return out;
}

}  // namespace

int readVASPfile(char *path)
{
    if (open_structure_file(path) == nullptr) return -1;
    std::string line;
    if (!next_line(line)) {
        std::printf("The VASP file (%s) is empty\n", path);
        return close_structure_file(-1);
    }
    char title[sizeof Title];
    copy_field(title, sizeof title, line.c_str());

    float scale = 0.0f;
    if (!next_line(line) || std::sscanf(line.c_str(), "%f", &scale) != 1 || !std::isfinite(scale) || scale == 0.0f) {
        std::printf("Line 2 of the VASP file gives no scale factor\n");
        return close_structure_file(-1);
    }
    double M[3][3];
    for (int r = 0; r < 3; ++r) {
        float v[3];
        if (!next_line(line) || std::sscanf(line.c_str(), "%f %f %f", &v[0], &v[1], &v[2]) != 3 ||
            !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
            std::printf("Line %i of the VASP file gives no lattice vector\n", r + 3);
            return close_structure_file(-1);
        }
        for (int k = 0; k < 3; ++k) M[r][k] = v[k];
    }
    const double det0 = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                        M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                        M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    double len0[3];
    for (int r = 0; r < 3; ++r) len0[r] = std::sqrt(M[r][0] * M[r][0] + M[r][1] * M[r][1] + M[r][2] * M[r][2]);
    if (!(len0[0] > 0.0) || !(len0[1] > 0.0) || !(len0[2] > 0.0) ||
        std::fabs(det0) <= 1e-6 * len0[0] * len0[1] * len0[2]) {
        std::printf("The lattice vectors of the VASP file span no cell volume\n");
        return close_structure_file(-1);
    }
    // A negative scale factor is the volume of the cell.
    const double factor = scale > 0.0f ? scale : std::cbrt(-static_cast<double>(scale) / std::fabs(det0));
    for (auto &row : M)
        for (double &c : row) c *= factor;

    // Files of the newer layout name the elements on the line before the
    // counts; older ones take them from the companion.
    std::vector<Symbol> kinds;
    if (!next_line(line)) {
        std::printf("The VASP file (%s) ends before its atom counts\n", path);
        return close_structure_file(-1);
    }
    const bool symbols_in_file = is_symbol_line(line.c_str());
    if (symbols_in_file) {
        for (const std::string &w : words(line.c_str())) kinds.push_back(element_of_potential(w.c_str()));
        if (!elements_fit(kinds)) return close_structure_file(-1);
        if (!next_line(line)) {
            std::printf("The VASP file (%s) ends before its atom counts\n", path);
            return close_structure_file(-1);
        }
    }
    std::vector<int> counts;
    for (const std::string &w : words(line.c_str())) {
        int n = 0;
        const int got = whole_int_word(w.c_str(), n, "species count", 0);
        if (got < 0) return close_structure_file(-1);
        if (got == 0 || n < 0) {
            std::printf("Line of atom counts of the VASP file holds \"%s\", which is no atom count\n", w.c_str());
            return close_structure_file(-1);
        }
        counts.push_back(n);
    }
    long total = 0;
    for (int n : counts) total += n;
    if (counts.empty() || total == 0) {
        std::printf("The VASP file (%s) gives no atom counts\n", path);
        return close_structure_file(-1);
    }
    if (total > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(static_cast<int>(total > 2147483647L ? 2147483647L : total));
        return close_structure_file(-1);
    }
    if (!symbols_in_file) {
        std::vector<Symbol> potcar;
        if (read_potcar_lines(companion_name(path), potcar) != 0 || !elements_fit(potcar))
            return close_structure_file(-1);
        kinds = kinds_of_potcar(potcar, counts.size());
    }
    if (kinds.size() != counts.size()) {
        std::printf("The VASP file gives %i atom counts for %i elements\n", static_cast<int>(counts.size()),
                    static_cast<int>(kinds.size()));
        return close_structure_file(-1);
    }

    if (!next_line(line)) {
        std::printf("The VASP file (%s) ends before its positions\n", path);
        return close_structure_file(-1);
    }
    const char *p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 'S' || *p == 's') {
        if (!next_line(line)) {
            std::printf("The VASP file (%s) ends before its positions\n", path);
            return close_structure_file(-1);
        }
        p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
    }
    const bool cartesian = *p == 'C' || *p == 'c' || *p == 'K' || *p == 'k';

    // A left-handed frame is mirrored along one axis (its vector negated,
    // fractions along it turned round), as the density viewer mirrors the
    // grids of the same file.
    const int mirror = mirrored_axis(M);
    if (mirror >= 0) {
        for (double &c : M[mirror]) c = -c;
        std::printf("The lattice vectors of the VASP file make a left-handed frame: the structure is mirrored along "
                    "axis %i\n",
                    mirror + 1);
    }
    // Fractional positions of Cartesian ones: f = r M^-1 with the vectors as
    // rows of M.
    const double det = (mirror >= 0 ? -det0 : det0) * factor * factor * factor;
    double inv[3][3];
    inverse_by_adjugate(M, det, inv);

    nAtom = 0;
    tAtom = 0;
    for (std::size_t k = 0; k < counts.size(); ++k)
        for (int j = 0; j < counts[k]; ++j) {
            float v[3];
            if (!next_line(line) || std::sscanf(line.c_str(), "%f %f %f", &v[0], &v[1], &v[2]) != 3 ||
                !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                std::printf("The VASP file gives %i of its %i positions\n", nAtom, static_cast<int>(total));
                return close_structure_file(-1);
            }
            double f[3] = {v[0], v[1], v[2]};
            if (cartesian) {
                const double r[3] = {v[0] * factor, v[1] * factor, v[2] * factor};
                for (int c = 0; c < 3; ++c) f[c] = r[0] * inv[0][c] + r[1] * inv[1][c] + r[2] * inv[2][c];
            } else if (mirror >= 0) {
                f[mirror] = -f[mirror];
            }
            reset_atom_record(nAtom);
            atomtypetag &a = lAtom[nAtom];
            a.x = static_cast<float>(f[0]);
            a.y = static_cast<float>(f[1]);
            a.z = static_cast<float>(f[2]);
            a.Biso = 1.0f;
            copy_field(a.element, sizeof a.element, kinds[k].c_str());
            ++nAtom;
        }
    close_structure_file(0);

    copy_field(Title, sizeof Title, title);
    double len[3];
    for (int r = 0; r < 3; ++r) len[r] = std::sqrt(M[r][0] * M[r][0] + M[r][1] * M[r][1] + M[r][2] * M[r][2]);
    auto angle = [&](int i, int j) {
        const double dot = M[i][0] * M[j][0] + M[i][1] * M[j][1] + M[i][2] * M[j][2];
        return static_cast<float>(std::acos(dot * (1.0 / (len[i] * len[j]))) * 180.0 * kInvPi);
    };
    set_cell_without_su(static_cast<float>(len[0]), static_cast<float>(len[1]), static_cast<float>(len[2]),
                        angle(1, 2), angle(0, 2), angle(0, 1));

    set_atoms_name();
    Btype = 0;
    set_P1_identity("P1");
    tAtom = 0;
    update_atom_type();
    return 0;
}
