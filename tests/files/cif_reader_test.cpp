// CIF reader: values with s.u., symbol forms, operation texts, and whole
// files read through readdata (titles, blocks, loops, displacement kinds,
// settings, limits and hostile input).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cif_reader.h"
#include "crystal_builder.h"
#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "test_env.h"

namespace {

TEST(CifValue, NumbersWithStandardUncertainties)
{
    const struct {
        const char *text;
        float value, su;
    } cases[] = {
        {"5.43(12)", 5.43f, 0.12f}, {"90(1)", 90.0f, 1.0f}, {"10.5", 10.5f, 0.0f},
        {"0.25", 0.25f, 0.0f},      {"-0.1234(5)", -0.1234f, 0.0005f}, {"1.5e1", 15.0f, 0.0f},
    };
    for (const auto &c : cases) {
        float v = -7, s = -7;
        cif_value_su(c.text, &v, &s);
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_NEAR(s, c.su, 1e-7) << c.text;
    }
    float v = -7, s = -7;
    cif_value_su("?", &v, &s);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(s, -7);
}

TEST(CifValue, PlainDecimalsConvertAsTheLibraryDoes)
{
    // The value of every number must be the float the C library's "%f"
    // gives, bit for bit: decimals of up to 8 digits with up to 10 decimals,
    // and the numbers past them (more digits, exponents, signs).
    std::vector<std::string> texts = {"0",        "-0",        "5.",          "-.5",         ".5",
                                      "16777216", "16777217",  "0.000000001", "0.0000000001", "1.00000000001",
                                      "123.4567", "0.1234567", "+0.25",       "1e5",          "-0.0(1)",
                                      "99999999999", "1.5E-3", "2.e2"};
    unsigned seed = 12345u;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() >> 16) % 8;
        std::string t = (next() >> 16) % 3 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + (next() >> 16) % 10);
        const int decimals = static_cast<int>(next() >> 16) % (digits + 1);
        t.insert(t.size() - static_cast<std::size_t>(decimals), ".");
        texts.push_back(t);
    }
    for (const std::string &t : texts) {
        float want = -7.0f, v = -7.0f, s = -7.0f;
        ASSERT_EQ(std::sscanf(t.c_str(), "%f", &want), 1) << t;
        EXPECT_TRUE(cif_value_su(t.c_str(), &v, &s)) << t;
        EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t << ": " << v << " against " << want;
        // The uncertainty's digits are converted the same way.
        std::string digits;
        for (char c : t)
            if (c >= '0' && c <= '9') digits += c;
        const std::string with_su = "1.5(" + digits + ")";
        float u = -7.0f;
        std::sscanf(with_su.c_str() + 4, "%f", &u);
        cif_value_su(with_su.c_str(), &v, &s);
        EXPECT_EQ(s, u * 0.1f) << with_su;
    }
}

TEST(CifValue, TextsThatCifsGrammarHoldsNoNumber)
{
    // The library reads a number from the leading characters of each; CIF
    // holds none of them a number.
    for (const char *t : {"0x10", "1.2.3", "7-", "3.0(", "0,3048", "1e", "1e+", "0.3048.5", "-", ".", "+",
                          "1(2", "1(2)3", "1(a)", "1()", "inf", "nan", "1d2", "5.43 (12)", "1/2", " 1", "1 "}) {
        float v = -7.0f, s = -7.0f;
        EXPECT_FALSE(cif_value_su(t, &v, &s)) << t;
        EXPECT_EQ(v, -7.0f) << t;
        EXPECT_EQ(s, -7.0f) << t;
    }
    float v = 0, s = 0;
    ASSERT_TRUE(cif_value_su("1.25e2(3)", &v, &s));
    EXPECT_FLOAT_EQ(v, 125.0f);
    EXPECT_NEAR(s, 3.0f, 1e-5f);  // in units of the value's last digit, 0.01 x 10^2
}

TEST(CifSymbol, CompactForms)
{
    const struct {
        const char *value, *full, *reduced;
        char suffix;
        bool unique_c;
    } cases[] = {
        {"'P 1 21/c 1'", "P121/c1", "P21/c", 0, false},
        {"'P 3 1 2'", "P312", "P312", 0, false},
        {"'P 3 2 1'", "P321", "P32", 0, false},
        {"'P -3 1 m'", "P-31m", "P-31m", 0, false},
        {"'P 1 1 21/b'", "P1121/b", "P21/b", 0, true},
        {"'P -1'", "P-1", "P-1", 0, false},
        {"\"F d -3 m :2\"", "Fd-3m", "Fd-3m", '2', false},
        {"'R -3 m:R'", "R-3m", "R-3m", 'R', false},
        {"P2_1/c", "P21/c", "P21/c", 0, false},
        {"'P 21/c {P 1 21/c 1}'", "P21/c", "P21/c", 0, false},   // a remark is no part of it
        {"'P 4/n m m (origin choice 2)'", "P4/nmm", "P4/nmm", '2', false},
        {"'P 42/m m c S'", "P42/mmc", "P42/mmc", '1', false},
        {"'F d -3 m Z'", "Fd-3m", "Fd-3m", '2', false},
        {"'f d -3 m z'", "fd-3m", "fd-3m", '2', false},
        {"'f d -3 m s'", "fd-3m", "fd-3m", '1', false},
        {"'r -3 m h'", "r-3m", "r-3m", 'H', false},
        {"'r -3 m :h'", "r-3m", "r-3m", 'H', false},
        {"'R -3 m :r'", "R-3m", "R-3m", 'R', false},
    };
    for (const auto &c : cases) {
        char full[32], reduced[32], suffix = 'x';
        bool uc = !c.unique_c;
        const char lattice = static_cast<char>(std::toupper(static_cast<unsigned char>(c.full[0])));
        EXPECT_EQ(cif_symbol_forms(c.value, full, reduced, sizeof full, &suffix, &uc), lattice);
        EXPECT_STREQ(full, c.full) << c.value;
        EXPECT_STREQ(reduced, c.reduced) << c.value;
        EXPECT_EQ(suffix, c.suffix) << c.value;
        EXPECT_EQ(uc, c.unique_c) << c.value;
    }
    char full[8], reduced[8], suffix;
    bool uc;
    EXPECT_EQ(cif_symbol_forms("   ", full, reduced, sizeof full, &suffix, &uc), 0);
    cif_symbol_forms(std::string(500, 'P').c_str(), full, reduced, sizeof full, &suffix, &uc);
    EXPECT_EQ(std::string(full).size(), 7u);
}

