// Line reader, field helpers and common steps of the structure-file readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_globals.h"
#include "reader_helpers.h"
#include "shell_services.h"

namespace {

// The text goes in as raw bytes through a binary temporary file, so CR and LF reach the reader
// unchanged. The caller owns the stream; closing it also deletes the file.
FILE *stream_of(const std::string &text)
{
    FILE *f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Reads until the end-of-file flag is set, which takes a read that runs into the end. A text
// closed by a line end therefore yields one more, empty entry, while "last" without one yields a
// single entry.
std::vector<std::string> lines_of(const std::string &text, int cap)
{
    FILE *f = stream_of(text);
    std::vector<std::string> out;
    // The fill is not zero, so a line that get_line left unterminated cannot pass for a correct
    // one.
    std::vector<char> buf(static_cast<std::size_t>(cap) + 8, 'Z');
    while (!std::feof(f)) out.push_back(get_line(buf.data(), cap, f));
    std::fclose(f);
    return out;
}

TEST(GetLine, LineEndsGiveTheSameLines)
{
    const std::vector<std::string> want = {"ab\n", "c\n", ""};
    EXPECT_EQ(lines_of("ab\nc\n", 80), want);
    // To tell CR from CR LF the reader has to look one character ahead. At the final CR that look
    // must not leave the stream flagged as ended, or the closing empty entry would be missing.
    EXPECT_EQ(lines_of("ab\rc\r", 80), want);
    EXPECT_EQ(lines_of("ab\r\nc\r\n", 80), want);
    // A lone CR leaves the next character for the next line.
    EXPECT_EQ(lines_of("ab\r\rc", 80), (std::vector<std::string>{"ab\n", "\n", "c"}));
}

TEST(GetLine, CapacityCountsTheLineEnd)
{
    const std::string l79(79, 'x'), l78(78, 'y');
    // 79 characters and the terminator fill all 80 bytes, so the line end is lost; with 78 there
    // is just room for it.
    EXPECT_EQ(lines_of(l79 + "\nz\n", 80)[0], l79);
    EXPECT_EQ(lines_of(l78 + "\nz\n", 80)[0], l78 + "\n");
    // The rest of a longer line is dropped; the next line is intact.
    auto cut = lines_of(std::string(300, 'q') + "\nnext\n", 10);
    // Capacity 10 keeps 9 characters and the other 291 are consumed, not returned as a further
    // line.
    EXPECT_EQ(cut[0], std::string(9, 'q'));
    EXPECT_EQ(cut[1], "next\n");
    EXPECT_EQ(lines_of("last", 80), (std::vector<std::string>{"last"}));
}

TEST(GetLine, TinyCapacitiesStayInTheBuffer)
{
    char buf[2] = {'Z', 'Z'};
    FILE *f = stream_of("abc\nd\n");
    // Capacity 1 has room for the terminator alone, yet the whole "abc" line is consumed: the next
    // call already returns "d".
    EXPECT_STREQ(get_line(buf, 1, f), "");
    EXPECT_EQ(buf[1], 'Z');
    EXPECT_STREQ(get_line(buf, 2, f), "d");
    std::fclose(f);
}

TEST(SkipLines, StopsAtTheEndOfTheFile)
{
    FILE *f = stream_of("1\n2\n3\n");
    skipLines(f, 2);
    char buf[8];
    EXPECT_STREQ(get_line(buf, sizeof buf, f), "3\n");
    // Far more lines than remain: the skip has to end on end of file, not on its count.
    skipLinesB(f, 50);
    EXPECT_TRUE(std::feof(f));
    std::fclose(f);
}

TEST(AtomSymbol, FromLabels)
{
    // The label examples of the symbol rule; the texts of every format go
    // through the readers in element_table_test.
    const struct {
        const char *label, *symbol;
    } cases[] = {
        {"Fe1", "Fe"}, {"O12", "O"}, {"C(1)", "C"}, {"1Ca", "Ca"}, {"Si'", "Si"}, {"Ca2+", "Ca"},
        {"H1A", "H"},  {"O-2", "O"}, {"O'", "O"},   {"12Mg", "Mg"}, {"", ""},    {"N", "N"},
        {"C(", "C"},
    };
    for (const auto &c : cases) {
        // Stale text in the record shows that the empty label clears the symbol instead of leaving
        // it alone.
        std::memcpy(lAtom[3].element, "ZZZ", 4);
        get_atom_symbol(3, c.label);
        EXPECT_STREQ(lAtom[3].element, c.symbol) << c.label;
    }
    get_atom_symbol(-1, "Fe");                  // outside the table: nothing
    get_atom_symbol(MAX_ATOMS_IN_ASYMM, "Fe");
}

// Case does not matter, and a trailing digit or sign is ignored, as in "Fe3" and "O-". Further
// letters are not, so "FeM" is no element. Null is a valid argument and gives false.
TEST(AtomSymbol, NamesAnElement)
{
    const struct {
        const char *symbol;
        bool element;
    } cases[] = {
        {"Fe", true}, {"FE", true}, {"fe", true},  {"Fe3", true}, {"O-", true}, {"D", true},
        {"Og", true}, {"Es", true}, {"X", false},  {"Du", false}, {"Q", false}, {"Xx", false},
        {"Zz", false}, {"Wat", false}, {"Hoh", false}, {"FeM", false}, {"", false}, {"*", false}, {"1", false}, {nullptr, false},
    };
    for (const auto &c : cases) EXPECT_EQ(names_element(c.symbol), c.element) << (c.symbol ? c.symbol : "null");
}

TEST(Up2Lo, LowersTheAxisLetters)
{
    char s[] = "N M A B C D P I";
    // The result is the length of the text (8 letters and 7 blanks), not the number of letters
    // changed, which is 6.
    EXPECT_EQ(Up2Lo(s), 15);
    EXPECT_STREQ(s, "n m a b c d P I");
}

// The unique-axis 1s after the lattice letter go (four characters when the
// axis is c, two when it is b), and a closing 1 that follows a mirror or
// glide letter or a 1; the closing " 1" of the b-axis form stays, for the
// lookup to take its short form.
TEST(SpaceGroupShortForm, DropsTheOnesOfFullSymbols)
{
    // "P 1 1 2/m" loses "1 1 " and "P 1 21/c 1" loses "1 ". In "P 1" the 1 follows a blank, so it
    // stays.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"P 1 1 2/m", "P 2/m"}, {"P 1 21/c 1", "P 21/c 1"}, {"C 1 2/c 1", "C 2/c 1"}, {"P 1", "P 1"},
        {"P -1", "P -1"},       {"P 21/c1", "P 21/c"},      {"P n m a", "P n m a"},   {"P 21/c  ", "P 21/c  "},
    };
    for (const auto &c : cases) {
        get_spgr_name(c.in);
        EXPECT_STREQ(cCellX.SGname, c.out) << c.in;
        EXPECT_EQ(cCellX.SGset, 1);
    }
    get_spgr_name(std::string(200, 'P').c_str());  // cut to the field, no overrun
    EXPECT_EQ(std::strlen(cCellX.SGname), sizeof cCellX.SGname - 1);
}

// A result of 1 means nothing to read. Text from # on does not count, so the digits of "# 12
// atoms" are ignored, while the 1 before the # makes a line significant.
TEST(EmptyLine, SignificantLinesHoldALetterOrDigit)
{
    EXPECT_EQ(checkEmptyLine("  \t\n"), 1);
    EXPECT_EQ(checkEmptyLine("# 12 atoms\n"), 1);
    EXPECT_EQ(checkEmptyLine(" -- . --\n"), 1);
    EXPECT_EQ(checkEmptyLine("  x\n"), 0);
    EXPECT_EQ(checkEmptyLine(" 1 #\n"), 0);
}

TEST(CellColumns, FixedColumns)
{
    // No column holds -1, so a field the parser skipped would show.
    cCellX.a = cCellX.b = cCellX.c = cCellX.alpha = -1;
    cCellX.sa = cCellX.sb = cCellX.sc = cCellX.salpha = -1;
    //                   1        10      18       27      35       44      52      60      68
    const char line[] = "CELL     5.4300  0.0010   6.1000  0.0020   7.2000  0.0030  90.000  0.050";
    get_a_b_c_alpha(line);
    EXPECT_FLOAT_EQ(cCellX.a, 5.43f);
    EXPECT_FLOAT_EQ(cCellX.sa, 0.001f);
    EXPECT_FLOAT_EQ(cCellX.b, 6.1f);
    EXPECT_FLOAT_EQ(cCellX.sb, 0.002f);
    EXPECT_FLOAT_EQ(cCellX.c, 7.2f);
    EXPECT_FLOAT_EQ(cCellX.sc, 0.003f);
    EXPECT_FLOAT_EQ(cCellX.alpha, 90.0f);
    EXPECT_FLOAT_EQ(cCellX.salpha, 0.05f);
    // A short line leaves the columns it does not reach.
    cCellX.beta = cCellX.gamma = cCellX.sgamma = -1;
    // This text ends at column 15, before the column of beta's deviation, so gamma and its
    // deviation keep their -1.
    get_Beta_Gamma("ANGL     95.000");
    EXPECT_FLOAT_EQ(cCellX.beta, 95.0f);
    EXPECT_FLOAT_EQ(cCellX.gamma, -1.0f);
    EXPECT_FLOAT_EQ(cCellX.sgamma, -1.0f);
}

TEST(AmscdCellLine, NeedsExactlySevenFields)
{
    // A refused line must leave the cell as it was; the 1.0 set here has to survive the
    // eight-field line.
    cCellX.a = 1.0f;
    EXPECT_EQ(check_is_cell_for_AMC("5 6 7 90 90 90 P1 extra\n"), 1);
    EXPECT_FLOAT_EQ(cCellX.a, 1.0f);
    // Seven fields are not enough: a negative angle is refused too.
    EXPECT_EQ(check_is_cell_for_AMC("5 6 7 90 -90 90 P1\n"), 1);
    check_is_cell_for_AMC("5.1,6.2,7.3,90,91,92,P2_1/c\n");
    EXPECT_FLOAT_EQ(cCellX.a, 5.1f);
    EXPECT_FLOAT_EQ(cCellX.c, 7.3f);
    EXPECT_FLOAT_EQ(cCellX.gamma, 92.0f);
    // One field of 5000 digits checks that an overlong word is refused without overrunning a
    // buffer.
    std::string huge(5000, '7');
    EXPECT_EQ(check_is_cell_for_AMC(huge.c_str()), 1);
}

TEST(CommonSteps, AtomLimitBlockAndDefinedRecords)
{
    testing::internal::CaptureStdout();
    // 3001 is the first count over the limit. The expected text spells out 3000, so it must change
    // along with MAX_ATOMS_IN_ASYMM.
    report_atoms_out_of_range(3001);
    const std::string rule(54, '=');
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              rule + "\nNumber of Atoms out of range\n nAtom=3001\n MAX_ATOMS_IN_ASYMM=3000\n" + rule + "\n");

