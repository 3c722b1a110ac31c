// Crystal readers of ICSD, AMSCD, CrystalMaker, CRYSTIN, CSSR, FDAT/CSD and
// MINCRYST files (and CIF files with damaged atom loops): each fixture reads
// to its structure, a cut or over-long
// version is refused with a message, and the faults of the formats as first
// read (units, bounds, stale records) stay mended.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format_table.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "test_env.h"
#include "test_files.h"

namespace {

constexpr double kEightPi2 = 78.95683520871486;

std::string fixture(const std::string &name) { return std::string(TEST_FIXTURES_DIR) + "readers/" + name; }

std::string join(const std::vector<std::string> &lines, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n && i < lines.size(); ++i) s += lines[i] + "\n";
    return s;
}

class CrystalReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        char tmpl[] = "/tmp/readers_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        for (const std::string &p : written_) unlink(p.c_str());
        rmdir(dir_.c_str());
    }

    std::string write(const std::string &name, const std::string &text)
    {
        const std::string p = dir_ + "/" + name;
        std::ofstream(p, std::ios::binary) << text;
        written_.push_back(p);
        return p;
    }

    // Reads as the shell does, with the atom records left by an earlier
    // structure poisoned; returns the result and keeps the console.
    int read(const std::string &path, int format)
    {
        for (int i = 0; i < MAX_ATOMS_IN_ASYMM; ++i) {
            lAtom[i].occ = 7.0f;
            lAtom[i].sx = lAtom[i].sy = lAtom[i].sz = 9.0f;
            lAtom[i].Biso = 9.0f;
            for (float &u : lAtom[i].aniso) u = 9.0f;
        }
        std::vector<char> buf(path.begin(), path.end());
        buf.push_back('\0');
        testing::internal::CaptureStdout();
        const int r = readdata(format, buf.data(), 0);
        console_ = testing::internal::GetCapturedStdout();
        return r;
    }

    std::string dir_;
    std::vector<std::string> written_;
    std::string console_;
};

struct Expected {
    const char *file;
    int format;
    int result;
    const char *title;
    int group;
    int atoms;          // atoms of the asymmetric unit
    int operations;     // nPos
    int displayed;      // nXYZ after the rebuild
    const char *label;  // label and element of the last atom
    const char *element;
    float x, y, z;      // of the last atom
};

const Expected kFixtures[] = {
    {"nacl_new.ics", 10, 0, "Na Cl", 225, 2, 192, 27, "Cl1", "Cl", 0.5f, 0.5f, 0.5f},
    {"nacl_old.ics", 10, 0, "Na Cl", 225, 2, 192, 27, "Cl1", "Cl", 0.5f, 0.5f, 0.5f},
    {"rutile.amc", 1, 0, "Rutile", 136, 2, 16, 15, "O", "O", 0.3048f, 0.3048f, 0.0f},
    {"quartz.cmt", 4, 0, "  Quartz", 154, 2, 6, 36, "O1", "O", 0.4135f, 0.2669f, 0.1191f},
    {"rutile.cry", 5, 0, "Rutile", 136, 2, 16, 15, "O1", "O", 0.3048f, 0.3048f, 0.0f},
    {"rutile_frac.cssr", 6, 0, "CSSR File", 136, 2, 16, 15, "O", "O", 0.3048f, 0.3048f, 0.0f},
    {"water.cssr", 6, 0, "CSSR File", 1, 3, 1, 3, "H2", "H", 0.5f, 0.0f, 0.30636f},
    {"srtio3.fdt", 7, 0, "FDAT File", 221, 3, 48, 15, "O1", "O", 0.5f, 0.5f, 0.0f},
    {"rutile.csd", 7, 0, "CSD File", 136, 2, 16, 15, "O1", "O", 0.3048f, 0.3048f, 0.0f},
    {"rutile.min", 12, 0, "Rutile", 136, 2, 16, 15, "O1", "O", 0.3048f, 0.3048f, 0.0f},
    // A CIF atom loop followed by a line 0000 and rows of another table:
    // the loop ends before them. Rows with an element and no position are
    // no atoms, and the rows after them are read.
    {"bi2s3_headless_loop.cif", 3, 0, "Bi2 S3", 62, 5, 8, 20, "S3", "S", 0.4508f, 0.75f, 0.373f},
    {"rutile_unplaced_rows.cif", 3, 0, "Ti O2", 136, 2, 16, 15, "O1", "O", 0.3048f, 0.3048f, 0.0f},
};

TEST_F(CrystalReaders, EachFixtureReadsToItsStructure)
{
    for (const Expected &e : kFixtures) {
        SCOPED_TRACE(e.file);
        fileID = e.format;
        ASSERT_EQ(read(fixture(e.file), e.format), e.result) << console_;
        EXPECT_STREQ(Title, e.title);
        EXPECT_EQ(cCellX.SGnum, e.group);
        EXPECT_EQ(nAtom, e.atoms);
        EXPECT_EQ(nPos, e.operations);
        const atomtypetag &a = lAtom[nAtom - 1];
        EXPECT_STREQ(a.label, e.label);
        EXPECT_STREQ(a.element, e.element);
        EXPECT_NEAR(a.x, e.x, 1e-5);
        EXPECT_NEAR(a.y, e.y, 1e-5);
        EXPECT_NEAR(a.z, e.z, 1e-5);
        for (int i = 0; i < nAtom; ++i) {
            EXPECT_LE(lAtom[i].occ, 1.0f) << "atom " << i << " kept a value of the structure before";
            EXPECT_LT(lAtom[i].sx, 1.0f) << "atom " << i;
            EXPECT_EQ(std::strchr(Title, '\n'), nullptr);
        }
        testing::internal::CaptureStdout();
        load_data(2);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nXYZ, e.displayed);
    }
}

// Cutting a file before its atoms (or inside them) and running it past the
// atom table are both refused with a message, never read past a buffer.
struct Damaged {
    const char *file;
    int format;
    std::size_t keep_lines;  // lines of the fixture kept
    const char *message;
};