TEST(CifOperation, Texts)
{
    int r[9];
    float t[3];
    ASSERT_TRUE(cif_parse_operation("-x+1/2, y, -z+1/2", r, t));
    EXPECT_EQ(r[0], -1);
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(r[8], -1);
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(t[2], 0.5f);
    ASSERT_TRUE(cif_parse_operation("x-y,X,z+1/6", r, t));
    EXPECT_EQ(r[0], 1);  // x in x'
    EXPECT_EQ(r[3], -1); // y in x'
    EXPECT_EQ(r[1], 1);  // x in y'
    EXPECT_FLOAT_EQ(t[2], 1.0f / 6);
    ASSERT_TRUE(cif_parse_operation("-1/4+x, y-1/2, z+0.75", r, t));
    EXPECT_EQ(r[0], 1);
    EXPECT_FLOAT_EQ(t[0], 0.75f);
    EXPECT_FLOAT_EQ(t[1], 0.5f);
    EXPECT_FLOAT_EQ(t[2], 0.75f);
    for (const char *bad : {"a,b,c", "x,y", "x,y,z,x", "2x,y,z", "x,y,1/0", "x,,z", "x+,y,z"})
        EXPECT_FALSE(cif_parse_operation(bad, r, t)) << bad;
}

class CifFile : public testing::Test {
protected:
    void SetUp() override { use_bundled_data(); }
    int read_text(const std::string &text, std::string *out = nullptr)
    {
        // One name per process: ctest runs the cases of this program side by side.
        std::string path = testing::TempDir() + "cif_reader_test_" + std::to_string(getpid()) + ".cif";
        FILE *f = std::fopen(path.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return read_path(path, out);
    }
    int read_path(std::string path, std::string *out = nullptr)
    {
        testing::internal::CaptureStdout();
        int r = readdata(3, &path[0], 0);
        std::string text = testing::internal::GetCapturedStdout();
        if (out) *out = text;
        return r;
    }
};

const std::string kCell =
    "_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";

std::string with_group(const std::string &symbol, const std::string &cell = kCell)
{
    return "data_t\n" + cell + "_symmetry_space_group_name_H-M '" + symbol +
           "'\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
           "C1 0.1 0.2 0.3\n";
}

TEST_F(CifFile, TheFixtureMoleculeCrystal)
{
    ASSERT_EQ(read_path(TEST_FIXTURES_DIR "cif/p21c_molecule.cif"), 0);
    EXPECT_STREQ(Title, "C2 H2 O2");                 // data_global is passed over
    EXPECT_FLOAT_EQ(cCellX.b, 5.9114f);
    EXPECT_NEAR(cCellX.sbeta, 0.01f, 1e-7);
    EXPECT_EQ(cCellX.SGnum, 14);
    EXPECT_EQ(cCellX.SGset, 1);
    EXPECT_EQ(nPos, 4);
    ASSERT_EQ(nAtom, 5);
    EXPECT_STREQ(lAtom[0].label, "O1");
    EXPECT_STREQ(lAtom[0].element, "O");
    EXPECT_NEAR(lAtom[0].sx, 0.0002f, 1e-8);
    EXPECT_FLOAT_EQ(lAtom[4].occ, 0.5f);
    EXPECT_FLOAT_EQ(lAtom[3].Biso, 0.031f);
    EXPECT_EQ(use_iso, 1);
    EXPECT_EQ(use_aniso, 1);
    EXPECT_EQ(Btype, 0);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[3], 0.0051f);
    EXPECT_FLOAT_EQ(lAtom[1].aniso[5], 0.0009f);   // row continued on the next line
    EXPECT_FLOAT_EQ(lAtom[2].aniso[5], -0.0021f);
    EXPECT_FLOAT_EQ(lAtom[3].aniso[0], 0.0f);
}

