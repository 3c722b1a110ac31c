// Values that every structure reader must check before it takes them: a
// count, an index or a number of points beyond the range of its field
// refuses the file naming the field (sscanf stored it modulo 2^32, so that
// 4294967298 atoms read as 2), and a cell without a shape is refused after
// every read, naming its values.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "reader_test.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file of a case: a fixture (below tests/fixtures) or the text itself, with
// `find` replaced by `replace`.
struct Source {
    const char *fixture;  // nullptr: `text` is the file
    const char *text;
    const char *find, *replace;
};

std::string edited(const Source &s)
{
    std::string text = s.fixture ? slurp(std::string(TEST_FIXTURES_DIR) + s.fixture) : std::string(s.text);
    const std::size_t at = text.find(s.find);
    if (at == std::string::npos) return std::string();
    return text.replace(at, std::strlen(s.find), s.replace);
}

const char kXsf[] = "CRYSTAL\nPRIMVEC\n4 0 0\n0 5 0\n0 0 6\nPRIMCOORD\n1 1\n8 2.0 2.5 3.0\n";
const char kVasp[] = "test\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa\n1\nDirect\n0 0 0\n";
const char kMolda[] = "water\n3\n0 0 0 8\n0.96 0 0 1\n-0.24 0.93 0 1\n2\n1 2\n1 3\n";
const char kStruct[] = "test structure\n"
                       "P   LATTICE,NONEQUIV.ATOMS:  1\n"
                       "MODE OF CALC=RELA\n"
                       "  7.558904  7.558904  7.558904 90.000000 90.000000 90.000000\n"
                       "ATOM  -1: X=0.00000000 Y=0.00000000 Z=0.00000000\n"
                       "          MULT= 1          ISPLIT= 8\n"
                       "O          NPT=  781  R0=0.00005000 RMT=    2.0000   Z:   8.0\n"
                       "LOCAL ROT MATRIX:    1.0000000 0.0000000 0.0000000\n"
                       "                     0.0000000 1.0000000 0.0000000\n"
                       "                     0.0000000 0.0000000 1.0000000\n";

class FieldRanges : public ReaderTest {
protected:
    // Writes the case's file (and the GAMESS grid header beside it) and reads it.
    int read_case(const Source &s, int format, const char *name, const std::string &companion = "")
    {
        const std::string text = edited(s);
        EXPECT_FALSE(text.empty()) << "the case's text is not in its file: " << s.find;
        const std::string path = write(name, text);
        if (!companion.empty()) {
            const std::string stem(name, std::strrchr(name, '.') - name);
            write(stem + ".mmp", companion);
        }
        return read(format, path);
    }
};

}  // namespace