const Damaged kCut[] = {
    {"nacl_new.ics", 10, 6, "no atoms"},
    {"nacl_old.ics", 10, 3, "no unit cell"},
    {"rutile.amc", 1, 2, "ended before its cell line"},
    {"rutile.amc", 1, 3, "ended before its column header"},
    {"quartz.cmt", 4, 10, "holds no atoms"},
    {"quartz.cmt", 4, 2, "holds no CELL line"},
    {"rutile.cry", 5, 4, "holds no atom card"},
    {"rutile_frac.cssr", 6, 5, "ended after 1 of its 2 atoms"},
    {"rutile_frac.cssr", 6, 2, "no atom count"},
    {"srtio3.fdt", 7, 5, "ended before all 3 atoms"},
    {"srtio3.fdt", 7, 1, "cell line of the FDAT file is incomplete"},
    {"rutile.csd", 7, 3, "ended before its coordinates"},
    {"rutile.min", 12, 15, "ended in its header"},
    {"rutile.min", 12, 20, "no Lattice parameters"},
    {"rutile.min", 12, 23, "cell line 2 of the MINCRYST file was not read"},
    {"rutile.min", 12, 26, "no Co-ordinates"},
};

TEST_F(CrystalReaders, CutFilesAreRefusedWithAMessage)
{
    for (const Damaged &d : kCut) {
        SCOPED_TRACE(std::string(d.file) + " cut to " + std::to_string(d.keep_lines) + " lines");
        const std::string p = write(std::string("cut_") + d.file, join(lines_of(slurp(fixture(d.file))), d.keep_lines));
        EXPECT_EQ(read(p, d.format), -1);
        EXPECT_NE(console_.find(d.message), std::string::npos) << console_;
        EXPECT_EQ(nAtom, 0) << "a refused read leaves no half-filled model";
    }
}