TEST_F(CifFile, Titles)
{
    const struct {
        const char *lines, *title;
    } cases[] = {
        {"_chemical_formula_sum 'Fe2 O3'\n_chemical_name_common 'Hematite'\n", "Hematite"},
        {"_chemical_name_common 'Hematite'\n_chemical_formula_sum 'Fe2 O3'\n", "Hematite"},
        {"_chemical_formula_sum 'Fe2 O3'\n_chemical_name_common ?\n", "Fe2 O3"},
        {"_cell_measurement_temperature 293\n", "CIF file"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(read_text("data_t\n" + std::string(c.lines) + kCell.substr(0) +
                            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                            "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n"),
                  0);
        EXPECT_STREQ(Title, c.title);
    }
    ASSERT_EQ(read_text("data_t\n_chemical_name_common '" + std::string(300, 'T') + "'\n" + kCell +
                        "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                        "_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n"),
              0);
    EXPECT_EQ(std::string(Title), std::string(69, 'T'));
}

TEST_F(CifFile, OnlyTheFirstPhaseBlock)
{
    std::string one = with_group("P 1");
    std::string text = "data_global\n_publ_section_title x\n" + one.replace(0, 6, "data_phase1") +
                       "data_phase2\n" + kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                       "_atom_site_fract_y\n_atom_site_fract_z\nN1 0 0 0\nN2 0 0 0\n";
    ASSERT_EQ(read_text(text), 0);
    ASSERT_EQ(nAtom, 1);
    EXPECT_STREQ(lAtom[0].label, "C1");
}

TEST_F(CifFile, SpaceGroupSettings)
{
    const std::string mono_c = "_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
                               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 100\n";
    const std::string hex = "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 7\n"
                            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 120\n";
    const std::string cubic = "_cell_length_a 9\n_cell_length_b 9\n_cell_length_c 9\n"
                              "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
    const struct {
        const char *symbol;
        const std::string *cell;
        int number, setting, ops;
    } cases[] = {
        {"P 1 21/c 1", &kCell, 14, 1, 4},
        {"P 1 1 21/b", &mono_c, 14, 6, 4},
        {"P 1 1 21/a", &mono_c, 14, 4, 4},
        {"P 21/a", &mono_c, 14, 4, 4},      // a short symbol in a unique-c cell
        {"P 1 1 2", &mono_c, 3, 2, 2},
        {"P 3 2 1", &hex, 150, 1, 6},       // not P 32
        {"P 31 2 1", &hex, 152, 1, 6},
        {"P 32 2 1", &hex, 154, 1, 6},
        {"P b n m", &kCell, 62, 3, 8},
        {"F d -3 m :2", &cubic, 227, 2, 192},
        {"R -3 m", &hex, 166, 1, 36},
        {"P 1 21/C 1", &kCell, 14, 1, 4},  // in any case of its letters
        {"P M N M", &kCell, 59, 5, 8},
        {"p b n m", &kCell, 62, 3, 8},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(read_text(with_group(c.symbol, *c.cell)), 0) << c.symbol;
        EXPECT_EQ(cCellX.SGnum, c.number) << c.symbol;
        EXPECT_EQ(cCellX.SGset, c.setting) << c.symbol;
        EXPECT_EQ(nPos, c.ops) << c.symbol;
    }
}

TEST_F(CifFile, TodaysDataNamesAndListedOperations)
{
    ASSERT_EQ(read_path(TEST_FIXTURES_DIR "cif/rutile.cif"), 0);
    EXPECT_EQ(cCellX.SGnum, 136);
    EXPECT_EQ(nPos, 16);
    ASSERT_EQ(nAtom, 2);
    EXPECT_STREQ(lAtom[1].label, "O1");          // type symbol column before the label
    EXPECT_FLOAT_EQ(lAtom[1].x, 0.30479f);

    // The number alone gives the standard setting.
    ASSERT_EQ(read_text("data_t\n" + kCell + "_space_group_IT_number 62\nloop_\n_atom_site_label\n"
                        "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n"),
              0);
    EXPECT_EQ(cCellX.SGnum, 62);
    EXPECT_EQ(nPos, 8);
    // An unknown symbol with a list of operations takes the list.
    ASSERT_EQ(read_text("data_t\n" + kCell + "_symmetry_space_group_name_H-M 'X 9'\nloop_\n"
                        "_space_group_symop_operation_xyz\n'x, y, z'\n'-x, -y, z+1/2'\nloop_\n"
                        "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                        "C1 0.1 0.2 0.3\n"),
              0);
    EXPECT_EQ(nPos, 2);
    EXPECT_FLOAT_EQ(sPos[1].t[2], 0.5f);
    EXPECT_EQ(sPos[1].r[0], -1);
}

TEST_F(CifFile, OneOperationGivenAsAPlainItem)
{
    // Some files carry only the identity as a single item and no symbol.
    ASSERT_EQ(read_text("data_t\n_symmetry_equiv_pos_as_xyz       x,y,z\n" + kCell +
                        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\nPb1 0.06 0.25 0.03\nO1 0.37 0.06 0.37\n"),
              0);
    EXPECT_EQ(nPos, 1);
    EXPECT_EQ(sPos[0].r[0], 1);
    EXPECT_EQ(nAtom, 2);
}

TEST_F(CifFile, DisplacementKinds)
{
    const std::string head = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                             "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    auto aniso = [&](const char *kind, const char *iso) {
        return head + "_atom_site_" + iso + "_iso_or_equiv\nC1 0 0 0 1.5\nloop_\n_atom_site_aniso_label\n" +
               "_atom_site_aniso_" + kind + "_11\n_atom_site_aniso_" + kind + "_22\n_atom_site_aniso_" + kind +
               "_33\n_atom_site_aniso_" + kind + "_12\n_atom_site_aniso_" + kind + "_13\n_atom_site_aniso_" +
               kind + "_23\nC1 7.895684 1.5791368 0 0 0 0.7895684\n";
    };
    ASSERT_EQ(read_text(aniso("B", "B")), 0);   // B_ij in Å^2 become U_ij
    EXPECT_EQ(Btype, 0);
    EXPECT_EQ(use_iso, 0);
    EXPECT_EQ(use_aniso, 1);
    EXPECT_NEAR(lAtom[0].aniso[0], 0.1f, 1e-6);
    EXPECT_NEAR(lAtom[0].aniso[1], 0.02f, 1e-6);
    EXPECT_NEAR(lAtom[0].aniso[5], 0.01f, 1e-6);
    ASSERT_EQ(read_text(aniso("U", "U")), 0);
    EXPECT_EQ(Btype, 0);
    EXPECT_EQ(use_iso, 1);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[0], 7.895684f);
    EXPECT_FLOAT_EQ(lAtom[0].Biso, 1.5f);
    ASSERT_EQ(read_text(aniso("beta", "U")), 0);  // dimensionless, the model's own beta kind
    EXPECT_EQ(Btype, 1);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[1], 1.5791368f);
}

TEST_F(CifFile, AnisotropicRowsFindTheFirstAtomOfTheirLabel)
{
    // Rows in reverse order, a label held by two atoms (the first gets the
    // values, the second keeps zeros), a label of no atom (ignored), and
    // labels that sort apart from their order in the file: a few atoms and
    // many.
    for (int n : {5, 40, 700}) {
        std::string text = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                           "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
        auto label = [](int i) { return (i % 2 ? "O" : "Si") + std::to_string((i * 7919) % 1009); };
        for (int i = 0; i < n; ++i) text += label(i) + " 0.1 0.2 0.3\n";
        text += label(1) + " 0.5 0.5 0.5\n";
        text += "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
                "_atom_site_aniso_U_33\n_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
                "X9 9 9 9 9 9 9\n";
        for (int i = n - 1; i >= 0; --i) {
            char row[96];
            std::snprintf(row, sizeof row, "%s 0.%03d 0.002 0.003 0 0 -0.%03d\n", label(i).c_str(), i % 1000,
                          (i + 1) % 1000);
            text += row;
        }
        ASSERT_EQ(read_text(text), 0) << n;
        ASSERT_EQ(nAtom, n + 1);
        for (int i = 0; i < n; ++i) {
            ASSERT_FLOAT_EQ(lAtom[i].aniso[0], static_cast<float>(i % 1000) * 1e-3f) << n << " " << label(i);
            ASSERT_FLOAT_EQ(lAtom[i].aniso[5], -static_cast<float>((i + 1) % 1000) * 1e-3f) << n;
            ASSERT_FLOAT_EQ(lAtom[i].aniso[2], 0.003f) << n;
        }
        for (float v : lAtom[n].aniso) EXPECT_EQ(v, 0.0f) << n;
    }
}

TEST_F(CifFile, NewAtomsStartFromDefinedValues)
{
    const std::string head = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n"
                             "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    ASSERT_EQ(read_text(head + "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\nC1 0.1(1) 0 0 0.5 0.2\n"), 0);
    EXPECT_FLOAT_EQ(lAtom[0].occ, 0.5f);
    ASSERT_EQ(read_text(head + "C1 0 0 0\n"), 0);
    EXPECT_FLOAT_EQ(lAtom[0].occ, 1.0f);
    EXPECT_FLOAT_EQ(lAtom[0].sx, 0.0f);
    EXPECT_FLOAT_EQ(lAtom[0].Biso, 0.0f);
    EXPECT_EQ(use_aniso, 0);
}

std::string atoms_file(int n)
{
    std::string s = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                    "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    for (int i = 0; i < n; ++i) s += "C" + std::to_string(i) + " 0.1 0.2 0.3\n";
    return s;
}

TEST_F(CifFile, ThreeThousandAtomsAndNoMore)
{
    ASSERT_EQ(read_text(atoms_file(3000)), 0);
    EXPECT_EQ(nAtom, 3000);
    EXPECT_STREQ(lAtom[2999].label, "C2999");
    std::string out;
    EXPECT_EQ(read_text(atoms_file(3001), &out), -1);
    EXPECT_NE(out.find("Number of Atoms out of range\n nAtom=3001\n MAX_ATOMS_IN_ASYMM=3000\n"), std::string::npos);
    EXPECT_EQ(nAtom, 0);
}

TEST_F(CifFile, LineEndsAnywhereInALongFile)
{
    // A file of about 26 kB in each kind of line end, shifted a byte at a time by
    // the length of its comment line, so that a line end (the CR and the LF
    // of a pair too) falls on every position of a row against any block of
    // the file that a reader takes at once: every row is one atom.
    const int rows = 1200;
    for (const char *eol : {"\n", "\r\n", "\r"}) {
        for (int shift = 0; shift < 32; ++shift) {
            std::string lf = "data_t\n#" + std::string(static_cast<std::size_t>(shift), 'c') + "\n" + kCell +
                             "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
                             "_atom_site_fract_y\n_atom_site_fract_z\n";
            for (int i = 0; i < rows; ++i) {
                char row[64];
                std::snprintf(row, sizeof row, "C%d 0.%04d 0.25 0.5\n", i, i);
                lf += row;
            }
            std::string text;
            for (char c : lf) text += c == '\n' ? std::string(eol) : std::string(1, c);
            ASSERT_EQ(read_text(text), 0) << shift;
            ASSERT_EQ(nAtom, rows) << "line end " << (eol[0] == '\r' ? (eol[1] ? "CR LF" : "CR") : "LF")
                                   << ", shift " << shift;
            for (int i = 0; i < rows; ++i) {
                ASSERT_EQ(std::string(lAtom[i].label), "C" + std::to_string(i)) << shift;
                ASSERT_FLOAT_EQ(lAtom[i].x, static_cast<float>(i) * 1e-4f) << shift;
                ASSERT_FLOAT_EQ(lAtom[i].z, 0.5f) << shift;
            }
            EXPECT_FLOAT_EQ(cCellX.c, 7.0f);
        }
    }
}

TEST_F(CifFile, AFolderIsNoFile)
{
    // A folder opens as a stream whose every read fails: the read ends and
    // the file is refused as unreadable, not in an endless loop.
    const std::string dir = testing::TempDir() + "cif_reader_test_dir_" + std::to_string(getpid()) + ".cif";
    ASSERT_TRUE(mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST);
    std::string out;
    EXPECT_EQ(read_path(dir, &out), -1);
    EXPECT_NE(out.find("could not be read: it is a folder"), std::string::npos) << out;
    EXPECT_EQ(nAtom, 0);
    EXPECT_EQ(nPos, 0);
    rmdir(dir.c_str());
}

// A file that is no structure is refused with what it lacks (a data block, a
// cell, atom sites), never with the warning about a wrong space-group name
// that a structure without a usable symbol gets.
TEST_F(CifFile, AFileThatIsNoStructureSaysWhatItLacks)
{
    std::string noise;
    unsigned seed = 31u;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 16);
    }
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                              "_atom_site_fract_z\nC1 0 0 0\n";
    const struct {
        const char *name;
        std::string text;
        const char *lacks;
    } cases[] = {
        {"garbage", "garbage\n", "no data block, no cell and no atom sites"},
        {"random bytes", noise, "no data block, no cell and no atom sites"},
        {"empty", "", "no data block, no cell and no atom sites"},
        {"a block only", "data_x\n", "holds no cell and no atom sites"},
        {"a cell only", "data_x\n" + kCell, "holds no atom sites"},
        {"a cell and a group", "data_x\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n", "holds no atom sites"},
        {"atoms without a cell", "data_x\n_symmetry_space_group_name_H-M 'P 1'\n" + atoms, "holds no cell:"},
        {"atoms alone", atoms, "holds no data block and no cell:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(read_text(c.text, &out), -1);
        EXPECT_NE(out.find(c.lacks), std::string::npos) << out;
        EXPECT_NE(out.find(": there is no structure to show\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Change the space group name"), std::string::npos) << out;
        EXPECT_EQ(nAtom, 0);
    }
    // What lacks only the block line is still read, from its second line on.
    std::string out;
    EXPECT_EQ(read_text("\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n" + atoms, &out), 0) << out;
    EXPECT_EQ(nAtom, 1);
}

