// CrystalMaker text files (lines with four-letter keywords, some opening a
// block of rows) and CRYSTIN card files (every line a numbered card, the
// cell cards in fixed columns).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "bond_search.h"
#include "format_table.h"
#include "int_words.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "scene_settings.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

// Two readers fill the same global model records (cCellX, lAtom, nAtom, sOperation, nPos and
// others) from two text formats, and return 0 or -1. Each makes one pass over the lines:
// readCMfile tests for keywords and keeps the open block in controlID, while readCRYfile switches
// on the card number. After the pass the file is closed, and a missing cell or an empty atom list
// fails the read. Symmetry comes last, since it needs the lattice letter and the symbol:
// XYZ_to_Matrix runs on listed or looked-up operations, then Check_Lattice_Type.
constexpr int kCmLineCap = 256;
constexpr int kCryLineCap = 90;
constexpr float kEightPi2 = 78.95684f;  // 8 pi^2: B = 8 pi^2 U

bool contains(const char *line, const char *what) { return std::strstr(line, what) != nullptr; }

// The text after the first word of a keyword line, where "%*s %i" reads on.
const char *after_keyword(const char *line)
{
    while (std::isspace(static_cast<unsigned char>(*line))) ++line;
    while (*line && !std::isspace(static_cast<unsigned char>(*line))) ++line;
    return line;
}

// The symmetry-limit block in this format's words, with the count of
// operations met.
void report_operations_out_of_range(int count)
{
    report_named_limit("Number of Symmetry Operation out of range", "nPos", count, "MAX_SYMM_POS", MAX_SYMM_POS);
}

// A symbol that a bond or type line names: the element as the atoms spell
// it (SI is Si), else as written (XX, any atom).
std::string bond_end_symbol(const char *text)
{
    char element[4];
    return element_of_text(text, element) ? element : text;
}

// Tells readCRYfile whether SGname holds a symbol worth looking up: an empty, blank or digits-only
// text gives false.
bool has_letter(const char *s)
{
    // The cast matters because isalpha is undefined for a negative char, which a byte above 127
    // can be.
    for (; *s; ++s)
        if (std::isalpha(static_cast<unsigned char>(*s))) return true;
    return false;
}

// Operations that the centring letter adds to each listed one.
int centring_copies(char lattice, float gamma)
{
    // The result is a factor that counts the listed operation itself, so F gives 4 and not 3. R
    // gives 3 on hexagonal axes, recognised by gamma within 0.0001 of 120, and 1 on rhombohedral
    // axes. Other letters, lower case included, give 1.
    switch (lattice) {
    case 'A': case 'B': case 'C': case 'I': return 2;
    case 'F': return 4;
    case 'R': return (gamma > 119.9999f && gamma < 120.0001f) ? 3 : 1;
    default: return 1;
    }
}

// One operator text of a SYMM line, without blanks and separating commas.
bool take_operator(const char *word, char *dst, std::size_t cap)
{
    char clean[64];
    std::size_t n = 0;
    for (const char *p = word; *p && n + 1 < sizeof clean; ++p)
        if (*p != ',' && *p != ' ') clean[n++] = *p;
    clean[n] = '\0';
    // A component missing from the SYMM line arrives here as an empty word and is refused. The
    // second test keeps a byte for the end zero, so a long text is refused and not cut into a
    // different operator.
    if (n == 0 || n + 1 > cap) return false;
    int coef[3];
    float t;
    // The parse serves as a check: coef and t are dropped and the cleaned text is stored, so
    // "x+1/2," becomes "x+1/2" in dst. A refused word leaves dst unchanged.
    if (!parse_xyz_component(clean, coef, &t)) return false;
    copy_field(dst, cap, clean);
    return true;
}

}  // namespace