// Past each table limit a reader refuses the file with the named-limit
// block: the count it met and the limit's name and value.
TEST_F(CrystalReaders, PastALimitTheNamedBlockRefusesTheFile)
{
    const int n = MAX_ATOMS_IN_ASYMM + 1;
    std::string icsd = join(lines_of(slurp(fixture("nacl_new.ics"))), 11);
    std::string amc = join(lines_of(slurp(fixture("rutile.amc"))), 4);
    std::string cmt = "CELL 5 5 5 90 90 90\nSPGR P 1\nATOM\n";
    std::string cry = "800      5.0000  0.0000   5.0000  0.0000   5.0000  0.0000  90.000  0.000\n900 P 1\n";
    std::string min = join(lines_of(slurp(fixture("rutile.min"))), 30);
    char row[160];
    for (int i = 0; i < n; ++i) {
        std::snprintf(row, sizeof row, " Na %d        +1   4    a      0.1     0.1     0.1     1.       0  1.0\n", i + 1);
        icsd += row;
        std::snprintf(row, sizeof row, "O%d 0.1 0.2 0.3 1.0 0.01\n", i);
        amc += row;
        std::snprintf(row, sizeof row, "O  O%d 0.1 0.2 0.3\n", i);
        cmt += row;
        std::snprintf(row, sizeof row, "1200 O %d -2.0 a 0.1 0.0 0.2 0.0 0.3 0.0\n", i);
        cry += row;
        std::snprintf(row, sizeof row, " %d  0.1  0.2  0.3  0.5  O\n", i);
        min += row;
    }
    // CSSR announces its count before the atoms (FDAT's two 3-digit counts
    // cannot pass the limit).
    const std::string cssr = join(lines_of(slurp(fixture("rutile_frac.cssr"))), 2) + "3001   0 big\n";
    // CrystalMaker: listed operations times the centring, ERRS rows, TYPE
    // rows and bond specifications.
    std::string f51 = "CELL 5 5 5 90 90 90\nLATC F\nATOM\nO  O1 0.1 0.2 0.3\n";
    for (int i = 0; i < 51; ++i) f51 += "SYMM x y z\n";
    std::string p202 = "CELL 5 5 5 90 90 90\nATOM\nO  O1 0.1 0.2 0.3\n";
    for (int i = 0; i < 202; ++i) p202 += "SYMM x y z\n";
    std::string errs = slurp(fixture("quartz.cmt")) + "ERRS\n";
    for (int i = 0; i < n; ++i) errs += "X1 0.001 0.001 0.001\n";
    std::string types = slurp(fixture("quartz.cmt")) + "TYPE\n";
    for (int i = 0; i < MAX_ATOM_TYPES + 1; ++i) types += "Si 0.4 0.1 0.2 0.9\n";
    std::string bonds = slurp(fixture("quartz.cmt"));
    for (int i = 0; i < MAX_BONDS_SPEC; ++i) bonds += "BMAX Si O 1.8\n";

    const std::string atoms = "Number of Atoms out of range\n nAtom=3001\n MAX_ATOMS_IN_ASYMM=3000\n";
    const struct {
        const char *name;
        int format;
        std::string text, block;
    } cases[] = {
        // ICSD names the count it holds when the next row comes
        {"big.ics", 10, icsd, "Number of Atoms out of range\n nAtom=3000\n MAX_ATOMS_IN_ASYMM=3000\n"},
        {"big.amc", 1, amc, atoms},
        {"big.cmt", 4, cmt, atoms},
        {"big.cry", 5, cry, atoms},
        {"big.min", 12, min, atoms},
        {"big.cssr", 6, cssr, atoms},
        {"errs.cmt", 4, errs, atoms},
        {"f51.cmt", 4, f51, "Number of Symmetry Operation out of range\n nPos=204\n MAX_SYMM_POS=201\n"},
        // CrystalMaker names the count it holds when the line past the limit
        // comes, in its own words
        {"p202.cmt", 4, p202, "Number of Symmetry Operation out of range\n nPos=201\n MAX_SYMM_POS=201\n"},
        {"types.cmt", 4, types, "Number of Atom Types out of range\n tAtom=100\n MAX_ATOM_TYPES=99\n"},
        {"bonds.cmt", 4, bonds, "Number of Bond Specifications out of range\n bond_sNum=21\n MAX_BONDS_SPEC=21\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(write(c.name, c.text), c.format), -1);
        // The block between two rules of 54 "=".
        const std::string rule(54, '=');
        EXPECT_NE(console_.find(rule + "\n" + c.block + rule + "\n"), std::string::npos) << console_.substr(0, 400);
        EXPECT_EQ(nAtom, 0) << "a refused read leaves no half-filled model";
    }
}

// Over-long titles, labels and symbols are cut to their fields, without
// line ends; a title is never used as a format.
TEST_F(CrystalReaders, OverLongTextsAreCutToTheirFields)
{
    const std::string longword(150, 'Q');
    const std::string percent = "%s%n%s%n" + std::string(120, 'x');
    std::string cmt = "TITL " + percent + "\n" + slurp(fixture("quartz.cmt"));
    cmt.replace(cmt.find("TITL  Quartz"), 12, "# no title");
    cmt.replace(cmt.find("Si Si1"), 6, "Si Si1234567890");
    ASSERT_EQ(read(write("long.cmt", cmt), 4), 0) << console_;
    EXPECT_EQ(std::strlen(Title), sizeof Title - 1);
    EXPECT_EQ(std::string(Title).substr(0, 9), " %s%n%s%n");
    // the rest of the label is no coordinate
    EXPECT_STREQ(lAtom[0].label, "Si1234");
    EXPECT_FLOAT_EQ(lAtom[0].x, 0.4697f);
    EXPECT_FLOAT_EQ(lAtom[0].y, 0.0f);

    std::string amc = slurp(fixture("rutile.amc"));
    amc.replace(0, 6, longword);
    amc.replace(amc.find("Ti      0.0"), 2, "Ti12345678901");
    ASSERT_EQ(read(write("long.amc", amc), 1), 0) << console_;
    EXPECT_EQ(std::strlen(Title), sizeof Title - 1);
    EXPECT_EQ(std::strlen(lAtom[0].label), sizeof lAtom[0].label - 1);
    EXPECT_STREQ(lAtom[0].element, "Ti");

    std::string cry = slurp(fixture("rutile.cry"));
    cry.replace(cry.find("1200 Ti 1"), 9, "1200 Ti12345678 123456789");
    cry.replace(0, 10, "300 " + longword.substr(0, 80));
    ASSERT_EQ(read(write("long.cry", cry), 5), 0) << console_;
    EXPECT_LT(std::strlen(Title), sizeof Title);
    EXPECT_STREQ(lAtom[0].element, "Ti");
    EXPECT_EQ(std::strlen(lAtom[0].label), sizeof lAtom[0].label - 1);
}

// The listed operations of a CrystalMaker file, each multiplied by its
// centring, must fit the operation table; operators of more than the text
// field are refused, not cut.
TEST_F(CrystalReaders, CrystalMakerSymmetryLinesAreBounded)
{
    std::string base = "CELL 5 5 5 90 90 90\nLATC F\nATOM\nO  O1 0.1 0.2 0.3\n";
    std::string ok = base;
    for (int i = 0; i < 50; ++i) ok += "SYMM x y z\n";
    EXPECT_EQ(read(write("f50.cmt", ok), 4), 0) << console_;
    EXPECT_EQ(nPos, 200);

    EXPECT_EQ(read(write("long_op.cmt", base + "SYMM x+1/2+1/4+1/8 y z\n"), 4), -1);
    EXPECT_NE(console_.find("was not recognised"), std::string::npos) << console_;

    // Operators as listed: -x,-y,-z kept without an added inversion.
    EXPECT_EQ(read(write("p21c.cmt", "CELL 5 6 7 90 100 90\nATOM\nO  O1 0.1 0.2 0.3\n"
                                     "SYMM x y z\nSYMM -X 1/2+y 1/2-z\nSYMM -x -y -z\nSYMM x, 1/2-y, 1/2+z\n"),
                   4),
              0)
        << console_;
    ASSERT_EQ(nPos, 4);
    EXPECT_EQ(sPos[1].r[0], -1);
    EXPECT_FLOAT_EQ(sPos[1].t[1], 0.5f);
}

TEST_F(CrystalReaders, CrystalMakerErrsBlockReplacesLabelsAndUncertainties)
{
    // An ERRS block after the atoms replaces their labels and s.u.
    std::string su = slurp(fixture("quartz.cmt")) + "ERRS\nSi1x 0.0002 0.0 0.0\nO1x 0.0003 0.0004 0.0005\n";
    ASSERT_EQ(read(write("su.cmt", su), 4), 0);
    EXPECT_STREQ(lAtom[1].label, "O1x");
    EXPECT_FLOAT_EQ(lAtom[1].sz, 0.0005f);
    EXPECT_EQ(tAtom, 2);
    EXPECT_FLOAT_EQ(lAtom[0].radius, 0.40f);
}

// Displacement values end in the model's convention: U in Å^2 with Btype 0
// for tables of U or B (B = 8 pi^2 U); the dimensionless beta with Btype 1.
TEST_F(CrystalReaders, DisplacementValuesAreKeptInTheModelsConvention)
{
    ASSERT_EQ(read(fixture("nacl_old.ics"), 10), 0);
    EXPECT_EQ(Btype, 0);
    EXPECT_EQ(use_aniso, 1);
    EXPECT_NEAR(lAtom[0].aniso[0], 1.2336 / kEightPi2, 1e-6);
    EXPECT_NEAR(lAtom[1].Biso, 1.45, 1e-6);
    EXPECT_EQ(use_iso, 0);

    ASSERT_EQ(read(fixture("nacl_new.ics"), 10), 0);
    EXPECT_EQ(Btype, 0);
    EXPECT_NEAR(lAtom[0].aniso[0], 0.0156, 1e-6);
    EXPECT_EQ(lAtom[0].Biso, 0.0f);
    std::string b_table = slurp(fixture("nacl_new.ics"));
    b_table.replace(b_table.find("U11"), 3, "B11");
    b_table.replace(b_table.find("0.0156(1)"), 9, "1.2336(1)");
    ASSERT_EQ(read(write("b.ics", b_table), 10), 0);
    EXPECT_EQ(Btype, 0);
    EXPECT_NEAR(lAtom[0].aniso[0], 1.2336 / kEightPi2, 1e-6);

    std::string cry = slurp(fixture("rutile.cry"));
    cry += "1300 O 1 1.0 0.1 2.0 0.1 3.0 0.1\n1310 0.5 0.0 0.0 0.0 0.0 0.0\n";
    ASSERT_EQ(read(write("b.cry", cry), 5), 0);
    EXPECT_EQ(Btype, 0);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[0], 0.0060f);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[3], 0.0002f);
    EXPECT_NEAR(lAtom[1].aniso[2], 3.0 / kEightPi2, 1e-7);
    EXPECT_NEAR(lAtom[1].aniso[3], 0.5 / kEightPi2, 1e-7);

    std::string amc = slurp(fixture("rutile.amc"));
    amc.replace(amc.find("occ     Uiso"), 12, "occ   B(1,1)");
    ASSERT_EQ(read(write("beta.amc", amc), 1), 0);
    EXPECT_EQ(Btype, 1) << "AMSCD B(i,j) are the dimensionless beta";
    EXPECT_FLOAT_EQ(lAtom[0].aniso[0], 0.0050f);
}

