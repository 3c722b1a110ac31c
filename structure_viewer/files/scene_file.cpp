// TOKA's scene file: the writer save_data and the reader readTOKAfile.
//
// The file is text, one item per line, in blocks that start with a keyword
// line of five capital letters. Numbers are written with fixed formats and
// read free-format. Every text and table filled from a file is bounded: a
// table that would overflow is refused or cut, a text that is too long is
// cut, each with a console block that names the limit.
#include "scene_file.h"

#include "file_writer.h"


#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bond_search.h"
#include "export_data.h"
#include "integer_fields.h"
#include "line_reader.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "rebuild_pipeline.h"
#include "reader_helpers.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "space_groups.h"
#include "symmetry_ops.h"

static_assert(sizeof(Title) == MAX_TITLE_LENGTH + 1, "Title field");
static_assert(sizeof(cCellX.SGname) == MAX_SYMBOL_LENGTH + 1, "symbol field");
static_assert(sizeof(atomtypetag{}.label) == MAX_LABEL_LENGTH + 1, "label field");
static_assert(sizeof(atomtypetag{}.element) == MAX_ELEMENT_LENGTH + 1, "element field");
static_assert(sizeof(atomkindtag{}.element) == MAX_ELEMENT_LENGTH + 1, "type element field");
static_assert(sizeof(bondsinitag{}.A1) == MAX_BOND_A1_LENGTH + 1, "A1 field");
static_assert(sizeof(bondsinitag{}.A2) == MAX_BOND_A2_LENGTH + 1, "A2 field");

namespace {

const char kRule[] = "======================================================";  // 54
static_assert(sizeof kRule == 55, "rule of 54");

// Lines of the reader hold at most 79 characters.
constexpr int kLineCap = 80;
// Words read from the file are looked at up to this length.
constexpr int kWordCap = 256;
// 8 pi^2 as a 32-bit float: U to B.
constexpr float kEightPi2 = 78.95684f;
// A first translation within this of -1.0 ends the SYMOP block.
constexpr float kSymopEnd = 1.1920929e-07f;

// ---------------------------------------------------------------- messages

void report_cut_text(const char *block, const char *what, const char *text, const char *limit_name,
                     int limit)
{
    std::printf("%s\n", kRule);
    std::printf("Text too long in block %s, cut to %i characters\n %s=%s\n %s=%i\n", block, limit,
                what, text, limit_name, limit);
    std::printf("%s\n", kRule);
}

void report_incomplete(const char *block, int row)
{
    std::printf("%s\n", kRule);
    std::printf("Incomplete row in block %s\n row=%i\n The block ends before it.\n", block, row);
    std::printf("%s\n", kRule);
}

// ---------------------------------------------------------------- numbers and words

// A word that must be a whole number. One outside the range of its field is
// reported by name and refuses the scene (readdata sees the flag), whatever
// the block makes of a word it cannot take.
bool parse_int(const char *s, int &v, const char *field)
{
    if (!s || !*s) return false;
    return whole_int_word(s, v, field) == 1;
}

bool parse_float(const char *s, float &v)
{
    if (!s || !*s) return false;
    char *end = nullptr;
    float x = std::strtof(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(x)) return false;
    v = x;
    return true;
}

// Splits a line at blanks, tabs and line ends.
std::vector<std::string> split_words(const char *line)
{
    std::vector<std::string> words;
    const char *p = line;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (!*p) break;
        const char *q = p;
        while (*q && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
        words.emplace_back(p, q);
        p = q;
    }
    return words;
}

// Free-format reading from the stream: white space (line ends included)
// between items.
class Items {
public:
    explicit Items(FILE *f) : f_(f) {}

    // Next word, at most kWordCap - 1 characters (the rest of a longer word
    // is dropped). False at the end of the file.
    bool word(std::string &out)
    {
        if (!skip_space()) return false;
        out.clear();
        int c;
        while ((c = std::fgetc(f_)) != EOF && !std::isspace(c))
            if (out.size() + 1 < static_cast<std::size_t>(kWordCap)) out.push_back(static_cast<char>(c));
        if (c != EOF) std::ungetc(c, f_);
        return true;
    }

    // A number that does not scan is left in the stream and its variable
    // keeps its value.
    bool integer(int &v, const char *field) { return number([&](const char *s) { return parse_int(s, v, field); }); }
    bool real(float &v) { return number([&](const char *s) { return parse_float(s, v); }); }

    // Reads values into the variables in turn; stops at the first one that
    // does not scan. Returns the number read.
    int reals(std::initializer_list<float *> vars)
    {
        int n = 0;
        for (float *v : vars) {
            if (!real(*v)) break;
            ++n;
        }
        return n;
    }

private:
    bool skip_space()
    {
        int c;
        while ((c = std::fgetc(f_)) != EOF && std::isspace(c)) {
        }
        if (c == EOF) return false;
        std::ungetc(c, f_);
        return true;
    }

    template <class Parse>
    bool number(Parse parse)
    {
        if (!skip_space()) return false;
        long pos = std::ftell(f_);
        std::string w;
        word(w);
        if (parse(w.c_str())) return true;
        if (pos >= 0) std::fseek(f_, pos, SEEK_SET);
        return false;
    }