TEST_F(CifFile, HostileInputIsCutOrRefused)
{
    const std::string full = atoms_file(3);
    // Every truncation of a valid file reads or fails; none crashes.
    for (std::size_t n = 0; n < full.size(); n += 7) {
        read_text(full.substr(0, n));
        EXPECT_GE(nAtom, 0);
        EXPECT_LE(nAtom, 3);
    }
    // Over-long fields are cut to their records.
    const std::string longs = "data_t\n" + kCell + "_symmetry_space_group_name_H-M '" + std::string(3000, 'P') +
                              "'\n";
    std::string out;
    EXPECT_EQ(read_text(longs, &out), -1);
    // An over-long type is cut to its element (Na and site letters); a
    // word of letters that names no element is cut to three of them, and
    // its atom is left out.
    ASSERT_EQ(read_text("data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n_symmetry_Int_Tables_number "
                        "99999999999\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                        "_atom_site_fract_y\n_atom_site_fract_z\n" +
                        std::string(400, 'L') + " Na" + std::string(50, 'A') + " 0.25 0.5(99999999999999) 0." +
                        std::string(2000, '7') + "\nX2 " + std::string(50, 'e') + " 0 0 0\n",
                        &out),
              0);
    EXPECT_EQ(std::string(lAtom[0].label).size(), 7u);
    EXPECT_STREQ(lAtom[0].element, "Na");
    EXPECT_NE(out.find("The symbol eee names no element"), std::string::npos) << out;
    EXPECT_EQ(cCellX.SGnum, 1);
    // Operations past the table are refused (300 distinct ones: repeats
    // are dropped before they are counted).
    std::string ops = "data_t\n" + kCell + "loop_\n_symmetry_equiv_pos_as_xyz\n";
    for (int i = 0; i < 300; ++i) ops += "x+" + std::to_string(i) + "/300,y,z\n";
    EXPECT_EQ(read_text(ops + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                              "_atom_site_fract_z\nC1 0 0 0\n",
                        &out),
              -1);
    EXPECT_NE(out.find("MAX_SYMM_POS=201"), std::string::npos);
    // Binary junk holds no data block: refused, the model left empty.
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 37) % 256);
    EXPECT_EQ(read_text(junk), -1);
    EXPECT_EQ(nAtom, 0);
    EXPECT_EQ(nPos, 0);
}


// ---- the file's own operations, and what a file may hold around them ----

std::string fixture(const char *name) { return std::string(TEST_FIXTURES_DIR "cif/faults/") + name; }

bool same_set(const symmpostag *a, int na, const symmpostag *b, int nb)
{
    if (na != nb) return false;
    for (int i = 0; i < na; ++i) {
        bool found = false;
        for (int j = 0; j < nb && !found; ++j) found = same_operation(a[i], b[j]);
        if (!found) return false;
    }
    return true;
}