// An occupancy or a displacement value that is not finite refuses the file,
// naming the atom and the field, as a coordinate that is not finite does.
// 1e39 and 1e308 lie beyond the float range and are read as infinities.
TEST_F(CrystalReaders, NonFiniteOccupancyAndDisplacementRefuseTheFile)
{
    const struct {
        const char *file;
        int format;
        const char *find, *replace;
        const char *message;
    } cases[] = {
        // file (below the readers' fixtures), format, text replaced, message
        {"rutile.cry", 5, "1210 B 0.40 0 1.0", "1210 B 0.40 0 inf", "Atom 1 (Ti1) has no finite occupancy: occ=inf"},
        {"rutile.cry", 5, "1210 B 0.55 0 1.0", "1210 B nan 0 1.0", "Atom 2 (O1) has no finite isotropic"},
        {"rutile.cry", 5, "1500 Ti 1 0.0060", "1500 Ti 1 1e308",
         "Atom 1 (Ti1) has no finite anisotropic displacement: U11=inf"},
        {"rutile.cry", 5, "1510 0.0002", "1510 -1e39", "Atom 1 (Ti1) has no finite anisotropic displacement: U12=-inf"},
        {"rutile.amc", 1, "1.000  0.0050", "inf    0.0050", "Atom 1 (Ti) has no finite occupancy: occ=inf"},
        {"rutile.amc", 1, "0.0070", "1e308", "Atom 2 (O) has no finite isotropic displacement"},
        {"nacl_new.ics", 10, "1.       0  1.23(2)", "inf      0  1.23(2)",
         "Atom 1 (Na1) has no finite occupancy: occ=inf"},
        {"nacl_new.ics", 10, "1.45(3)", "1e308(3)", "Atom 2 (Cl1) has no finite isotropic displacement"},
        {"nacl_new.ics", 10, "0.0156(1)   0.0156(1)   0.0156(1)", "0.0156(1)   nan   0.0156(1)",
         "Atom 1 (Na1) has no finite anisotropic displacement: U22=nan"},
        {"nacl_old.ics", 10, "B=1.45", "B=1e39", "Atom 2 (Cl1) has no finite isotropic displacement"},
        {"nacl_old.ics", 10, "1.2336  1.2336  1.2336", "1.2336  1.2336  1e308",
         "Atom 1 (Na1) has no finite anisotropic displacement: U33=inf"},
        {"rutile.min", 12, "0.40  Ti", "nan  Ti", "Atom 1 (Ti1) has no finite isotropic displacement"},
        {"../cif/nacl.cif", 3, "Na1 Na+ 0 0 0 1 ", "Na1 Na+ 0 0 0 1e39 ",
         "Atom 1 (Na1) has no finite occupancy: occ=inf"},
        {"../cif/nacl.cif", 3, "0.0105(2)", "1e39(2)", "Atom 2 (Cl1) has no finite isotropic displacement: Uiso=inf"},
        {"../molecules/paracetamol.pdb", 14, "0.146  1.00", "0.146   inf", "Atom 1 (C1) has no finite occupancy: occ=inf"},
        {"../cif/srtio3_isotropic_uani.cif", 3, "O1 0.0060 0.0100 0.0100 0 0 0", "O1 0.0060 0.0100 0.0100 0 0 1e39",
         "Atom 3 (O1) has no finite anisotropic displacement: U23=inf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.replace);
        std::string text = slurp(fixture(c.file));
        const std::size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.find), c.replace);
        fileID = c.format;
        EXPECT_EQ(read(write("nonfinite", text), c.format), -1);
        EXPECT_NE(console_.find(c.message), std::string::npos) << console_;
        EXPECT_EQ(nAtom, 0) << "a refused read leaves no half-filled model";
    }
}

TEST_F(CrystalReaders, CrystinCardsOutOfOrderAreIgnored)
{
    std::string cry = slurp(fixture("rutile.cry"));
    cry.insert(cry.find("1200 Ti"), "1210 B 9.0 0 0.5\n1310 9 9 9 9 9 9\n1510 9 9 9 9 9 9\n");
    cry += "1500 X 1 1 1 1 1 1 1\n1500 X 1 1 1 1 1 1 1\n1510 2 2 2 2 2 2\n";
    ASSERT_EQ(read(write("order.cry", cry), 5), 0) << console_;
    EXPECT_FLOAT_EQ(lAtom[0].occ, 1.0f);
    EXPECT_FLOAT_EQ(lAtom[0].aniso[3], 0.0002f);
    EXPECT_FLOAT_EQ(lAtom[1].aniso[0], 1.0f);
    EXPECT_FLOAT_EQ(lAtom[1].aniso[3], 0.0f);
    EXPECT_FLOAT_EQ(lAtom[1].sz, 0.0f) << "a negative s.u. is stored as 0";
}

// A CRYSTIN symbol in its full monoclinic form, or run together after the
// lattice letter, finds the group of its short form.
TEST_F(CrystalReaders, CrystinSymbolsFindTheirGroup)
{
    std::string cry = slurp(fixture("rutile.cry"));
    cry.replace(cry.find("810      90.000"), 15, "810      100.000");
    for (const char *symbol : {"P 1 21/C 1", "P21/C", "P 21/C"}) {
        SCOPED_TRACE(symbol);
        std::string t = cry;
        t.replace(t.find("P 42/M N M"), 10, symbol);
        ASSERT_EQ(read(write("mono.cry", t), 5), 0) << console_;
        EXPECT_EQ(cCellX.SGnum, 14);
        EXPECT_EQ(cCellX.SGset, 1);
        EXPECT_EQ(nPos, 4);
    }
}

