// Molecule readers (Chem3D, MDL molfile, MOLDA, PDB, XMol xyz) and the two
// grid readers (GAMESS input with its grid header, Gaussian cube): what each
// stores, the molecule box, and hostile files refused with a message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <vector>
#include <string>
#include <utility>

#include "format_table.h"
#include "model_globals.h"
#include "molecule_box.h"
#include "reader_helpers.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "shell_services.h"
#include "reader_test.h"
#include "test_env.h"

namespace {

constexpr float kBohr = 0.52917701f;
// Molfile atom lines in their columns: carbon at the origin and at x = 1 Å.
const std::string kMolC0 = "    0.0000    0.0000    0.0000 C   0  0\n";
const std::string kMolC1 = "    1.0000    0.0000    0.0000 C   0  0\n";

enum Format { kChem3D = 2, kCssr = 6, kGamess = 8, kCube = 9, kMdl = 11, kMolda = 13, kPdb = 14, kXyz = 19, kScat = 21 };

std::string fixture(const char *name) { return std::string(TEST_FIXTURES_DIR) + "molecules/" + name; }

class MoleculeReaders : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        def_search_bond = 1;
        def_mol_bond = 2.0f;
    }
    // Neighbour list of displayed atom i as a set.
    static std::set<int> neighbours(int i)
    {
        std::set<int> s;
        for (int k = 0; k < m[i].nnb; ++k) s.insert(m[i].nb[k]);
        return s;
    }
};

// ---------------------------------------------------------------- real files