TEST_F(CifFile, TheListedOperationsBuildTheCrystal)
{
    const struct {
        const char *file;
        int number, setting, ops;
        bool note;  // the symbol's own operations differ from the list
    } cases[] = {
        {"cristobalite_origin2_loop.cif", 227, 2, 192, false},  // bare symbol, code 2 and the list
        {"cooperite_shifted_S.cif", 131, 1, 16, true},          // shifted origin: no table entry
        {"phase_name_value.cif", 225, 1, 192, false},
    };
    for (const auto &c : cases) {
        std::string out;
        ASSERT_EQ(read_path(fixture(c.file), &out), 0) << c.file;
        EXPECT_EQ(cCellX.SGnum, c.number) << c.file;
        EXPECT_EQ(cCellX.SGset, c.setting) << c.file;
        EXPECT_EQ(nPos, c.ops) << c.file;
        EXPECT_EQ(out.find("are not those of the space group") != std::string::npos, c.note) << c.file << out;
    }
    // The shifted operations stand as listed: the inversion lies at z = 1/4.
    ASSERT_EQ(read_path(fixture("cooperite_shifted_S.cif")), 0);
    EXPECT_STREQ(cCellX.SGname, "P 42/m m c");
    bool shifted_inversion = false;
    for (int i = 0; i < nPos; ++i)
        shifted_inversion |= sPos[i].r[0] == -1 && sPos[i].r[4] == -1 && sPos[i].r[8] == -1 &&
                             sPos[i].t[0] == 0.0f && sPos[i].t[1] == 0.0f && std::fabs(sPos[i].t[2] - 0.5f) < 1e-6f;
    EXPECT_TRUE(shifted_inversion);
}

TEST_F(CifFile, OperationsOfAnAxisSettingAreHeldForTheStandardAxes)
{
    // P b n m operations under the symbol P n m a: setting 3 of group 62, its
    // operations in sPos those of the standard axes, as the symbol lookup
    // of P b n m leaves them.
    ASSERT_EQ(read_text(with_group("P b n m")), 0);
    ASSERT_EQ(cCellX.SGset, 3);
    std::vector<symmpostag> table(sPos, sPos + nPos);
    std::string text = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P n m a'\nloop_\n"
                       "_symmetry_equiv_pos_as_xyz\n";
    for (const char *op : {"x,y,z", "-x,-y,z+1/2", "x+1/2,-y+1/2,-z", "-x+1/2,y+1/2,-z+1/2", "-x,-y,-z",
                           "x,y,-z+1/2", "-x+1/2,y+1/2,z", "x+1/2,-y+1/2,z+1/2"})
        text += std::string("'") + op + "'\n";
    text += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
    std::string out;
    ASSERT_EQ(read_text(text, &out), 0);
    EXPECT_EQ(cCellX.SGnum, 62);
    EXPECT_EQ(cCellX.SGset, 3);
    EXPECT_NE(out.find("are not those of the space group"), std::string::npos);
    EXPECT_TRUE(same_set(sPos, nPos, table.data(), static_cast<int>(table.size())));
}

TEST_F(CifFile, CoordinateSystemCodeWithoutALoop)
{
    const struct {
        const char *file;
        int number, setting, ops;
    } cases[] = {
        {"cristobalite_origin2_code.cif", 227, 2, 192},
        {"anatase_origin2_code.cif", 141, 2, 32},
        {"hex_cell_rhombohedral_system.cif", 167, 1, 36},  // hexagonal axes from the cell
    };
    for (const auto &c : cases) {
        ASSERT_EQ(read_path(fixture(c.file)), 0) << c.file;
        EXPECT_EQ(cCellX.SGnum, c.number) << c.file;
        EXPECT_EQ(cCellX.SGset, c.setting) << c.file;
        EXPECT_EQ(nPos, c.ops) << c.file;
    }
}

TEST_F(CifFile, PhaseTextsDoNotEndTheBlockButAPhaseLoopDoes)
{
    ASSERT_EQ(read_path(fixture("phase_name_value.cif")), 0);
    EXPECT_STREQ(Title, "rock salt");
    EXPECT_EQ(nAtom, 2);
    const std::string first = with_group("P 1");
    ASSERT_EQ(read_text(first + "loop_\n_pd_phase_block_id\n_pd_phase_mass_%\nphase2 50\n" + kCell +
                        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                        "N1 0 0 0\n"),
              0);
    ASSERT_EQ(nAtom, 1);
    EXPECT_STREQ(lAtom[0].label, "C1");
}

