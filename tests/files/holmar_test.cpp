// HOLMAR instruction-file reader: the first phase of a two-phase file reads
// to the expected structure; broken, truncated and over-long files are
// refused with their message and leave an empty model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "format_table.h"
#include "model_globals.h"
#include "shell_services.h"
#include "test_env.h"

namespace {

class HolmarReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        char tmpl[] = "/tmp/holmar_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string write(const std::string &name, const std::string &text)
    {
        std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Reads as the shell's Open command does; the console text in `out`.
    int read(const std::string &path, std::string *out = nullptr)
    {
        std::string p = path;
        testing::internal::CaptureStdout();
        int r = readdata(15, p.data(), 1);
        std::string o = testing::internal::GetCapturedStdout();
        if (out) *out = o;
        return r;
    }
    std::string dir_;
};

std::string summary()
{
    char b[256];
    std::string s;
    std::snprintf(b, sizeof b, "title=%s group=%d setting=%d ops=%d aniso=%d Btype=%d\n", Title, cCellX.SGnum,
                  cCellX.SGset, nPos, use_aniso, Btype);
    s += b;
    std::snprintf(b, sizeof b, "cell %.3f %.3f %.3f %.2f %.2f %.2f\n", cCellX.a, cCellX.b, cCellX.c, cCellX.alpha,
                  cCellX.beta, cCellX.gamma);
    s += b;
    for (int i = 0; i < nAtom; ++i) {
        const atomtypetag &a = lAtom[i];
        std::snprintf(b, sizeof b, "%s %s %.3f %.5f %.5f %.5f B=%.3f %.7f %.7f %.7f %.7f %.7f %.7f\n", a.label,
                      a.element, a.occ, a.x, a.y, a.z, a.Biso, a.aniso[0], a.aniso[1], a.aniso[2], a.aniso[3],
                      a.aniso[4], a.aniso[5]);
        s += b;
    }
    return s;
}

TEST_F(HolmarReader, FirstPhaseOfTwoReadsToItsStructure)
{
    std::string fx = std::string(TEST_FIXTURES_DIR) + "holmar/two_phase.ins";
    ASSERT_EQ(read(fx), 0);
    // The second origin choice of P m m n is the model's setting 7; the
    // ionic species name their element; the commented atom, the flags and
    // the second phase are not read; Cu's values run over two lines.
    EXPECT_EQ(summary(),
              "title=Copper nitrate test group=59 setting=7 ops=8 aniso=1 Btype=1\n"
              "cell 5.123 6.441 4.887 90.00 90.00 90.00\n"
              "Cu1 Cu 1.000 0.25000 0.25000 0.11200 B=0.000 0.0073707 0.0053289 0.0076865 0.0000000 0.0000000 0.0000000\n"
              "O1 O 1.000 0.25000 0.55300 0.30100 B=0.500 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000\n"
              "N1 N 0.750 0.09120 0.61030 0.81270 B=1.476 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000\n");
    // Setting 7 gives the origin-2 operations: the inversion sits at the origin.
    bool inversion_at_origin = false;
    for (int k = 0; k < nPos; ++k)
        inversion_at_origin |= sPos[k].r[0] == -1 && sPos[k].r[4] == -1 && sPos[k].r[8] == -1 &&
                               sPos[k].t[0] == 0.0f && sPos[k].t[1] == 0.0f && sPos[k].t[2] == 0.0f;
    EXPECT_TRUE(inversion_at_origin);
}

TEST_F(HolmarReader, TemplateOfTheInstallationReads)
{
    ASSERT_EQ(read(std::string(TEST_DATA_DIR) + "template.ins"), 0);
    EXPECT_EQ(summary(),
              "title=TOKA structure group=1 setting=1 ops=1 aniso=0 Btype=1\n"
              "cell 5.000 5.000 5.000 90.00 90.00 90.00\n"
              "Si1 Si 1.000 0.00000 0.00000 0.00000 B=0.500 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000\n"
              "O1 O 1.000 0.25000 0.25000 0.25000 B=1.000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000 0.0000000\n");
}

const char kHead[] = "PHNAME1 = 'T': Phase name\nVNS1 = 'A-1-1': group\n";
const char kCell[] = "CELLQ 5.0 6.0 7.0 90.0 90.0 90.0 0.0 0000000\n";

struct Refusal {
    const char *name;
    std::string text;
    const char *message;
};

TEST_F(HolmarReader, BrokenFilesAreRefusedWithTheirMessage)
{
    std::string many = std::string(kHead) + kCell;
    for (int i = 0; i < MAX_ATOMS_IN_ASYMM + 1; ++i) many += "Si1/Si 1.0 0.1 0.2 0.3 0.5\n";
    many += "}\n";
    const Refusal cases[] = {
        {"no_atoms", std::string(kHead) + kCell + "}\n", " Structure parameters should be given for the first phase.\n"},
        {"volume_I", std::string("PHNAME1 = 'T': P\nVNS1 = 'I-1-1': g\n") + kCell + "Si1/Si 1.0 0.1 0.2 0.3 0.5\n}\n",
         "Change the space group volume name from <I> to <A>.\n"},
        {"no_group_line", std::string("PHNAME1 = 'T': P\n") + kCell + "Si1/Si 1.0 0.1 0.2 0.3 0.5\n}\n",
         "Change the space group volume name from <I> to <A>.\n"},
        {"short_cell", std::string(kHead) + "CELLQ 5.0 6.0 7.0\nSi1/Si 1.0\n}\n", "Check unit cell parameters.\n"},
        {"truncated_atom", std::string(kHead) + kCell + "Si1/Si 1.0 0.1 0.2 0.3 0.5\nO1/O 1.0 0.1 0.2",
         "Check structure parameters.\n"},
        {"partial_tensor", std::string(kHead) + kCell + "Si1/Si 1.0 0.1 0.2 0.3 0.01 0.02 0.03\n}\n",
         "Check structure parameters.\n"},
        {"too_many_atoms", many, "Number of Atoms out of range\n nAtom=3001\n MAX_ATOMS_IN_ASYMM=3000\n"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(read(write(std::string(c.name) + ".ins", c.text), &out), -1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(nAtom, 0);
    }
}

TEST_F(HolmarReader, LongFieldsAreCutToTheirRecordFields)
{
    std::string label(60, 'A');  // the line runs past the 149 characters kept
    std::string text = std::string(kHead) + kCell + label + "/Mg2+xyz 1.0 0.1 0.2 0.3 0.5 " + std::string(300, '7') +
                       "\n}\n";
    ASSERT_EQ(read(write("long.ins", text)), 0);
    ASSERT_EQ(nAtom, 1);
    EXPECT_STREQ(lAtom[0].label, "AAAAAAA");
    // the element field is cut to its three characters (Mg2), an ion names
    // its element
    EXPECT_STREQ(lAtom[0].element, "Mg");
    EXPECT_FLOAT_EQ(lAtom[0].Biso, 0.5f);
}

TEST_F(HolmarReader, TensorsBelowTheThresholdAreNoTensors)
{
    std::string text = std::string(kHead) + kCell +
                       "Si1/Si 1.0 0.1 0.2 0.3 0.0000001 0.0000001 0.0000001\n 0.0 0.0 0.0\n}\n";
    ASSERT_EQ(read(write("tiny.ins", text)), 0);
    EXPECT_EQ(use_aniso, 0);
}

// An atom whose symbol names no element is left out with a console line
// that names the file's line of the atom (its line with "/", also when its
// values run on over the next line); the atoms after it read as before.
TEST_F(HolmarReader, AtomLeftOutNamesItsLineOfTheFile)
{
    std::string text = std::string(kHead) + kCell + "Si1/Si 1.0 0.1 0.2 0.3 0.5\n# a note\nDu1/Du 1.0 0.4\n 0.5 0.6 0.7\n" +
                       "O1/O 1.0 0.25 0.25 0.25 1.0\n}\n";
    std::string out;
    ASSERT_EQ(read(write("dummy.ins", text), &out), 0) << out;
    EXPECT_NE(out.find("The symbol Du names no element: 1 atom of that symbol is left out (the first at line 6 of the "
                       "file: Du1/Du 1.0 0.4)\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(nAtom, 2);
    EXPECT_STREQ(lAtom[1].label, "O1");
    EXPECT_FLOAT_EQ(lAtom[1].x, 0.25f);
}

}  // namespace