// Every count, index and number of points read as a number: beyond the range
// of int, the file is refused and the message names the field and the number.
// Each number below is 2^32 plus the value of the file, which sscanf read.
TEST_F(FieldRanges, NumbersBeyondTheirFieldRefuseTheFile)
{
    const std::string mmp = slurp(std::string(TEST_FIXTURES_DIR) + "molecules/paracetamol_c1.mmp");
    struct Case {
        int format;
        const char *name;
        Source source;
        const char *message;
    } cases[] = {
        {19, "a.xyz", {nullptr, "3\ncomment\nC 0 0 0\nO 1.2 0 0\nH 0 1 0\n", "3\n", "4294967299\n"},
         "The atom count 4294967299 lies outside the range of its field"},
        {18, "a.xsf", {nullptr, kXsf, "1 1\n", "4294967297 1\n"}, "The atom count 4294967297"},
        {18, "a.xsf", {nullptr, kXsf, "8 2.0", "4294967304 2.0"}, "The atomic number 4294967304"},
        {16, "a.vasp", {nullptr, kVasp, "\n1\n", "\n4294967297\n"}, "The species count 4294967297"},
        {2, "a.cc1", {"molecules/paracetamol.cc1", "", "20\n", "4294967316\n"}, "The atom count 4294967316"},
        {2, "a.cc1", {"molecules/paracetamol.cc1", "", "  12     2    13", "  12 4294967298    13"},
         "The bonded atom's serial 4294967298"},
        {9, "a.cube", {"molecules/water.cube", "", "    3    0.000000", "4294967299    0.000000"},
         "The atom count 4294967299"},
        {9, "a.cube", {"molecules/water.cube", "", "    4    2.834589", "4294967300    2.834589"},
         "The grid point count 4294967300"},
        {9, "a.cube", {"molecules/water.cube", "", "    8    0.000000", "4294967304    0.000000"},
         "The atomic number 4294967304"},
        {14, "a.pdb", {"molecules/paracetamol.pdb", "", "CONECT    1   12    2", "CONECT    1   12 4294967298"},
         "The CONECT serial 4294967298"},
        {14, "a.pdb", {"molecules/paracetamol.pdb", "", "CONECT    1", "TER   4294967297\nCONECT    1"},
         "The TER serial 4294967297"},
        {13, "a.mld", {nullptr, kMolda, "water\n3\n", "water\n4294967299\n"}, "The atom count 4294967299"},
        {13, "a.mld", {nullptr, kMolda, "0 0 0 8", "0 0 0 4294967304"}, "The atomic number 4294967304"},
        {13, "a.mld", {nullptr, kMolda, "\n2\n", "\n4294967298\n"}, "The bond count 4294967298"},
        {13, "a.mld", {nullptr, kMolda, "1 3\n", "1 4294967299\n"}, "The bonded atom number 4294967299"},
        {8, "a.inp", {"molecules/paracetamol_c1.inp", "", "", ""}, "The grid point count 4294967346"},
        {15, "a.ins", {"holmar/two_phase.ins", "", "'A-59-2'", "'A-4294967355-2'"},
         "The space-group number 4294967355"},
        {15, "a.ins", {"holmar/two_phase.ins", "", "'A-59-2'", "'A-59-4294967298'"},
         "The space-group setting 4294967298"},
        {10, "a.ics", {"readers/nacl_new.ics", "", " Na 1        +1", " Na 4294967297        +1"},
         "The atom number 4294967297"},
        {10, "a.ics", {"readers/nacl_new.ics", "", "+1   4    a", "+1   4294967300    a"},
         "The multiplicity 4294967300"},
        {10, "a.ics", {"readers/nacl_old.ics", "", "     Na   1  1.000", "     Na   4294967297  1.000"},
         "The atom number 4294967297"},
        {12, "a.min", {"readers/rutile.min", "", " 1  0.00000", " 4294967297  0.00000"},
         "The atom serial 4294967297"},
        {6, "a.cssr", {"readers/rutile_frac.cssr", "", "   2   0 rutile", "4294967298   0 rutile"},
         "The atom count 4294967298"},
        {6, "a.cssr", {"readers/rutile_frac.cssr", "", "   1Ti1", "4294967297Ti1"}, "The atom serial 4294967297"},
        {6, "a.cssr", {"readers/rutile_frac.cssr", "", "   2   0 rutile", "   2 4294967297 rutile"},
         "The coordinate-system flag 4294967297"},
        {4, "a.cmt", {"readers/quartz.cmt", "", "MODL 1", "MODL 4294967297"}, "The MODL value 4294967297"},
        {21, "water.f01", {"dft/water.f01", "", "    0   Unit of", "4294967297   Unit of"},
         "The unit code 4294967297"},
        {6, "a.cssr", {"readers/rutile_frac.cssr", "", "          136", "          4294967432"},
         "The space-group number 4294967432"},
        {5, "a.cry", {"readers/rutile.cry", "", "1200 Ti 1 ", "1200 Ti 4294967297 "}, "The atom serial 4294967297"},
        {21, "water.f01", {"dft/water.f01", "", "  8  1   0.000000", "4294967304  1   0.000000"},
         "The atomic number 4294967304"},
        {22, "file07.dat", {"dft/file07.dat", "", "5 2\n", "4294967301 2\n"}, "The atom count 4294967301"},
        {22, "file07.dat", {"dft/file07.dat", "", "5 2\n", "5 4294967298\n"}, "The atom kind count 4294967298"},
        {22, "file07.dat", {"dft/file07.dat", "", "2 3\n", "4294967298 3\n"}, "The atom count of a kind 4294967298"},
        {17, "a.struct", {nullptr, kStruct, "MULT= 1", "MULT=4294967297"}, "The multiplicity 4294967297"},
        {17, "a.struct", {nullptr, kStruct, "Z:   8.0", "Z: 4294967304.0"}, "The atomic number 4294967304"},
        {0, "a.tko", {"scene/rich.tko", "", "14 1 P 1", "4294967310 1 P 1"}, "The space-group number 4294967310"},
        {0, "a.tko", {"scene/rich.tko", "", "14 1 P 1", "14 4294967297 P 1"}, "The space-group setting 4294967297"},
        {0, "a.tko", {"scene/rich.tko", "", "  1 Fe ", "4294967297 Fe "}, "The STRUC atom number 4294967297"},
        {0, "a.tko", {"scene/rich.tko", "", "MODEL 3", "MODEL 4294967299"}, "The MODEL value 4294967299"},
        {0, "a.tko", {"scene/rich.tko", "", "DELOB\n  2\n", "DELOB\n  4294967298\n"},
         "The DELOB count 4294967298"},
        {0, "a.tko", {"scene/rich.tko", "", "VECTA\n  4\n", "VECTA\n  4294967300\n"}, "The VECTA count 4294967300"},
        {0, "a.tko", {"scene/rich.tko", "", "  7  -1.25", "4294967303  -1.25"}, "The VECTA atom index 4294967303"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.message);
        std::string companion;
        if (c.format == 8) {
            companion = mmp;
            companion.replace(companion.find("50 50 50"), 8, "4294967346 50 50");
        }
        EXPECT_EQ(read_case(c.source, c.format, c.name, companion), -1) << out_;
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_NE(out_.find("lies outside the range of its field (-2147483648 to 2147483647)"), std::string::npos)
            << out_;
        EXPECT_EQ(nAtom, 0) << "a refused read leaves no half-filled model";
    }
}