TEST_F(CifFile, ShortRowsAreNoAtomsAndASecondAtomLoopRefusesTheFile)
{
    std::string out;
    ASSERT_EQ(read_path(fixture("stray_row.cif"), &out), 0);
    EXPECT_EQ(nAtom, 2);
    EXPECT_NE(out.find("The row of the atom loop at line 19 holds 2 values where the loop has 6 columns: the loop "
                       "ends there, and the 2 atoms before it are read\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(read_path(TEST_FIXTURES_DIR "readers/bi2s3_headless_loop.cif", &out), 0);
    EXPECT_EQ(nAtom, 5);
    EXPECT_NE(out.find("The row of the atom loop at lines 22 to 23 holds 8 values where the loop has 4 columns: the "
                       "loop ends there, and the 5 atoms before it are read\n"),
              std::string::npos)
        << out;
    // A second atom loop gives the data names of the first again.
    EXPECT_EQ(read_text(with_group("P 1") + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                            "_atom_site_fract_z\nN1 0.5 0.5 0.5\n",
                        &out),
              -1);
    EXPECT_NE(out.find("the data name _atom_site_label is given twice in the block t, at lines 10 and 16\n"),
              std::string::npos)
        << out;
}

// The values of an atom loop make its rows however they are laid over lines,
// as CIF has it: values are split at blanks and line ends whatever the length
// of a line, quotes and text fields hold blanks, '#' outside them begins a
// comment, and neither blank nor comment lines end the loop. A loop whose
// values make no whole rows ends at the row that its lines do not fill, or is
// refused when atom rows follow that row; a row that names no element is no
// atom.
TEST_F(CifFile, AtomRowsAreCutFromTheLoopsValues)
{
    const std::string cell = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n";  // 8 lines
    const std::string head = cell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                    "_atom_site_fract_z\n";  // rows from line 14
    const std::string flags = head + "_atom_site_refinement_flags\n";  // rows from line 16
    const std::string occ = head + "_atom_site_occupancy\n";           // rows from line 15
    std::string nine_rows;  // nine rows on one line of 854 characters
    for (int i = 0; i < 9; ++i) nine_rows += "C" + std::to_string(i + 1) + " 0.1 0.2 0.3" + std::string(80, ' ');
    nine_rows += "\n";
    const std::string long_row = "C1 0.1" + std::string(300, ' ') + "0.2" + std::string(300, '\t') + "0.3\n";
    const struct {
        const char *what;
        const std::string *head;
        std::string rows;
        int result, atoms;
        const char *message;  // a line of the console, or nullptr
    } cases[] = {
        {"a row continued over lines", &head, "C1\n0.1 0.2 0.3\nN1 0.5\n0.5 0.5\n", 0, 2, nullptr},
        {"two rows on a line", &head, "C1 0.1 0.2 0.3 N1 0.5 0.5 0.5\n", 0, 2, nullptr},
        {"rows wrapped across lines", &head, "C1 0.1 0.2 0.3 N1\n0.5 0.5 0.5\n", 0, 2, nullptr},
        {"comments after a row and on a line", &head, "C1 0.1 0.2 0.3 # carbon\n  # nitrogen\nN1 0.5 0.5 0.5\n",
         0, 2, nullptr},
        {"blank and comment lines between rows", &head, "C1 0.1 0.2 0.3\n\n# N next\n\t\nN1 0.5 0.5 0.5\n", 0, 2,
         nullptr},
        {"a comment line inside a wrapped row", &head, "C1 0.1\n# the row goes on\n0.2 0.3\nN1 0.5 0.5 0.5\n", 0, 2,
         nullptr},
        {"a continuation line of only '.'", &head, "C1 0.1 0.2\n.\nN1 0.5 0.5 0.5\n", 0, 2,
         "The atom loop gives 1 coordinate as '.', its _atom_site_fract_z at line 15: it is read as 0\n"},
        {"a continuation line of only '?'", &flags, "C1 0.1 0.2 0.3\n?\nN1 0.5 0.5 0.5 U\n", 0, 2, nullptr},
        {"a text field in a row", &flags, "C1 0.1 0.2 0.3\n;P,U\nloop_ _atom_site_label # no comment\n;\n"
                                          "N1 0.5 0.5 0.5 U\n",
         0, 2, nullptr},
        {"an unquoted comma", &flags, "C1 0.1 0.2 0.3 P,U\nN1 0.5 0.5 0.5 U,S\n", 0, 2, nullptr},
        {"quotes that hold blanks and '#'", &flags, "'C 1' 0.1 0.2 0.3 'riding # H'\nN1 0.5 0.5 0.5 \"it's U\"\n",
         0, 2, nullptr},
        {"nine rows on a line of 854 characters", &head, nine_rows, 0, 9, nullptr},
        {"a row of 611 characters", &head, long_row, 0, 1, nullptr},
        // ICSD's exports write 0 as '.' (and 0.5 as .5).
        {"'.' for a coordinate, which is 0", &head, "C1 .5 . .\nN1 0.5 0.5 0.5\nO1 0.5 . 0.5\n", 0, 3,
         "The atom loop gives 3 coordinates as '.', the first its _atom_site_fract_y at line 14: they are read as "
         "0\n"},
        {"unknown coordinates", &head, "C1 ? ? ?\nN1 0.5 0.5 0.5\n", 0, 1,
         "The atom row C1 at line 14 gives no readable coordinates: it is not read as an atom\n"},
        {"a row that names no element", &head, "C1 0.1 0.2 0.3\n12 0.5 0.5 0.5\n", 0, 1,
         "The atom row 12 at line 15 names no element: it is not read as an atom\n"},
        // An occupancy that is no number: the atom stands with occupancy 1,
        // the rows cut by count, however they lie over lines.
        {"rows on a line, an occupancy no number", &occ, "C1 0.1 0.2 0.3 n/a N1 0.5 0.5 0.5 0.5\n", 0, 2,
         "The atom row C1 holds n/a as its _atom_site_occupancy at line 15, which is no number: the occupancy 1 is "
         "taken in its place\n"},
        {"a row over lines, an occupancy no number", &occ, "C1 0.1\n0.2 0.3\n1/2\nN1 0.5 0.5 0.5 0.5\n", 0, 2,
         "The atom row C1 holds 1/2 as its _atom_site_occupancy at line 17, which is no number"},
        {"a stray value after the rows", &head, "C1 0.1 0.2 0.3\nN1 0.5 0.5 0.5\n0\n", 0, 2,
         "The row of the atom loop at line 16 holds 1 value where the loop has 4 columns: the loop ends there, and "
         "the 2 atoms before it are read\n"},
        {"a value lost before atom rows", &head, "C1 0.1 0.2 0.3\nO1 0.2 0.3\nN1 0.5 0.5 0.5\n", -1, 0,
         "The row of the atom loop at lines 15 to 16 holds 7 values where the loop has 4 columns, and the atom row N1 "
         "at line 16 follows it: the atoms of the loop cannot be told apart\n"},
        {"a value too many in every row", &head, "C1 0.1 0.2 0.3 9\nN1 0.5 0.5 0.5 9\nO1 0.2 0.2 0.2 9\n", -1, 0,
         "The row of the atom loop at line 14 holds 5 values where the loop has 4 columns: the loop ends there, and "
         "no atom stands before it\n"},
        // 20 values make 5 rows of 4, the second of them "9 N1 0.5 0.5": the
        // rows are those of the lines, each a value too long.
        {"a value too many in every row, whole rows by count", &head,
         "C1 0.1 0.2 0.3 9\nN1 0.5 0.5 0.5 9\nO1 0.2 0.2 0.2 9\nS1 0.3 0.3 0.3 9\n", -1, 0,
         "The row of the atom loop at line 14 holds 5 values where the loop has 4 columns: the loop ends there, and "
         "no atom stands before it\n"},
        {"a value too few in every row", &head, "C1 0.1 0.2\nN1 0.5 0.5\nO1 0.2 0.2\n", -1, 0,
         "The row of the atom loop at lines 14 to 15 holds 6 values where the loop has 4 columns"},
        {"one atom as items without loop_", &cell,
         "_atom_site_label Fe1\n_atom_site_type_symbol Fe3+\n_atom_site_fract_x 0.25\n_atom_site_fract_y 0.5\n"
         "_atom_site_fract_z\n;0.75\n;\n",
         0, 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(read_text(*c.head + c.rows, &out), c.result) << out;
        EXPECT_EQ(nAtom, c.atoms) << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        if (c.result != 0) continue;
        // Every atom is one the rows name, with its element and place.
        for (int i = 0; i < nAtom; ++i) {
            EXPECT_TRUE(lAtom[i].element[0] != '\0' && std::string(lAtom[i].label).rfind(lAtom[i].element, 0) == 0)
                << lAtom[i].label << " " << lAtom[i].element;
            EXPECT_GT(lAtom[i].x, 0.0f) << lAtom[i].label;
        }
    }
    // The occupancy that is no number is the default; the other is read.
    ASSERT_EQ(read_text(occ + "C1 0.1 0.2 0.3 n/a N1 0.5 0.5 0.5 0.5\n"), 0);
    EXPECT_FLOAT_EQ(lAtom[0].occ, 1.0f);
    EXPECT_FLOAT_EQ(lAtom[1].occ, 0.5f);
    // The one atom given as items.
    ASSERT_EQ(read_text(cell + cases[sizeof cases / sizeof cases[0] - 1].rows), 0);
    EXPECT_STREQ(lAtom[0].label, "Fe1");
    EXPECT_STREQ(lAtom[0].element, "Fe");
    EXPECT_FLOAT_EQ(lAtom[0].y, 0.5f);
    EXPECT_FLOAT_EQ(lAtom[0].z, 0.75f);
}

// Rows packed over lines, so that rows do not begin lines: an occupancy,
// isotropic displacement or tensor component that is no number shifts no
// column, and the rows are cut by count. A displacement that is no number
// is one not given: its console line names the value the atom takes (its
// tensor's equivalent, or the default B = 1 A^2).
TEST_F(CifFile, PackedRowsWithValuesThatAreNoNumbersAreCutByCount)
{
    const std::string text =
        "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
        "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n"  // rows from line 17
        "Na1 Na 0.11 0.21 0.31 1 n/a Cl1 Cl 0.61\n"
        "0.71 0.81 1 n/a Rb1 Rb 0.41 0.51 0.61 n/a\n"
        "0.02\n"
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
        "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"  // rows from line 28
        "Na1 0.011 0.012 0.013 0 0 0 Cl1 0.021 n/a\n"
        "0.023 0 0 0 Rb1 0.031 0.032 0.033 0.001 0\n"
        "0\n";
    std::string out;
    ASSERT_EQ(read_text(text, &out), 0) << out;
    ASSERT_EQ(nAtom, 3) << out;
    const char *labels[] = {"Na1", "Cl1", "Rb1"};
    const float occ[] = {1.0f, 1.0f, 1.0f}, x[] = {0.11f, 0.61f, 0.41f}, u11[] = {0.011f, 0.021f, 0.031f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(lAtom[i].label, labels[i]);
        EXPECT_FLOAT_EQ(lAtom[i].occ, occ[i]) << labels[i];
        EXPECT_FLOAT_EQ(lAtom[i].x, x[i]) << labels[i];
        EXPECT_FLOAT_EQ(lAtom[i].aniso[0], u11[i]) << labels[i];
    }
    EXPECT_FLOAT_EQ(lAtom[2].Biso, 0.02f);
    EXPECT_FLOAT_EQ(lAtom[1].aniso[1], 0.0f);
    EXPECT_FLOAT_EQ(lAtom[1].aniso[2], 0.023f);
    EXPECT_FLOAT_EQ(lAtom[2].aniso[3], 0.001f);
    for (const char *line : {
             "The atom row Na1 holds n/a as its _atom_site_U_iso_or_equiv at line 17, which is no number: the isotropic "
             "displacement U = 0.012 Angstrom^2 (B = 0.9475 Angstrom^2) is taken in its place\n",
             "The atom row Cl1 holds n/a as its _atom_site_U_iso_or_equiv at line 18, which is no number: the isotropic "
             "displacement U = 0.01267 Angstrom^2 (B = 1 Angstrom^2) is taken in its place\n",
             "The atom row Rb1 holds n/a as its _atom_site_occupancy at line 18, which is no number: the occupancy 1 is "
             "taken in its place\n",
             "The anisotropic row Cl1 holds n/a as its _atom_site_aniso_U_22 at line 28, which is no number: 0 is taken "
             "in its place\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    // In a B loop the default is B = 1 A^2 itself.
    std::string b_loop = text;
    b_loop.replace(b_loop.find("_U_iso_or_equiv"), 15, "_B_iso_or_equiv");
    ASSERT_EQ(read_text(b_loop, &out), 0) << out;
    EXPECT_NE(out.find("The atom row Cl1 holds n/a as its _atom_site_B_iso_or_equiv at line 18, which is no number: "
                       "the isotropic displacement B = 1 Angstrom^2 (U = 0.01267 Angstrom^2) is taken in its place\n"),
              std::string::npos)
        << out;
}

// A value too many in one row and one too few in the next make whole rows
// by count, one of them of shifted columns: the file is refused. In each
// column order below the shift shows in one column only of those a row
// needs (the element of its label or type, x, y, z), so that a guard that
// skips any of them reads a phantom atom, as gemmi does.
TEST_F(CifFile, AValueTooManyThenOneTooFewIsRefusedWhicheverColumnShowsIt)
{
    const struct {
        const char *what;
        std::vector<std::string> columns;
        const char *extra;
    } cases[] = {
        {"the label's element", {"label", "U_iso_or_equiv", "fract_x", "fract_y", "fract_z"}, "0.5"},
        {"the type's element", {"label", "type_symbol", "U_iso_or_equiv", "fract_x", "fract_y", "fract_z"}, "Uani"},
        {"x", {"label", "adp_type", "fract_x", "fract_y", "fract_z", "U_iso_or_equiv"}, "Uani"},
        {"y", {"label", "U_iso_or_equiv", "fract_x", "adp_type", "fract_y", "fract_z"}, "Uani"},
        {"z", {"label", "U_iso_or_equiv", "fract_x", "fract_y", "adp_type", "fract_z"}, "Uani"},
    };
    const char *elements[] = {"Na", "Cl", "K", "Rb"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool typed = std::find(c.columns.begin(), c.columns.end(), "type_symbol") != c.columns.end();
        std::string text = "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\nloop_\n";
        for (const std::string &col : c.columns) text += "_atom_site_" + col + "\n";
        std::string rows[4];
        for (int i = 0; i < 4; ++i) {
            std::vector<std::string> v;
            for (const std::string &col : c.columns) {
                if (col == "label") v.push_back(typed ? std::to_string(i + 1) : elements[i] + std::to_string(i + 1));
                else if (col == "type_symbol") v.push_back(elements[i]);
                else if (col == "adp_type") v.push_back("Uiso");
                else if (col == "U_iso_or_equiv") v.push_back("0.01");
                else v.push_back("0." + std::to_string(2 * i + static_cast<int>(col.back() - 'x') + 1));
            }
            if (i == 1) v.push_back(c.extra);
            if (i == 2) v.pop_back();
            for (const std::string &w : v) rows[i] += (rows[i].empty() ? "" : " ") + w;
        }
        std::string out;
        // Whole, the rows are read.
        EXPECT_EQ(read_text(text + rows[0] + "\n" + rows[3] + "\n", &out), 0) << out;
        EXPECT_EQ(nAtom, 2) << out;
        EXPECT_EQ(read_text(text + rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n" + rows[3] + "\n", &out), -1)
            << out;
        EXPECT_NE(out.find("holds " + std::to_string(c.columns.size() + 1) + " values where the loop has " +
                           std::to_string(c.columns.size()) + " columns"),
                  std::string::npos)
            << out;
    }
}

// A CIF 2.0 list or table is one value to its matching bracket; one that
// never closes refuses the file, naming the line it opens on, and one closed
// by the other kind's bracket names the line of that bracket.
TEST_F(CifFile, ListsAndTablesOfCif2)
{
    const std::string head = "#\\#CIF_2.0\ndata_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n";
    const std::string atoms = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "_atom_site_refinement_flags\n";  // rows from line 16
    const struct {
        const char *what;
        std::string text;
        int result, atoms;
        const char *message;
    } cases[] = {
        {"nested, quoted and over lines", head + atoms + "C1 0.1 0.2 0.3 [a 'b ]' [c\n{\"k\":'v w'}]]\nN1 0.5 0.5 0.5 .\n",
         0, 2, nullptr},
        {"a list never closed", head + atoms + "C1 0.1 0.2 0.3 .\nN1 0.5 0.5 0.5 [a [b]\n", -1, 0,
         "the list that opens at line 17 is never closed\n"},
        {"a table closed by a list's bracket", head + "_publ_section_keywords {'a':1]\n" + atoms + "C1 0.1 0.2 0.3 .\n",
         -1, 0, "the table that opens at line 10 is closed by ']' at line 10, which closes a list\n"},
        {"brackets crossed over lines", head + "_publ_section_keywords [a {b\n] c}\n" + atoms + "C1 0.1 0.2 0.3 .\n",
         -1, 0, "the table that opens at line 10 is closed by ']' at line 11, which closes a list\n"},
        {"a list closed by a table's bracket in a loop", head + atoms + "C1 0.1 0.2 0.3 [a\n[b]\n}\n", -1, 0,
         "the list that opens at line 16 is closed by '}' at line 18, which closes a table\n"},
        {"an inner table opened on a later line than the row's value", head + atoms + "C1 0.1 0.2 0.3 [a\n{b\n]}\n",
         -1, 0, "the table that opens at line 17 is closed by ']' at line 18, which closes a list\n"},
        {"brackets of a CIF 1.1 file are words", "data_t\n" + kCell + "_symmetry_space_group_name_H-M 'P 1'\n" + atoms +
                                                     "C1 0.1 0.2 0.3 [a\nN1 0.5 0.5 0.5 b]\n",
         0, 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(read_text(c.text, &out), c.result) << out;
        EXPECT_EQ(nAtom, c.atoms) << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
    }
}

// Debian's gypsum (libavogadro-data, a file of the open crystal database)
// gives its anisotropic loop before its atom loop, its columns in the order
// 11 12 13 22 23 33.
TEST_F(CifFile, AnAnisotropicLoopBeforeTheAtoms)
{
    const char *gypsum = "/usr/share/avogadro2/crystals/sulfates/CaSO4-2(H2O)-Gypsum.cif";
    ASSERT_EQ(access(gypsum, R_OK), 0) << gypsum << " is missing: install libavogadro-data";
    ASSERT_EQ(read_path(gypsum), 0);
    ASSERT_EQ(nAtom, 7);
    EXPECT_EQ(use_aniso, 1);
    EXPECT_EQ(Btype, 0);
    EXPECT_STREQ(lAtom[0].label, "CA1");
    const float ca1[6] = {0.0138f, 0.0126f, 0.0005f, 0.0f, 0.0038f, 0.0f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(lAtom[0].aniso[k], ca1[k]) << k;
    EXPECT_STREQ(lAtom[6].label, "H7");
    EXPECT_FLOAT_EQ(lAtom[6].aniso[5], -0.0103f);  // U_23
}

TEST_F(CifFile, LabelsGiveTheElementsWithoutATypeColumn)
{
    ASSERT_EQ(read_path(fixture("labels_only.cif")), 0);
    const char *want[] = {"Fe", "Fe", "Si", "Sr", "O", "O", "H", "C", "Ca", "Cl"};
    ASSERT_EQ(nAtom, 10);
    for (int i = 0; i < nAtom; ++i) EXPECT_STREQ(lAtom[i].element, want[i]) << lAtom[i].label;
}

TEST_F(CifFile, TheExportWritesTheOperationsOfTheBuild)
{
    for (const char *file : {"cooperite_shifted_S.cif", "cristobalite_origin2_loop.cif"}) {
        ASSERT_EQ(read_path(fixture(file)), 0);
        const std::vector<symmpostag> built(sPos, sPos + nPos);
        std::string path = testing::TempDir() + "cif_export_ops_" + std::to_string(getpid()) + ".cif";
        testing::internal::CaptureStdout();
        const int written = exportCIFfile(&path[0]);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(written, 0);
        ASSERT_EQ(read_path(path), 0) << file;
        EXPECT_TRUE(same_set(sPos, nPos, built.data(), static_cast<int>(built.size()))) << file;
        std::remove(path.c_str());
    }
}

TEST_F(CifFile, MixedSitesKeepEverySpeciesAndBondNone)
{
    // Ti and Zr share the B site, O and F the anion site of a perovskite.
    ASSERT_EQ(read_path(fixture("pzt_mixed_site.cif")), 0);
    ASSERT_EQ(nAtom, 5);
    bondsinitag spec{};
    std::snprintf(spec.A1, sizeof spec.A1, "Ti");
    std::snprintf(spec.A2, sizeof spec.A2, "XX");
    spec.mode = 1;
    spec.max = 2.2f;
    spec.beyond = 1;
    float r[6] = {0, 1, 0, 1, 0, 1};
    const int n = _build_crystal(cCellX, sPos, nPos, lAtom, nAtom, &spec, 1, r, 3);
    std::vector<atomtag> br(BR.count());
    for (int i = 0; i < BR.count(); ++i) br[i] = BR[i];
    _get_XYZ_in_range(nullptr);
    int per_site[5] = {};
    for (int i = 0; i < n; ++i)
        if (br[i].x >= 0 && br[i].x < 1 && br[i].y >= 0 && br[i].y < 1 && br[i].z >= 0 && br[i].z < 1)
            ++per_site[br[i].site];
    EXPECT_EQ(per_site[1], 1);  // Ti
    EXPECT_EQ(per_site[2], 1);  // Zr at the same position
    EXPECT_EQ(per_site[3], 3);  // O
    EXPECT_EQ(per_site[4], 3);  // F on the O positions
    for (int i = 0; i < n; ++i) {
        if (br[i].site != 1) continue;
        EXPECT_EQ(br[i].nnb, 12);  // six O and six F, never the Zr of its own site
        for (int k = 0; k < br[i].nnb; ++k) EXPECT_GE(br[br[i].nb[k]].site, 3);
    }
}

}  // namespace