    FILE *f_;
};

// Copies a word of the file into a fixed text field; a lone "?" stands for
// an empty text (the writer's placeholder).
void take_text(char *dst, std::size_t cap, const std::string &src, const char *block,
               const char *what, const char *limit_name)
{
    if (src == "?") {
        dst[0] = '\0';
        return;
    }
    if (src.size() > cap - 1)
        report_cut_text(block, what, src.c_str(), limit_name, static_cast<int>(cap - 1));
    copy_field(dst, cap, src.c_str());
}

// Integers after the keyword on the keyword line ("%s %i"); a number beyond
// int is reported as a value of that keyword.
void keyword_ints(const char *line, std::initializer_list<int *> vars)
{
    std::vector<std::string> w = split_words(line);
    const std::string field = (w.empty() ? std::string("keyword") : w[0]) + " value";
    std::size_t k = 1;
    for (int *v : vars) {
        if (k >= w.size() || !parse_int(w[k].c_str(), *v, field.c_str())) return;
        ++k;
    }
}

// ---------------------------------------------------------------- the blocks

struct SceneReader {
    FILE *f;
    Items in;
    char line[kLineCap];
    // The MOLEC block: the molecule's format (0 when the scene holds a
    // crystal), the file-bond flag and the neighbour pairs, put into the
    // displayed atoms once every block is read.
    int molecule = 0;
    int molecule_bonds = 0;
    std::vector<std::pair<int, int>> neighbours;

    explicit SceneReader(FILE *file) : f(file), in(file) { line[0] = '\0'; }

    bool next_line()
    {
        return get_next_line(line, kLineCap, f);
    }

    void title()
    {
        char buf[kWordCap];
        get_line(buf, sizeof buf, f);
        strip_line_end(buf);
        if (std::strlen(buf) > static_cast<std::size_t>(MAX_TITLE_LENGTH))
            report_cut_text("TITLE", "Title", buf, "MAX_TITLE_LENGTH", MAX_TITLE_LENGTH);
        copy_field(Title, sizeof Title, buf);
        line[0] = '\0';
    }

    void group()
    {
        controlID = 0;
        get_line(line, kLineCap, f);
        std::vector<std::string> w = split_words(line);
        if (w.size() < 1 || !parse_int(w[0].c_str(), cCellX.SGnum, "space-group number")) return set_origin_choice();
        if (w.size() < 2 || !parse_int(w[1].c_str(), cCellX.SGset, "space-group setting")) return set_origin_choice();
        if (w.size() > 2) {
            char parts[4][MAX_SYMBOL_PART_LENGTH + 1] = {};
            for (std::size_t k = 0; k < 4 && k + 2 < w.size(); ++k)
                take_text(parts[k], sizeof parts[k], w[k + 2], "GROUP", "symbol part",
                          "MAX_SYMBOL_PART_LENGTH");
            char joined[4 * (MAX_SYMBOL_PART_LENGTH + 1)];
            std::snprintf(joined, sizeof joined, "%s %s %s %s", parts[0], parts[1], parts[2],
                          parts[3]);
            if (std::strlen(joined) > static_cast<std::size_t>(MAX_SYMBOL_LENGTH))
                report_cut_text("GROUP", "symbol", joined, "MAX_SYMBOL_LENGTH", MAX_SYMBOL_LENGTH);
            copy_field(cCellX.SGname, sizeof cCellX.SGname, joined);
            cCellX.lattice = parts[0][0];
        }
        set_origin_choice();
    }

    void set_origin_choice()
    {
        int g = cCellX.SGnum;
        origID = ((g == 48 || g == 50 || g == 59 || g == 68 || g == 70) && cCellX.SGset > 6) ? 1 : 0;
    }

    // false: more operations than the table holds.
    bool symop()
    {
        nPos = 0;
        for (int row = 1;; ++row) {
            float t[3];
            int r[9];
            if (!in.real(t[0])) return incomplete("SYMOP", row);
            bool end = std::fabs(t[0] - -1.0f) < kSymopEnd;
            bool whole = in.real(t[1]) && in.real(t[2]);
            for (int k = 0; whole && k < 9; ++k) whole = in.integer(r[k], "SYMOP rotation element");
            if (end) return true;
            if (!whole) return incomplete("SYMOP", row);
            if (nPos == MAX_SYMM_POS) {
                report_symmetry_out_of_range(nPos + 1);
                return false;
            }
            symmpostag &op = sPos[nPos++];
            for (int k = 0; k < 3; ++k) {
                op.t[k] = t[k];
                for (int j = 0; j < 3; ++j) op.r[3 * j + k] = r[3 * k + j];
            }
        }
    }

    bool incomplete(const char *block, int row)
    {
        report_incomplete(block, row);
        return true;
    }

    void cellp()
    {
        cellparamtag &c = cCellX;
        in.reals({&c.a, &c.b, &c.c, &c.alpha, &c.beta, &c.gamma, &c.sa, &c.sb, &c.sc, &c.salpha,
                  &c.sbeta, &c.sgamma});
    }