// A group number that the reader passes over when it cannot use it (the
// symbol decides; CIF takes 1..230 only, ICSD the number as the last resort)
// is passed over beyond int too, with a note: read modulo 2^32, 4294967521
// was group 225, and a file without a symbol read as F m -3 m.
TEST_F(FieldRanges, GroupNumbersBeyondIntAreNotTaken)
{
    struct Case {
        int format;
        const char *name;
        Source source;
        int result;  // with the symbol removed: no group, the file is refused
    } cases[] = {
        {3, "a.cif", {"cif/nacl.cif", "", "_symmetry_Int_Tables_number 225", "_symmetry_Int_Tables_number 4294967521"},
         0},
        {3, "a.cif", {"cif/nacl.cif", "", "_symmetry_space_group_name_H-M 'F m -3 m'\n_symmetry_Int_Tables_number 225",
                      "_symmetry_Int_Tables_number 4294967521"},
         -1},
        {10, "a.ics", {"readers/nacl_new.ics", "", "SG Number         225", "SG Number         4294967521"}, 0},
        {10, "a.ics", {"readers/nacl_new.ics", "", "Space Group       F m -3 m\nSG Number         225",
                       "SG Number         4294967521"},
         -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.source.find);
        EXPECT_EQ(read_case(c.source, c.format, c.name), c.result) << out_;
        EXPECT_NE(out_.find("The space-group number 4294967521 lies outside the range of its field "
                            "(-2147483648 to 2147483647): it is not taken"),
                  std::string::npos)
            << out_;
        if (c.result == 0) {
            EXPECT_EQ(cCellX.SGnum, 225) << "from the symbol";
        }
    }
}