TEST_F(CrystalReaders, IcsdFallsBackToTheGroupNumber)
{
    std::string text = slurp(fixture("nacl_new.ics"));
    text.replace(text.find("F m -3 m"), 8, "F q -3 q");
    EXPECT_EQ(read(write("unknown.ics", text), 10), -2) << console_;
    EXPECT_EQ(cCellX.SGnum, 225);
    EXPECT_EQ(nPos, 192);

    std::string old = slurp(fixture("nacl_old.ics"));
    old.replace(old.find("F m -3 m"), 8, "F q -3 q");
    EXPECT_EQ(read(write("unknown_old.ics", old), 10), -1) << "the old layout names no number";

    // Suffixes and full symbols of the database.
    const struct {
        const char *sg;
        int group, setting, ops;
    } symbols[] = {{"P 1", 1, 1, 1}, {"P 1 21/c 1", 14, 1, 4}, {"P n n n Z", 48, 7, 8}, {"P 4/n Z", 85, 2, 8}};
    for (const auto &s : symbols) {
        SCOPED_TRACE(s.sg);
        std::string t = slurp(fixture("nacl_new.ics"));
        t.replace(t.find("F m -3 m"), 8, s.sg);
        t.replace(t.find("SG Number         225"), 21, "SG Number         " + std::to_string(s.group));
        // The number before the symbol, as the Z rule needs it.
        const std::size_t sgn = t.find("SG Number");
        const std::string number_line = t.substr(sgn, t.find('\n', sgn) - sgn + 1);
        t.erase(sgn, number_line.size());
        t.insert(t.find("Space Group"), number_line);
        t.replace(t.find("90. 90. 90."), 11, s.group == 14 ? "90. 100. 90." : "90. 90. 90.");
        ASSERT_EQ(read(write("sg.ics", t), 10), 0) << console_;
        EXPECT_EQ(cCellX.SGnum, s.group);
        EXPECT_EQ(cCellX.SGset, s.setting);
        EXPECT_EQ(nPos, s.ops);
    }
}