    bool struc()
    {
        nAtom = 0;
        for (int row = 1;; ++row) {
            int number;
            if (!in.integer(number, "STRUC atom number")) return incomplete("STRUC", row);
            if (number == 0) return true;
            if (nAtom == MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return false;
            }
            std::string element, label;
            atomtypetag a;
            std::memset(&a, 0, sizeof a);
            if (!in.word(element) || !in.word(label) ||
                in.reals({&a.occ, &a.x, &a.y, &a.z, &a.sx, &a.sy, &a.sz}) != 7)
                return incomplete("STRUC", row);
            reset_atom_record(nAtom);
            atomtypetag &dst = lAtom[nAtom++];
            take_text(dst.element, sizeof dst.element, element, "STRUC", "element",
                      "MAX_ELEMENT_LENGTH");
            take_text(dst.label, sizeof dst.label, label, "STRUC", "label", "MAX_LABEL_LENGTH");
            dst.occ = a.occ;
            dst.x = a.x;
            dst.y = a.y;
            dst.z = a.z;
            dst.sx = a.sx;
            dst.sy = a.sy;
            dst.sz = a.sz;
        }
    }

    // THERI (label and isotropic value) and THERM (label and six anisotropic
    // values): row i belongs to atom i, whatever its number column says.
    void thermal(const char *block, bool aniso)
    {
        int rows = 0;
        for (;; ++rows) {
            int number;
            if (!in.integer(number, "atom number of the thermal block")) {
                report_incomplete(block, rows + 1);
                break;
            }
            if (number == 0) break;
            if (rows == MAX_ATOMS_IN_ASYMM) {
                report_named_limit("Number of Thermal Parameters out of range", "mAtom", rows + 1,
                                   "MAX_ATOMS_IN_ASYMM", MAX_ATOMS_IN_ASYMM);
                break;
            }
            std::string label;
            float v[6] = {};
            bool whole = in.word(label) &&
                         (aniso ? in.reals({&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) == 6
                                : in.real(v[0]));
            if (!whole) {
                report_incomplete(block, rows + 1);
                break;
            }
            atomtypetag &a = lAtom[rows];
            take_text(a.label, sizeof a.label, label, block, "label", "MAX_LABEL_LENGTH");
            if (aniso)
                std::memcpy(a.aniso, v, sizeof a.aniso);
            else
                a.Biso = v[0];
        }
        if (aniso) use_aniso = rows > 0 ? 1 : 0;
    }

    // THERO: where the tensor of each atom came from, row i for atom i.
    // Codes other than "given" and "derived" leave the origin unknown.
    void origins()
    {
        for (int rows = 0;; ++rows) {
            int number, origin;
            if (!in.integer(number, "THERO atom number")) {
                report_incomplete("THERO", rows + 1);
                return;
            }
            if (number == 0) return;
            if (!in.integer(origin, "THERO tensor origin")) {
                report_incomplete("THERO", rows + 1);
                return;
            }
            if (rows >= MAX_ATOMS_IN_ASYMM) continue;
            lAtom[rows].aniso_origin =
                origin == ANISO_GIVEN || origin == ANISO_DERIVED ? static_cast<char>(origin) : char(ANISO_UNKNOWN);
        }
    }

    // MOLEC FORMAT BONDS: the structure is a molecule of that format; when
    // BONDS is not 0 its bonds came with it, as the neighbour pairs (atom
    // numbers from 1) that follow, up to a pair of zeros. false: a format
    // that builds no molecule.
    bool molec(const char *keyword_line)
    {
        int format = 0, bonds = 0;
        keyword_ints(keyword_line, {&format, &bonds});
        if (!is_molecule_format(format)) {
            std::printf("The MOLEC line of the scene names the format %i, which is no molecule format\n", format);
            return false;
        }
        molecule = format;
        molecule_bonds = bonds;
        neighbours.clear();
        if (bonds == 0) return true;
        for (int row = 1;; ++row) {
            int first, second;
            if (!in.integer(first, "MOLEC atom number")) return incomplete("MOLEC", row);
            if (first == 0) return true;
            if (!in.integer(second, "MOLEC atom number")) return incomplete("MOLEC", row);
            if (neighbours.size() >= static_cast<std::size_t>(MAX_ATOMS_IN_ASYMM) * MAX_NEIGHBOURS) {
                report_named_limit("Number of Neighbours out of range", "pairs", row, "MAX_NEIGHBOURS",
                                   MAX_NEIGHBOURS);
                return false;
            }
            neighbours.emplace_back(first, second);
        }
    }

    // The molecule's atoms shown as the molecule readers show them, with
    // the bonds of its file. false after a message: a pair names no atom.
    bool show_molecule()
    {
        scene_molecule = molecule;
        mol_bond = molecule_bonds;
        for (int i = 0; i < nAtom; ++i) {
            show_record_as_displayed_atom(i);
            m[i].nnb = 0;
            m[i].partner = 0;
            m[i].poly = -1;
        }
        for (const auto &p : neighbours)
            if (add_molecule_neighbour(p.first, p.second, nAtom, false) < 0) return false;
        nXYZ = nAtom;
        return true;
    }

    void atomt()
    {
        tAtom = 0;
        while (next_line()) {
            std::vector<std::string> w = split_words(line);
            int number;
            if (w.empty() || !parse_int(w[0].c_str(), number, "ATOMT row number") || number == 0) return;
            if (tAtom == MAX_ATOM_TYPES) {
                report_types_out_of_range(tAtom + 1);
                return;
            }
            atomkindtag &t = AtomT[tAtom++];
            std::memset(&t, 0, sizeof t);
            if (w.size() < 2) continue;
            take_text(t.element, sizeof t.element, w[1], "ATOMT", "element", "MAX_ELEMENT_LENGTH");
            float *vals[7] = {&t.radius,   &t.color[0],  &t.color[1], &t.color[2],
                              &t.pcolor[0], &t.pcolor[1], &t.pcolor[2]};
            std::size_t n = (w.size() == 9) ? 7 : 4;
            for (std::size_t k = 0; k < n && k + 2 < w.size(); ++k)
                if (!parse_float(w[k + 2].c_str(), *vals[k])) break;
            if (n == 4)
                for (int k = 0; k < 3; ++k) t.pcolor[k] = t.color[k];
        }
    }

    // An element word of an SBOND row. Earlier builds wrote the blank that
    // right-justified a one-letter symbol as '_' ("_O" for O), which no
    // element symbol holds: such a word reads as the symbol it stood for.
    static std::string symbol_text(const std::string &word)
    {
        return word.size() > 1 && word[0] == '_' ? word.substr(1) : word;
    }

    // false: more specifications than the table holds.
    bool sbond()
    {
        bond_sNum = 0;
        while (next_line()) {
            std::vector<std::string> w = split_words(line);
            int number;
            if (w.empty() || !parse_int(w[0].c_str(), number, "SBOND row number") || number == 0) return true;
            if (bond_sNum == MAX_BONDS_SPEC) {
                report_named_limit("Number of Bond Specifications out of range", "bond_sNum",
                                   bond_sNum + 1, "MAX_BONDS_SPEC", MAX_BONDS_SPEC);
                return false;
            }
            bondsinitag &b = bini[bond_sNum++];
            std::memset(&b, 0, sizeof b);
            b.mode = -1;
            // Fields in file order; the first one that does not scan ends
            // the row. A row that stops after the maximum (the older form)
            // keeps the search mode -1 for the rebuild to classify.
            std::size_t k = 1;
            bool go = true;
            auto next = [&](bool ok) {
                go = go && ok;
                if (go) ++k;
            };
            if (k < w.size()) take_text(b.A1, sizeof b.A1, symbol_text(w[k]), "SBOND", "A1", "MAX_BOND_A1_LENGTH");
            next(k < w.size());
            if (go && k < w.size())
                take_text(b.A2, sizeof b.A2, symbol_text(w[k]), "SBOND", "A2", "MAX_BOND_A2_LENGTH");
            next(k < w.size());
            if (go && k < w.size()) next(parse_float(w[k].c_str(), b.max));
            for (int *v : {&b.mode, &b.beyond, &b.show_poly})
                if (go && k < w.size()) next(parse_int(w[k].c_str(), *v, "SBOND value"));
            if (go && k < w.size()) next(parse_float(w[k].c_str(), b.min));
        }
        return true;
    }

    void atomp()
    {
        if (!in.integer(atoms_stack, "ATOMP value") || !in.integer(atoms_slice, "ATOMP value") ||
            !in.integer(TEOL, "ATOMP value"))
            return;
        float p;
        if (!in.real(p)) return;
        // Percent when above 1, else a fraction; the ellipsoid table holds
        // 1 to 100 percent.
        double percent = p > 1.0f ? std::trunc(p) : std::trunc(p * 100.0001);
        if (percent >= 1.0 && percent <= 100.0) {
            Probability = static_cast<int>(percent);
        } else {
            std::printf("%s\n", kRule);
            std::printf("Probability out of range\n Probability=%g\n kept at %i\n", p, Probability);
            std::printf("%s\n", kRule);
        }
        in.real(TEOLw);
    }

    void bondp()
    {
        if (in.integer(bonds_stack, "BONDP value") && in.integer(bonds_slice, "BONDP value"))
            in.reals({&bRadii[0], &bRadii[1], &bonds_line_width, &BNCL[0], &BNCL[1], &BNCL[2]});
    }

    void outline(float &trans, int &shown, float &width, float (&rgb)[3])
    {
        if (in.real(trans) && in.integer(shown, "outline switch")) in.reals({&width, &rgb[0], &rgb[1], &rgb[2]});
    }

    void plane()
    {
        for (int &h : hkl)
            if (!in.integer(h, "PLANE index")) return;
    }

    // The row's sixth field, the line type of the edges (0 solid, 1 dotted,
    // 2 dashed), is read from the row itself: a file without it keeps the
    // type the preferences gave, and the rest of the row stays in the stream
    // for the keyword search, as before.
    void ucolp()
    {
        if (!in.integer(SHCL, "UCOLP value")) return;
        if (in.reals({&ucell_width, &ucell_color[0], &ucell_color[1], &ucell_color[2]}) != 4) return;
        const long pos = std::ftell(f);
        if (pos < 0) return;
        char rest[kLineCap];
        get_line(rest, sizeof rest, f);
        std::vector<std::string> w = split_words(rest);
        if (!w.empty() && (w[0] == "0" || w[0] == "1" || w[0] == "2")) ucell_type = w[0][0] - '0';
        std::fseek(f, pos, SEEK_SET);
    }

    // Four rows of a 4x4 OpenGL matrix: row k holds elements k, k+4, k+8, k+12.
    bool matrix(float (&mat)[16])
    {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                if (!in.real(mat[k + 4 * j])) return false;
        return true;
    }

    void scene()
    {
        if (matrix(rotation)) in.reals({&obj_pos[0], &obj_pos[1], &obj_pos[2], &scale});
    }

    void light()
    {
        if (!matrix(l_direction)) return;
        if (in.reals({&l_position[0], &l_position[1], &l_position[2], &l_position[3]}) != 4) return;
        if (in.reals({&l_dir[0], &l_dir[1], &l_dir[2]}) != 3) return;
        if (in.reals({&l_ambient[0], &l_ambient[1], &l_ambient[2], &l_ambient[3]}) != 4) return;
        in.reals({&l_diffuse[0], &l_diffuse[1], &l_diffuse[2], &l_diffuse[3]});
    }

    void material(float (&amb)[4], float (&dif)[4], float (&spec)[4], float &shin)
    {
        if (in.reals({&amb[0], &amb[1], &amb[2], &amb[3]}) != 4) return;
        if (in.reals({&dif[0], &dif[1], &dif[2], &dif[3]}) != 4) return;
        if (in.reals({&spec[0], &spec[1], &spec[2], &spec[3]}) != 4) return;
        in.real(shin);
    }

    // Three lists of hidden objects: atoms, bonds, polyhedra, each a count
    // and that many indices.
    void delob()
    {
        static const int caps[3] = {MAX_NUM_OF_ATOMS, MAX_NUM_OF_BONDS, MAX_POLYHEDRA};
        static const char *cap_names[3] = {"MAX_NUM_OF_ATOMS", "MAX_NUM_OF_BONDS", "MAX_POLYHEDRA"};
        bool complete = true;
        for (int l = 0; l < 3; ++l) {
            int count = 0;
            del_Object[l][0] = 0;
            if (!complete) continue;
            if (!in.integer(count, "DELOB count")) {
                report_incomplete("DELOB", l + 1);
                complete = false;
                continue;
            }
            if (count < 0 || count > MAX_DELETED)
                report_named_limit("Number of Hidden Objects out of range", "count", count,
                                   "MAX_DELETED", MAX_DELETED);
            int stored = 0;
            for (int k = 0; k < count; ++k) {
                int index;
                if (!in.integer(index, "DELOB index")) {
                    report_incomplete("DELOB", l + 1);
                    complete = false;
                    break;
                }
                if (index < 0 || index >= caps[l]) {
                    report_named_limit("Hidden Object out of range", "index", index, cap_names[l],
                                       caps[l]);
                    continue;
                }
                if (stored < MAX_DELETED) del_Object[l][1 + stored++] = index;
            }
            del_Object[l][0] = stored;
        }
    }

    // VECTA: its numbers are read as the rebuild reads them, so that one
    // beyond its field refuses the scene as every other number of it does.
    // The spin vectors are attached by the rebuild (get_spin_from_file),
    // whose displayed atoms their indices name.
    void vecta()
    {
        float size, rgb[3];
        read_spin_block(f, size, rgb, [](int, const float (&)[3]) {});
    }
};

// ---------------------------------------------------------------- writing


// A text field as one word of the file: at most cap - 1 characters, blanks
// inside it as '_', and "?" for an empty text, so that the reader's
// free-format scan finds every field in its place.
std::string word_of(const char *field, std::size_t cap)
{
    std::string w;
    for (std::size_t k = 0; k + 1 < cap && field[k]; ++k) {
        unsigned char c = static_cast<unsigned char>(field[k]);
        w.push_back(std::isspace(c) ? '_' : static_cast<char>(c));
    }
    return w.empty() ? std::string("?") : w;
}

// An element text of a bond specification as one word: the symbol the bond
// search reads, without the blanks that right-justify a one-letter symbol
// (" O" is O), so that the row reads back as the specification it was.
std::string symbol_word(const char *field, std::size_t cap)
{
    std::size_t k = 0;
    while (k + 1 < cap && field[k] == ' ') ++k;
    return word_of(field + k, cap - k);
}

// The title up to its first line end.
std::string title_line()
{
    std::string t;
    for (std::size_t k = 0; k + 1 < sizeof Title && Title[k] && Title[k] != '\n' && Title[k] != '\r';
         ++k)
        t.push_back(Title[k]);
    return t;
}

int clamp_count(int n, int cap) { return n < 0 ? 0 : (n > cap ? cap : n); }

void write_matrix(SafeFileWriter &w, const float (&mat)[16])
{
    for (int k = 0; k < 4; ++k)
        w.out("%7.3f %7.3f %7.3f %7.3f\n", mat[k], mat[k + 4], mat[k + 8], mat[k + 12]);
}

void write_material(SafeFileWriter &w, const char *keyword, const float (&amb)[4],
                    const float (&dif)[4], const float (&spec)[4], float shin)
{
    w.out("%s\n", keyword);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", amb[0], amb[1], amb[2], amb[3]);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", dif[0], dif[1], dif[2], dif[3]);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", spec[0], spec[1], spec[2], spec[3]);
    w.out("%7.3f\n", shin);
}

void write_scene(SafeFileWriter &w)
{
    const int n_pos = clamp_count(nPos, MAX_SYMM_POS);
    const int n_atom = clamp_count(nAtom, MAX_ATOMS_IN_ASYMM);
    const int n_types = clamp_count(tAtom, MAX_ATOM_TYPES);
    const int n_specs = clamp_count(bond_sNum, MAX_BONDS_SPEC);
    const int n_xyz = clamp_count(nXYZ, MAX_NUM_OF_ATOMS);

    w.out("TITLE\n");
    w.out("%s\n", title_line().c_str());

    w.out("GROUP\n");
    char symbol[sizeof cCellX.SGname];
    copy_field(symbol, sizeof symbol, cCellX.SGname);
    w.out("%i %i %s\n", cCellX.SGnum, cCellX.SGset, symbol);

    w.out("SYMOP\n");
    for (int i = 0; i < n_pos; ++i) {
        const symmpostag &op = sPos[i];
        w.out("%8.5f %8.5f %8.5f  %2i %2i %2i  %2i %2i %2i  %2i %2i %2i\n", op.t[0], op.t[1],
              op.t[2], op.r[0], op.r[3], op.r[6], op.r[1], op.r[4], op.r[7], op.r[2], op.r[5],
              op.r[8]);
    }
    w.out(" -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n");

    const cellparamtag &c = cCellX;
    w.out("CELLP\n");
    w.out("%10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n", c.a, c.b, c.c, c.alpha, c.beta, c.gamma);
    w.out("%10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n", c.sa, c.sb, c.sc, c.salpha, c.sbeta,
          c.sgamma);

    w.out("STRUC\n");
    for (int i = 0; i < n_atom; ++i) {
        const atomtypetag &a = lAtom[i];
        w.out("%3i %2s %7s %7.4f %10.5f %10.5f %10.5f\n", i + 1,
              word_of(a.element, sizeof a.element).c_str(), word_of(a.label, sizeof a.label).c_str(),
              a.occ, a.x, a.y, a.z);
        w.out("%33.5f %10.5f %10.5f\n", a.sx, a.sy, a.sz);
    }
    w.out("  0 0 0 0 0 0 0\n");

    const float to_b = use_iso ? kEightPi2 : 1.0f;
    w.out("THERI\n");
    for (int i = 0; i < n_atom; ++i) {
        const atomtypetag &a = lAtom[i];
        const float b = a.Biso * to_b;
        w.out("%3i %7s %8.3f\n", i + 1, word_of(a.label, sizeof a.label).c_str(), b);
    }
    w.out("  0 0 0\n");

    if (use_aniso > 0) {
        w.out("THERT %i\n", Btype);
        w.out("THERM\n");
        for (int i = 0; i < n_atom; ++i) {
            const atomtypetag &a = lAtom[i];
            w.out("%3i %7s %10.5f %10.5f %10.5f %10.5f %10.5f %10.5f\n", i + 1,
                  word_of(a.label, sizeof a.label).c_str(), a.aniso[0], a.aniso[1], a.aniso[2],
                  a.aniso[3], a.aniso[4], a.aniso[5]);
        }
        w.out("  0 0 0 0 0 0 0 0\n");
        // Where each tensor came from, so that one the program derived from
        // the isotropic value comes back as derived and one a file or the
        // user gave as given, whatever the printed precision makes of them.
        // The rows hold numbers only: a reader that passes over the lines it
        // does not know finds no keyword in them.
        w.out("THERO\n");
        for (int i = 0; i < n_atom; ++i) w.out("%3i %i\n", i + 1, aniso_is_derived(i) ? ANISO_DERIVED : ANISO_GIVEN);
        w.out("  0 0\n");
    }

    // A molecule keeps its own atoms and the bonds of its file: without the
    // block its box would come back as a periodic cell.
    const int format = rebuild_format();
    if (is_molecule_format(format)) {
        w.out("MOLEC %i %i\n", format, mol_bond != 0 ? 1 : 0);
        if (mol_bond != 0) {
            for (int i = 0; i < n_xyz && i < n_atom; ++i)
                for (int k = 0; k < m[i].nnb && k < MAX_NEIGHBOURS; ++k)
                    w.out("%5i %5i\n", i + 1, m[i].nb[k] + 1);
            w.out("    0     0\n");
        }
    }

    w.out("ATOMT\n");
    for (int i = 0; i < n_types; ++i) {
        const atomkindtag &t = AtomT[i];
        w.out("%3i %2s %7.4f %7.4f %7.4f %7.4f %7.4f %7.4f %7.4f\n", i + 1,
              word_of(t.element, sizeof t.element).c_str(), t.radius, t.color[0], t.color[1],
              t.color[2], t.pcolor[0], t.pcolor[1], t.pcolor[2]);
    }
    w.out("  0 0 0 0 0 0\n");

    w.out("MODEL %i\n", MODL);
    w.out("RADII %i\n", radii_type);
    w.out("BOUND\n");
    w.out("%8.3f %8.3f  %8.3f %8.3f  %8.3f %8.3f\n", range[0], range[1], range[2], range[3],
          range[4], range[5]);

    w.out("SBOND\n");
    for (int i = 0; i < n_specs; ++i) {
        const bondsinitag &b = bini[i];
        w.out("%3i %2s %2s %10.5f %2i %2i %2i %10.5f\n", i + 1, symbol_word(b.A1, sizeof b.A1).c_str(),
              symbol_word(b.A2, sizeof b.A2).c_str(), b.max, b.mode, b.beyond, b.show_poly, b.min);
    }
    w.out("  0 0 0 0\n");

    w.out("HBOND %i %i\n", hydrogen_bonds_id, hbond_line_type);
    w.out("PLANE\n");
    w.out("%3i %3i %3i\n", hkl[0], hkl[1], hkl[2]);
    w.out("ATOMS %i\n", atom_type);
    w.out("BONDS %i\n", bonds_type);
    w.out("POLYS %i\n", poly_type);
    w.out("ATOMP\n");
    w.out("%3i %3i %3i %3i %4.1f\n", atoms_stack, atoms_slice, TEOL, Probability, TEOLw);
    w.out("BONDP\n");
    w.out("%3i %3i %6.3f %6.3f %6.3f %6.4f %6.4f %6.4f\n", bonds_stack, bonds_slice, bRadii[0],
          bRadii[1], bonds_line_width, BNCL[0], BNCL[1], BNCL[2]);
    w.out("POLYP\n");
    w.out("%7.3f %i %6.3f %6.4f %6.4f %6.4f\n", poly_trans, poly_outline, poly_outline_width,
          poly_line_color[0], poly_line_color[1], poly_line_color[2]);
    w.out("HKLPP\n");
    w.out("%7.3f %i %6.3f %6.4f %6.4f %6.4f\n", hkl_trans, show_hkl_out, hkl_out_width, hkl_rgb[0],
          hkl_rgb[1], hkl_rgb[2]);
    w.out("UCOLP\n");
    w.out("%3i %6.3f %6.4f %6.4f %6.4f %i\n", SHCL, ucell_width, ucell_color[0], ucell_color[1],
          ucell_color[2], ucell_type);
    w.out("BKGRC\n");
    w.out("%9.4f %6.4f %6.4f\n", BKCL[0], BKCL[1], BKCL[2]);
    w.out("PROJT %i\n", projection_type);
    w.out("COMPS %i\n", show_axis);
    w.out("DEPTH %6.3f\n", fog);

    w.out("SCENE\n");
    write_matrix(w, c_rotation);
    w.out("%7.3f %7.3f\n", obj_pos[0], obj_pos[1]);
    w.out("%7.3f\n", obj_pos[2]);
    w.out("%7.3f\n", scale);

    w.out("LIGHT\n");
    write_matrix(w, l_direction);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", l_position[0], l_position[1], l_position[2], l_position[3]);
    w.out("%7.3f %7.3f %7.3f\n", l_dir[0], l_dir[1], l_dir[2]);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", l_ambient[0], l_ambient[1], l_ambient[2], l_ambient[3]);
    w.out("%7.3f %7.3f %7.3f %7.3f\n", l_diffuse[0], l_diffuse[1], l_diffuse[2], l_diffuse[3]);

    write_material(w, "ATOMM", m_atom_ambient, m_atom_diffuse, m_atom_specular, m_atom_shininess);
    write_material(w, "BONDM", m_bond_ambient, m_bond_diffuse, m_bond_specular, m_bond_shininess);
    write_material(w, "POLYM", m_poly_ambient, m_poly_diffuse, m_poly_specular, m_poly_shininess);
    write_material(w, "HKLPM", m_plane_ambient, m_plane_diffuse, m_plane_specular,
                   m_plane_shininess);

    w.out("DELOB\n");
    for (int l = 0; l < 3; ++l) {
        const int count = clamp_count(del_Object[l][0], MAX_DELETED);
        w.out("%3i\n", count);
        for (int k = 1; k <= count; ++k) w.out("%i ", del_Object[l][k]);
        w.out("\n");
    }

    // The count is that of the atoms that carry a spin, so the block always
    // holds as many groups as it announces.
    int spins = 0;
    for (int i = 0; i < n_xyz; ++i)
        if (m[i].has_spin == 1) ++spins;
    w.out("VECTA\n");
    w.out("%3i\n", spins);
    if (spins > 0) {
        w.out("%7.3f\n", spin_H);
        w.out("%7.3f %7.3f %7.3f\n", spin_RGB[0], spin_RGB[1], spin_RGB[2]);
        int written = 0;
        for (int i = 0; i < n_xyz; ++i) {
            if (m[i].has_spin != 1) continue;
            w.out("%3i %6.2f %6.2f %6.2f ", i, m[i].spin[0], m[i].spin[1], m[i].spin[2]);
            if (++written % 3 == 0) w.out("\n");
        }
    }
}


}  // namespace