// A cell whose squared volume leaves single precision, read from the cell
// of each reader that gives one (or from the box a molecule reader makes
// around far atoms), is refused with its values; before, a of 1e30 or
// 1e-30 Å read with status 0.
TEST_F(FieldRanges, CellsBeyondSinglePrecisionAreRefusedByEveryReader)
{
    struct Case {
        int format;
        const char *name;
        Source source;
        const char *values;
    } cases[] = {
        {3, "a.cif", {"cif/nacl.cif", "", "_cell_length_a 5.6406(2)", "_cell_length_a 1e30"}, "a=1e+30 b=5.6406"},
        {3, "a.cif", {"cif/nacl.cif", "", "_cell_length_a 5.6406(2)", "_cell_length_a 1e-30"}, "a=1e-30 b=5.6406"},
        {1, "a.amc", {"readers/rutile.amc", "", "   4.5937   4.5937   2.9587", "   1e30     4.5937   2.9587"},
         "a=1e+30"},
        {5, "a.cry", {"readers/rutile.cry", "", "800      4.5937", "800      1.0E30"}, "a=1e+30"},
        {6, "a.cssr", {"readers/rutile_frac.cssr", "", "=     4.594", "=    1.0E30"}, "a=1e+30"},
        {10, "a.ics", {"readers/nacl_new.ics", "", "Unit Cell         5.6402(1)", "Unit Cell         1e30(1)"},
         "a=1e+30"},
        {10, "a.ics", {"readers/nacl_old.ics", "", "CELL a=5.640(1)", "CELL a=1e30(1)"}, "a=1e+30"},
        {12, "a.min", {"readers/rutile.min", "", "a , A 4.5937", "a , A 1e30"}, "a=1e+30"},
        {15, "a.ins", {"holmar/two_phase.ins", "", "CELLQ   5.12300", "CELLQ   1.0E30 "}, "a=1e+30"},
        {4, "a.cmt", {"readers/quartz.cmt", "", "CELL 4.9134", "CELL 1e30"}, "a=1e+30"},
        {22, "file07.dat", {"dft/file07.dat", "", " 1.0 4.0 5.0", " 1.0 1e30 5.0"}, "a=1e+30"},
        {0, "a.tko", {"scene/legacy.tko", "", "  5.0 6.0 7.0 90.0", "  1e30 6.0 7.0 90.0"}, "a=1e+30 b=6"},
        {17, "a.struct", {nullptr, kStruct, "  7.558904  7.558904", "   1.0E+30  7.558904"}, "a=5.2917"},
        {18, "a.xsf", {nullptr, kXsf, "4 0 0\n", "1e30 0 0\n"}, "a=1e+30"},
        {16, "a.vasp", {nullptr, kVasp, "4 0 0\n", "1e30 0 0\n"}, "a=1e+30"},
        {19, "a.xyz", {nullptr, "2\nfar\nC 0 0 0\nO 1.2 0 0\n", "O 1.2 0 0", "O 1e30 0 0"}, "a=1.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.source.replace);
        EXPECT_EQ(read_case(c.source, c.format, c.name), -1) << out_;
        EXPECT_NE(out_.find("has no finite positive volume in single precision"), std::string::npos) << out_;
        EXPECT_NE(out_.find(c.values), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
}

// A grid box so large that the builder cannot tell the molecule's atoms
// apart, from a GAMESS grid header or a cube file's own grid (one period
// from the origin, the water's O 3 Angstrom off its face), is refused;
// before, 2147483647 points per axis put every paracetamol atom on the
// corners of (0, 0, 0): 160 atoms with status 0. The fixtures' boxes, and
// one of 1000 x 400 x 600 Å, hold the atoms apart. In a box of ordinary
// size an atom within a hair of a face is on it for the builder, with its
// images on the opposite faces, and two atoms a hair apart are built as in
// any crystal (both are kept): the box of 10 Å whose corner is the
// paracetamol's extent rounded to four decimals puts O1 4e-5 Å inside a face
// on z and H1 3e-5 and 9e-5 Å inside the faces on x and y, so the build shows
// them on both faces (20 atoms and 4 images); a corner 1e-3 Å lower leaves
// them inside.
TEST_F(FieldRanges, GridBoxesTooLargeToHoldTheAtomsApart)
{
    const Source inp = {"molecules/paracetamol_c1.inp", "", "", ""};
    // H9 moved to 0.004 Å from H8 along z.
    const Source pair = {"molecules/paracetamol_c1.inp", "", "4.7179800000    0.7753000000    3.0529700000",
                         "7.1732600000    0.9618700000    3.1805900000"};
    const Source cube = {"molecules/water.cube", "", "", ""};
    const char *fixture_box = "-1.0 -2.0 -3.0\n0.25 0.1 0.15";
    struct Case {
        int format;
        const char *name;
        Source source;
        const char *points;  // the grid header's counts (GAMESS)
        const char *box;     // its origin and steps (GAMESS)
        const char *message; // nullptr: the file reads
        int built;           // atoms of the build of a file that reads
    } cases[] = {
        {8, "a.inp", inp, "2147483647 2147483647 2147483647", fixture_box,
         "atom 1 (C1) lies 2.0053 Angstrom off a face on x, within 1e-05 of an edge of it", 0},
        {8, "a.inp", inp, "2147483647 2 2", fixture_box, "off a face on x", 0},
        {8, "a.inp", inp, "100000 100000 100000", fixture_box, "atoms 1 (C1) and 2 (C2), 1.50711 Angstrom apart", 0},
        {8, "a.inp", inp, "4000 4000 4000", fixture_box, nullptr, 20},
        {8, "a.inp", inp, "50 50 50", fixture_box, nullptr, 20},
        {8, "a.inp", inp, "51 51 51", "0.4712 -0.5003 -1.3266\n0.2 0.2 0.2", nullptr, 24},
        {8, "a.inp", inp, "51 51 51", "0.4702 -0.5013 -1.3276\n0.2 0.2 0.2", nullptr, 20},
        {8, "a.inp", pair, "50 50 50", fixture_box, nullptr, 20},
        {9, "a.cube", {"molecules/water.cube", "", "    4    2.834589    0.000000    0.000000\n"
                       "    4    0.000000    2.834589    0.000000\n    4    0.000000    0.000000    2.834589",
                       "2147483647    2.834589    0.000000    0.000000\n"
                       "2147483647    0.000000    2.834589    0.000000\n2147483647    0.000000    0.000000    2.834589"},
         nullptr, nullptr, "atom 1 (O1) lies 3 Angstrom off a face on a", 0},
        {9, "a.cube", cube, nullptr, nullptr, nullptr, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + (c.points ? std::string(c.points) + " " + c.box + " " + c.source.replace
                                                            : std::string(c.source.replace).substr(0, 10)));
        std::string companion;
        if (c.points) companion = "grid header\n" + std::string(c.points) + "\n" + c.box + "\n";
        const int r = read_case(c.source, c.format, c.name, companion);
        if (!c.message) {
            EXPECT_EQ(r, 0) << out_;
            EXPECT_EQ(rebuild(), c.built);
            continue;
        }
        EXPECT_EQ(r, -1) << out_;
        EXPECT_NE(out_.find("is too large to hold the atoms apart"), std::string::npos) << out_;
        EXPECT_NE(out_.find(c.message), std::string::npos) << out_;
        EXPECT_EQ(nAtom, 0);
    }
}