// An ICSD atom row is read word by word in both layouts: a charge written
// with the element (Fe3+) keeps every later column in its place, a row
// whose element column names no element (Wat) is never dropped without a
// word, a line that is no row is left out naming its line, and a row whose
// later columns cannot be read refuses the file with its line.
TEST_F(CrystalReaders, IcsdAtomRowsKeepTheirColumns)
{
    const std::string new_head =
        "*data for ICSD #  99999\nStructured        Fe O\nUnit Cell         5.0 5.0 5.0 90. 90. 90.\n"
        "Space Group       P 1\nSG Number         1\n"
        "Atom (site)  Oxid Mult Wyck   X       Y       Z       SOF      H  ITF(B)\n"
        " O 1  -2  1  a  0.3 0.3 0.3 1. 0 0.6\n";
    const std::string old_head =
        "FORM Fe O\nCELL a=5.0 b=5.0 c=5.0 alpha=90.0 beta=90.0 gamma=90.0\nSGR  P 1 (1) - triclinic\n"
        "PARM Atom__No OxStat Wyck -----X----- -----Y----- -----Z----- -SOF-\n     O    1 -2.000 1a   0.3 0.3 0.3\n";
    const std::string new_end = "*end for ICSD #99999\n";
    struct Case {
        const char *name;
        std::string text;
        int line;            // of the second row in the file
        const char *row;     // as the file gives it
        const char *letters; // the element's letters; null: a row that names no element
        const char *label;
        float x, y, z, occ, b;  // b < 0: the layout gives no isotropic value in the row
    } cases[] = {
        {"charge_new.ics", "", 8, " Fe3+ 4  +3  1  a  0.11 0.15 0.25 0.8 0 0.5", "Fe", "Fe4", 0.11f, 0.15f, 0.25f,
         0.8f, 0.5f},
        {"charge_old.ics", "", 6, "     Fe3+ 4 3.000 1a 0.11 0.15 0.25 0.8", "Fe", "Fe4", 0.11f, 0.15f, 0.25f, 0.8f,
         -1.0f},
        {"water_new.ics", "", 8, " Wat 1  0  1  a  0.10 0.9 0.9 1. 0 0.5", nullptr, nullptr, 0.1f, 0.9f, 0.9f, 1.0f,
         0.5f},
        {"water_old.ics", "", 6, "     Wat  1 0.000 1a 0.1 0.9 0.9", nullptr, nullptr, 0.1f, 0.9f, 0.9f, 1.0f, -1.0f},
        // The database writes 0 as a lone point, and 0.5 as .5.
        {"point_new.ics", "", 8, " Na 1 +1 4 a . .5 .25 .5 0 1.", "Na", "Na1", 0.0f, 0.5f, 0.25f, 0.5f, 1.0f},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool new_layout = std::strstr(c.name, "_new") != nullptr;
        c.text = new_layout ? new_head + c.row + "\n" + new_end : old_head + c.row + "\n";
        EXPECT_EQ(read(write(c.name, c.text), 10), 0) << console_;
        const std::string told = "line " + std::to_string(c.line) + " of the file: " + c.row + ")";
        const atomtypetag *a = nullptr;
        for (int i = 0; i < nAtom; ++i)
            if (std::fabs(lAtom[i].x - c.x) < 1e-6f) a = &lAtom[i];
        if (c.letters == nullptr) {
            // An atom of the element the shared rule gives the word, or left
            // out with its line; never gone without a word.
            if (a == nullptr) {
                EXPECT_NE(console_.find(told), std::string::npos) << console_;
                EXPECT_EQ(nAtom, 1);
                continue;
            }
            EXPECT_EQ(nAtom, 2);
            EXPECT_TRUE(names_element(a->element)) << a->element;
        } else {
            EXPECT_NE(a, nullptr) << console_;
            if (a == nullptr) continue;
            EXPECT_EQ(nAtom, 2);
            EXPECT_EQ(std::string(a->element).substr(0, 2), c.letters);
            EXPECT_STREQ(a->label, c.label);
        }
        EXPECT_FLOAT_EQ(a->y, c.y);
        EXPECT_FLOAT_EQ(a->z, c.z);
        EXPECT_FLOAT_EQ(a->occ, c.occ);
        if (c.b >= 0.0f) {
            EXPECT_FLOAT_EQ(a->Biso, c.b);
        }
    }

    // A line of the table that is no row of it (too few words, or a second
    // word that is no whole number: a note, a wrapped line, a charge written
    // apart from its element) is left out with its line; the rows after it
    // are read, the displacement rows still going to the atoms in order.
    const std::string tf_head = "TF   Atom__No B(1,1)  B(2,2)  B(3,3)  B(1,2)  B(1,3)  B(2,3)\n";
    const std::string tf_o = "     O    1 1.2336  1.2336  1.2336  0.0000  0.0000  0.0000\n"
                             "          0.0010  0.0010  0.0010  0.0000  0.0000  0.0000\n";
    const struct {
        const char *name;
        std::string text;
        const char *message;
        int atoms;
        const char *label;  // of the last atom
        float x, b;         // of the last atom; b < 0: not looked at
        float u11;          // of the first atom (U, as kept); < 0: not looked at
    } left_out[] = {
        {"apart_new.ics", new_head + " Fe 3+ 4  +3  1  a  0.11 0.15 0.25 0.8 0 0.5\n" + new_end,
         "Line 8 of the ICSD file is no atom row and is left out:  Fe 3+ 4  +3  1  a  0.11 0.15 0.25 0.8 0 0.5\n", 1,
         "O1", 0.3f, 0.6f, -1.0f},
        {"short_new.ics", new_head + " Na 1 +1 4 a 0 0\n" + new_end,
         "Line 8 of the ICSD file is no atom row and is left out:  Na 1 +1 4 a 0 0\n", 1, "O1", 0.3f, 0.6f, -1.0f},
        {"note_new.ics", new_head + " Note: the site is split over two positions\n Cl 1 -1 1 b 0.5 0.5 0.5 1. 0 0.7\n" +
                             new_end,
         "Line 8 of the ICSD file is no atom row and is left out:  Note: the site is split over two positions\n", 2,
         "Cl1", 0.5f, 0.7f, -1.0f},
        {"apart_old.ics", old_head + "     Fe 3+ 4 3.000 1a 0.11 0.15 0.25\n",
         "Line 6 of the ICSD file is no atom row and is left out:      Fe 3+ 4 3.000 1a 0.11 0.15 0.25\n", 1, "O1",
         0.3f, -1.0f, -1.0f},
        {"note_old.ics", old_head + "     disordered, see the text\n     Cl   1 -1.000 1b 0.5 0.5 0.5\n",
         "Line 6 of the ICSD file is no atom row and is left out:      disordered, see the text\n", 2, "Cl1", 0.5f,
         -1.0f, -1.0f},
        {"apart_tf_old.ics", old_head + tf_head + "     O 2- 1 1.2336  1.2336  1.2336  0.0000  0.0000  0.0000\n",
         "Line 7 of the ICSD file is no displacement row and is left out:      O 2- 1 1.2336  1.2336  1.2336  "
         "0.0000  0.0000  0.0000\n",
         1, "O1", 0.3f, -1.0f, 0.0f},
        {"note_tf_old.ics", old_head + tf_head + "     values of the second refinement\n" + tf_o,
         "Line 7 of the ICSD file is no displacement row and is left out:      values of the second refinement\n", 1,
         "O1", 0.3f, -1.0f, static_cast<float>(1.2336 / kEightPi2)},
    };
    for (const auto &c : left_out) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(write(c.name, c.text), 10), 0) << console_;
        EXPECT_NE(console_.find(c.message), std::string::npos) << console_;
        EXPECT_EQ(nAtom, c.atoms) << console_;
        if (nAtom != c.atoms) continue;
        const atomtypetag &last = lAtom[nAtom - 1];
        EXPECT_STREQ(last.label, c.label);
        EXPECT_FLOAT_EQ(last.x, c.x);
        if (c.b >= 0.0f) {
            EXPECT_FLOAT_EQ(last.Biso, c.b);
        }
        if (c.u11 >= 0.0f) {
            EXPECT_NEAR(lAtom[0].aniso[0], c.u11, 1e-6f);
        }
    }

    // A row of the table whose later columns cannot be read as the layout
    // says refuses the file with its line: read on, every value after it
    // would come from another column.
    const struct {
        const char *name;
        std::string text;
        const char *message;
    } refused[] = {
        {"coordinate_new.ics", new_head + " Na 1 +1 4 a 0.1 x 0.2 1. 0 0.5\n" + new_end,
         "The atom row at line 8 of the ICSD file cannot be read:  Na 1 +1 4 a 0.1 x 0.2 1. 0 0.5\n"},
        {"multiplicity_new.ics", new_head + " Na 1 +1 4.5 a 0.1 0.1 0.2 1. 0 0.5\n" + new_end,
         "The atom row at line 8 of the ICSD file cannot be read:  Na 1 +1 4.5 a 0.1 0.1 0.2 1. 0 0.5\n"},
        {"hydrogens_new.ics", new_head + " Na 1 +1 4 a 0.1 0.1 0.2 1. H 0.5\n" + new_end,
         "The atom row at line 8 of the ICSD file cannot be read:  Na 1 +1 4 a 0.1 0.1 0.2 1. H 0.5\n"},
        {"occupancy_old.ics", old_head + "     Na   1 1.000 1a 0.1 0.1 0.2 full\n",
         "The atom row at line 6 of the ICSD file cannot be read:      Na   1 1.000 1a 0.1 0.1 0.2 full\n"},
        {"value_tf_old.ics", old_head + tf_head + "     O    1 1.2336  1.2336  n/a  0.0000  0.0000  0.0000\n",
         "The displacement row at line 7 of the ICSD file cannot be read:      O    1 1.2336  1.2336  n/a  0.0000  "
         "0.0000  0.0000\n"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(read(write(r.name, r.text), 10), -1);
        EXPECT_NE(console_.find(r.message), std::string::npos) << console_;
        EXPECT_EQ(nAtom, 0) << "a refused read leaves no half-filled model";
    }
}