int readTOKAfile(char *path)
{
    FILE *f = std::fopen(path, "r");
    if (!f) {
        std::printf("The file (%s) was not opened\n", path);
        return -1;
    }
    struct Close {
        FILE *f;
        ~Close() { close_structure_file(f, 0); }
    } close_at_return{f};
    WinStream = f;
    std::rewind(f);

    SceneReader r(f);
    while (r.next_line()) {
        const char *ln = r.line;
        if (std::strstr(ln, "TITLE")) r.title();
        if (std::strstr(ln, "GROUP")) r.group();
        if (std::strstr(ln, "SYMOP") && !r.symop()) return -1;
        if (std::strstr(ln, "CELLP")) r.cellp();
        if (std::strstr(ln, "STRUC") && !r.struc()) return -1;
        if (std::strstr(ln, "THERI")) r.thermal("THERI", false);
        if (std::strstr(ln, "THERT")) keyword_ints(ln, {&Btype});
        if (std::strstr(ln, "THERM")) r.thermal("THERM", true);
        if (std::strstr(ln, "THERO")) r.origins();
        if (std::strstr(ln, "MOLEC") && !r.molec(ln)) return -1;
        if (std::strstr(ln, "ATOMT")) r.atomt();
        if (std::strstr(ln, "MODEL")) {
            int style = MODL;
            keyword_ints(ln, {&style});
            set_model_style(style);
        }
        if (std::strstr(ln, "RADII")) keyword_ints(ln, {&radii_type});
        if (std::strstr(ln, "BOUND"))
            r.in.reals({&range[0], &range[1], &range[2], &range[3], &range[4], &range[5]});
        if (std::strstr(ln, "SBOND") && !r.sbond()) return -1;
        if (std::strstr(ln, "HBOND")) keyword_ints(ln, {&hydrogen_bonds_id, &hbond_line_type});
        if (std::strstr(ln, "PLANE")) r.plane();
        if (std::strstr(ln, "ATOMS")) keyword_ints(ln, {&atom_type});
        if (std::strstr(ln, "BONDS")) keyword_ints(ln, {&bonds_type});
        if (std::strstr(ln, "POLYS")) keyword_ints(ln, {&poly_type});
        if (std::strstr(ln, "ATOMP")) r.atomp();
        if (std::strstr(ln, "BONDP")) r.bondp();
        if (std::strstr(ln, "POLYP"))
            r.outline(poly_trans, poly_outline, poly_outline_width, poly_line_color);
        if (std::strstr(ln, "HKLPP")) r.outline(hkl_trans, show_hkl_out, hkl_out_width, hkl_rgb);
        if (std::strstr(ln, "UCOLP")) r.ucolp();
        if (std::strstr(ln, "BKGRC")) r.in.reals({&BKCL[0], &BKCL[1], &BKCL[2]});
        if (std::strstr(ln, "PROJT")) keyword_ints(ln, {&projection_type});
        if (std::strstr(ln, "COMPS")) keyword_ints(ln, {&show_axis});
        if (std::strstr(ln, "DEPTH")) {
            std::vector<std::string> w = split_words(ln);
            if (w.size() > 1) parse_float(w[1].c_str(), fog);
        }
        if (std::strstr(ln, "SCENE")) r.scene();
        if (std::strstr(ln, "LIGHT")) r.light();
        if (std::strstr(ln, "ATOMM"))
            r.material(m_atom_ambient, m_atom_diffuse, m_atom_specular, m_atom_shininess);
        if (std::strstr(ln, "BONDM"))
            r.material(m_bond_ambient, m_bond_diffuse, m_bond_specular, m_bond_shininess);
        if (std::strstr(ln, "POLYM"))
            r.material(m_poly_ambient, m_poly_diffuse, m_poly_specular, m_poly_shininess);
        if (std::strstr(ln, "HKLPM"))
            r.material(m_plane_ambient, m_plane_diffuse, m_plane_specular, m_plane_shininess);
        if (std::strstr(ln, "DELOB")) r.delob();
        if (std::strstr(ln, "VECTA")) r.vecta();
    }

    // A file without operations takes them from the space-group table by
    // number and setting, which must name an entry of it. Operations read
    // from the file stand as they are, in any setting: a structure of a
    // setting the table lacks (a CIF's C -1 or I 1) is saved as group 0 with
    // its own operations. Their group is still group 0 or one of the table,
    // since the exports and the editor carry it on.
    if (nPos > 0 && cCellX.SGnum != 0 && !group_has_setting(cCellX.SGnum, 1)) {
        std::printf("The GROUP line of the scene names the space group %i, which is neither 0 (a group of its "
                    "operations alone) nor one of the space-group table\n",
                    cCellX.SGnum);
        return -1;
    }
    if (nPos == 0 && !group_has_setting(cCellX.SGnum, cCellX.SGset)) {
        std::printf("The GROUP line of the scene names the setting %i of the space group %i, which the "
                    "space-group table does not hold\n",
                    cCellX.SGset, cCellX.SGnum);
        return -1;
    }
    if (r.molecule != 0 && !r.show_molecule()) return -1;

    if (nPos == 0) {
        int centro = get_group_name_and_XYZ();
        XYZ_to_Matrix(centro);
        Check_Lattice_Type();
    } else {
        // A scene saved with an earlier table holds the short symbol it had
        // (P 32 2 for P 32 2 1), which names no group to other programs.
        complete_group_symbol();
    }
    return 0;
}

int save_data(char *path)
{
    SafeFileWriter w(path);
    if (w.ok()) write_scene(w);
    return w.commit();
}
