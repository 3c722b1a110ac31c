// Operator texts to matrices, inversion images, lattice centring and the
// operation-table limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model_globals.h"
#include "symmetry_ops.h"

namespace {

// One text with the result it should parse to: x, y and z are the expected coefficients and t the
// expected translation. t is compared exactly, so thirds and sixths are written out to single
// precision.
struct ComponentCase {
    const char *text;
    int x, y, z;
    float t;
};

// The first block holds texts the original grammar read right; the second
// the ones it misread or could not read.
const ComponentCase kComponents[] = {
    {"x", 1, 0, 0, 0.0f},
    {"-x+1/2", -1, 0, 0, 0.5f},
    {"1/2-y", 0, -1, 0, 0.5f},
    {"x-y", 1, -1, 0, 0.0f},
    {"-x+y", -1, 1, 0, 0.0f},
    {"y-x", -1, 1, 0, 0.0f},
    {"2/3+x-y", 1, -1, 0, 0.6666667f},
    {"z+1/3", 0, 0, 1, 0.33333334f},
    {"x+1/4", 1, 0, 0, 0.25f},
    {"-z+3/4", 0, 0, -1, 0.75f},
    {"y+1/6", 0, 1, 0, 0.16666667f},
    {"y+5/6", 0, 1, 0, 0.8333333f},
    {"-1/4+x", 1, 0, 0, 0.75f},
    {"+x", 1, 0, 0, 0.0f},
    {"X+1/2", 1, 0, 0, 0.5f},
    {"-Y", 0, -1, 0, 0.0f},
    {"z+0.5", 0, 0, 1, 0.5f},
    {"0.25-x", -1, 0, 0, 0.25f},
    {"x+1", 1, 0, 0, 0.0f},
    {"1/2", 0, 0, 0, 0.5f},
};

// Translations are expected inside one cell: "-1/4+x" has to give 0.75 and "x+1" has to give 0.
TEST(ParseXyzComponent, ReadsEveryForm)
{
    for (const auto &c : kComponents) {
        // No case expects 9 or -1, so an output the parser leaves unwritten shows up as a
        // mismatch.
        int coef[3] = {9, 9, 9};
        float t = -1.0f;
        ASSERT_TRUE(parse_xyz_component(c.text, coef, &t)) << c.text;
        EXPECT_EQ(coef[0], c.x) << c.text;
        EXPECT_EQ(coef[1], c.y) << c.text;
        EXPECT_EQ(coef[2], c.z) << c.text;
        EXPECT_EQ(t, c.t) << c.text;  // the exact single-precision values
    }
}

TEST(ParseXyzComponent, RefusesUnreadableTexts)
{
    for (const char *text : {"", "q", "x+", "1/0", "0.5x", "x y", "x++y", "/2", "."}) {
        int coef[3] = {9, 9, 9};
        float t = -1.0f;
        EXPECT_FALSE(parse_xyz_component(text, coef, &t)) << text;
        // The OR is zero only when all three coefficients are zero, so a refused text has to clear
        // the 9s and not just return false.
        EXPECT_EQ(coef[0] | coef[1] | coef[2], 0) << text;
        EXPECT_EQ(t, 0.0f) << text;
    }
}

// Fills the operator table three texts to a row and sets nPos to the number of full rows, so six
// texts give 2. A leftover text or two would be stored but not counted.
void set_ops(std::initializer_list<const char *> texts)
{
    int i = 0, k = 0;
    for (const char *t : texts) {
        std::snprintf(sOperation[i][k], sizeof sOperation[i][k], "%s", t);
        if (++k == 3) {
            k = 0;
            ++i;
        }
    }
    nPos = i;
}

TEST(XyzToMatrix, StoresRotationByColumns)
{
    set_ops({"x-y", "x-y", "z+1/2"});
    XYZ_to_Matrix(0);
    ASSERT_EQ(nPos, 1);
    EXPECT_EQ(symm_parse_errors, 0);
    const symmpostag &s = sPos[0];
    // The coefficient of input i in output o sits at r[3 * i + o]. Both x and y outputs are "x-y",
    // so the x inputs fill entries 0 and 1 with 1 and the y inputs fill entries 3 and 4 with -1.
    const int want[9] = {1, 1, 0, -1, -1, 0, 0, 0, 1};  // y output: +x (entry 1), -y (entry 4)
    for (int e = 0; e < 9; ++e) EXPECT_EQ(s.r[e], want[e]) << e;
    EXPECT_EQ(s.t[2], 0.5f);
}

TEST(XyzToMatrix, FlagOneAppendsInversionImages)
{
    set_ops({"x", "y+1/2", "z", "-x", "-y", "z+1/4"});
    XYZ_to_Matrix(1);
    // Images follow the originals in order, so operator i has its image at i + 2. Translations are
    // negated and brought back into the cell: 1/2 stays 0.5, and 1/4 becomes 0.75.
    ASSERT_EQ(nPos, 4);
    EXPECT_EQ(sPos[2].r[0], -1);
    EXPECT_EQ(sPos[2].r[4], -1);
    EXPECT_EQ(sPos[2].t[0], 0.0f);
    EXPECT_EQ(sPos[2].t[1], 0.5f);
    EXPECT_EQ(sPos[3].t[2], 0.75f);
    EXPECT_EQ(sPos[3].r[8], -1);
    set_ops({"x", "y", "z"});
    // Flag 2 appends no images, so the single operator stays single.
    XYZ_to_Matrix(2);
    EXPECT_EQ(nPos, 1);
}

TEST(XyzToMatrix, ReportsUnreadableComponents)
{
    set_ops({"x", "w", "z", "-x", "-y", "z"});
    testing::internal::CaptureStdout();
    XYZ_to_Matrix(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(symm_parse_errors, 1);
    EXPECT_NE(out.find("(w)"), std::string::npos) << out;
    // Entries 3 to 5 hold what the y input adds to each output. The x and z texts do not use y,
    // and the refused "w" must add nothing, so all three are zero.
    EXPECT_EQ(sPos[0].r[3] | sPos[0].r[4] | sPos[0].r[5], 0);
    EXPECT_EQ(sPos[0].r[0], 1);
    // A readable table afterwards must bring the count back to 0, as errors do not add up over
    // calls.
    set_ops({"x", "y", "z"});
    XYZ_to_Matrix(0);
    EXPECT_EQ(symm_parse_errors, 0);
}

const std::string kRule(54, '=');

TEST(XyzToMatrix, RefusesDoublingPastTheTable)
{
    // Doubling 101 rows needs 202, one more than the table's 201. The call must leave nPos as it
    // was and print the message.
    nPos = 101;
    for (int i = 0; i < nPos; ++i)
        for (int k = 0; k < 3; ++k) std::snprintf(sOperation[i][k], 10, "%c", "xyz"[k]);
    testing::internal::CaptureStdout();
    XYZ_to_Matrix(1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nPos, 101);
    EXPECT_EQ(out, kRule + "\nNumber of Symmetry Operations out of range\n nPos=202\n MAX_SYMM_POS=201\n" + kRule +
                       "\n");
}

// Writes n identity rows straight into sPos, bypassing the text parser, all with the same
// translation. Clearing the row first leaves only the diagonal entries 0, 4 and 8 set.
void identity_rows(int n, float tx = 0, float ty = 0, float tz = 0)
{
    for (int i = 0; i < n; ++i) {
        symmpostag &s = sPos[i];
        std::memset(&s, 0, sizeof s);
        s.r[0] = s.r[4] = s.r[8] = 1;
        s.t[0] = tx;
        s.t[1] = ty;
        s.t[2] = tz;
    }
    nPos = n;
}

TEST(CheckLatticeType, MultipliesByTheCentring)
{
    struct Case {
        char letter;
        float gamma;
        int n, after;
    } cases[] = {{'P', 90, 8, 8},  {'A', 90, 4, 8},  {'B', 90, 4, 8},      {'C', 90, 4, 8},
                 {'I', 90, 96, 192}, {'F', 90, 48, 192}, {'R', 120, 36, 108}, {'R', 119.9f, 36, 36},
                 {'X', 90, 5, 5},  {'F', 90, 0, 0}};
    for (const auto &c : cases) {
        identity_rows(c.n);
        cCellX.lattice = c.letter;
        cCellX.gamma = c.gamma;
        Check_Lattice_Type();
        EXPECT_EQ(nPos, c.after) << c.letter << ' ' << c.n;
    }
    identity_rows(1);
    cCellX.lattice = 'R';
    cCellX.gamma = 120;
    Check_Lattice_Type();
    EXPECT_EQ(sPos[1].t[0], 0.6666667f);
    EXPECT_EQ(sPos[1].t[1], 0.33333334f);
    EXPECT_EQ(sPos[2].t[2], 0.6666667f);
}

TEST(CheckLatticeType, ReducesWholeCellsOnly)
{
    // C centring adds one half to x and y, so 0.5 + 0.5 reaches 1.0 and must be reduced to 0.
    identity_rows(1, 0.5f, 0.5f, 0.0f);
    cCellX.lattice = 'C';
    Check_Lattice_Type();
    ASSERT_EQ(nPos, 2);
    EXPECT_EQ(sPos[1].t[0], 0.0f);
    EXPECT_EQ(sPos[1].t[1], 0.0f);
    EXPECT_EQ(sPos[1].t[2], 0.0f);
    // Negative values and values below 1 stay as they are, and 2.5 loses a single cell to become
    // 1.5.
    identity_rows(1, -0.25f, 2.5f, 0.999f);
    cCellX.lattice = 'P';
    Check_Lattice_Type();
    EXPECT_EQ(sPos[0].t[0], -0.25f);
    EXPECT_EQ(sPos[0].t[1], 1.5f);
    EXPECT_EQ(sPos[0].t[2], 0.999f);
}

TEST(CheckLatticeType, RefusesCentringPastTheTable)
{
    // F centring would need 51 * 4 = 204 rows. The translation of 1.0 lets the last check see that
    // reduction still ran.
    identity_rows(51, 1.0f, 0, 0);
    cCellX.lattice = 'F';
    testing::internal::CaptureStdout();
    Check_Lattice_Type();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nPos, 51);
    EXPECT_NE(out.find("nPos=204\n MAX_SYMM_POS=201\n"), std::string::npos) << out;
    // A search with rfind from position 0 can match only at the start, so this requires the output
    // to open with the rule.
    EXPECT_EQ(out.rfind(kRule, 0), 0u);
    EXPECT_EQ(sPos[50].t[0], 0.0f);  // the rows kept are still reduced
}

}  // namespace