TEST_F(CrystalReaders, CssrSpaceGroupFieldsAndModes)
{
    // Symbol from column 59 instead of a number; P1 in any form is P 1.
    std::vector<std::string> l = lines_of(slurp(fixture("rutile_frac.cssr")));
    l[1] = l[1].substr(0, 55) + "    P 42/m n m";
    ASSERT_EQ(read(write("sym.cssr", join(l, l.size())), 6), 0) << console_;
    EXPECT_EQ(cCellX.SGnum, 136) << "on a short line the symbol of two words is taken whole";
    EXPECT_EQ(nPos, 16);
    l[1] = l[1].substr(0, 55) + "    P121/c1";
    ASSERT_EQ(read(write("p1.cssr", join(l, l.size())), 6), 0);
    EXPECT_STREQ(cCellX.SGname, "P 1");

    // Molecule mode: one atom away from the origin sits in the box centre.
    std::vector<std::string> w = lines_of(slurp(fixture("water.cssr")));
    w[2] = "   1   1 one";
    w.resize(5);
    w[4] = "   1O1       2.00000  -3.00000   0.50000";
    ASSERT_EQ(read(write("one.cssr", join(w, w.size())), 6), 0);
    EXPECT_EQ(fileID, 2);
    EXPECT_FLOAT_EQ(cCellX.a, 4.0f);
    EXPECT_FLOAT_EQ(m[0].x, 0.5f);
    EXPECT_FLOAT_EQ(m[0].y, 0.5f);
    EXPECT_FLOAT_EQ(m[0].z, 0.5f);
    // A lone atom at the origin still gets a box with an edge.
    w[4] = "   1O1       0.00000   0.00000   0.00000";
    ASSERT_EQ(read(write("origin.cssr", join(w, w.size())), 6), 0);
    EXPECT_GT(cCellX.a, 0.0f);
    EXPECT_TRUE(std::isfinite(m[0].x));
}

TEST_F(CrystalReaders, FdatFillsItsAtomsColumnByColumn)
{
    std::vector<std::string> l = lines_of(slurp(fixture("srtio3.fdt")));
    l[0].replace(44, 3, "  7");
    l.resize(5);
    char row[200];
    // Seven atoms: full line 0 holds atoms 0, 2, 4; line 1 atoms 1, 3, 5; the last line atom 6.
    std::snprintf(row, sizeof row, "%-5s%7d%7d%7d %-5s%7d%7d%7d %-5s%7d%7d%7d", "CL0", 0, 0, 0, "SI2", 20000, 0, 0,
                  "ZN4", 40000, 0, 0);
    l.push_back(row);
    std::snprintf(row, sizeof row, "%-5s%7d%7d%7d %-5s%7d%7d%7d %-5s%7d%7d%7d", "CA1", 10000, 0, 0, "O3", 30000, 0,
                  0, "MG5", 50000, 0, -5);
    l.push_back(row);
    std::snprintf(row, sizeof row, "%-5s%7d%7d%7d", "C6", 60000, 0, 0);
    l.push_back(row);
    // A label that names no element: its atom is left out, named by the
    // line that gives it.
    std::vector<std::string> bad = l;
    bad[6].replace(bad[6].find("MG5 "), 4, "ABC5");
    EXPECT_EQ(read(write("bad.fdt", join(bad, bad.size())), 7), 0) << console_;
    EXPECT_EQ(nAtom, 6);
    EXPECT_NE(console_.find("The symbol ABC names no element: 1 atom of that symbol is left out (the first at line 7 "
                            "of the file: CA1"),
              std::string::npos)
        << console_;
    ASSERT_EQ(read(write("seven.fdt", join(l, l.size())), 7), 0) << console_;
    ASSERT_EQ(nAtom, 7);
    const char *labels[7] = {"CL0", "CA1", "SI2", "O3", "ZN4", "MG5", "C6"};
    const char *elements[7] = {"Cl", "Ca", "Si", "O", "Zn", "Mg", "C"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(lAtom[i].label, labels[i]);
        EXPECT_STREQ(lAtom[i].element, elements[i]);
        EXPECT_NEAR(lAtom[i].x, 0.1 * i, 1e-6);
    }
    EXPECT_NEAR(lAtom[5].z, -5e-5, 1e-9);
    EXPECT_FLOAT_EQ(lAtom[6].Biso, 0.0f);
    EXPECT_FLOAT_EQ(lAtom[0].Biso, 1.0f);
}

TEST_F(CrystalReaders, MincrystSystemWordsAndLabels)
{
    const struct {
        const char *word;
        int result;
    } words[] = {{"Rhombohedral", 0}, {"Rhomohedral", 0}, {"Tetragonal", 0}, {"tetragonal", -1}};
    for (const auto &w : words) {
        SCOPED_TRACE(w.word);
        std::string t = slurp(fixture("rutile.min"));
        t.replace(t.find("Tetragonal"), 10, w.word);
        EXPECT_EQ(read(write("sys.min", t), 12), w.result) << console_;
    }

    std::string t = slurp(fixture("rutile.min"));
    t.replace(t.find(" 2  0.30480"), 0, " 3  0.1 0.1 0.1 0.5 Si\n 4  0.2 0.2 0.2 0.5 O\n 5  0.3 0.3 0.3 0.5 S\n"
                                           " 6  0.4 0.4 0.4 0.5 Si\n");
    ASSERT_EQ(read(write("labels.min", t), 12), 0) << console_;
    const char *labels[] = {"Ti1", "Si1", "O1", "S1", "Si2", "O2"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(lAtom[i].label, labels[i]) << i;
}

}  // namespace

namespace {

// The elements of the atoms read, in their order, blank-separated.
std::string elements_read()
{
    std::string s;
    for (int i = 0; i < nAtom; ++i) s += std::string(s.empty() ? "" : " ") + lAtom[i].element;
    return s;
}

std::string pdb_record(int serial, const char *name, double x, const char *element)
{
    char buf[100];
    std::snprintf(buf, sizeof buf, "HETATM%5d %-4s UNL     1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n", serial,
                  name, x, 0.0, 0.0, element);
    return buf;
}

std::string mdl_atom(double x, const char *symbol)
{
    char buf[100];
    std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", x, 0.0, 0.0, symbol);
    return buf;
}

const char kCifHead[] =
    "data_d\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
    "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n";

}  // namespace

