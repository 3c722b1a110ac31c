// XSF, WIEN2k struct and ASSE, SCAT and MXDORTO, and VASP readers: sections
// and keywords, units, lattice centring, molecule boxes (atoms off the faces,
// no zero edge, the same atoms after a scene-file round trip), element rows
// checked before use, and hostile files refused with a message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "shell_services.h"
#include "reader_test.h"
#include "test_env.h"

namespace {

class DftReaders : public ReaderTest {
protected:
};

std::string fixture(const char *name) { return std::string(TEST_FIXTURES_DIR) + "dft/" + name; }

bool inside_open_box(const atomtypetag &a)
{
    for (float c : {a.x, a.y, a.z})
        if (!(c > 0.0f && c < 1.0f)) return false;
    return true;
}

// Saves the structure as a scene file, reads it back and rebuilds: the
// displayed atom count must not change.
void expect_scene_round_trip(DftReaders *t, const std::string &path, int before)
{
    char p[512];
    std::snprintf(p, sizeof p, "%s", path.c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(save_data(p), 0);
    fileID = 0;
    ASSERT_EQ(readdata(0, p, 0), 0);
    load_data(1);
    testing::internal::GetCapturedStdout();
    (void)t;
    EXPECT_EQ(nXYZ, before);
}

// ---------------------------------------------------------------- XSF

TEST_F(DftReaders, XsfSectionsFollowTheKeywords)
{
    struct Case {
        const char *text;
        int atoms;
        float a, x;
    } cases[] = {
        // orthogonal vectors: a b c 4 5 6, the atom at the centre
        {"CRYSTAL\nPRIMVEC\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD\n1 1\n8 2.0 2.5 3.0\n", 1, 4.0f, 0.5f},
        // PRIMVEC wins over CONVVEC; comment and blank lines are no copy lines
        {"# comment\n\nPRIMVEC\n4 0 0\n0 5 0\n0 0 6\nCONVVEC\n8 0 0\n0 10 0\n0 0 12\nPRIMCOORD\n1 1\n8 1.0 0 0\n",
         1, 4.0f, 0.25f},
        // CONVVEC and CONVCOORD alone
        {"CONVVEC\n8 0 0\n0 10 0\n0 0 12\nCONVCOORD\n1 1\n8 2.0 0 0\n", 1, 8.0f, 0.25f},
        // PRIMVEC with CONVCOORD only: no section qualifies, so no atom is
        // read and the file is refused
        {"PRIMVEC\n4 0 0\n0 5 0\n0 0 6\nCONVCOORD\n1 1\n8 2.0 0 0\n", 0, 4.0f, 0.0f},
        // an animated file gives its first step
        {"ANIMSTEPS 2\nPRIMVEC 1\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD 1\n1 1\n8 2.0 0 0\n"
         "PRIMVEC 2\n5 0 0\n0 5 0\n0 0 6\nPRIMCOORD 2\n1 1\n8 1.0 0 0\n",
         1, 4.0f, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.atoms == 0) {
            EXPECT_EQ(read(18, write("s.xsf", c.text)), -1);
            EXPECT_NE(out_.find("holds no atoms"), std::string::npos) << out_;
            EXPECT_EQ(nAtom, 0);
            continue;
        }
        ASSERT_EQ(read(18, write("s.xsf", c.text)), 0) << out_;
        EXPECT_EQ(nAtom, c.atoms);
        EXPECT_NEAR(cCellX.a, c.a, 1e-5);
        EXPECT_FLOAT_EQ(cCellX.alpha, 90.0f);
        EXPECT_NEAR(lAtom[0].x, c.x, 1e-6);
        EXPECT_STREQ(lAtom[0].element, "O");
        EXPECT_EQ(nPos, 1);
    }
    ASSERT_EQ(read(18, write("s.xsf", "PRIMVEC\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD\n1 1\n8 2.0 2.5 3.0\n")), 0);
    EXPECT_NEAR(lAtom[0].y, 0.5f, 1e-6);
    EXPECT_NEAR(lAtom[0].z, 0.5f, 1e-6);
}

TEST_F(DftReaders, XsfMoleculeBoxKeepsAtomsOffTheFaces)
{
    const std::string path = write("m.xsf",
                                   "MOLECULE\nATOMS\n6 0.0 0.0 0.0\n1 1.09 0.0 0.0\n1 -0.36 1.03 0.0\n"
                                   "1 -0.36 -0.51 0.89\n1 -0.36 -0.51 -0.89\n");
    ASSERT_EQ(read(18, path), 0) << out_;
    ASSERT_EQ(nAtom, 5);
    const char *labels[] = {"C1", "H1", "H2", "H3", "H4"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(lAtom[i].label, labels[i]);
        EXPECT_TRUE(inside_open_box(lAtom[i])) << i;
    }
    // the largest shifted coordinate is 0.89 + 0.89 (z)
    EXPECT_NEAR(cCellX.a, 1.78f * 1.5001f, 1e-4);
    EXPECT_EQ(cCellX.a, cCellX.c);
    const int shown = rebuild();
    EXPECT_EQ(shown, 5);
    expect_scene_round_trip(this, dir_ + "/m.tko", shown);
}

TEST_F(DftReaders, XsfSymbolLinesAndDegenerateMolecules)
{
    // after a symbol line the lines are symbol lines, but a word of digits
    // alone stays an atomic number (xcrysden's own ANIMsymb.axsf mixes them)
    ASSERT_EQ(read(18, write("s.xsf", "ATOMS\nC 0 0 0\n8 1.2 0 0\nH2 0 1 0\n")), 0);
    EXPECT_STREQ(lAtom[0].element, "C");
    EXPECT_STREQ(lAtom[1].element, "O");
    EXPECT_STREQ(lAtom[2].element, "H");
    ASSERT_EQ(read(18, write("s.xsf", "PRIMVEC\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD\n2 1\nC 0 0 0\n8 1 0 0\n")), 0);
    EXPECT_STREQ(lAtom[1].element, "O");
    // one atom at the origin: a finite box, no NaN
    ASSERT_EQ(read(18, write("s.xsf", "ATOMS\n6 0 0 0\n")), 0) << out_;
    EXPECT_GT(cCellX.a, 0.0f);
    EXPECT_TRUE(std::isfinite(cCellX.a));
    EXPECT_TRUE(inside_open_box(lAtom[0]));
    rebuild();
    // a file without atoms is refused, and leaves the empty structure with
    // its unit cube
    for (const char *text : {"", "ANIMSTEPS 3\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read(18, write("s.xsf", text)), -1);
        EXPECT_NE(out_.find("holds no atoms"), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
        EXPECT_FLOAT_EQ(cCellX.a, 1.0f);
    }
    // an atomic number that no row holds gives no element: the file is
    // refused, naming the atom
    EXPECT_EQ(read(18, write("s.xsf", "ATOMS\n250 0 0 0\n-7 1 0 0\n")), -1);
    EXPECT_NE(out_.find("Atom 1 has no element"), std::string::npos) << out_;
}

TEST_F(DftReaders, XsfHostileFilesAreRefused)
{
    struct Case {
        const char *text, *message;
    } cases[] = {
        {"PRIMVEC\n1 0 0\n2 0 0\n0 0 1\nPRIMCOORD\n1 1\n8 0 0 0\n", "span no cell volume"},
        {"PRIMVEC\n0 0 0\n0 1 0\n0 0 1\nPRIMCOORD\n1 1\n8 0 0 0\n", "span no cell volume"},
        {"PRIMVEC\n1 0 0\n0 1 0\n", "incomplete"},
        {"PRIMVEC\n1 0 0\n0 1 0\n0 0 1\nPRIMCOORD\n3001 1\n8 0 0 0\n", "MAX_ATOMS_IN_ASYMM=3000"},
        {"PRIMVEC\n1 0 0\n0 1 0\n0 0 1\nPRIMCOORD\n2147483647 1\n8 0 0 0\n", "MAX_ATOMS_IN_ASYMM=3000"},
        {"PRIMVEC\n1 0 0\n0 1 0\n0 0 1\nPRIMCOORD\n-4 1\n", "atom count"},
        {"PRIMVEC\n1 0 0\n0 1 0\n0 0 1\nPRIMCOORD\n3 1\n8 0 0 0\n", "announces 3 atoms"},
        {"ATOMS\n6 0 0 0\n6 zero 0 0\n", "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(18, write("h.xsf", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
    std::string many = "ATOMS\n";
    for (int i = 0; i < 3001; ++i) many += "6 " + std::to_string(i) + " 0 0\n";
    EXPECT_EQ(read(18, write("h.xsf", many)), -1);
    EXPECT_NE(out_.find("MAX_ATOMS_IN_ASYMM"), std::string::npos);
}

// ---------------------------------------------------------------- WIEN2k

// A struct file of the newer layout; `blocks` are the atom blocks.
std::string struct_file(const char *lattice, int count, const char *cell, const std::string &blocks)
{
    char head[256];
    std::snprintf(head, sizeof head, "test structure   \n%-4sLATTICE,NONEQUIV.ATOMS:%3d\nMODE OF CALC=RELA\n%s\n",
                  lattice, count, cell);
    return head + blocks;
}

// One atom block: the first position line, the multiplicity line, the
// further positions, the name line with Z and the three rotation lines.
std::string struct_atom(int mult, const std::string &positions, const char *name, int z)
{
    const std::size_t first = positions.find('\n') + 1;
    char b[256];
    std::snprintf(b, sizeof b, "          MULT=%2d          ISPLIT= 8\n", mult);
    char n[128];
    std::snprintf(n, sizeof n, "%-10s NPT=  781  R0=0.00005000 RMT=    2.0000   Z: %3d.0\n", name, z);
    return positions.substr(0, first) + b + positions.substr(first) + n +
           "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
           "                     0.0000000 1.0000000 0.0000000\n"
           "                     0.0000000 0.0000000 1.0000000\n";
}

std::string pos(double x, double y, double z)
{
    char b[96];
    std::snprintf(b, sizeof b, "ATOM  -1: X=%10.8f Y=%10.8f Z=%10.8f\n", x, y, z);
    return b;
}

TEST_F(DftReaders, WienLatticesAndUnits)
{
    const char *cell = "  7.558904  7.558904  7.558904 90.000000 90.000000 90.000000";
    // P: bohr to Angstrom, title without trailing blanks, labels per element
    std::string ti4 = pos(0, 0, 0) + pos(0.5, 0.5, 0) + pos(0.5, 0, 0.5) + pos(0, 0.5, 0.5);
    ASSERT_EQ(read(17, write("p.struct", struct_file("P", 2, cell,
                                                     struct_atom(4, ti4, "Ti", 22) +
                                                         struct_atom(1, pos(0.5, 0.5, 0.5), "O", 8)))),
              0)
        << out_;
    EXPECT_STREQ(Title, "test structure");
    EXPECT_NEAR(cCellX.a, 7.558904 * 0.52917701, 1e-5);
    ASSERT_EQ(nAtom, 5);
    EXPECT_STREQ(lAtom[3].label, "Ti4");
    EXPECT_STREQ(lAtom[3].element, "Ti");
    EXPECT_STREQ(lAtom[4].label, "O1");
    EXPECT_EQ(nPos, 1);

    struct Case {
        const char *lattice;
        int ops;
        float t[3];  // translation of the first centring copy
    } cases[] = {{"F", 4, {0, 0.5f, 0.5f}}, {"B", 2, {0.5f, 0.5f, 0.5f}}, {"CXZ", 2, {0.5f, 0, 0.5f}},
                 {"CYZ", 2, {0, 0.5f, 0.5f}}, {"CXY", 2, {0.5f, 0.5f, 0}}, {"H", 1, {0, 0, 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lattice);
        ASSERT_EQ(read(17, write("c.struct", struct_file(c.lattice, 1, cell,
                                                         struct_atom(1, pos(0.1, 0.2, 0.3), "Si", 14)))),
                  0)
            << out_;
        EXPECT_EQ(cCellX.lattice, 'P');
        ASSERT_EQ(nPos, c.ops);
        for (int k = 0; k < 3 && c.ops > 1; ++k) EXPECT_FLOAT_EQ(sPos[1].t[k], c.t[k]);
    }
    EXPECT_FLOAT_EQ(cCellX.gamma, 120.0f);  // H
}

TEST_F(DftReaders, WienRhombohedralAndShortCellLine)
{
    const char *cell = "  8.989430  8.989430 24.543200 90.000000 90.000000 90.000000";
    ASSERT_EQ(read(17, write("r.struct", struct_file("R", 1, cell,
                                                     struct_atom(2, (pos(0.35, 0.35, 0.35) + pos(0.85, 0.85, 0.85)),
                                                                 "Al", 13)))),
              0)
        << out_;
    EXPECT_FLOAT_EQ(cCellX.gamma, 120.0f);
    EXPECT_EQ(nPos, 3);
    EXPECT_NEAR(sPos[1].t[0], 2.0f / 3.0f, 1e-6);
    EXPECT_NEAR(sPos[2].t[2], 2.0f / 3.0f, 1e-6);
    // (x, x, x) lies on the threefold axis: (0, 0, x) in hexagonal axes
    EXPECT_NEAR(lAtom[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(lAtom[0].z, 0.35f, 1e-6);
    EXPECT_NEAR(lAtom[1].z, 0.85f, 1e-6);

    // a structure with other angles first: a cell line with a, b, c alone
    // must not keep them
    ASSERT_EQ(read(17, write("t.struct", struct_file("P", 1, "  9.000000  9.000000  9.000000 60.000000 70.000000 80.000000",
                                                     struct_atom(1, pos(0, 0, 0), "Te", 52)))),
              0);
    ASSERT_EQ(read(17, write("t.struct", struct_file("P", 1, " 9.4100000 9.4100000 11.19900",
                                                     struct_atom(1, pos(0, 0, 0), "Te", 52)))),
              0);
    EXPECT_FLOAT_EQ(cCellX.alpha, 90.0f);
    EXPECT_FLOAT_EQ(cCellX.beta, 90.0f);
    EXPECT_FLOAT_EQ(cCellX.gamma, 90.0f);
}

TEST_F(DftReaders, WienHostileFilesAreRefused)
{
    const char *cell = "  7.558904  7.558904  7.558904 90.000000 90.000000 90.000000";
    const std::string one = struct_atom(1, pos(0, 0, 0), "Ti", 22);
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {struct_file("P", 2, cell, one), "ends inside the block of atom 2"},
        {struct_file("P", 1, cell, one.substr(0, one.find("MULT") + 8)), "ends inside"},
        {struct_file("P", 1, cell, struct_atom(3001, pos(0, 0, 0), "Ti", 22)), "MAX_ATOMS_IN_ASYMM=3000"},
        {struct_file("P", 1, cell, struct_atom(-5, pos(0, 0, 0), "Ti", 22)), "multiplicity"},
        {struct_file("P", 1, "  0.000000  7.000000  7.000000 90.000000 90.000000 90.000000", one), "no cell volume"},
        {struct_file("P", 1, "  7.000000  7.000000  7.000000 90.000000 90.000000180.000000", one), "no cell volume"},
        {"title only\n", "ends before its cell line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(17, write("h.struct", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
    }
    // element rows are looked up only for atomic numbers of the table; an
    // atom without one has no element, and the file is refused at its Z line
    for (int z : {0, 97, 999}) {
        EXPECT_EQ(read(17, write("z.struct", struct_file("P", 1, cell, struct_atom(1, pos(0, 0, 0), "Xx", z)))),
                  -1);
        EXPECT_NE(out_.find("no atomic number of the element table"), std::string::npos);
        EXPECT_NE(out_.find("Atom 1 has no element: line 7 of the file gives it none: Xx "), std::string::npos)
            << out_;
    }
}

TEST_F(DftReaders, AsseBlocks)
{
    ASSERT_EQ(read(20, write("a.asse", "lattice\n type H\n alat 4.0 4.0 6.0\n end\n"
                                       "atoms\n# comment\n O1 xyz 2.0 0.0 0.0\n fe frac 0.5 0.5 0.5\n end\n")),
              0)
        << out_;
    EXPECT_STREQ(Title, "ASSE file");
    EXPECT_FLOAT_EQ(cCellX.gamma, 120.0f);
    EXPECT_EQ(nPos, 1);
    EXPECT_NEAR(cCellX.a, 4.0 * 0.52917701, 1e-5);
    ASSERT_EQ(nAtom, 2);
    EXPECT_FLOAT_EQ(lAtom[0].x, 0.5f);
    EXPECT_STREQ(lAtom[0].element, "O");
    EXPECT_STREQ(lAtom[1].element, "Fe");
    EXPECT_STREQ(lAtom[1].label, "Fe1");

    ASSERT_EQ(read(20, write("a.asse", "LATTICE\n TYPE CYZ\n ALAT 5 6 7\n ANGLE 90 90 90\nEND\n"
                                       "ATOMS\n Si frac 0.1 0.2 0.3\nEND\n")),
              0);
    ASSERT_EQ(nPos, 2);
    EXPECT_FLOAT_EQ(sPos[1].t[0], 0.0f);
    EXPECT_FLOAT_EQ(sPos[1].t[1], 0.5f);
    EXPECT_EQ(cCellX.lattice, 'P');

    // no atoms block: a cell without atoms is no structure
    EXPECT_EQ(read(20, write("a.asse", "lattice\n alat 5 5 5\nend\n")), -1);
    EXPECT_NE(out_.find("holds no atoms"), std::string::npos) << out_;
    EXPECT_EQ(nAtom, 0);
}

TEST_F(DftReaders, AsseFailuresAreReported)
{
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"atoms\n O1 xyz 2.0 0 0\nend\nlattice\n alat 4 4 4\nend\n", "before the cell lengths"},
        {"lattice\n alat 4 4 4\nend\natoms\n O1 frac 0.5\nend\n", "no atom line"},
        {"atoms\n O1 frac 0.5 0.5 0.5\nend\n", "no cell volume"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(20, write("h.asse", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
    std::string many = "lattice\n alat 4 4 4\nend\natoms\n";
    for (int i = 0; i < 3001; ++i) many += " C frac 0.1 0.2 0.3\n";
    EXPECT_EQ(read(20, write("h.asse", many + "end\n")), -1);
    EXPECT_NE(out_.find("MAX_ATOMS_IN_ASYMM"), std::string::npos);
}

// ---------------------------------------------------------------- SCAT, MXDORTO

TEST_F(DftReaders, ScatMoleculeWithoutCompanion)
{
    // x from -2 to 2: 1.2 x 4 = 4.8 A, x from 1/12 to 11/12; y and z are
    // widened so that the images stay beyond the bond search
    def_mol_bond = 0.1f;
    ASSERT_EQ(read(21, write("mol.f01", "head\n 8 1 -2.0 0 0\n 8 1 2.0 1 0\n26 1 0.0 0 1\n---\n 0 Unit\n")), 0) << out_;
    ASSERT_EQ(nAtom, 3);
    EXPECT_NEAR(cCellX.a, 4.8f, 1e-5);
    EXPECT_NEAR(cCellX.b, 1.6f, 1e-5);
    EXPECT_NEAR(lAtom[0].x, 1.0f / 12.0f, 1e-6);
    EXPECT_NEAR(lAtom[1].x, 11.0f / 12.0f, 1e-6);
    EXPECT_NEAR(lAtom[1].y, 0.8125f, 1e-6);
    def_mol_bond = 2.0f;
    def_search_bond = 1;
    EXPECT_STREQ(lAtom[0].label, "O1");
    EXPECT_STREQ(lAtom[1].label, "O2");
    EXPECT_STREQ(lAtom[2].label, "Fe1");
    EXPECT_EQ(nXYZ, 3);
    EXPECT_EQ(m[2].state, 'y');

    // the water fixture: bohr flag 0, a flat molecule (x = 0 for every atom)
    ASSERT_EQ(read(21, fixture("water.f01")), 0) << out_;
    EXPECT_GT(cCellX.a, 0.0f);
    for (int i = 0; i < nAtom; ++i) EXPECT_TRUE(inside_open_box(lAtom[i])) << i;
    const int shown = rebuild();
    EXPECT_EQ(shown, 3);
    expect_scene_round_trip(this, dir_ + "/water.tko", shown);

    // a single atom at the origin, bohr units
    ASSERT_EQ(read(21, write("one.f01", "head\n 6 1 0 0 0\n-\n 1 Unit\n")), 0) << out_;
    EXPECT_TRUE(std::isfinite(cCellX.a));
    EXPECT_GT(cCellX.a, 0.0f);
    EXPECT_FLOAT_EQ(lAtom[0].x, 0.5f);
}

TEST_F(DftReaders, ScatCompanionCell)
{
    write("cell.C04D", "1 1 1\n10.0 10.0 10.0\n2.0 2.0 2.0\n");
    ASSERT_EQ(read(21, write("cell.f01", "head\n 8 1 2.0 2.0 2.0\n-\n 1 Unit\n")), 0) << out_;
    EXPECT_NEAR(cCellX.a, 10.0f * 0.52917701f, 1e-5);
    EXPECT_NEAR(lAtom[0].x, 0.5f, 1e-6);

    write("bad.C04D", "1 1 1\n0 10.0 10.0\n0 0 0\n");
    EXPECT_EQ(read(21, write("bad.f01", "head\n 8 1 2.0 2.0 2.0\n-\n 1 Unit\n")), -1);
    EXPECT_NE(out_.find("gives no cell"), std::string::npos);
}

TEST_F(DftReaders, ScatLimitsAndHostileLines)
{
    std::string list = "head\n";
    for (int i = 0; i < 3000; ++i) list += " 6 1 " + std::to_string(i % 17) + " " + std::to_string(i / 17) + " 0\n";
    ASSERT_EQ(read(21, write("big.f01", list + "-\n 0 Unit\n")), 0) << out_;
    EXPECT_EQ(nAtom, 3000);
    EXPECT_EQ(read(21, write("big.f01", list + " 6 1 0 0 0\n-\n 0 Unit\n")), -1);
    EXPECT_NE(out_.find("MAX_ATOMS_IN_ASYMM=3000"), std::string::npos);

    struct Case {
        const char *text, *message;
    } cases[] = {
        {"head\n 6 1 0 0 0\n", "ends before the '-' line"},
        {"", "is empty"},
        {"head\n 6 1 zero 0 0\n-\n", "no atom line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(21, write("h.f01", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
    }
    // atomic numbers outside the table index no row: the atoms have no
    // element, and the file is refused at the first of them
    EXPECT_EQ(read(21, write("z.f01", "head\n 6 1 0 0 0\n 4000 1 1 0 0\n-1 1 0 1 0\n 0 1 1 1 0\n-\n")), -1);
    EXPECT_NE(out_.find("names no unit"), std::string::npos);
    EXPECT_NE(out_.find("Atom 2 has no element: line 3 of the file gives it none:  4000 1 1 0 0"), std::string::npos)
        << out_;
}

TEST_F(DftReaders, MxdortoKindsAndCell)
{
    ASSERT_EQ(read(22, fixture("file07.dat")), 0) << out_;
    EXPECT_STREQ(Title, "FeO test");
    EXPECT_FLOAT_EQ(cCellX.alpha, 90.0f);
    EXPECT_FLOAT_EQ(cCellX.gamma, 90.0f);
    EXPECT_FLOAT_EQ(cCellX.a, 4.0f);
    ASSERT_EQ(nAtom, 5);
    EXPECT_STREQ(lAtom[0].element, "Fe");
    EXPECT_STREQ(lAtom[1].label, "Fe2");
    EXPECT_STREQ(lAtom[4].label, "O3");
    EXPECT_FLOAT_EQ(lAtom[1].x, 0.5f);
    EXPECT_EQ(tAtom, 2);
    EXPECT_STREQ(AtomT[0].element, "Fe");
    EXPECT_GT(rebuild(), 5);
}

TEST_F(DftReaders, MxdortoFailuresAreReported)
{
    const std::string tail = "l5\nl6\nl7\n1.0 4.0 5.0 6.0 90 90 90\nl9\n";
    std::string many_kinds = "t\n100 100\n";
    for (int i = 0; i < 100; ++i) many_kinds += "C ";
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"t\n3 2\nFE O\n2 2\n" + tail + "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n", "add up to 4"},
        {"t\n2 2\nFE\n", "names 1 of its 2"},
        {"t\n3 2\nFE O\n2 1\n" + tail + "0 0 0\n0.5 0.5 0.5\n", "ends after 2 of its 3"},
        {"t\n3001 1\nC\n3001\n", "MAX_ATOMS_IN_ASYMM=3000"},
        {many_kinds + "\n", "MAX_ATOM_TYPES=99"},
        {"t\n1 1\nC\n1\nl5\nl6\nl7\nnot a cell\n", "gives no cell"},
        {"t\n1 1\nC\n1\n" + tail + "x y z\n", "gives no position"},
        {"", "is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(22, write("file07.dat", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
}

// ---------------------------------------------------------------- VASP

const char kPotcar[] =
    " vasp.5 header\n POTCAR:    PAW_PBE Fe_pv 06Sep2000\n POTCAR:    PAW_PBE Fe_pv 06Sep2000\n"
    " POTCAR:    PAW_PBE O 08Apr2002\n POSCAR: x\n POTCAR:    PAW_PBE Zr 08Apr2002\n";

TEST_F(DftReaders, VaspFourWithCompanion)
{
    write("feo.out", kPotcar);
    ASSERT_EQ(read(16, write("feo.vasp", "FeO\n2.0\n4 0 0\n0 5 0\n0 0 6\n2 3\nDirect\n"
                                         "0 0 0\n0.5 0.5 0.5\n0.5 0 0\n0 0.5 0\n0 0 0.5\n")),
              0)
        << out_;
    EXPECT_STREQ(Title, "FeO");
    EXPECT_FLOAT_EQ(cCellX.a, 8.0f);
    EXPECT_FLOAT_EQ(cCellX.c, 12.0f);
    EXPECT_FLOAT_EQ(cCellX.beta, 90.0f);
    ASSERT_EQ(nAtom, 5);
    const char *labels[] = {"Fe1", "Fe2", "O1", "O2", "O3"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(lAtom[i].label, labels[i]);
    EXPECT_EQ(nPos, 1);

    // without the companion the file cannot name its elements
    EXPECT_EQ(read(16, write("lone.vasp", "x\n1.0\n4 0 0\n0 5 0\n0 0 6\n1\nDirect\n0 0 0\n")), -1);
    EXPECT_NE(out_.find("lone.out) was not opened"), std::string::npos) << out_;
    // three counts for the three POTCAR lines: each kind its own element,
    // Fe in two kinds
    ASSERT_EQ(read(16, write("feo.vasp", "x\n1.0\n4 0 0\n0 5 0\n0 0 6\n1 1 2\nDirect\n0 0 0\n0.5 0 0\n0 0.5 0\n0 0 0.5\n")),
              0)
        << out_;
    ASSERT_EQ(nAtom, 4);
    const char *own[] = {"Fe1", "Fe2", "O1", "O2"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(lAtom[i].label, own[i]);
    EXPECT_FLOAT_EQ(lAtom[1].x, 0.5f);
    // counts that do not match the companion's elements
    EXPECT_EQ(read(16, write("feo.vasp", "x\n1.0\n4 0 0\n0 5 0\n0 0 6\n1 1 1 1\nDirect\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n")),
              -1);
    EXPECT_NE(out_.find("4 atom counts for 2 elements"), std::string::npos) << out_;
}

// The POTCAR lines of the companion are the kinds of the counts when there
// are as many of them, or one more that repeats the first (the listing
// repeats the first species before its details); otherwise the distinct
// elements are, and a companion that names more elements than the file has
// counts is not the file's: refused, not read with a guess of which
// elements the counts belong to.
TEST_F(DftReaders, VaspCompanionKindsFollowTheCounts)
{
    struct Case {
        std::vector<const char *> potentials;
        std::vector<int> counts;
        const char *labels;   // of the atoms read, or nullptr
        const char *refusal;  // the console text of a refusal
    } cases[] = {
        {{"Fe_pv", "Fe_pv", "O"}, {2, 3}, "Fe1 Fe2 O1 O2 O3", nullptr},
        {{"Fe", "O", "Fe"}, {1, 2}, "Fe1 O1 O2", nullptr},
        {{"Ni", "O", "Ni"}, {1, 1, 1}, "Ni1 O1 Ni2", nullptr},
        {{"Ni", "O", "Ni", "Ni"}, {1, 1, 1}, "Ni1 O1 Ni2", nullptr},
        {{"Ni", "O", "Ni"}, {1, 1}, "Ni1 O1", nullptr},
        {{"Fe", "O", "Ni"}, {2, 2}, nullptr, "gives 2 atom counts for 3 elements"},
        {{"Fe", "O", "Ni", "Co"}, {1, 1, 1}, nullptr, "gives 3 atom counts for 4 elements"},
        // two lines more than the counts, the last repeating the first
        {{"Ni", "O", "Co", "Ni"}, {1, 1}, nullptr, "gives 2 atom counts for 3 elements"},
        {{"Fe"}, {1, 1}, nullptr, "gives 2 atom counts for 1 elements"},
    };
    for (const Case &c : cases) {
        std::string companion = " vasp.4 hand-made\n", counts, places;
        for (const char *p : c.potentials) companion += std::string(" POTCAR:    PAW_PBE ") + p + " 06Sep2000\n";
        companion += " POSCAR = x\n";
        int atoms = 0;
        for (int n : c.counts) {
            counts += std::to_string(n) + " ";
            for (int k = 0; k < n; ++k, ++atoms) places += "0." + std::to_string(10 + atoms) + " 0 0\n";
        }
        SCOPED_TRACE(companion + counts);
        write("kinds.out", companion);
        const int r = read(16, write("kinds.vasp", "x\n1.0\n4 0 0\n0 5 0\n0 0 6\n" + counts + "\nDirect\n" + places));
        if (c.refusal) {
            EXPECT_EQ(r, -1);
            EXPECT_NE(out_.find(c.refusal), std::string::npos) << out_;
            EXPECT_EQ(nAtom, 0);
            continue;
        }
        ASSERT_EQ(r, 0) << out_;
        std::string labels;
        for (int i = 0; i < nAtom; ++i) labels += std::string(i ? " " : "") + lAtom[i].label;
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(DftReaders, VaspCoordinateModesAndNewerLayout)
{
    // hexagonal vectors: gamma 60, Cartesian positions turned into fractions
    const char *vectors = "1 0 0\n0.5 0.8660254 0\n0 0 1\n";
    struct Case {
        std::string body;
        float x, y;
    } cases[] = {
        {std::string("Zn O\n1 1\nCartesian\n0 0 0\n0.75 0.4330127 0.5\n"), 0.5f, 0.5f},
        {std::string("Zn O\n1 1\nSelective dynamics\nDirect\n0 0 0 T T T\n0.25 0.5 0.5 F F T\n"), 0.25f, 0.5f},
        {std::string("Zn O\n1 1\nselective\nkartesisch\n0 0 0 T T T\n0.5 0 0.5 F F T\n"), 0.5f, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(read(16, write("zno.vasp", std::string("ZnO\n1.0\n") + vectors + c.body)), 0) << out_;
        EXPECT_NEAR(cCellX.gamma, 60.0f, 1e-4);
        ASSERT_EQ(nAtom, 2);
        EXPECT_STREQ(lAtom[0].element, "Zn");
        EXPECT_STREQ(lAtom[1].element, "O");
        EXPECT_NEAR(lAtom[1].x, c.x, 1e-5);
        EXPECT_NEAR(lAtom[1].y, c.y, 1e-5);
        EXPECT_NEAR(lAtom[1].z, 0.5f, 1e-5);
    }
    // Cartesian positions are scaled with the lattice; a negative scale is
    // the cell volume
    ASSERT_EQ(read(16, write("s.vasp", "x\n-64.0\n1 0 0\n0 1 0\n0 0 1\nNa\n1\nCartesian\n0.5 0.25 0\n")), 0) << out_;
    EXPECT_NEAR(cCellX.a, 4.0f, 1e-5);
    EXPECT_NEAR(lAtom[0].x, 0.5f, 1e-6);
    EXPECT_NEAR(lAtom[0].y, 0.25f, 1e-6);
}

TEST_F(DftReaders, VaspHostileFilesAreRefused)
{
    write("h.out", " POTCAR:    PAW_PBE Si 05Jan2001\n");
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"x\n1.0\n1 0 0\n2 0 0\n0 0 1\n1\nDirect\n0 0 0\n", "span no cell volume"},
        {"x\n0\n1 0 0\n0 1 0\n0 0 1\n1\nDirect\n0 0 0\n", "no scale factor"},
        {"x\n1.0\n1 0 0\n0 1 0\n", "no lattice vector"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\n3001\nDirect\n", "MAX_ATOMS_IN_ASYMM=3000"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\n2147483647\nDirect\n", "MAX_ATOMS_IN_ASYMM=3000"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\n-3\nDirect\n", "no atom count"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\n3\nDirect\n0 0 0\n", "gives 1 of its 3 positions"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\nSi\n", "ends before its atom counts"},
        {"x\n1.0\n1 0 0\n0 1 0\n0 0 1\nSi O\n1\nDirect\n0 0 0\n", "1 atom counts for 2 elements"},
        {"", "is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(16, write("h.vasp", c.text)), -1);
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
    // The limit counts distinct elements: 100 of them (the table's 96 and
    // four symbols of none) are too many, 104 kinds of two elements are read.
    std::string kinds = "x\n1.0\n1 0 0\n0 1 0\n0 0 1\n";
    for (const elementtag &row : dPar) kinds += std::string(row.symbol) + " ";
    kinds += "Xa Xb Xc Xd ";
    EXPECT_EQ(read(16, write("h.vasp", kinds + "\n")), -1);
    EXPECT_NE(out_.find("tAtom=100\n MAX_ATOM_TYPES=99"), std::string::npos) << out_;
    std::string two = "x\n1.0\n10 0 0\n0 10 0\n0 0 10\n", counts, places;
    for (int i = 0; i < 104; ++i) {
        two += i % 2 ? "Cl " : "Na ";
        counts += "1 ";
        places += "0." + std::to_string(10 + i % 90) + " 0 0\n";
    }
    ASSERT_EQ(read(16, write("h.vasp", two + "\n" + counts + "\nDirect\n" + places)), 0) << out_;
    ASSERT_EQ(nAtom, 104);
    EXPECT_STREQ(lAtom[103].label, "Cl52");
    EXPECT_EQ(tAtom, 2);
}

}  // namespace