// Returns -1 when the file does not open, a table is full, an operator cannot be read, or the cell
// or the atoms are missing. The counts nAtom, tAtom, nPos and bond_sNum are not cleared in this
// function, so new rows go after whatever they hold on entry. Records filled before a failure stay
// as they are.
int readCMfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    controlID = 0;
    int errs_row = 0;
    bool have_cell = false;
    char line[kCmLineCap];
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        // Steps from a block's keyword line to its first row, so that the keyword is not taken for
        // a row; an ERRS line would otherwise count as the first atom's. The new line still passes
        // the keyword tests further down. At the end of the file it becomes an empty text.
        auto replace_line = [&]() {
            if (lines_ended(f)) {
                line[0] = '\0';
                return;
            }
            get_line(line, sizeof line, f);
        };
        if (contains(line, "ATOM")) {
            controlID = 1;
            replace_line();
        }
        if (contains(line, "BKCL")) {
            std::sscanf(line, "%*s %f %f %f", &BKCL[0], &BKCL[1], &BKCL[2]);
            // A one-line keyword closes the open block, so the code below does not read this same
            // line as an atom, uncertainty or type row.
            controlID = 0;
        }
        if (contains(line, "BMAX")) {
            if (bond_sNum >= MAX_BONDS_SPEC) {
                report_named_limit("Number of Bond Specifications out of range", "bond_sNum", bond_sNum,
                                   "MAX_BONDS_SPEC", MAX_BONDS_SPEC);
                // Failures inside the loop go through close_structure_file, so the file is not
                // left open.
                return close_structure_file(f, -1);
            }
            char a1[3] = "", a2[3] = "";
            float mx = 0.0f;
            // All three fields are needed, or the line is passed over without using a slot. "BMAX
            // SI O 1.9" gives a Si to O bond from 0 to 1.9.
            if (std::sscanf(line, "%*s %2s %2s %f", a1, a2, &mx) == 3) {
                bondsinitag &b = bini[bond_sNum++];
                std::memset(&b, 0, sizeof b);
                copy_field(b.A1, sizeof b.A1, bond_end_symbol(a1).c_str());
                copy_field(b.A2, sizeof b.A2, bond_end_symbol(a2).c_str());
                b.max = mx;
                b.min = 0.0f;
                b.mode = 0;
                b.show_poly = 1;
                b.beyond = 1;
            }
            controlID = 0;
        }
        if (contains(line, "BNCL")) {
            std::sscanf(line, "%*s %f %f %f", &BNCL[0], &BNCL[1], &BNCL[2]);
            controlID = 0;
        }
        if (contains(line, "BRAD")) {
            std::sscanf(line, "%*s %f %f", &bRadii[0], &bRadii[1]);
            controlID = 0;
        }
        if (contains(line, "CELL")) {
            // Six numbers are needed to count as a cell. A shorter line may already have changed
            // the leading fields, but without a complete CELL line the read fails after the loop.
            if (std::sscanf(line, "%*s %f %f %f %f %f %f", &cCellX.a, &cCellX.b, &cCellX.c, &cCellX.alpha,
                            &cCellX.beta, &cCellX.gamma) == 6)
                have_cell = true;
            controlID = 0;
        }
        if (contains(line, "ERRC")) {
            std::sscanf(line, "%*s %f %f %f %f %f %f", &cCellX.sa, &cCellX.sb, &cCellX.sc, &cCellX.salpha,
                        &cCellX.sbeta, &cCellX.sgamma);
            controlID = 0;
        }
        if (contains(line, "ERRS")) {
            controlID = 2;
            replace_line();
        }
        if (contains(line, "LATC")) {
            char w[16] = "";
            // LATC and SPGR both set the lattice letter, so the later line in the file decides.
            if (std::sscanf(line, "%*6s%15s", w) == 1) cCellX.lattice = w[0];
            controlID = 0;
        }
        if (contains(line, "MODL")) {
            int style;
            if (read_int_word(after_keyword(line), style, "MODL value", 0) == 1) set_model_style(style);
            controlID = 0;
        }
        if (contains(line, "SHCL")) {
            read_int_word(after_keyword(line), SHCL, "SHCL value", 0);
            controlID = 0;
        }
        if (contains(line, "SPGR")) {
            char w[4][16] = {"", "", "", ""};
            if (std::sscanf(line, "%*s %15s %15s %15s %15s", w[0], w[1], w[2], w[3]) >= 1) {
                // Each word is cut to 7 characters before the symbol is joined.
                for (auto &word : w) word[7] = '\0';
                cCellX.lattice = w[0][0];
                // Room for four whole words; the symbol field cuts it.
                char s[4 * sizeof w[0]];
                std::snprintf(s, sizeof s, "%s %s %s %s", w[0], w[1], w[2], w[3]);
                copy_field(cCellX.SGname, sizeof cCellX.SGname, s);
            }
            controlID = 0;
        }
        if (contains(line, "SYMM")) {
            if (nPos >= MAX_SYMM_POS) {
                report_operations_out_of_range(nPos);
                return close_structure_file(f, -1);
            }
            char w[3][64] = {"", "", ""};
            // The words are split at blanks, so each component must be written without inner
            // blanks: "SYMM x+1/2, -y, z" gives three words, while "x,y,z" in one piece leaves two
            // empty and fails the read.
            std::sscanf(line, "%*6s %63s %63s %63s", w[0], w[1], w[2]);
            for (int k = 0; k < 3; ++k) {
                if (!take_operator(w[k], sOperation[nPos][k], sizeof sOperation[nPos][k])) {
                    std::printf("The symmetry operator (%s) was not recognised\n", w[k]);
                    return close_structure_file(f, -1);
                }
            }
            // Counted after all three components are accepted, so nPos covers complete operations.
            ++nPos;
            controlID = 0;
        }
        if (contains(line, "TITL")) {
            // The rest of the line after its first word, blanks kept, line end dropped.
            const char *p = line;
            while (*p == ' ' || *p == '\t') ++p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
            copy_field(Title, sizeof Title, p);
            strip_line_end(Title);
            controlID = 0;
        }
        if (contains(line, "TYPE")) {
            controlID = 3;
            replace_line();
        }
        if (contains(line, "XYZR")) {
            std::sscanf(line, "%*6s %f %f %f %f %f %f", &range[0], &range[1], &range[2], &range[3], &range[4],
                        &range[5]);
            controlID = 0;
        }
        // Blank lines are dropped before the block code, so that one inside an ERRS block does not
        // shift the pairing of rows with atoms.
        if (checkEmptyLine(line) == 1) continue;

        if (controlID == 1) {
            // nAtom is also the next free index, so the table is full when it equals the limit.
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(f, -1);
            }
            // The label is read as a whole word and then cut to 6
            // characters, so that the rest of a long label is never read as
            // a coordinate.
            // The element is the row's first word whole (Fe3+, Xx3, Du+).
            char el[64] = "", label[64] = "";
            float x = 0, y = 0, z = 0;
            // A row without two words and three coordinates is passed over before a slot is taken,
            // which keeps nAtom and the records in step.
            if (std::sscanf(line, "%63s %63s %f %f %f", el, label, &x, &y, &z) != 5) continue;
            label[6] = '\0';
            const int i = nAtom++;
            reset_atom_record(i);
            atomtypetag &a = lAtom[i];
            element_of_text(el, a.element);
            copy_field(a.label, sizeof a.label, label);
            a.x = x;
            a.y = y;
            a.z = z;
            a.color[0] = a.color[1] = a.color[2] = 0.0f;
        } else if (controlID == 2) {
            if (errs_row >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(errs_row + 1);
                return close_structure_file(f, -1);
            }
            char label[64] = "";
            float s[3] = {0, 0, 0};
            if (std::sscanf(line, "%63s %f %f %f", label, &s[0], &s[1], &s[2]) >= 1) {
                label[7] = '\0';
                // Rows are paired with atoms by position and not by label: the third row sets
                // lAtom[2]. Uncertainties missing from the row are stored as 0.
                atomtypetag &a = lAtom[errs_row];
                copy_field(a.label, sizeof a.label, label);
                a.sx = s[0];
                a.sy = s[1];
                a.sz = s[2];
            }
            ++errs_row;
        } else if (controlID == 3) {
            if (tAtom >= MAX_ATOM_TYPES) {
                report_types_out_of_range(tAtom + 1);
                return close_structure_file(f, -1);
            }
            char sym[4] = "";
            float r = 0, c[3] = {0, 0, 0};
            // An incomplete type row is skipped, so every stored type has a radius and three
            // colour parts.
            if (std::sscanf(line, "%3s %f %f %f %f", sym, &r, &c[0], &c[1], &c[2]) == 5) {
                atomkindtag &t = AtomT[tAtom++];
                copy_field(t.element, sizeof t.element, bond_end_symbol(sym).c_str());
                t.radius = r;
                t.color[0] = c[0];
                t.color[1] = c[1];
                t.color[2] = c[2];
            }
        }
    }
    close_structure_file(f, 0);

    if (!have_cell) {
        std::printf("The CrystalMaker file holds no CELL line\n");
        return -1;
    }
    if (nAtom == 0) {
        std::printf("The CrystalMaker file holds no atoms\n");
        return -1;
    }
    // Radius and colour are assigned after the whole file is read, so TYPE rows may stand before
    // or after the atoms. The displacement values are zeroed because this reader takes none from
    // the file.
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        for (float &v : a.aniso) v = 0.0f;
        a.Biso = 0.0f;
        for (int t = 0; t < tAtom; ++t) {
            // strstr finds an empty text in any string, so without the first test a type with no
            // symbol would match every atom. The first match ends the search, so the order of the
            // TYPE rows counts.
            if (AtomT[t].element[0] && contains(a.element, AtomT[t].element)) {
                a.radius = AtomT[t].radius;
                for (int k = 0; k < 3; ++k) a.color[k] = AtomT[t].color[k];
                break;
            }
        }
    }

    if (nPos > 0) {
        // The listed operations are used as they stand, with the centring of
        // the lattice letter added to each: all of them must fit the table.
        const int total = nPos * centring_copies(cCellX.lattice, cCellX.gamma);
        // Checked before the operations are converted: 24 listed operations with lattice F count
        // as 96, and 6 with R and gamma 120 count as 18.
        if (total > MAX_SYMM_POS) {
            report_operations_out_of_range(total);
            return -1;
        }
        XYZ_to_Matrix(0);
        // The error count is tested straight after the conversion, before Check_Lattice_Type works
        // on the result.
        if (symm_parse_errors > 0) return -1;
    } else {
        // Without SYMM lines the operations have to come from the symbol, and the flag of the
        // lookup tells XYZ_to_Matrix how to go on.
        const int flag = lookup_symbol_with_short_form();
        XYZ_to_Matrix(flag);
    }
    Check_Lattice_Type();
    return 0;
}