// A symbol that names no element (a dummy atom Du, a residual peak Q, the
// points X of an XSF vector field) is one rule in every foreign format: the
// atom is left out, with a console line that names the symbol and counts its
// atoms, and what is left reads as the file without it. A name is never cut
// to an element it does not name (Du is not deuterium), while a label keeps
// its element letter (O in Ow1, H in Hb2). Bonds that a molecule file gives
// to a left-out atom go with it, and a molecule's box fits the atoms left.
TEST_F(CrystalReaders, SymbolsThatNameNoElementAreLeftOutInEveryFormat)
{
    const std::string xsf_atoms = "ATOMS\n 8 0.0 0.0 0.0\n 1 0.96 0.0 0.0\n 1 -0.24 0.93 0.0\n";
    const std::string xsf_field = " X 2.0 0.0 2.0 0.01 0.0 0.0\n X -9.0 4.0 9.0 0.0 0.01 0.0\n";
    const std::string mdl_head = "dummy\n  hand\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n";
    const std::string mdl_bonds = "  1  2  1  0\n  1  3  1  0\n  1  4  1  0\nM  END\n";
    struct Case {
        int format;
        const char *name;
        std::string text;
        const char *elements;  // of the atoms read
        const char *left;      // the console line of the first symbol left out
        int bonds;             // file bonds the displayed atoms keep (-1: not a molecule file)
    } cases[] = {
        {3, "types.cif",
         std::string(kCifHead) + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                                 "_atom_site_fract_y\n_atom_site_fract_z\nNa1 Na 0 0 0\nDu1 Du .5 .5 .5\n"
                                 "Q1 Q .2 .2 .2\nX1 Xx .1 .2 .3\nZ1 Zz .3 .2 .1\nD1 D .6 .6 .1\nCl1 Cl .5 0 0\n",
         "Na D Cl", "The symbol Du names no element: 1 atom of that symbol is left out", -1},
        {3, "labels.cif",
         std::string(kCifHead) + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                                 "_atom_site_fract_z\nNa1 0 0 0\nDu1 .5 .5 .5\nQ1 .2 .2 .2\nQ2 .3 .3 .3\n"
                                 "Ow1 .1 .1 .1\nHb2 .2 .1 .1\n",
         "Na O H", "The symbol Q names no element: 2 atoms of that symbol are left out", -1},
        {18, "field.xsf", xsf_atoms + xsf_field, "O H H",
         "The symbol X names no element: 2 atoms of that symbol are left out", -1},
        {18, "cell.xsf",
         "CRYSTAL\nPRIMVEC\n4 0 0\n0 4 0\n0 0 4\nPRIMCOORD\n3 1\n11 0 0 0\nX 1 1 1\n17 2 2 2\n", "Na Cl",
         "The symbol X names no element: 1 atom of that symbol is left out", -1},
        {19, "dummy.xyz", "4\nwater\nO 0 0 0\nH 0.96 0 0\nX 5 5 5\nH -0.24 0.93 0\n", "O H H",
         "The symbol X names no element: 1 atom of that symbol is left out (the first at line 5 of the file: X 5 5 5)",
         -1},
        {16, "dummy.vasp", "v\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa Du Cl\n1 2 1\nDirect\n0 0 0\n.1 .1 .1\n.2 .2 .2\n.5 .5 .5\n",
         "Na Cl", "The symbol Du names no element: 2 atoms of that symbol are left out", -1},
        {6, "dummy.cssr",
         " REFERENCE STRUCTURE = 00000   A,B,C =     5.000   5.000   5.000\n"
         "   ALPHA,BETA,GAMMA =  90.000  90.000  90.000    SPGR =    P1\n   3   0 dummy\n\n"
         "   1Na1      0.00000   0.00000   0.00000\n   2Du1      0.50000   0.50000   0.50000\n"
         "   3Ow1      0.25000   0.25000   0.25000\n",
         "Na O", "The symbol Du names no element: 1 atom of that symbol is left out", -1},
        {14, "dummy.pdb",
         pdb_record(1, "C1", 0.0, " C") + pdb_record(2, "DU", 1.1, "DU") + pdb_record(3, "O1", -1.2, " O") +
             pdb_record(4, "XX", 9.0, "XX") + "CONECT    1    2    3    4\nCONECT    3    1\nEND\n",
         "C O", "The symbol DU names no element: 1 atom of that symbol is left out", 2},
        {11, "dummy.mol", mdl_head + mdl_atom(0.0, "C") + mdl_atom(1.1, "Du") + mdl_atom(-1.2, "O") +
                              mdl_atom(1.5, "LP") + mdl_bonds,
         "C O", "The symbol Du names no element: 1 atom of that symbol is left out", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(read(write(c.name, c.text), c.format), 0) << console_;
        EXPECT_EQ(elements_read(), c.elements) << console_;
        EXPECT_NE(console_.find(c.left), std::string::npos) << console_;
        for (int t = 0; t < tAtom; ++t) EXPECT_NE(std::string(AtomT[t].element), "Du") << "an atom kind of a dummy";
        if (c.bonds < 0) continue;
        // The displayed atoms are the atoms read, their bonds the file's
        // bonds between them.
        ASSERT_EQ(nXYZ, nAtom);
        int bonds = 0;
        for (int i = 0; i < nXYZ; ++i) {
            EXPECT_EQ(m[i].site, i);
            for (int k = 0; k < m[i].nnb; ++k) {
                ASSERT_LT(m[i].nb[k], nXYZ);
                ++bonds;
            }
        }
        EXPECT_EQ(bonds, c.bonds);
    }
    // The box of a molecule fits its atoms: the vector field's points far
    // off do not widen it.
    ASSERT_EQ(read(write("field.xsf", xsf_atoms + xsf_field), 18), 0) << console_;
    const float with_points = cCellX.a;
    ASSERT_EQ(read(write("plain.xsf", xsf_atoms), 18), 0) << console_;
    EXPECT_FLOAT_EQ(with_points, cCellX.a);
    ASSERT_EQ(read(write("field.xyz", "4\nwater\nO 0 0 0\nH 0.96 0 0\nX 5 5 5\nH -0.24 0.93 0\n"), 19), 0);
    const float xyz_with_point = cCellX.a;
    ASSERT_EQ(read(write("plain.xyz", "3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n"), 19), 0);
    EXPECT_FLOAT_EQ(xyz_with_point, cCellX.a);

    // A file of dummies alone holds no atoms.
    EXPECT_EQ(read(write("only.xyz", "2\nnone\nX 0 0 0\nDu 1 1 1\n"), 19), -1);
    EXPECT_NE(console_.find("holds no atoms"), std::string::npos) << console_;

    // The scene file is the program's own record: an atom kept there under a
    // symbol of its own (as the structure editor may make it) stays.
    ASSERT_EQ(read(write("two.xyz", "2\nmark\nNa 0 0 0\nCl 2.8 0 0\n"), 19), 0);
    std::memcpy(lAtom[1].element, "Xx", 3);
    std::string scene = write("mark.tko", "");
    std::vector<char> p(scene.begin(), scene.end());
    p.push_back('\0');
    testing::internal::CaptureStdout();
    ASSERT_EQ(save_data(p.data()), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(read(scene, 0), 0) << console_;
    EXPECT_EQ(elements_read(), "Na Xx");
}
