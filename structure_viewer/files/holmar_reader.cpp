// HOLMAR instruction-file reader: the first phase's name, space group
// (International Tables number and setting), cell and atoms. Refinement
// settings of the file are not looked at.
//
// The file's isotropic values are B and its tensors the dimensionless
// beta_ij (Btype 1). Every count and index taken from the file is checked
// before it is used.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format_table.h"
#include "integer_fields.h"
#include "line_reader.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "space_groups.h"
#include "symmetry_ops.h"

// Line indices of the first phase (0-based; a keyword not found gives the
// number of lines of the file).
enum InsLayout { INS_PHNAME, INS_VNS, INS_CELL, INS_END, INS_FIRST_ATOM, INS_LAYOUT_SIZE };

int checkINSphase1(char *path, int *layout);

namespace {

constexpr int kLineCap = 150;
constexpr int kMaxValues = 10;
constexpr double kTiny = 1.1920928955078125e-07;

bool has(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

// The lines of the file; `ends` (when given) gets the offset just past each,
// for the console lines that name a line of the file.
bool read_lines(const char *path, std::vector<std::string> &lines, std::vector<long> *ends = nullptr)
{
    FILE *f = std::fopen(path, "r");
    if (!f) {
        std::printf("The file (%s) was not opened\n", path);
        return false;
    }
    WinStream = f;
    char buf[kLineCap];
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        std::ungetc(c, f);
        get_line(buf, kLineCap, f);
        lines.emplace_back(buf);
        if (ends != nullptr) ends->push_back(std::ftell(f));
    }
    return close_structure_file(f, 0) == 0;
}

// Fields separated by blanks, '/', commas, tabs and line ends.
std::vector<std::string> fields(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '/' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool as_float(const std::string &s, float &v)
{
    const char *p = s.c_str();
    char *end = nullptr;
    v = std::strtof(p, &end);
    return end != p;
}

bool significant(const std::string &s)
{
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return false;
}

void layout_of(const std::vector<std::string> &lines, int *layout, int *atoms)
{
    const int n = static_cast<int>(lines.size());
    auto first = [&](int from, auto match) {
        for (int i = from; i < n; ++i)
            if (!has(lines[i], "#") && match(lines[i])) return i;
        return n;
    };
    auto is_cell = [](const std::string &l) { return has(l, "CELQ") || has(l, "CELLQ"); };
    layout[INS_PHNAME] = first(0, [](const std::string &l) { return has(l, "PHNAME"); });
    layout[INS_VNS] = first(0, [](const std::string &l) { return has(l, "VNS"); });
    layout[INS_CELL] = first(0, is_cell);
    const int cell = layout[INS_CELL];
    layout[INS_END] = cell >= n ? n : first(cell + 1, [&](const std::string &l) { return is_cell(l) || has(l, "}"); });
    layout[INS_FIRST_ATOM] = layout[INS_END];
    *atoms = 0;
    for (int i = cell + 1; i < layout[INS_END]; ++i)
        if (!has(lines[i], "#") && has(lines[i], "/")) {
            if (*atoms == 0) layout[INS_FIRST_ATOM] = i;
            ++*atoms;
        }
}

const char kRule52[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
const char kRule59[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
static_assert(sizeof kRule52 == 53 && sizeof kRule59 == 60, "rules");

int warn(const char *text)
{
    std::printf("\n%s\n", kRule52);
    std::printf("Warning!\n");
    std::fputs(text, stdout);
    std::printf("%s\n", kRule52);
    return -1;
}

// Title from the phase-name line: after the first "'" (or after "=" and the
// character behind it), up to one character before the next ":".
void read_phase_name(const std::string &l)
{
    std::size_t start;
    const std::size_t q = l.find('\'');
    if (q != std::string::npos) {
        start = q + 1;
    } else {
        const std::size_t e = l.find('=');
        if (e == std::string::npos) return;  // no name on the line: the title stays empty
        start = e + 2;
    }
    if (start > l.size()) start = l.size();
    const std::size_t colon = l.find(':', start);
    std::size_t stop = colon == std::string::npos ? l.size() : colon;
    stop = stop > start ? stop - 1 : start;
    std::string name = l.substr(start, stop - start);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == '\'' || name.back() == ' '))
        name.pop_back();
    copy_field(Title, sizeof Title, name.c_str());
}

}  // namespace

int checkINSphase1(char *path, int *layout)
{
    std::vector<std::string> lines;
    read_lines(path, lines);
    int atoms = 0;
    layout_of(lines, layout, &atoms);
    nAtom = atoms > MAX_ATOMS_IN_ASYMM ? MAX_ATOMS_IN_ASYMM : atoms;
    return 0;
}

int readINSfile(char *path, int /*phase: the first phase is always read*/)
{
    std::vector<std::string> lines;
    std::vector<long> line_ends;
    if (!read_lines(path, lines, &line_ends)) return -1;
    const int n = static_cast<int>(lines.size());
    int layout[INS_LAYOUT_SIZE];
    int atoms = 0;
    layout_of(lines, layout, &atoms);
    nAtom = 0;

    // 1. The first phase needs atoms, and no more than the table holds.
    if (atoms == 0) {
        std::printf("\n%s\n", kRule59);
        std::printf("Warning!\n");
        std::printf(" Structure parameters should be given for the first phase.\n");
        std::printf("%s\n", kRule59);
        return -1;
    }
    if (atoms > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(atoms);
        return -1;
    }

    // 2. Phase name.
    if (layout[INS_PHNAME] < n) read_phase_name(lines[layout[INS_PHNAME]]);

    // 3. Space group 'A-number-setting'.
    const std::string vns = layout[INS_VNS] < n ? lines[layout[INS_VNS]] : std::string();
    const std::size_t a = vns.find("'A-");
    if (a == std::string::npos) return warn("Change the space group volume name from <I> to <A>.\n");
    // The number, one character of any kind, the setting. Without a number
    // the group stays 0: the lookup finds nothing and the read is refused.
    int group = 0, setting = 1;
    const char *p = vns.c_str() + a + 3;
    const int got = read_int_word(p, group, "space-group number", 0, &p);
    if (got < 0) return -1;
    if (got == 1 && *p != '\0' && read_int_word(p + 1, setting, "space-group setting", 0) < 0) return -1;
    cCellX.SGnum = group;
    cCellX.SGset = setting;

    // 4. Cell: six values after the keyword, also on the following lines.
    float cell[6];
    int nc = 0;
    for (int i = layout[INS_CELL]; i < layout[INS_END] && i < n && nc < 6; ++i) {
        if (i != layout[INS_CELL] && has(lines[i], "#")) continue;
        std::vector<std::string> f = fields(lines[i]);
        for (std::size_t k = i == layout[INS_CELL] ? 1 : 0; k < f.size() && nc < 6; ++k) {
            float v;
            if (as_float(f[k], v)) cell[nc++] = v;
        }
    }
    if (nc < 6) return warn("Check unit cell parameters.\n");
    cCellX.a = cell[0];
    cCellX.b = cell[1];
    cCellX.c = cell[2];
    cCellX.alpha = cell[3];
    cCellX.beta = cell[4];
    cCellX.gamma = cell[5];

    // 5, 6. Atoms up to the end line.
    float values[kMaxValues];
    int nv = 0;
    int current = -1;
    auto finish_atom = [&]() -> bool {
        if (current < 0) return true;
        // Five values are an isotropic atom, ten an anisotropic one; a tensor
        // with components missing is not taken.
        if (nv < 5 || (nv > 5 && nv < kMaxValues)) return false;
        atomtypetag &at = lAtom[current];
        at.occ = values[0];
        at.x = values[1];
        at.y = values[2];
        at.z = values[3];
        if (nv == 5) {
            at.Biso = values[4];
        } else {
            for (int c = 0; c < 6; ++c) at.aniso[c] = values[4 + c];
            at.Biso = 0.0f;
        }
        return true;
    };
    for (int i = layout[INS_FIRST_ATOM]; i < layout[INS_END] && i < n; ++i) {
        const std::string &l = lines[i];
        if (has(l, "#") || !significant(l)) continue;
        std::vector<std::string> f = fields(l);
        std::size_t k = 0;
        if (has(l, "/")) {
            if (!finish_atom()) return warn("Check structure parameters.\n");
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return -1;
            }
            current = nAtom++;
            reset_atom_record(current);
            set_atom_line_end(current, line_ends[static_cast<std::size_t>(i)]);
            lAtom[current].Biso = 0.0f;
            for (float &v : lAtom[current].aniso) v = 0.0f;
            if (!f.empty()) copy_field(lAtom[current].label, sizeof lAtom[current].label, f[0].c_str());
            if (f.size() > 1) element_of_text(f[1].c_str(), lAtom[current].element);
            nv = 0;
            k = 2;
        }
        if (current < 0) continue;
        for (; k < f.size(); ++k) {
            float v;
            if (f[k].find('.') != std::string::npos && as_float(f[k], v) && nv < kMaxValues) values[nv++] = v;
        }
    }
    if (!finish_atom()) return warn("Check structure parameters.\n");

    // 8. Anisotropic values present.
    use_aniso = 0;
    for (int i = 0; i < nAtom; ++i) {
        const float *u = lAtom[i].aniso;
        if (std::abs(u[0]) >= kTiny && std::abs(u[1]) >= kTiny && std::abs(u[2]) >= kTiny) use_aniso = 1;
    }

    // 9. The file's second origin choice of these orthorhombic groups is the
    // model's setting 7.
    const int g = cCellX.SGnum;
    if ((g == 48 || g == 50 || g == 59 || g == 68 || g == 70) && cCellX.SGset == 2) cCellX.SGset = 7;

    // 10. beta_ij and B; the operations of the group.
    Btype = 1;
    use_iso = 0;
    nPos = 0;
    const int centro = get_group_name_and_XYZ();
    if (nPos > 0) {
        XYZ_to_Matrix(centro);
        Check_Lattice_Type();
    }
    return 0;
}