    // The record is dirtied first so that the reset has something to undo. Occupancy goes back to
    // 1, the other values to zero.
    lAtom[7].occ = 0.25f;
    lAtom[7].sx = 0.1f;
    lAtom[7].aniso[4] = 3.0f;
    lAtom[7].Biso = 2.0f;
    std::strcpy(lAtom[7].label, "Old");
    reset_atom_record(7);
    EXPECT_FLOAT_EQ(lAtom[7].occ, 1.0f);
    EXPECT_FLOAT_EQ(lAtom[7].sx, 0.0f);
    EXPECT_FLOAT_EQ(lAtom[7].aniso[4], 0.0f);
    EXPECT_FLOAT_EQ(lAtom[7].Biso, 0.0f);
    EXPECT_STREQ(lAtom[7].label, "");
}

TEST(CommonSteps, IdentityAndDefaultBondSpecification)
{
    // With the count at zero the identity lands in entry 0.
    nPos = 0;
    set_P1_identity("P1");
    EXPECT_EQ(nPos, 1);
    EXPECT_STREQ(cCellX.SGname, "P1");
    EXPECT_EQ(cCellX.SGnum, 1);
    const int id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(sPos[0].r[k], id[k]);

    bond_sNum = 0;
    // The flag gates the default entry: while it is 0 the list stays empty.
    def_search_bond = 0;
    add_default_bond_spec();
    EXPECT_EQ(bond_sNum, 0);
    def_search_bond = 1;
    def_mol_bond = 1.7f;
    add_default_bond_spec();
    EXPECT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, "XX");
    EXPECT_STREQ(bini[0].A2, "XX");
    EXPECT_EQ(bini[0].mode, 2);
    EXPECT_FLOAT_EQ(bini[0].max, 1.7f);
    // These globals outlive the test, so later tests in the same process would otherwise see a
    // length of 1.7.
    def_mol_bond = 2.0f;
}

TEST(CommonSteps, BoundedCopies)
{
    char field[8];
    // Eight bytes hold seven characters and the terminator. The null source that follows must
    // empty the field, not keep "ABCDEFG".
    copy_field(field, sizeof field, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(field, "ABCDEFG");
    copy_field(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
    char line[] = "title\r\n";
    strip_line_end(line);
    EXPECT_STREQ(line, "title");
}

}  // namespace