// One molecule written by Open Babel in four formats: same atoms and bonds.
TEST_F(MoleculeReaders, OpenBabelMoleculeReadsAlikeInEveryFormat)
{
    const struct {
        int format;
        const char *file;
    } cases[] = {{kChem3D, "paracetamol.cc1"}, {kMdl, "paracetamol.mol"}, {kPdb, "paracetamol.pdb"},
                 {kXyz, "paracetamol.xyz"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(read(c.format, fixture(c.file)), 0) << out_;
        EXPECT_EQ(nAtom, 20);
        EXPECT_STREQ(lAtom[0].element, "C");
        EXPECT_STREQ(lAtom[2].element, "O");
        EXPECT_STREQ(lAtom[19].label, "H9");
        rebuild();
        EXPECT_EQ(nXYZ, 20);
        if (c.format != kXyz) {
            EXPECT_EQ(nBonds, 20);
        }
    }
}

// What a rebuilt structure shows: each displayed atom (element, Cartesian
// position in Å) and each bond (its two atoms), in their order.
struct Shown {
    std::vector<std::string> elements;
    std::vector<std::array<double, 3>> positions;
    std::vector<std::pair<int, int>> bonds;
};

Shown shown()
{
    Shown s;
    for (int i = 0; i < nXYZ; ++i) {
        s.elements.push_back(lAtom[m[i].site].element);
        s.positions.push_back({m[i].x * cCellX.scale, m[i].y * cCellX.scale, m[i].z * cCellX.scale});
    }
    for (int b = 0; b < nBonds; ++b) s.bonds.emplace_back(bAtom[b].a1, bAtom[b].a2);
    return s;
}

// A molecule of every molecule format saved as a scene file reopens as the
// same molecule: the same atoms at the same places (to the scene's printed
// precision) and the same bonds, also where its box is tight (the CSSR
// molecule, whose periodic images the crystal build would bond).
TEST_F(MoleculeReaders, SavedMoleculeReopensAsTheSameMolecule)
{
    const struct {
        int format;
        std::string path;
    } cases[] = {
        {kChem3D, fixture("paracetamol.cc1")},
        {kMdl, fixture("paracetamol.mol")},
        {kPdb, fixture("paracetamol.pdb")},
        {kXyz, fixture("paracetamol.xyz")},
        {kCssr, std::string(TEST_FIXTURES_DIR) + "readers/water.cssr"},
        {kScat, std::string(TEST_FIXTURES_DIR) + "dft/water.f01"},
        {kMolda, write("water.mld", "water\n3\n0.0 0.0 0.0 8\n0.96 0.0 0.0 1\n-0.24 0.93 0.0 1\n2\n1 2 1\n1 3 1\n")},
        {kMolda, write("nobonds.mld", "water\n3\n0.0 0.0 0.0 8\n0.96 0.0 0.0 1\n-0.24 0.93 0.0 1\n0\n")},
        {kChem3D, write("one.cc1", "1\nC 1 0.0 0.0 0.0 1\n")},
        {kChem3D, write("pair.cc1", "2\nC 1 -1.0 0.0 0.0 1 2\nC 2 1.0 0.0 0.0 1 1\n")},
        {kXyz, write("water.xyz", "3\nwater\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(read(c.format, c.path), 0) << out_;
        rebuild();
        const Shown before = shown();
        EXPECT_EQ(nXYZ, nAtom);
        char p[512];
        std::snprintf(p, sizeof p, "%s/saved.tko", dir_.c_str());
        testing::internal::CaptureStdout();
        ASSERT_EQ(save_data(p), 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(read(0, p), 0) << out_;
        rebuild();
        const Shown after = shown();
        ASSERT_EQ(after.elements, before.elements);
        for (std::size_t i = 0; i < before.positions.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(after.positions[i][k], before.positions[i][k], 1e-4 * cCellX.a) << "atom " << i;
        EXPECT_EQ(after.bonds, before.bonds);
    }
}

// The molecule's block is one a reader that passes over the lines it does
// not know can skip: its rows hold no keyword of the scene's blocks, and
// without the block (a scene written before it) the file reads as before,
// as the crystal of its box.
TEST_F(MoleculeReaders, MoleculeBlockIsPassedOverByAReaderThatDoesNotKnowIt)
{
    ASSERT_EQ(read(kMdl, fixture("paracetamol.mol")), 0) << out_;
    rebuild();
    const std::string p = dir_ + "/saved.tko";
    char name[512];
    std::snprintf(name, sizeof name, "%s", p.c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(save_data(name), 0);
    testing::internal::GetCapturedStdout();
    std::ifstream in(p);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("MOLEC 11 1\n");
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find("    0     0\n", at);
    ASSERT_NE(end, std::string::npos);
    static const char *const keywords[] = {
        "TITLE", "GROUP", "SYMOP", "CELLP", "STRUC", "THERI", "THERT", "THERM", "THERO", "ATOMT", "MODEL", "RADII",
        "BOUND", "SBOND", "HBOND", "PLANE", "ATOMS", "BONDS", "POLYS", "ATOMP", "BONDP", "POLYP", "HKLPP",
        "UCOLP", "BKGRC", "PROJT", "COMPS", "DEPTH", "SCENE", "LIGHT", "ATOMM", "BONDM", "POLYM", "HKLPM",
        "DELOB", "VECTA"};
    const std::string rows = text.substr(at + 11, end - at - 11);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 20) << "one row per bond end of the file";
    for (const char *k : keywords) EXPECT_EQ(rows.find(k), std::string::npos) << k;

    text.replace(at, 5, "XXXXX");  // a keyword the reader does not know
    std::ofstream(p, std::ios::binary) << text;
    ASSERT_EQ(read(0, p), 0) << out_;
    EXPECT_EQ(scene_molecule, 0);
    EXPECT_EQ(nAtom, 20);
    rebuild();
    EXPECT_EQ(nXYZ, 20);  // the box keeps the molecule off its faces
}

// The box leaves every atom off the faces, also for a single atom at the
// origin (which would give an edge of 0).
TEST_F(MoleculeReaders, MoleculeBoxKeepsAtomsOffTheFaces)
{
    ASSERT_EQ(read(kChem3D, write("pair.cc1", "2\nC 1 -1.0 0.0 0.0 1 2\nC 2 1.0 0.0 0.0 1 1\n")), 0);
    EXPECT_FLOAT_EQ(cCellX.a, 2.0f + 2.0f * def_mol_bond);
    EXPECT_FLOAT_EQ(cCellX.b, cCellX.a);
    EXPECT_STREQ(cCellX.SGname, "P 1");
    EXPECT_EQ(nPos, 1);
    EXPECT_NEAR(lAtom[0].x + lAtom[1].x, 1.0f, 1e-6);
    EXPECT_NEAR(lAtom[1].x - lAtom[0].x, 2.0f / cCellX.a, 1e-6);
    EXPECT_FLOAT_EQ(lAtom[0].y, 0.5f);
    EXPECT_EQ(nXYZ, 2);
    EXPECT_FLOAT_EQ(m[1].x, lAtom[1].x);

    ASSERT_EQ(read(kChem3D, write("one.cc1", "1\nC 1 0.0 0.0 0.0 1\n")), 0);
    EXPECT_GT(cCellX.a, 0.0f);
    EXPECT_FLOAT_EQ(lAtom[0].x, 0.5f);

    // A molecule far from the origin keeps the usual wider box.
    ASSERT_EQ(read(kMdl, write("far.mol", "t\n\n\n  2  0\n    2.0000    0.0000    0.0000 C \n"
                                          "    5.0000    0.0000    0.0000 C \n")),
              0);
    EXPECT_FLOAT_EQ(cCellX.a, 7.0f);
    EXPECT_NEAR((lAtom[0].x + lAtom[1].x) * 0.5f, 0.5f, 1e-6);
    EXPECT_EQ(bond_sNum, 1);  // no bonds in the file: the default search
}

TEST_F(MoleculeReaders, FilesWithoutAtomsAreRefused)
{
    const struct {
        int format;
        const char *name, *text;
    } cases[] = {
        {kChem3D, "e.cc1", ""},       {kChem3D, "z.cc1", "0\n"},
        {kMdl, "e.mol", "t\n\n\n"},   {kMdl, "z.mol", "t\n\n\n  0  0\n"},
        {kMolda, "e.mld", "title\n"}, {kPdb, "e.pdb", "REMARK nothing\nEND\n"},
        {kXyz, "e.xyz", "0\n\n"},     {kCube, "e.cube", "t\nc\n 0 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.format, write(c.name, c.text)), -1);
        EXPECT_NE(out_.find("no atoms"), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
}

// ---------------------------------------------------------------- Chem3D

TEST_F(MoleculeReaders, Chem3DConnectionsAndCounts)
{
    for (const char *sep : {" ", ","}) {
        std::string line = std::string("C") + sep + "1" + sep + "0.0" + sep + "0.0" + sep + "0.0" + sep + "1" +
                           sep + "2" + sep + "3\n";
        ASSERT_EQ(read(kChem3D, write("a.cc1", "3\n" + line + "H 2 1.0 0 0 5 1\nH 3 0 1.0 0 5 1\n")), 0) << out_;
        EXPECT_STREQ(lAtom[0].element, "C");
        EXPECT_EQ(neighbours(0), (std::set<int>{1, 2}));
        EXPECT_EQ(m[1].partner, 1);
        EXPECT_EQ(mol_bond, 4);
        EXPECT_EQ(bond_sNum, 0);
        EXPECT_STREQ(Title, "Chem3D_File");
    }
    std::string octal = "010\n";
    for (int i = 0; i < 8; ++i) octal += "C " + std::to_string(i + 1) + " " + std::to_string(i) + " 0 0 1\n";
    ASSERT_EQ(read(kChem3D, write("o.cc1", octal)), 0);
    EXPECT_EQ(nAtom, 8);
}

// ---------------------------------------------------------------- MDL

TEST_F(MoleculeReaders, MolfileColumnsAndBonds)
{
    const std::string text = "\n\n\n"
                             "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                             "-1234.5678-2345.6789    0.0000 C   0  0\n"
                             "    1.0000    0.0000    0.0000 O   0  0\n"
                             "    0.0000    1.0000    0.0000 N   0  0\n"
                             "  1  2  2  0\n"
                             "  1  3  1  0\n"
                             "M  END\n";
    ASSERT_EQ(read(kMdl, write("c.mol", text)), 0) << out_;
    EXPECT_STREQ(Title, "MDL molfile");
    EXPECT_EQ(nAtom, 3);
    EXPECT_EQ(mol_bond, 2);
    EXPECT_STREQ(lAtom[1].element, "O");
    EXPECT_STREQ(lAtom[2].label, "N1");
    // x from columns 1-10 and y from 11-20 although no blank parts them.
    EXPECT_NEAR((lAtom[1].x - lAtom[0].x) * cCellX.a, 1235.5678, 1e-2);
    EXPECT_NEAR((lAtom[1].y - lAtom[0].y) * cCellX.a, 2345.6789, 1e-2);
    EXPECT_EQ(neighbours(0), (std::set<int>{1, 2}));
    EXPECT_EQ(m[1].nnb, 0);
    EXPECT_EQ(m[1].partner, 1);

    ASSERT_EQ(read(kMdl, write("t.mol", "water molecule\n\n#\n\n  1  0\n    0.0000    0.0000    0.0000 O   0  0\n")), 0);
    EXPECT_STREQ(Title, "water");
}

// The atom block is read by its columns: x 1-10, y 11-20, z 21-30, symbol
// 32-34. A coordinate that fills its field touches the one before it, with
// or without leading blanks of its own field. A line written without the
// columns (blanks between words, numbers of any width) is read by its
// words: three numbers and a symbol. Each line is read beside an atom at the
// origin; the difference gives the coordinates read in Å.
TEST_F(MoleculeReaders, MolfileAtomLinesAreReadByColumnsOrByWords)
{
    const struct {
        const char *line;
        double x, y, z;
        const char *element;
    } cases[] = {
        {"    0.7500-1234.0000    0.0000 C   0  0  0  0  0  0", 0.75, -1234.0, 0.0, "C"},
        {"    0.7500    1.0000-1234.0000 O   0  0", 0.75, 1.0, -1234.0, "O"},
        {"-1234.5678-2345.6789-3456.7891 Cl  0  0", -1234.5678, -2345.6789, -3456.7891, "Cl"},
        {"   12.3456 9999.9999    0.0001 Br  0  3", 12.3456, 9999.9999, 0.0001, "Br"},
        {"    1.0000    2.0000    3.0000 N   0  0", 1.0, 2.0, 3.0, "N"},
        // by words
        {" 0.96 0.0 0.0 H", 0.96, 0.0, 0.0, "H"},
        {" -0.24 0.93 0.0 H", -0.24, 0.93, 0.0, "H"},
        {"\t1.5\t-2.25\t3 Cl 0 0", 1.5, -2.25, 3.0, "Cl"},
        {"1.2345678901 2.0 3.0 O   0  0", 1.2345678901, 2.0, 3.0, "O"},  // wider than its column
        {"  -12.5  7  0.125  Br", -12.5, 7.0, 0.125, "Br"},
        // The symbol field takes the format's query and pseudo symbols: the
        // unspecified atom, an R group, atom lists, a lone pair, isotopes.
        // Those that name no element mark places and are no atoms: the
        // line is read and its atom left out, named on the console.
        {"   -0.2400    0.9300    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0", -0.24, 0.93, 0.0, "*"},
        {"    1.0000    0.0000    0.0000 R#  0  0", 1.0, 0.0, 0.0, "R#"},
        {"    1.0000    0.0000    0.0000 A   0  0", 1.0, 0.0, 0.0, "A"},
        {"    1.0000    0.0000    0.0000 Q   0  0", 1.0, 0.0, 0.0, "Q"},
        {"    1.0000    0.0000    0.0000 L   0  0", 1.0, 0.0, 0.0, "L"},
        {"    1.0000    0.0000    0.0000 LP  0  0", 1.0, 0.0, 0.0, "LP"},
        {"    1.0000    0.0000    0.0000 D   0  0", 1.0, 0.0, 0.0, "D"},
        {"    1.0000    0.0000    0.0000 T   0  0", 1.0, 0.0, 0.0, "T"},
        {" -0.24 0.93 0.0 *", -0.24, 0.93, 0.0, "*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("t\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n") +
                                 "    0.0000    0.0000    0.0000 C   0  0\n" + c.line + "\nM  END\n";
        ASSERT_EQ(read(kMdl, write("cols.mol", text)), 0) << out_;
        if (!names_element(c.element)) {
            ASSERT_EQ(nAtom, 1);
            EXPECT_NE(out_.find(std::string("The symbol ") + c.element + " names no element: 1 atom"), std::string::npos)
                << out_;
            continue;
        }
        ASSERT_EQ(nAtom, 2);
        EXPECT_NEAR((lAtom[1].x - lAtom[0].x) * cCellX.a, c.x, 2e-3);
        EXPECT_NEAR((lAtom[1].y - lAtom[0].y) * cCellX.b, c.y, 2e-3);
        EXPECT_NEAR((lAtom[1].z - lAtom[0].z) * cCellX.c, c.z, 2e-3);
        EXPECT_STREQ(lAtom[1].element, c.element);
        EXPECT_STREQ(lAtom[0].element, "C");
    }
}

// Water written loosely (the words of each atom line parted by blanks):
// O, H, H and two O-H bonds of 0.96 A.
TEST_F(MoleculeReaders, MolfileWrittenWithoutColumnsKeepsItsElementsAndBonds)
{
    ASSERT_EQ(read(kMdl, write("water.mol", "water\n\n\n  3  2\n 0.0 0.0 0.0 O\n 0.96 0.0 0.0 H\n"
                                            " -0.24 0.93 0.0 H\n  1  2  1\n  1  3  1\n")),
              0)
        << out_;
    ASSERT_EQ(nAtom, 3);
    EXPECT_STREQ(lAtom[0].element, "O");
    EXPECT_STREQ(lAtom[1].element, "H");
    EXPECT_STREQ(lAtom[2].element, "H");
    rebuild();
    ASSERT_EQ(nBonds, 2);
    for (int b = 0; b < nBonds; ++b) EXPECT_NEAR(bAtom[b].length * cCellX.scale, 0.96, 5e-3) << b;
}

// Water with its second hydrogen given as the unspecified atom '*', which
// names no element: the file reads, that atom is left out with its bond,
// and the other two atoms keep the bond of the file between them.
TEST_F(MoleculeReaders, MolfileUnspecifiedAtomIsLeftOutWithItsBond)
{
    const std::string text = "star\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
                             "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "    0.9600    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "   -0.2400    0.9300    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0\n"
                             "  1  2  1  0  0  0  0\n  1  3  1  0  0  0  0\nM  END\n";
    ASSERT_EQ(read(kMdl, write("star.mol", text)), 0) << out_;
    ASSERT_EQ(nAtom, 2);
    EXPECT_NE(out_.find("The symbol * names no element: 1 atom of that symbol is left out (the first at line 7"),
              std::string::npos)
        << out_;
    rebuild();
    EXPECT_EQ(nXYZ, 2);
    EXPECT_EQ(nBonds, 1);
}

// A line of the atom block that holds neither the columns nor three numbers
// and a symbol refuses the file, naming its line (the second atom line is
// line 6).
TEST_F(MoleculeReaders, MolfileAtomLineOfNeitherFormRefusesTheFile)
{
    for (const char *line : {"C 0.0 0.0 0.0", "0.0 0.0 O", "0.0 0.0 0.0 1", "0.0 0.0 0.0",
                             "    0.0000    0.0000    0.0000 1   0  0", "0.0 0.0x 0.0 O", "garbage"}) {
        SCOPED_TRACE(line);
        const std::string text = std::string("t\n\n\n  2  0\n") + kMolC0 + line + "\n";
        EXPECT_EQ(read(kMdl, write("neither.mol", text)), -1);
        EXPECT_NE(out_.find("Line 6 of the molfile is no atom line"), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
        EXPECT_EQ(WinStream, nullptr);
    }
}

// ---------------------------------------------------------------- MOLDA

TEST_F(MoleculeReaders, MoldaAtomicNumbersAndBonds)
{
    const std::string text = "  a title of the molecule\n3\n"
                             "0.0 0.0 0.0 8\n1.0 0.0 0.0 0\n0.0 1.0 0.0\n"
                             "2\n1 2 2\n1 3 1\n";
    ASSERT_EQ(read(kMolda, write("w.mld", text)), 0) << out_;
    EXPECT_STREQ(Title, "  a title of the molecule");
    EXPECT_STREQ(lAtom[0].element, "O");
    EXPECT_STREQ(lAtom[0].label, "O1");
    EXPECT_STREQ(lAtom[1].element, "C");
    EXPECT_STREQ(lAtom[2].element, "C");  // no fourth field: Z of the atom before
    EXPECT_STREQ(lAtom[2].label, "C2");
    EXPECT_EQ(mol_bond, 2);
    EXPECT_EQ(neighbours(0), (std::set<int>{1, 2}));
    EXPECT_EQ(m[1].nnb, 0);
    rebuild();
    EXPECT_EQ(nBonds, 2);
}

// ---------------------------------------------------------------- PDB

TEST_F(MoleculeReaders, PdbSerialsSkipTheChainTerminators)
{
    num_shift = 2;
    line_shift[0] = 10;
    line_shift[1] = 21;
    const std::pair<int, int> cases[] = {{25, 23}, {15, 14}, {3, 3}, {10, 10}, {11, 10}};
    for (const auto &c : cases) EXPECT_EQ(_get_shift_num(c.first), c.second) << c.first;
    num_shift = 0;
    EXPECT_EQ(_get_shift_num(11), 11);
}

std::string pdb_atom(int serial, const char *name, double x, double y, double z, const char *occ,
                     const char *element)
{
    char buf[100];
    std::snprintf(buf, sizeof buf, "HETATM%5d %-4s UNL     1    %8.3f%8.3f%8.3f%6s  0.00          %2s\n", serial,
                  name, x, y, z, occ, element);
    return buf;
}

TEST_F(MoleculeReaders, PdbRecordsChainsAndConnections)
{
    std::string text = "CRYST1   10.000   10.000   10.000  90.00  90.00  90.00 P 1\n";
    text += pdb_atom(1, "FE", 0, 0, 0, "1.00", "FE");
    text += pdb_atom(2, "O", 2, 0, 0, "0.00", "O");
    text += "TER       3      UNL     1\n";
    text += pdb_atom(4, "1HB", 0, 2, 0, "0.50", "");
    text += "ATOM      5  CA  ALA A   1       0.000   0.000   2.000  1.00\n";  // 66 columns, no element
    // The bonds of atom 1 come in two records; the second adds to the first
    // and the repeated partner is not listed twice.
    text += "CONECT    1    2    4\nCONECT    1    2    5\nCONECT    4    1\n";
    text += "MASTER        0    0    0    0    0    0    0    0    5    1    3    0\nEND\n";
    ASSERT_EQ(read(kPdb, write("p.pdb", text)), 0) << out_;
    EXPECT_EQ(nAtom, 4);
    EXPECT_STREQ(Title, "PDB File");
    EXPECT_STREQ(lAtom[0].element, "Fe");  // the element table's spelling
    EXPECT_STREQ(lAtom[1].element, "O");
    EXPECT_FLOAT_EQ(lAtom[1].occ, 1.0f);
    EXPECT_FLOAT_EQ(lAtom[2].occ, 0.5f);
    // Without columns 77-78 the element is in the name's columns 13-14: a
    // digit in column 13 leaves the one letter of column 14 (1HB is a
    // hydrogen), and " CA " is the alpha carbon, not calcium.
    EXPECT_STREQ(lAtom[2].element, "H");
    EXPECT_STREQ(lAtom[3].element, "C");
    EXPECT_EQ(mol_bond, 3);
    EXPECT_EQ(m[0].nnb, 3);
    EXPECT_EQ(neighbours(0), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(neighbours(2), (std::set<int>{0}));
    rebuild();
    EXPECT_EQ(nBonds, 3);
}

// Columns 77-78 give the element when they hold letters; digits there (the
// line number of the old layout, "1HPV 186" in 73-80), or letters and
// digits together, give none, and the name's columns 13-14 decide. A symbol
// of the element table in any case is stored as the table spells it.
TEST_F(MoleculeReaders, PdbElementColumnsHoldAnElementOrNone)
{
    const struct {
        const char *name, *columns73_80, *element;
    } cases[] = {
        {" CA ", "    FE  ", "Fe"}, {" CA ", "     C  ", "C"}, {" CA ", "    C   ", "C"},  {" CA ", "    Fe  ", "Fe"},
        {" CA ", "     C2+", "C"},  {" CA ", "        ", "C"}, {" CA ", "1HPV 186", "C"}, {"CA  ", "1HPV1186", "Ca"},
        {"1HB ", "1HPV 186", "H"},  {" CA ", "1HPV   6", "C"}, {" CA ", "    1H  ", "C"}, {" CA ", "    H1  ", "C"},
        {"FE  ", "     186", "Fe"}, {" CA ", "    fe  ", "Fe"}, {" CA ", "     c  ", "C"}, {" CA ", "    XY  ", "XY"},
    };
    // XY names no element: the atom is left out, and the file of that one
    // atom holds none.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.columns73_80);
        char line[120];
        std::snprintf(line, sizeof line, "ATOM      1 %-4s ALA A   1       1.000   2.000   3.000  1.00 20.00      %-8s\n",
                      c.name, c.columns73_80);
        ASSERT_EQ(std::string(line).substr(72, 8), c.columns73_80);
        if (!names_element(c.element)) {
            EXPECT_EQ(read(kPdb, write("e.pdb", line)), -1);
            EXPECT_NE(out_.find(std::string("The symbol ") + c.element + " names no element"), std::string::npos)
                << out_;
            continue;
        }
        ASSERT_EQ(read(kPdb, write("e.pdb", line)), 0) << out_;
        EXPECT_STREQ(lAtom[0].element, c.element);
    }
}

// A ligand of the old layout (entry code and line number in columns 73-80)
// whose serials of five digits run with gaps, so that its CONECT fields
// touch: the elements of the names, the bonds of the serials.
TEST_F(MoleculeReaders, PdbOldLayoutLigandWithFiveDigitSerials)
{
    ASSERT_EQ(read(kPdb, fixture("ligand_old_layout.pdb")), 0) << out_;
    ASSERT_EQ(nAtom, 5);
    const char *elements[] = {"C", "O", "N", "Fe", "Cl"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(lAtom[i].element, elements[i]) << i;
    EXPECT_EQ(mol_bond, 5);
    EXPECT_EQ(neighbours(0), (std::set<int>{1, 2, 4}));
    EXPECT_EQ(neighbours(2), (std::set<int>{0, 3}));
    EXPECT_EQ(neighbours(3), (std::set<int>{2}));
    EXPECT_EQ(neighbours(4), (std::set<int>{0}));
}

// Atom records without serials in columns 7-11: the serials of the CONECT
// records count the atoms, each TER record taking one.
TEST_F(MoleculeReaders, PdbAtomsWithoutSerialsAreCountedInOrder)
{
    const std::string blank = "HETATM      C   UNL     1    %8.3f%8.3f%8.3f  1.00  0.00           C\n";
    std::string text;
    for (int i = 0; i < 3; ++i) {
        char line[100];
        std::snprintf(line, sizeof line, blank.c_str(), 1.5 * i, 0.0, 0.0);
        text += line;
        if (i == 1) text += "TER\n";
    }
    text = text.insert(text.find("TER") + 3, "       3");
    text += "CONECT    1    2    4\nCONECT    4    1\n";
    ASSERT_EQ(read(kPdb, write("n.pdb", text)), 0) << out_;
    EXPECT_EQ(nAtom, 3);
    EXPECT_EQ(neighbours(0), (std::set<int>{1, 2}));
    EXPECT_EQ(neighbours(2), (std::set<int>{0}));
}

TEST_F(MoleculeReaders, PdbModelsAreReadOneAfterAnother)
{
    std::string text = "MODEL        1\n" + pdb_atom(1, "C", 0, 0, 0, "1.00", " C") + "ENDMDL\nMODEL        2\n" +
                       pdb_atom(1, "N", 1, 0, 0, "1.00", " N") + "ENDMDL\nEND\n";
    ASSERT_EQ(read(kPdb, write("m.pdb", text)), 0) << out_;
    EXPECT_EQ(nAtom, 2);
    EXPECT_STREQ(lAtom[1].element, "N");
    EXPECT_EQ(bond_sNum, 1);  // no CONECT: the default search by distance
}

// ---------------------------------------------------------------- XMol xyz

TEST_F(MoleculeReaders, XyzTitleSymbolsAndBox)
{
    ASSERT_EQ(read(kXyz, write("w.xyz", "3\nwater molecule\nO 0.0 0.0 0.0\nH12 0.96 0.0 0.0\nH -0.24 0.93 0.0\n")),
              0);
    EXPECT_STREQ(Title, "water");
    EXPECT_STREQ(lAtom[1].element, "H");
    EXPECT_EQ(out_, "") << "a plain molecule reads without a word";
    EXPECT_STREQ(lAtom[2].label, "H2");
    EXPECT_STREQ(cCellX.SGname, "P 1");
    EXPECT_FLOAT_EQ(range[1], 0.9f);
    EXPECT_EQ(bond_sNum, 1);
    // The 1.5001 box would be 1.8 Å, closer than the bond search distance
    // to the periodic copies; the box keeps that distance from each face.
    EXPECT_FLOAT_EQ(cCellX.a, 1.2f + 2.0f * def_mol_bond);
    rebuild();
    EXPECT_EQ(nXYZ, 3);
    EXPECT_EQ(nBonds, 2);

    for (const char *comment : {"\n", "# made by hand\n"}) {
        ASSERT_EQ(read(kXyz, write("c.xyz", std::string("1\n") + comment + "Na 0 0 0\n")), 0);
        EXPECT_STREQ(Title, "XYZ file");
    }
    // A larger molecule keeps the box of 1.5001 times its largest coordinate.
    ASSERT_EQ(read(kXyz, write("l.xyz", "2\nt\nC 0 0 0\nC 10 0 0\n")), 0);
    EXPECT_FLOAT_EQ(cCellX.a, 1.5001f * 10.0f);
}

// ---------------------------------------------------------------- cube

TEST_F(MoleculeReaders, CubeLengthsAreBohr)
{
    // Grid from the origin: the box is the grid, 80 steps of 0.25 bohr.
    std::string text = "first line\ncomment\n   -3    0.0 0.0 0.0\n"
                       "   80    0.25 0.0 0.0\n   80    0.0 0.25 0.0\n   80    0.0 0.0 0.25\n"
                       "    6    0.0   20.0 20.0 20.0\n    1    0.0   22.0 20.0 20.0\n"
                       "    1    0.0   20.0 22.0 20.0\n    1.0 2.0 3.0\n";
    ASSERT_EQ(read(kCube, write("a.cube", text)), 0) << out_;
    EXPECT_STREQ(Title, "first");
    EXPECT_EQ(nAtom, 3);
    EXPECT_NEAR(cCellX.a, 0.52917701 * 80 * 0.25, 1e-4);
    EXPECT_STREQ(lAtom[0].label, "C1");
    EXPECT_STREQ(lAtom[1].label, "H1");
    EXPECT_STREQ(lAtom[2].label, "H2");
    EXPECT_NEAR((lAtom[1].x - lAtom[0].x) * cCellX.a, 2.0 * kBohr, 1e-4);
    // Each element numbered from 1, C before Cl as well.
    ASSERT_EQ(read(kCube, write("halo.cube", "t\nc\n 6 0 0 0\n 80 0.25 0 0\n 80 0 0.25 0\n 80 0 0 0.25\n"
                                             " 6 0 2 2 2\n 9 0 4 2 2\n 17 0 2 5 2\n 35 0 2 2 6\n 1 0 1 1 1\n"
                                             " 17 0 6 6 6\n")),
              0)
        << out_;
    std::string labels;
    for (int i = 0; i < nAtom; ++i) labels += std::string(labels.empty() ? "" : " ") + lAtom[i].label;
    EXPECT_EQ(labels, "C1 F1 Cl1 Br1 H1 Cl2");

    // A grid centred on the origin: the box of its 21 points is twice the
    // origin, the atoms at their places from the grid's origin.
    text = "t\nc\n 2 -10.0 -10.0 -10.0\n 21 1 0 0\n 21 0 1 0\n 21 0 0 1\n"
           " 8 0 0 0 0\n 1 0 1.8 0 0\n";
    ASSERT_EQ(read(kCube, write("b.cube", text)), 0) << out_;
    EXPECT_NEAR(cCellX.a, 2 * 10 * 0.52917701, 1e-4);
    EXPECT_NEAR(lAtom[0].x, 0.5, 1e-6);
    EXPECT_NEAR(lAtom[1].x, 11.8 / 20, 1e-6);
    EXPECT_FLOAT_EQ(lAtom[0].y, 0.5f);

    // An origin 0 on one axis only is a box as well: N - 1 steps on every
    // axis.
    text = "t\nc\n 1 -10.0 0.0 -10.0\n 20 1 0 0\n 30 0 1 0\n 20 0 0 1\n 8 0 0 0 0\n";
    ASSERT_EQ(read(kCube, write("c.cube", text)), 0) << out_;
    EXPECT_NEAR(cCellX.a, 19 * 0.52917701, 1e-4);
    EXPECT_NEAR(cCellX.b, 29 * 0.52917701, 1e-4);

    ASSERT_EQ(read(kCube, fixture("water.cube")), 0) << out_;
    EXPECT_NEAR(cCellX.a, 6.0, 1e-4);
    rebuild();
    EXPECT_EQ(nXYZ, 3);
    EXPECT_EQ(nBonds, 2);

    // A grid from the origin whose step points down an axis: the box has the
    // length of its steps, the atoms keep their places (not mirrored).
    const struct {
        const char *axes;
        int axis;
    } downward[] = {{" 80 -0.25 0 0\n 80 0 0.25 0\n 80 0 0 0.25\n", 0},
                    {" 80 0.25 0 0\n 80 0 -0.25 0\n 80 0 0 0.25\n", 1},
                    {" 80 0.25 0 0\n 80 0 0.25 0\n 80 0 0 -0.25\n", 2}};
    for (const auto &c : downward) {
        SCOPED_TRACE(c.axis);
        double at[3][3] = {{5, 6, 7}, {7, 6, 7}, {5, 9, 8}};  // bohr, on the grid's side of 0
        for (auto &a : at) a[c.axis] = -a[c.axis];
        std::string atoms;
        const char *z[3] = {"6", "1", "8"};
        for (int i = 0; i < 3; ++i) {
            char l[96];
            std::snprintf(l, sizeof l, " %s 0 %g %g %g\n", z[i], at[i][0], at[i][1], at[i][2]);
            atoms += l;
        }
        ASSERT_EQ(read(kCube, write("d.cube", "t\nc\n 3 0 0 0\n" + std::string(c.axes) + atoms)), 0) << out_;
        EXPECT_NEAR(cCellX.a, 0.52917701 * 80 * 0.25, 1e-4);
        EXPECT_NEAR(cCellX.b, cCellX.a, 1e-6);
        EXPECT_NEAR(cCellX.c, cCellX.a, 1e-6);
        const float first[3] = {lAtom[0].x, lAtom[0].y, lAtom[0].z};
        for (int i = 1; i < 3; ++i) {
            const float f[3] = {lAtom[i].x, lAtom[i].y, lAtom[i].z};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR((f[k] - first[k]) * cCellX.a, (at[i][k] - at[0][k]) * kBohr, 1e-4) << i << " " << k;
        }
    }
}

// A cube whose grid is a box holds a molecule: the box is the grid's (N - 1
// steps from its origin, whatever the origin), every atom stands once at its
// place from the grid's origin, inside the box or reaching out of it, and
// the molecule keeps the file's distances.
TEST_F(MoleculeReaders, CubeBoxHoldsTheMoleculeOnce)
{
    const struct {
        const char *what;
        double origin[3];
        int n;
        double step;
        int atoms;
        double at[3][4];  // Z, x, y, z in bohr
    } rows[] = {
        {"origin near 0, the molecule in the box", {1, 1, 1}, 10, 0.5, 2, {{8, 2, 2.5, 3}, {1, 4, 3.5, 2}}},
        {"origin near 0, water reaching out of the box",
         {-1, -1, -1},
         5,
         0.5,
         3,
         {{8, 0, 0, 0}, {1, 1.8, 0, 0}, {1, -0.45, 1.75, 0}}},
        {"origin 0 on one axis", {0, 0, 4}, 7, 0.4, 2, {{8, 1, 1.2, 5}, {1, 2.8, 1.2, 5.3}}},
        {"origin 0 on two axes", {0, -2, 0}, 9, 0.5, 2, {{6, 1, 0, 1}, {1, 1, 1.1, 2.7}}},
        {"box wholly off 0", {12, -30, 7.5}, 11, 0.6, 2, {{8, 14, -27, 10}, {1, 14, -25.2, 10}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        char head[256];
        std::snprintf(head, sizeof head, "t\nc\n %d %g %g %g\n %d %g 0 0\n %d 0 %g 0\n %d 0 0 %g\n", r.atoms,
                      r.origin[0], r.origin[1], r.origin[2], r.n, r.step, r.n, r.step, r.n, r.step);
        std::string text = head;
        for (int i = 0; i < r.atoms; ++i) {
            char l[96];
            std::snprintf(l, sizeof l, " %d 0 %g %g %g\n", static_cast<int>(r.at[i][0]), r.at[i][1], r.at[i][2],
                          r.at[i][3]);
            text += l;
        }
        ASSERT_EQ(read(kCube, write("box.cube", text)), 0) << out_;
        const double edge = (r.n - 1) * r.step;
        EXPECT_NEAR(cCellX.a, edge * kBohr, 1e-4);
        EXPECT_NEAR(cCellX.b, edge * kBohr, 1e-4);
        EXPECT_NEAR(cCellX.c, edge * kBohr, 1e-4);
        for (int i = 0; i < r.atoms; ++i) {
            const float f[3] = {lAtom[i].x, lAtom[i].y, lAtom[i].z};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(f[k], (r.at[i][k + 1] - r.origin[k]) / edge, 1e-5) << "atom " << i << " axis " << k;
        }
        ASSERT_EQ(rebuild(), r.atoms);
        // The rebuild keeps the displayed atoms in Å over the cell's scale.
        const double s = cCellX.scale;
        for (int i = 1; i < r.atoms; ++i) {
            const double d[3] = {s * (m[i].x - m[0].x), s * (m[i].y - m[0].y), s * (m[i].z - m[0].z)};
            const double want[3] = {r.at[i][1] - r.at[0][1], r.at[i][2] - r.at[0][2], r.at[i][3] - r.at[0][3]};
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], want[k] * kBohr, 1e-4) << "atom " << i << " axis " << k;
        }
    }
}

// ---------------------------------------------------------------- GAMESS

TEST_F(MoleculeReaders, GamessInputWithGridHeader)
{
    // Written by Open Babel: C1 is followed by the first atom at once.
    ASSERT_EQ(read(kGamess, fixture("paracetamol_c1.inp")), 0) << out_;
    EXPECT_EQ(nAtom, 20);
    EXPECT_STREQ(lAtom[0].label, "C1");
    EXPECT_STREQ(Title, "paracetamol");
    // The header's 50 x 50 x 50 points reach both faces of the box: 49 steps.
    EXPECT_FLOAT_EQ(cCellX.a, 12.25f);
    EXPECT_FLOAT_EQ(cCellX.b, 4.9f);
    EXPECT_FLOAT_EQ(cCellX.c, 7.35f);
    EXPECT_NEAR(lAtom[0].x, (1.0053 + 1.0) / 12.25, 1e-5);
    EXPECT_FLOAT_EQ(lAtom[0].Biso, 1.0f);
    rebuild();
    EXPECT_EQ(nXYZ, 20);

    // Other groups have a blank line after the group line, and give the
    // unique atoms: the second hydrogen of water in C2v is the mirror image
    // of the first in the xz plane.
    const std::string inp = " $DATA\nwater\nCNV 2\n\nO 8.0 0.0 0.0 0.0\nH 1.0 0.0 0.76 0.59\n $END\n";
    const std::string path = write("water.inp", inp);
    EXPECT_EQ(read(kGamess, path), -1);
    EXPECT_NE(out_.find("The file (" + dir_ + "/water.mmp) was not opened"), std::string::npos) << out_;
    write("water.mmp", "header\r\n51 51 51\r\n0.0 0.0 0.0\r\n0.2 0.2 0.2\r\n");
    ASSERT_EQ(read(kGamess, path), 0) << out_;
    EXPECT_NE(out_.find("point group CNV 2: 2 unique atoms give the molecule's 3"), std::string::npos) << out_;
    ASSERT_EQ(nAtom, 3);
    EXPECT_STREQ(lAtom[0].element, "O");
    EXPECT_STREQ(lAtom[2].label, "H2");
    EXPECT_FLOAT_EQ(cCellX.a, 10.0f);
    EXPECT_FLOAT_EQ(cCellX.gamma, 90.0f);
    EXPECT_NEAR(lAtom[1].y, 0.076, 1e-6);
    EXPECT_NEAR(lAtom[2].y, -0.076, 1e-6);
    EXPECT_NEAR(lAtom[2].z, lAtom[1].z, 1e-6);
}

// GAMESS reads its group names in any case, the point-group name too, and
// its numbers as Fortran does (1.0D+00). A card of a basis by name with its
// scale factors (N31 6 1.0 1.0 1.0) reads as an atom line as well; after an
// atom of an input without a $BASIS group it is the card. Each input is
// read beside a grid header of a box of 10 Å from the origin.
TEST_F(MoleculeReaders, GamessInputsAreReadAsGamessReadsThem)
{
    const struct {
        const char *name, *text;
        std::vector<const char *> elements;
    } cases[] = {
        // As a structure builder writes methane: every name in lower case.
        {"methane", " $contrl coord=cart scftyp=rhf runtyp=optimize $end\n $basis gbasis=pm3 $end\n $data\n"
                    "methane\nc1\nC 6 5.0 5.0 5.0\nH 1 5.8 5.5 5.5\nH 1 4.0 5.5 5.0\nH 1 5.0 4.0 5.0\n"
                    "H 1 5.3 5.3 3.9\n $end\n",
         {"C", "H", "H", "H", "H"}},
        {"scale", " $CONTRL COORD=UNIQUE $END\n $DATA\nH2S\nC1\nS 16.0 5.0 5.0 5.1\n   N31 6 1.0 1.0 1.0 1.0\n\n"
                  "H 1.0 5.0 6.0 4.2\n   N31 6 1.0 1.0 1.0\n\nH 1.0 5.0 4.0 4.2\n   n31 6 1.2\n\n $END\n",
         {"S", "H", "H"}},
        // The first word is a free name, as the format's own examples name
        // atoms in full: the nuclear charge names the element (Carbon is no
        // calcium); a charge that is no whole number leaves it to the name.
        {"names", " $DATA\nnames\nC1\nHydrogen 1.0 5.0 5.0 5.0\nCarbon 6.0 6.0 5.0 5.0\nOXYGEN 8.0 7.2 5.0 5.0\n"
                  "Chlorine 17.0 5.0 6.7 5.0\nCl 17.5 5.0 3.3 5.0\n $END\n",
         {"H", "C", "O", "Cl", "Cl"}},
        {"fortran", " $DATA\nwater, STO-3G\nC1\nO 8.0D0 5.0D+00 5.0d0 0.51173D+01\n   S 3\n"
                    "     1 0.1307093214D+03 0.1543289673D+00\n     2 0.2380886605D+02 0.5353281423D+00\n"
                    "     3 0.6443608313D+01 0.4446345422D+00\n   L 1 1.0D0\n     1 0.5033151319D+01 "
                    "-0.9996722919D-01 0.1559162750D+00\n\nH 1.0 5.0 5.7572 4.5308\n   STO 3\n\n $END\n",
         {"O", "H"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(std::string(c.name) + ".inp", c.text);
        write(std::string(c.name) + ".mmp", "grid\n51 51 51\n0.0 0.0 0.0\n0.2 0.2 0.2\n");
        ASSERT_EQ(read(kGamess, path), 0) << out_;
        ASSERT_EQ(nAtom, static_cast<int>(c.elements.size()));
        for (int i = 0; i < nAtom; ++i) EXPECT_STREQ(lAtom[i].element, c.elements[i]) << i;
        EXPECT_NEAR(lAtom[0].x, 0.5, 1e-6);
    }
    EXPECT_NEAR(lAtom[0].z * 10.0, 5.1173, 1e-5);  // 0.51173D+01
}

// Without a $BASIS group each atom line of $DATA is followed by its basis,
// shell by shell or by name, and a blank line: the atoms are read and their
// basis lines passed over.
TEST_F(MoleculeReaders, GamessInputWithTheBasisAfterEachAtom)
{
    const char *files[] = {"water_shells.inp", "water_n31.inp"};
    const struct {
        const char *element, *label;
        double x, y, z;  // Å
    } atoms[] = {{"O", "O1", 0.0, 0.0, 0.1173}, {"H", "H1", 0.0, 0.7572, -0.4692}, {"H", "H2", 0.0, -0.7572, -0.4692}};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        ASSERT_EQ(read(kGamess, fixture(file)), 0) << out_;
        ASSERT_EQ(nAtom, 3);
        EXPECT_FLOAT_EQ(cCellX.a, 4.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(lAtom[i].element, atoms[i].element);
            EXPECT_STREQ(lAtom[i].label, atoms[i].label);
            // Fractions of the box of 4 Å whose corner is (-2, -2, -2).
            EXPECT_NEAR(lAtom[i].x * 4.0 - 2.0, atoms[i].x, 1e-5);
            EXPECT_NEAR(lAtom[i].y * 4.0 - 2.0, atoms[i].y, 1e-5);
            EXPECT_NEAR(lAtom[i].z * 4.0 - 2.0, atoms[i].z, 1e-5);
        }
        EXPECT_EQ(rebuild(), 3);
    }
}

// ---------------------------------------------------------------- hostile files

TEST_F(MoleculeReaders, HostileFilesAreRefusedWithAMessage)
{
    std::string many_pdb;
    for (int i = 0; i < 3001; ++i) many_pdb += pdb_atom(1, "C", i * 0.01, 0, 0, "1.00", " C");
    std::string many_ter = pdb_atom(1, "C", 0, 0, 0, "1.00", " C");
    for (int i = 0; i < 3001; ++i) many_ter += "TER    " + std::to_string(i + 2) + "\n";
    const struct {
        int format;
        const char *name;
        std::string text;
        const char *message;
    } cases[] = {
        {kChem3D, "big.cc1", "5000\nC 1 0 0 0 1\n", "Number of Atoms out of range"},
        {kChem3D, "trunc.cc1", "3\nC 1 0 0 0 1\n", "ends after 1 of its 3 atoms"},
        {kChem3D, "serial.cc1", "2\nC 1 0 0 0 1 7\nC 2 1 0 0 1 1\n", "outside 1..2"},
        {kChem3D, "neg.cc1", "2\nC 1 0 0 0 1 -4\nC 2 1 0 0 1 1\n", "outside 1..2"},
        {kChem3D, "nan.cc1", "1\nC 1 nan 0 0 1\n", "no finite coordinates"},
        {kMdl, "big.mol", "\n\n\n9e4  0\n", "Number of Atoms out of range"},
        {kMdl, "bonds.mol", "\n\n\n  19e4\n" + kMolC0, "MAX_NUM_OF_BONDS"},
        {kMdl, "pair.mol", "\n\n\n  2  1\n" + kMolC0 + kMolC1 + "  1  9  1\n", "outside 1..2"},
        {kMdl, "trunc.mol", "\n\n\n  2  2\n" + kMolC0 + kMolC1 + "  1  2  1\n",
         "ends after 1 of its 2 bonds"},
        {kMolda, "big.mld", "t\n99999\n", "Number of Atoms out of range"},
        {kMolda, "z.mld", "t\n1\n0 0 0 120\n0\n", "outside the element table"},
        {kMolda, "zneg.mld", "t\n1\n0 0 0 -3\n0\n", "outside the element table"},
        {kMolda, "bond.mld", "t\n2\n0 0 0 6\n1 0 0 6\n1\n0 2\n", "outside 1..2"},
        {kMolda, "trunc.mld", "t\n2\n0 0 0 6\n1 0 0 6\n3\n1 2\n", "ends after 1 of its 3 bonds"},
        {kPdb, "big.pdb", many_pdb, "nAtom=3001"},
        {kPdb, "ter.pdb", many_ter, "MAX_CHAIN_TERMINATORS"},
        {kPdb, "conect.pdb", pdb_atom(1, "C", 0, 0, 0, "1.00", " C") + "CONECT    1 9999\n", "serial 9999"},
        {kPdb, "central.pdb", pdb_atom(1, "C", 0, 0, 0, "1.00", " C") + "CONECT   -5    1\n", "serial -5"},
        // A serial that no atom record gives, where the position would name
        // an atom: the second atom, and the serial of a TER record.
        {kPdb, "gap.pdb", pdb_atom(500, "C", 0, 0, 0, "1.00", " C") + pdb_atom(501, "C", 1, 0, 0, "1.00", " C") +
             "CONECT  500    2\n", "CONECT record of serial 500 names serial 2"},
        {kPdb, "terserial.pdb", pdb_atom(1, "C", 0, 0, 0, "1.00", " C") + "TER       2\n" +
             pdb_atom(3, "C", 1, 0, 0, "1.00", " C") + "CONECT    2    1\n",
         "CONECT record of serial 2 names no atom of the file"},
        {kXyz, "big.xyz", "4000\nt\nC 0 0 0\n", "Number of Atoms out of range"},
        {kXyz, "trunc.xyz", "3\nt\nC 0 0 0\n", "ends after 1 of its 3 atoms"},
        {kCube, "big.cube", "t\nc\n 99999 0 0 0\n", "Number of Atoms out of range"},
        {kCube, "z.cube", "t\nc\n 1 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 200 0 0 0 0\n", "element table"},
        {kCube, "trunc.cube", "t\nc\n 2 0 0 0\n 2 1 0 0\n 2 0 1 0\n 2 0 0 1\n 6 0 0 0 0\n", "ends after 1"},
        {kCube, "axes.cube", "t\nc\n 1 0 0 0\n 2 1 0 0\n", "no grid axis 2"},
        {kCube, "flat.cube", "t\nc\n 1 0 0 0\n 0 1 0 0\n 2 0 1 0\n 2 0 0 1\n 6 0 0 0 0\n", "without volume"},
        {kGamess, "nodata.inp", " $CONTRL $END\n", "no $DATA"},
        // An atom line of fewer than three coordinates is not taken with a
        // made-up value; its line is named.
        {kMolda, "short.mld", "nonsense here\n1 2 3\n", "Line 2 of the MOLDA file is an atom line of fewer than three"},
        {kMolda, "word.mld", "t\n2\n0 0 0 6\n1 x 0 6\n0\n", "Line 4 of the MOLDA file is an atom line"},
        {kMolda, "crlf.mld", "t\r\n\r\n2\r\n0 0 0 6\r\n1 0\r\n", "Line 5 of the MOLDA file is an atom line"},
        {kMolda, "cr.mld", "t\r2\r0 0 0 6\r1 0\r", "Line 4 of the MOLDA file is an atom line"},
        {kXyz, "short.xyz", "2\nt\nC 0 0 0\nC 1.0 2.0\n", "Line 4 of the XYZ file is an atom line of fewer"},
        {kXyz, "alone.xyz", "1\nt\nC\n", "Line 3 of the XYZ file is an atom line"},
        {kChem3D, "short.cc1", "1\nC 1 1.0 2.0\n", "Line 2 of the Chem3D file is an atom line of fewer"},
        {kChem3D, "word.cc1", "2\nC 1 0 0 0 1\nC 2 1.0 y 0 1\n", "Line 3 of the Chem3D file is an atom line"},
        {kGamess, "short.inp", " $DATA\nt\nC1\nC 6.0 0 0 0\nC 6.0 1.0 2.0\n $END\n",
         "Line 5 of the GAMESS input is an atom line of fewer"},
        {kGamess, "name.inp", " $DATA\nt\nC1\nC\n $END\n", "Line 4 of the GAMESS input is an atom line"},
        // A basis card is read only after its atom line, and a shell holds
        // the primitives it announces.
        {kGamess, "first.inp", " $DATA\nt\nC1\nS 3\n $END\n", "Line 4 of the GAMESS input is an atom line"},
        {kGamess, "blank.inp", " $DATA\nt\nC1\nH 1.0 0 0 0\n N21 3\n\n N21 3\n $END\n",
         "Line 7 of the GAMESS input is an atom line"},
        {kGamess, "shell.inp", " $DATA\nt\nC1\nH 1.0 0 0 0\n S 3\n 1 3.4 0.15\n 2 0.62 0.53\n\n $END\n",
         "Line 8 of the GAMESS input is not the next primitive of a shell in the basis of atom 1"},
        {kGamess, "card.inp", " $DATA\nt\nC1\nH 1.0 0 0 0\n S 1\n 1 3.4 0.15\n 2 0.62 0.53\n\n $END\n",
         "Line 7 of the GAMESS input is neither an atom line nor a card of the basis of atom 1"},
        {kGamess, "count.inp", " $DATA\nt\nC1\nH 1.0 0 0 0\n S 4294967299\n 1 3.4 0.15\n\n $END\n",
         "number of Gaussians 4294967299 lies outside the range of its field"},
        // A point group GAMESS does not know, or without its axis order, and
        // a frame placed by points of its own, which the reader does not
        // follow: refused, not read as the unique atoms alone.
        {kGamess, "c2v.inp", " $DATA\nt\nC2V\n\nO 8.0 0 0 0\n $END\n",
         "Line 3 of the GAMESS input names no point group of GAMESS: C2V"},
        {kGamess, "naxis.inp", " $DATA\nt\nCNV\n\nO 8.0 0 0 0\n $END\n",
         "Line 3 of the GAMESS input names no point group of GAMESS: CNV"},
        {kGamess, "naxis9.inp", " $DATA\nt\nDNH 9\n\nO 8.0 0 0 0\n $END\n",
         "Line 3 of the GAMESS input names no point group of GAMESS: DNH 9"},
        {kGamess, "frame.inp", " $DATA\nt\nCNV 2\n0.0 0.0 0.0 0.0 0.0 1.0\nO 8.0 0 0 0\n $END\n",
         "Line 4 of the GAMESS input places the frame of point group CNV 2 by points of its own"},
        // An image that falls on an atom of another element.
        {kGamess, "clash.inp", " $DATA\nt\nCS\n\nO 8.0 0 0 0.5\nH 1.0 0 0 -0.5\n $END\n",
         "Atom 2 (H) of the GAMESS input falls by the point group on an atom of another element"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.format, write(c.name, c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(WinStream, nullptr);
    }
    // With its grid header beside it the GAMESS input is still refused for
    // its short atom line, not read with a made-up z.
    write("short.mmp", "h\n10 10 10\n0 0 0\n1 1 1\n");
    EXPECT_EQ(read(kGamess, dir_ + "/short.inp"), -1);
    EXPECT_NE(out_.find("Line 5 of the GAMESS input is an atom line of fewer"), std::string::npos) << out_;
}

// A neighbour list beyond its 70 entries keeps 70, with the named limit.
TEST_F(MoleculeReaders, NeighbourListsStopAtTheirCapacity)
{
    std::string text = "crowded\n72\n0 0 0 6\n";
    for (int j = 1; j <= 71; ++j) text += std::to_string(j) + " 0 0 1\n";
    text += "71\n";
    for (int j = 2; j <= 72; ++j) text += "1 " + std::to_string(j) + "\n";
    ASSERT_EQ(read(kMolda, write("crowded.mld", text)), 0) << out_;
    EXPECT_NE(out_.find("MAX_NEIGHBOURS"), std::string::npos) << out_;
    EXPECT_EQ(m[0].nnb, MAX_NEIGHBOURS);
    EXPECT_EQ(m[0].nb[MAX_NEIGHBOURS - 1], MAX_NEIGHBOURS);
}

TEST_F(MoleculeReaders, GamessGridHeaderMustGiveABox)
{
    const std::string path = write("g.inp", " $DATA\nt\nC1\nC 6.0 0 0 0\n $END\n");
    const struct {
        const char *header, *message;
    } cases[] = {{"h\n10 10\n", "no grid counts"}, {"h\n10 10 10\n0 0 0\n0 0.1 0.1\n", "without volume"}};
    for (const auto &c : cases) {
        write("g.mmp", c.header);
        EXPECT_EQ(read(kGamess, path), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
    }
    write("g.mmp", "h\n10 10 10\n0 0 0\n1 1 1\n");
    ASSERT_EQ(read(kGamess, path), 0) << out_;
    EXPECT_EQ(nAtom, 1);
    // A grid that runs down an axis from its origin gives the box of the same
    // grid stored upward from its low end (ten points: nine steps). Where the
    // steps make a right-handed frame the density viewer keeps the file's
    // order, so along each downward axis the fractions run down as its
    // points do; a left-handed frame (one axis down) it mirrors to the grid
    // stored upward.
    const std::string moved = write("m.inp", " $DATA\nt\nC1\nC 6.0 0.25 0.5 0.75\n $END\n");
    write("m.mmp", "h\n10 10 10\n0 0 0\n0.1 0.1 0.1\n");
    ASSERT_EQ(read(kGamess, moved), 0) << out_;
    EXPECT_NEAR(cCellX.a, 0.9, 1e-6);
    const float up[3] = {lAtom[0].x, lAtom[0].y, lAtom[0].z};
    EXPECT_NEAR(up[0], 0.25 / 0.9, 1e-6);
    write("m.mmp", "h\n10 10 10\n0.9 0 0.9\n-0.1 0.1 -0.1\n");
    ASSERT_EQ(read(kGamess, moved), 0) << out_;
    EXPECT_NEAR(lAtom[0].x, 1.0f - up[0], 1e-6);
    EXPECT_NEAR(lAtom[0].y, up[1], 1e-6);
    EXPECT_NEAR(lAtom[0].z, 1.0f - up[2], 1e-6);
    write("m.mmp", "h\n10 10 10\n0 0 0.9\n0.1 0.1 -0.1\n");
    ASSERT_EQ(read(kGamess, moved), 0) << out_;
    EXPECT_NEAR(lAtom[0].x, up[0], 1e-6);
    EXPECT_NEAR(lAtom[0].y, up[1], 1e-6);
    EXPECT_NEAR(lAtom[0].z, up[2], 1e-6);
}

}  // namespace
