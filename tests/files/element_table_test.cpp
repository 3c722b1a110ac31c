// The element of an atom, by one rule in every reader that takes it from
// text: each row of the table goes into a tiny file of every such format,
// read through readdata as the shell reads it, beside an oxygen atom that
// keeps the file a structure. The row's atom gets the element the table
// gives, or is left out with a console line that says its symbol names no
// element.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model_globals.h"
#include "reader_test.h"
#include "test_files.h"

namespace {

// A row expects one result whatever format carries it, so the text must not depend on a format's
// own layout; texts that a field cannot take are kept from it by the reader's holds.
struct Row {
    const char *text;
    const char *element;  // nullptr: names no element, left out
};

// A row added here runs through each entry of readers() with no further code. The order of the
// element tests shows in pairs of rows: "CO" is cobalt, since the two letters together are a
// symbol, while "OB" is oxygen, since they are not. "Hoh" has to be left out although H alone
// would be an element.
const Row kRows[] = {
    // A site letter after the element.
    {"OW1", "O"}, {"Ow1", "O"}, {"OA", "O"}, {"OB", "O"}, {"Ob1", "O"}, {"HW1", "H"}, {"HN1", "H"},
    // Two letters of an element, then a site letter.
    {"FeM1", "Fe"}, {"FeT1", "Fe"},
    // Water's oxygen.
    {"Wat", "O"}, {"WAT", "O"}, {"Wat1", "O"},
    // Deuterium of a neutron structure.
    {"DW1", "D"}, {"DN1", "D"}, {"D1A", "D"}, {"Dw3", "D"},
    // A dummy atom is no deuterium.
    {"Du", nullptr}, {"DU", nullptr}, {"du", nullptr}, {"Du1", nullptr}, {"Du+", nullptr}, {"DUM", nullptr},
    // Any case; the two-letter test first.
    {"SI", "Si"}, {"si", "Si"}, {"CL", "Cl"}, {"cl", "Cl"}, {"FE", "Fe"}, {"MG", "Mg"}, {"CA", "Ca"},
    // Charges, primes, parentheses.
    {"Fe3+", "Fe"}, {"O2-", "O"}, {"Si'", "Si"}, {"C(1)", "C"},
    // POTCAR names.
    {"Fe_pv", "Fe"}, {"O_h", "O"}, {"H.75", "H"}, {"H1.25", "H"}, {"Ga_d", "Ga"},
    // Letters that name no element, and a word that is no symbol.
    {"Q", nullptr}, {"Q1", nullptr}, {"X", nullptr}, {"X2", nullptr}, {"Xx3", nullptr}, {"Zz", nullptr},
    {"LP", nullptr}, {"*", nullptr}, {"Hoh", nullptr},
    // Site letters after an element letter, as a real file writes them.
    {"Oll", "O"},
    // Ionic species and bare site letters as HOLMAR and ICSD write them.
    {"FE3+", "Fe"}, {"fe3+", "Fe"}, {"CL-1", "Cl"}, {"CO", "Co"}, {"OW", "O"}, {"HW", "H"}, {"Ow", "O"},
};

// The path is joined without a separator, so TEST_FIXTURES_DIR has to end in a slash.
std::string slurp_fixture() { return slurp(std::string(TEST_FIXTURES_DIR) + "readers/quartz.cmt"); }

// Compares with ASCII ranges, so the locale plays no part. An empty text passes, as the loop finds
// nothing to refuse.
bool letters_only(const std::string &t)
{
    for (char c : t)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// An empty text is refused. Of the table's rows only "*" fails here, which keeps it out of VASP's
// line of species names.
bool begins_with_letter(const std::string &t)
{
    return !t.empty() && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'));
}

// Builds a record by fixed columns: name in 13 to 16, coordinates in 31 to 54, occupancy and B in
// 55 to 66. A name of more than four characters would push all later fields to the right, so the
// callers limit the length through holds.
std::string pdb_record(int serial, const std::string &name, float x, const std::string &element)
{
    char line[128];
    std::snprintf(line, sizeof line, "HETATM%5d %-4s LIG A   1    %8.3f%8.3f%8.3f%6.2f%6.2f", serial, name.c_str(), x,
                  0.0f, 0.0f, 1.0f, 0.0f);
    std::string s = line;
    // Without an element the record ends at column 66, and the reader has nothing but the atom
    // name to go by.
    if (!element.empty()) {
        char el[16];
        // Ten blanks fill columns 67 to 76, so the symbol stands right-aligned in 77 and 78: "O"
        // is written as " O".
        std::snprintf(el, sizeof el, "          %2s", element.c_str());
        s += el;
    }
    return s + "\n";
}

// An atom takes 5 + 3 * 7 = 26 characters. The width in %-5s is a minimum, so a label of six
// characters would shift the numbers; the longest texts of the table, such as "H1.25", just fit.
std::string fdat_atom(const std::string &label, int x, int y, int z)
{
    char chunk[64];
    std::snprintf(chunk, sizeof chunk, "%-5s%7d%7d%7d", label.c_str(), x, y, z);
    return chunk;
}

// A format as the table sends a row through it: the file it writes for a
// text (the text's atom first, then the others), the companion some need,
// how many atoms the file gives, and which texts its field can hold.
struct Reader {
    const char *name;
    // The number handed to the reader. Entries may share one, as the two for CIF, ICSD and PDB do,
    // when a format has two layouts or two places for the element.
    int format;
    const char *file;
    // The count when the text's atom is kept. A text that names no element must give exactly one
    // less.
    int atoms;
    std::function<std::string(const std::string &)> text;
    // The default takes any text. An entry that sets a companion has to spell this member out,
    // since the companion's members come after it in the braces.
    std::function<bool(const std::string &)> holds = [](const std::string &) { return true; };
    // A second file that is written before the main one is read; null where the format needs none.
    const char *companion = nullptr;
    const char *companion_text = nullptr;
    int line = 0;  // the line of the text's atom, which the console names (0: not checked)
};

// Both CIF entries put their atom loop behind this head. P 1 has no operation but the identity, so
// symmetry adds nothing to the atoms listed.
const std::string kCifHead = "data_t\n_cell_length_a 4\n_cell_length_b 5\n_cell_length_c 6\n"
                             "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                             "_symmetry_space_group_name_H-M 'P 1'\n";

// Each entry's lambda puts the text's atom ahead of the oxygen, because expect_row looks for it in
// lAtom[0]. When a header line is added to or removed from a file, the entry's line number has to
// change with it.
std::vector<Reader> readers()
{
    std::vector<Reader> r;
    r.push_back({"AMSCD label", 1, "t.amc", 2, [](const std::string &t) {
                     return "Title\nrecord\n   4.0   5.0   6.0   90.000   90.000   90.000  P1\n"
                            "atom      x         y         z      occ     Uiso\n" +
                            t + "  0.10000   0.10000   0.10000  1.000  0.0050\nO  0.30000   0.30000   0.30000  1.000  0.0070\n";
                 }});
    // The number counts from 1: title, record, cell and column heads come before the atom. It is
    // set after the push because line is the last member, behind the companion's, which most
    // entries leave at their defaults.
    r.back().line = 5;
    r.push_back({"Chem3D", 2, "t.cc1", 2,
                 [](const std::string &t) { return "2\n" + t + " 1 0.0 0.0 0.0 1\nO 2 1.4 0.0 0.0 1\n"; }});
    r.back().line = 2;
    // The label A1 holds no element symbol, so the element expected by the table can come only
    // from the type symbol column.
    r.push_back({"CIF type symbol", 3, "t.cif", 2, [](const std::string &t) {
                     return kCifHead + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                       "_atom_site_fract_y\n_atom_site_fract_z\nA1 " +
                            t + " 0.1 0.1 0.1\nO9 O 0.3 0.3 0.3\n";
                 }});
    r.push_back({"CIF label", 3, "t.cif", 2, [](const std::string &t) {
                     return kCifHead + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                       "_atom_site_fract_z\n" +
                            t + " 0.1 0.1 0.1\nO9 0.3 0.3 0.3\n";
                 }});
    r.push_back({"CrystalMaker", 4, "t.cmt", 2, [](const std::string &t) {
                     return "TITL t\nCELL 4.0 5.0 6.0 90.0 90.0 90.0\nSPGR P 1\nATOM\n" + t +
                            " A1 0.1 0.1 0.1\nO O1 0.3 0.3 0.3\n";
                 }});
    r.back().line = 5;
    r.push_back({"CRYSTIN", 5, "t.cry", 2, [](const std::string &t) {
                     return "300 t\n800      4.0000  0.0002   5.0000  0.0002   6.0000  0.0001  90.000   0.000\n"
                            "810      90.000  0.000 90.000   0.000\n900 P 1\n1200 " +
                            t + " 1 4.0 a 0.10000 0.0 0.10000 0.0 0.10000 0.0\n"
                                "1200 O 2 -2.0 f 0.30000 0.0 0.30000 0.0 0.30000 0.0\n";
                 }});
    r.back().line = 5;
    r.push_back({"CSSR", 6, "t.cssr", 2, [](const std::string &t) {
                     return " REFERENCE STRUCTURE = 00000   A,B,C =     4.000   5.000   6.000\n"
                            "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000          1\n"
                            "   2   0 t\n  title\n   1 " +
                            t + "      0.10000   0.10000   0.10000\n   2 O1       0.30000   0.30000   0.30000\n";
                 }});
    r.back().line = 5;
    // This format puts three atoms on one line, hence the count of 3. When the first is left out,
    // the two oxygens behind it on the same line must still be read.
    r.push_back({"FDAT", 7, "t.fdt", 3,
                 [](const std::string &t) {
                     return "#T TEST RECORD                                3  0      1 1\n"
                            " 40000 50000 60000  9000  9000  9000444222 2 2 2 0 0 0        1\n"
                            "REF HAND-WRITTEN TEST RECORD\nNO REMARKS\nNO BONDS\n" +
                            fdat_atom(t, 10000, 10000, 10000) + " " + fdat_atom("O1", 30000, 30000, 30000) + " " +
                            fdat_atom("O2", 50000, 50000, 50000) + "\n";
                 },
                 [](const std::string &t) { return t.size() <= 5; }});
    r.back().line = 6;
    // The name's rule: the nuclear charge 1.5 names no element.
    r.push_back({"GAMESS name", 8, "g.inp", 2,
                 [](const std::string &t) {
                     return " $DATA\nt\nC1\n" + t + " 1.5 5.0 5.0 5.0\nO 8.0 6.4 5.0 5.0\n $END\n";
                 },
                 [](const std::string &) { return true; }, "g.mmp", "header\n51 51 51\n0.0 0.0 0.0\n0.2 0.2 0.2\n"});
    r.back().line = 4;
    r.push_back({"ICSD", 10, "t.ics", 2, [](const std::string &t) {
                     return "*data for ICSD #  1\nColl Code         1\nChem Name         t\nStructured        t\n"
                            "Unit Cell         4.0 5.0 6.0 90. 90. 90.\nSpace Group       P 1\nSG Number         1\n"
                            "Atom (site)  Oxid Mult Wyck   X       Y       Z       SOF      H  ITF(B)\n " +
                            t + " 1        +1   1    a      0.1     0.1     0.1     1.       0  1.0\n"
                                " O 1        -2   1    a      0.3     0.3     0.3     1.       0  1.0\n*end for ICSD #1\n";
                 }});
    r.back().line = 9;
    r.push_back({"ICSD old layout", 10, "t.ics", 2, [](const std::string &t) {
                     return "COL  ICSD Collection Code 1\nNAME t\nFORM t\n"
                            "CELL a=4.000(1) b=5.000(1) c=6.000(1) alpha=90.0 beta=90.0 gamma=90.0\n"
                            "SGR  P 1 (1) - triclinic\nPARM Atom__No OxStat Wyck -----X----- -----Y----- -----Z----- -SOF-\n"
                            "     " +
                            t + "   1  1.000 1a   0.1         0.1         0.1\n"
                                "     O    1 -2.000 1a   0.3         0.3         0.3\n";
                 }});
    r.back().line = 7;
    r.push_back({"MDL molfile", 11, "t.mol", 2, [](const std::string &t) {
                     return "t\n prog\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n0.0 0.0 0.0 " + t +
                            "\n1.4 0.0 0.0 O\nM  END\n";
                 }});
    r.back().line = 5;
    r.push_back({"MINCRYST", 12, "t.min", 2, [](const std::string &t) {
                     std::string s = "MINCRYST card\n";
                     for (int i = 2; i <= 11; ++i) s += "header line " + std::to_string(i) + "\n";
                     s += "T\n";
                     for (int i = 13; i <= 18; ++i) s += "header line " + std::to_string(i) + "\n";
                     return s + "Triclinic P 1\nother data\n Lattice parameters\n --------------\n"
                                "a , A 4.0 alpha = 90.000\nb , A 5.0 beta = 90.000\nc , A 6.0 gamma = 90.000\n\n"
                                " Co-ordinates, thermal parameters\n N    X        Y        Z       B   Atom\n --\n --\n"
                                " 1  0.10000  0.10000  0.10000  0.40  " +
                            t + "\n 2  0.30000  0.30000  0.30000  0.55  O\n\nend of card\n";
                 }});
    r.back().line = 31;
    // The name A1 gives no element, so the symbol columns decide. They are two wide, which is why
    // longer texts and those with digits or signs are not sent here.
    r.push_back({"PDB element columns", 14, "t.pdb", 2,
                 [](const std::string &t) {
                     return pdb_record(1, "A1", 0.0f, t) + pdb_record(2, "O1", 1.4f, "O") + "END\n";
                 },
                 [](const std::string &t) { return t.size() <= 2 && letters_only(t); }});
    r.back().line = 1;
    // The text starts in column 13, whereas the oxygen's name has a leading blank and starts in
    // column 14, so both alignments of a name are read.
    r.push_back({"PDB name", 14, "t.pdb", 2,
                 [](const std::string &t) {
                     return pdb_record(1, t, 0.0f, "") + pdb_record(2, " O1", 1.4f, "") + "END\n";
                 },
                 [](const std::string &t) { return t.size() <= 4; }});
    r.back().line = 1;
    r.push_back({"HOLMAR", 15, "t.ins", 2, [](const std::string &t) {
                     return "# Test\n# Title\nt\n   'O' 0.0 /\n   'O' /\nPHNAME1 = 'Test': Phase name (CHARACTER*25).\n"
                            "VNS1 = 'A-1-1': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No).\n"
                            "CELLQ   4.00000   5.00000   6.00000    90.000    90.000    90.000   0.0  0000000\n"
                            "A1/" +
                            t + "  1.000  0.10000  0.10000  0.10000  0.500  00000\n"
                                "O1/O-  1.0  0.3  0.3  0.3  0.5  11110\n}\n";
                 }});
    r.back().line = 9;
    // The text stands in the species line, apart from the coordinates. Leaving the species out
    // must also drop its row of coordinates, or the oxygen would get the wrong count. No line is
    // checked, as no atom line holds the text.
    r.push_back({"VASP", 16, "t.vasp", 2,
                 [](const std::string &t) {
                     return "t\n1.0\n4 0 0\n0 5 0\n0 0 6\n" + t + " O\n1 1\nDirect\n0.1 0.1 0.1\n0.3 0.3 0.3\n";
                 },
                 begins_with_letter});
    // The oxygen is written as atomic number 8, so one file mixes a symbol with a number. The test
    // for atomic number 0 uses this entry too.
    r.push_back({"XSF", 18, "t.xsf", 2, [](const std::string &t) {
                     return "PRIMVEC\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD\n2 1\n" + t + " 0.4 0.5 0.6\n8 1.2 1.5 1.8\n";
                 }});
    r.push_back({"XMol xyz", 19, "t.xyz", 2,
                 [](const std::string &t) { return "2\nt\n" + t + " 0.0 0.0 0.0\nO 1.4 0.0 0.0\n"; }});
    r.back().line = 3;
    r.push_back({"WIEN2k asse", 20, "t.asse", 2, [](const std::string &t) {
                     return "lattice\n type P\n alat 8.0 9.0 10.0\n end\natoms\n " + t +
                            " frac 0.1 0.1 0.1\n O frac 0.3 0.3 0.3\n end\n";
                 }});
    r.back().line = 6;
    // Names stand on one line, parted by blanks, so a text with a blank, comma or tab would read
    // as two names. No present row has one; holds guards against later rows.
    r.push_back({"MXDORTO", 22, "t.dat", 2, [](const std::string &t) {
                     return "t\n2 2\n" + t + " O\n1 1\nline 5\nline 6\nline 7\n 1.0 4.0 5.0 6.0 90.0 90.0 90.0\n"
                                             "line 9\n0.1 0.1 0.1\n0.3 0.3 0.3\n";
                 },
                 [](const std::string &t) { return t.find_first_of(" ,\t") == std::string::npos; }});
    return r;
}

class ElementTable : public ReaderTest {
protected:
    // Reads the reader's file for `text`; the failures name the reader and
    // the text.
    void expect_row(const Reader &rd, const std::string &text, const char *element)
    {
        SCOPED_TRACE(std::string(rd.name) + ": " + text);
        // The companion has to be on disk before read() runs.
        if (rd.companion) write(rd.companion, rd.companion_text);
        const std::string file = rd.text(text);
        // Zero is required for texts that name no element as well: leaving an atom out is not a
        // failed read. A failed ASSERT returns from this function only, so the loop in the test
        // goes on with the next row.
        ASSERT_EQ(read(rd.format, write(rd.file, file)), 0) << out_ << file;
        if (element != nullptr) {
            EXPECT_EQ(nAtom, rd.atoms) << out_ << file;
            EXPECT_STREQ(lAtom[0].element, element) << out_ << file;
        } else {
            EXPECT_EQ(nAtom, rd.atoms - 1) << out_ << file;
            // The oxygen must have moved up to the first place; an empty slot left there would
            // show as an empty element.
            EXPECT_STRNE(lAtom[0].element, "") << out_;
            EXPECT_NE(out_.find("names no element"), std::string::npos) << out_ << file;
            if (rd.line > 0) {
                const std::string row = lines_of(file)[static_cast<std::size_t>(rd.line - 1)];
                // The console must give both the number and the line word for word, so a reader
                // that counts lines wrongly fails even if it leaves out the right atom.
                EXPECT_NE(out_.find("line " + std::to_string(rd.line) + " of the file: " + row), std::string::npos)
                    << out_;
            }
        }
    }
};

TEST_F(ElementTable, EveryRowThroughEveryReader)
{
    // A text refused by holds is passed over without a word, so a stricter holds takes rows away
    // from that format and the test still passes.
    for (const Reader &rd : readers())
        for (const Row &row : kRows)
            if (rd.holds(row.text)) expect_row(rd, row.text, row.element);
}

// XSF's dummy atom is the atomic number 0: left out as the symbol X is.
TEST_F(ElementTable, AtomicNumberZeroIsXsfsDummy)
{
    // Only this format is asked, picked by its number, since a bare 0 is not in the table that the
    // others share.
    for (const Reader &rd : readers())
        if (rd.format == 18) expect_row(rd, "0", nullptr);
}

// A bond line that names its elements as the atoms do finds them, whatever
// the case of either: quartz gives its 36 atoms and 28 bonds.
TEST_F(ElementTable, QuartzBondsWhateverTheCaseOfSilicon)
{
    const std::string quartz = slurp_fixture();
    ASSERT_FALSE(quartz.empty());
    // The spellings of silicon on three separate lines of the file: the atom, its type entry and
    // the bond limit. Each case mixes them differently.
    const struct {
        const char *atom, *type, *bond;
    } cases[] = {{"Si", "Si", "Si"}, {"SI", "Si", "Si"}, {"SI", "SI", "SI"}, {"si", "Si", "SI"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.atom) + " " + c.type + " " + c.bond);
        // Each case starts from the unchanged fixture, since the replacements look for the
        // original spelling "Si".
        std::string text = quartz;
        // Changes the first match only. A failed ASSERT leaves just this lambda, not the test, so
        // later checks then run on a text that was not changed.
        auto replace = [&](const std::string &from, const std::string &to) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        replace("BMAX Si O", std::string("BMAX ") + c.bond + " O");
        // The line end and the word that follows pin the match to the start of the type line; "Si"
        // alone would hit the first mention anywhere in the file.
        replace("\nSi 0.40", std::string("\n") + c.type + " 0.40");
        replace("\nSi Si1", std::string("\n") + c.atom + " Si1");
        ASSERT_EQ(read(4, write("quartz.cmt", text)), 0) << out_;
        EXPECT_STREQ(lAtom[0].element, "Si");
        // The rebuild has to come before nBonds is read, as the 28 bonds belong to the 36 atoms it
        // gives.
        EXPECT_EQ(rebuild(), 36);
        EXPECT_EQ(nBonds, 28);
    }
}

}  // namespace