// Returns -1 when the file does not open, there are too many atoms, an atom serial is refused, or
// the cell or atom cards are missing. Other cards may be absent. nAtom is not cleared in this
// function, so atoms are added after those already counted.
int readCRYfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    char line[kCryLineCap];
    // Number of 1300 and 1500 cards met so far. These cards are paired with atoms by order, so
    // before the increment j is the index of the card's atom, and afterwards j - 1 is.
    int j = 0;
    bool have_cell = false;
    // Whether the anisotropic values of atom j came as B (Å^2).
    bool last_b = false;
    while (!lines_ended(f)) {
        get_line(line, sizeof line, f);
        // A line that does not begin with a card number (a number beyond
        // int is none either) is passed over.
        int card = 0;
        if (fortran_io::scan_int(line, card) != fortran_io::IntScan::ok) continue;
        switch (card) {
        case 300: {
            char word[128] = "";
            if (std::sscanf(line, "%*d %127s", word) == 1) copy_field(Title, sizeof Title, word);
            break;
        }
        case 800:
            get_a_b_c_alpha(line);
            // Negative uncertainties are raised to 0, here and for the angles on card 810.
            if (cCellX.sa < 0) cCellX.sa = 0;
            if (cCellX.sb < 0) cCellX.sb = 0;
            if (cCellX.sc < 0) cCellX.sc = 0;
            if (cCellX.salpha < 0) cCellX.salpha = 0;
            have_cell = true;
            break;
        case 810:
            get_Beta_Gamma(line);
            if (cCellX.sbeta < 0) cCellX.sbeta = 0;
            if (cCellX.sgamma < 0) cCellX.sgamma = 0;
            break;
        case 900: {
            char L = 0;
            char p[3][12] = {"", "", ""};
            // The letter is read apart from the rest, and %s skips blanks, so "900 P 21/c" and
            // "900 P21/c" both give P and "21/c". Parts that are absent stay empty.
            if (std::sscanf(line, "%*d %c%11s %11s %11s", &L, p[0], p[1], p[2]) < 1) break;
            char t[40];
            std::snprintf(t, sizeof t, "%s %s %s", p[0], p[1], p[2]);
            // Done before the lattice letter is joined on, so that the letter keeps its case.
            Up2Lo(t);
            cCellX.lattice = L;
            char s[48];
            std::snprintf(s, sizeof s, "%c %s", L, t);
            get_spgr_name(s);
            break;
        }
        case 1200: {
            if (nAtom >= MAX_ATOMS_IN_ASYMM) {
                report_atoms_out_of_range(nAtom + 1);
                return close_structure_file(f, -1);
            }
            char el[16] = "", unused_word[16] = "";
            int serial = 0, used = 0;
            float unused = 0, v[6] = {0, 0, 0, 0, 0, 0};
            // %n stores how many characters were read and is not counted in the result, so the
            // test concerns the element word alone. The serial is then read from that position by
            // read_int_word, which also moves rest past it.
            if (std::sscanf(line, "%*d %15s%n", el, &used) < 1) break;
            const char *rest = line + used;
            const int got = read_int_word(rest, serial, "atom serial", 10, &rest);
            if (got < 0) return close_structure_file(f, -1);
            // Both exits come before nAtom is raised, so a card without a usable serial leaves no
            // half-filled atom.
            if (got == 0) break;
            // The six values alternate between coordinate and uncertainty: x, sx, y, sy, z, sz.
            // Those missing from the card stay 0.
            std::sscanf(rest, "%f %15s %f %f %f %f %f %f", &unused, unused_word, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5]);
            const int i = nAtom++;
            reset_atom_record(i);
            atomtypetag &a = lAtom[i];
            element_of_text(el, a.element);
            char label[40];
            // The label is built from the element and the serial: SI with serial 1 gives "Si1".
            std::snprintf(label, sizeof label, "%s%d", a.element, serial);
            copy_field(a.label, sizeof a.label, label);
            a.x = v[0];
            a.sx = v[1] > 0 ? v[1] : 0.0f;
            a.y = v[2];
            a.sy = v[3] > 0 ? v[3] : 0.0f;
            a.z = v[4];
            a.sz = v[5] > 0 ? v[5] : 0.0f;
            break;
        }
        case 1210: {
            if (nAtom == 0) break;  // no atom to belong to
            atomtypetag &a = lAtom[nAtom - 1];
            // The current values are the starting point, so a card that ends early keeps the
            // atom's earlier Biso or occupancy.
            float iso = a.Biso, unused = 0, occ = a.occ;
            // %f would stop at a letter before the number, so such a card needs its own format.
            // "1210 B 0.45 0 1" gives Biso 0.45 and occupancy 1.
            if (std::strchr(line, 'B') || std::strchr(line, 'A')) {
                char letter = 0;
                if (std::sscanf(line, "%*d %c %f %f %f", &letter, &iso, &unused, &occ) >= 2) a.Biso = iso;
            } else if (std::sscanf(line, "%*d %f %f %f", &iso, &unused, &occ) >= 1) {
                a.Biso = iso;
            }
            a.occ = occ;
            break;
        }
        case 1300:
        case 1500: {
            // 1300 cards give B_ij, 1500 cards U_ij, both in Å^2; the model
            // keeps U (Btype 0).
            use_aniso = 1;
            Btype = 0;
            const bool b = card == 1300;
            if (j < nAtom) {
                float v[6] = {0, 0, 0, 0, 0, 0};
                std::sscanf(line, "%*d %*s %*d %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                atomtypetag &a = lAtom[j];
                // Every second number is used: v[0], v[2] and v[4] fill aniso[0] to aniso[2]. A B
                // of 0.7895684 becomes a U of 0.01.
                for (int k = 0; k < 3; ++k) a.aniso[k] = b ? v[2 * k] / kEightPi2 : v[2 * k];
                a.Biso = 0.0f;
            }
            last_b = b;
            // Raised even when no atom is left for the card, so that a following 1310 or 1510 card
            // is ignored too and does not overwrite the last atom.
            ++j;
            break;
        }
        case 1310:
        case 1510: {
            if (j < 1 || j - 1 >= nAtom) break;  // no anisotropic card before it
            float v[6] = {0, 0, 0, 0, 0, 0};
            std::sscanf(line, "%*d %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            const bool b = card == 1310 ? true : (card == 1510 ? false : last_b);
            atomtypetag &a = lAtom[j - 1];
            // The continuation card fills aniso[3] to aniso[5] of the atom whose first three
            // values came from the card before.
            for (int k = 0; k < 3; ++k) a.aniso[3 + k] = b ? v[2 * k] / kEightPi2 : v[2 * k];
            break;
        }
        default:
            break;
        }
    }
    close_structure_file(f, 0);
    if (!have_cell) {
        std::printf("The CRYSTIN file holds no cell card (800)\n");
        return -1;
    }
    if (nAtom == 0) {
        std::printf("The CRYSTIN file holds no atom card (1200)\n");
        return -1;
    }

    origID = 0;
    // Cleared before the lookup, so that nPos still at 0 afterwards means the symbol brought no
    // operations.
    nPos = 0;
    if (has_letter(cCellX.SGname)) {
        int flag = lookup_symbol_with_short_form();
        XYZ_to_Matrix(flag);
        Check_Lattice_Type();
        // Second attempt, made when the first left no operations. get_non_standart_ortho is called
        // just in that case, and if it returns 0 the group is sought by get_group_name_and_XYZ and
        // the same two steps are repeated on the new result.
        if (nPos == 0 && get_non_standart_ortho() == 0) {
            nPos = 0;
            flag = get_group_name_and_XYZ();
            XYZ_to_Matrix(flag);
            Check_Lattice_Type();
        }
    }
    return 0;
}
