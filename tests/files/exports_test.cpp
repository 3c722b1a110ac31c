// Structure exports: PDB record layout and bond records of at most four,
// titles without empty or cut lines, CIF numbers with s.u., translations and
// displacement units, the HOLMAR template rewrite, and writers that report
// failure and leave nothing behind.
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

#include "export_data.h"
#include "format_table.h"
#include "model_globals.h"
#include "shell_services.h"
#include "test_env.h"
#include "test_files.h"
#include "thermal_params.h"

namespace {

// rfind with position 0 can match only at the start of a line, so a keyword further along does not
// count. The lines keep their order, which the tests rely on when they index them.
std::vector<std::string> starting_with(const std::string &text, const char *prefix)
{
    std::vector<std::string> out;
    for (auto &l : lines_of(text))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// The writers take their data from global variables, so SetUp puts a small P 1 structure without
// atoms there before each test and a test adds what it needs. export_mode is not among the values
// set, so a test whose result depends on it has to set it.
class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/exports_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Comes before the assignments below, so that the test's values stand whatever it sets.
        init_data_settings1();
        set_cell(5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f);
        copy(Title, sizeof Title, "Test phase");
        cCellX.SGnum = 1;
        cCellX.SGset = 1;
        copy(cCellX.SGname, sizeof cCellX.SGname, "P 1");
        nPos = 1;
        std::memset(&sPos[0], 0, sizeof sPos[0]);
        // Elements 0, 4 and 8 are the diagonal of the 3 x 3 matrix: with the translation cleared,
        // the only operation is the identity.
        sPos[0].r[0] = sPos[0].r[4] = sPos[0].r[8] = 1;
        nAtom = 0;
        nXYZ = 0;
        tAtom = 0;
        Btype = 0;
        use_iso = 1;
        use_aniso = 0;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Cuts a text that is too long and still ends it with a null character.
    static void copy(char *dst, size_t cap, const char *src) { std::snprintf(dst, cap, "%s", src); }
    // Also puts the scale back to 1, so a test that wants another scale sets it after this call.
    // The standard uncertainties are not touched.
    static void set_cell(float a, float b, float c, float al, float be, float ga)
    {
        cCellX.a = a;
        cCellX.b = b;
        cCellX.c = c;
        cCellX.alpha = al;
        cCellX.beta = be;
        cCellX.gamma = ga;
        cCellX.scale = 1.0f;
    }
    // Appends to lAtom and returns the new entry, so the caller can go on to set occupancy,
    // uncertainties or a tensor, which start at zero. The value goes into Biso as given; with
    // Btype 0 the tests mean U by it.
    static atomtypetag &add_atom(const char *label, const char *el, float x, float y, float z, float iso)
    {
        atomtypetag &a = lAtom[nAtom++];
        std::memset(&a, 0, sizeof a);
        copy(a.label, sizeof a.label, label);
        copy(a.element, sizeof a.element, el);
        a.occ = 1.0f;
        a.x = x;
        a.y = y;
        a.z = z;
        a.Biso = iso;
        return a;
    }
    // Appends a displayed atom. The site is the index in lAtom from which the writer takes the
    // element, so the same site may be shown many times.
    static atomtag &show(int site, float x, float y, float z)
    {
        atomtag &d = m[nXYZ++];
        d = atomtag{};
        d.site = site;
        d.x = x;
        d.y = y;
        d.z = z;
        d.state = 'y';
        return d;
    }
    std::string path(const char *name) { return dir_ + "/" + name; }
    // Writes one export and returns the file's content; console output appears only if the export
    // fails. It uses EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    std::string run(int type, const char *name)
    {
        std::string p = path(name);
        testing::internal::CaptureStdout();
        int r = export_data(type, p.data());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, 0) << out;
        return slurp(p);
    }
    std::string dir_;
};

TEST_F(Exports, PdbRecordsKeepTheirColumnsAndSplitBondsIntoFours)
{
    add_atom("Fe1", "Fe", 0, 0, 0, 0.01f);  // U, written as B = 8 pi^2 U
    add_atom("O1", "O", 0, 0, 0, 0.02f);
    show(0, 1.5f, 2.25f, -3.125f);
    // Fifteen copies of the oxygen follow the iron, so m holds 16 atoms at indices 0 to 15.
    for (int k = 0; k < 15; ++k) show(1, 0.1f * k, 0.0f, 0.0f);
    // Atom 1 has 14 neighbours, one stale index that is not a displayed atom.
    m[0].nnb = 15;
    // Indices count from 0 and PDB serials from 1, so neighbours 1 to 14 appear in the file as
    // atoms 2 to 15.
    for (int k = 0; k < 14; ++k) m[0].nb[k] = static_cast<int16_t>(k + 1);
    // Only 16 atoms are displayed, so the writer has to drop this index and not write a bond to
    // atom 10000.
    m[0].nb[14] = 9999;
    // A single neighbour pointing back to the first atom. Bonds are written as each atom lists
    // them: the other oxygens list none and get no record.
    m[2].nnb = 1;
    m[2].nb[0] = 0;
    cCellX.scale = 2.0f;
    const std::string pdb = run(1, "a.pdb");

    auto het = starting_with(pdb, "HETATM");
    ASSERT_EQ(het.size(), 16u);
    // Coordinates are multiplied by the scale of 2: 1.5, 2.25 and -3.125 become 3.0, 4.5 and
    // -6.25. The offsets of substr count from 0, so 30 is column 31.
    EXPECT_EQ(het[0].substr(30, 24), "   3.000   4.500  -6.250");
    EXPECT_EQ(het[0].substr(12, 2), "Fe");
    EXPECT_EQ(het[1].substr(12, 2), "O ");
    EXPECT_EQ(het[1].substr(30, 8), "   0.000");
    EXPECT_EQ(het[0].substr(76, 2), "Fe");
    EXPECT_EQ(het[1].substr(76, 2), " O");
    // Occupancy and B: 8 pi^2 * 0.01 = 0.7896, rounded to 0.79.
    EXPECT_EQ(het[0].substr(54, 12), "  1.00  0.79");

    auto con = starting_with(pdb, "CONECT");
    // The 14 valid neighbours of the first atom split into 4 + 4 + 4 + 2, which makes four
    // records; atom 3 adds the fifth.
    ASSERT_EQ(con.size(), 5u);
    EXPECT_EQ(con[0], "CONECT    1    2    3    4    5");
    EXPECT_EQ(con[1], "CONECT    1    6    7    8    9");
    EXPECT_EQ(con[2], "CONECT    1   10   11   12   13");
    EXPECT_EQ(con[3], "CONECT    1   14   15");
    EXPECT_EQ(con[4], "CONECT    3    1");
    EXPECT_EQ(pdb.substr(pdb.size() - 4), "END\n");
}

TEST_F(Exports, TitlesWithALineEndGiveNoEmptyLine)
{
    copy(Title, sizeof Title, "Quartz at 20 K\n");
    add_atom("Si1", "Si", 0.1f, 0.2f, 0.3f, 0.01f);
    show(0, 0.5f, 0.5f, 0.5f);
    const std::string xyz = run(3, "t.xyz");
    // The whole file is compared, because an extra line after the title would move the atoms away
    // from where an xyz reader expects them.
    EXPECT_EQ(xyz, "1\nQuartz at 20 K\nSi    0.50000    0.50000    0.50000\n");
    const std::string pdb = run(1, "t.pdb");
    EXPECT_EQ(lines_of(pdb)[0], "COMPND    Quartz at 20 K");
    EXPECT_EQ(lines_of(pdb)[1], "COMPND   1Created by TOKA");
    // The HOLMAR file keeps the whole title, also its last character.
    copy(Title, sizeof Title, "Quartz");
    export_mode = 1;
    const std::string ins = run(2, "t.ins");
    EXPECT_NE(ins.find("PHNAME1 = 'Quartz': Phase name"), std::string::npos) << ins;
    EXPECT_NE(ins.find("\nQuartz\n"), std::string::npos);
}

TEST_F(Exports, CifNumbersWithStandardUncertainties)
{
    struct Case {
        float v, s;
        bool angle;
        const char *want;
    };
    // The uncertainty sets the decimals: 0.12 gives two digits in 5.40(12), 0.1 gives one in
    // 5.4(1), and with 1.6 both numbers are rounded to whole ones, 123(2). Without an uncertainty
    // five decimals are written, but the angles 90 and 120 stand bare.
    const Case cases[] = {
        {5.4f, 0.12f, false, "5.40(12)"}, {5.4f, 0.02f, false, "5.40(2)"}, {5.4f, 0.1f, false, "5.4(1)"},
        {123.4f, 1.6f, false, "123(2)"},  {5.4321f, 0.0f, false, "5.43210"}, {90.0f, 0.0f, true, "90"},
        {120.0f, 0.0f, true, "120"},      {89.5f, 0.0f, true, "89.50000"}, {104.52f, 0.03f, true, "104.52(3)"},
    };
    export_mode = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        // a length case sets a, an angle case gamma (a stays 5 Å)
        set_cell(c.angle ? 5.0f : c.v, 6.0f, 7.0f, 90.0f, 90.0f, c.angle ? c.v : 90.0f);
        // Both fields are set in each case, so the uncertainty of the case before does not carry
        // over.
        cCellX.sa = c.angle ? 0.0f : c.s;
        cCellX.sgamma = c.angle ? c.s : 0.0f;
        const std::string cif = run(0, "n.cif");
        const char *key = c.angle ? "_cell_angle_gamma" : "_cell_length_a";
        auto l = starting_with(cif, key);
        ASSERT_EQ(l.size(), 1u);
        // The value begins at offset 39. The rest of the line is compared, so stray characters
        // behind the number fail too.
        EXPECT_EQ(l[0].substr(39), c.want);
    }
    // Globals outlive the test and set_cell leaves these two alone, so they are cleared here for
    // the tests that follow.
    cCellX.sa = cCellX.sgamma = 0.0f;
}

TEST_F(Exports, CifOperationsPhaseNameAndAtomLines)
{
    // A title with blanks and single quotes must be written in double quotes to stay one CIF
    // value.
    copy(Title, sizeof Title, "Mg2 SiO4 'olivine'");
    nPos = 3;
    std::memset(&sPos[1], 0, sizeof sPos[1]);
    // The operation -x+1/2, -y, z+1/2, whose translations are plain fractions.
    sPos[1].r[0] = -1;
    sPos[1].r[4] = -1;
    sPos[1].r[8] = 1;
    sPos[1].t[0] = 0.5f;
    sPos[1].t[2] = 0.5f;
    std::memset(&sPos[2], 0, sizeof sPos[2]);
    sPos[2].r[0] = sPos[2].r[4] = sPos[2].r[8] = 1;
    // 24 * 0.1 = 2.4, far from a whole number, so decimals have to remain; the next value lies
    // 0.0015 below 3/24.
    sPos[2].t[0] = 0.1f;        // from a scene file: no multiple of 1/24
    sPos[2].t[1] = 0.123457f;   // nor near one
    add_atom("Mg1", "Mg", 0.0f, 0.5f, 0.25f, 0.01f).occ = 0.5f;
    atomtypetag &o = add_atom("O1", "O", 0.2113f, 0.1f, 0.2f, 0.015f);
    o.sx = 0.0002f;
    export_mode = 1;
    const std::string cif = run(0, "o.cif");
    EXPECT_NE(cif.find("_pd_phase_name                          \"Mg2 SiO4 'olivine'\"\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find("     1   x,y,z\n     2   -x+1/2,-y,z+1/2\n     3   x+0.1,y+0.123457,z\n"), std::string::npos)
        << cif;
    // A coordinate of zero is written as a bare 0, others without an uncertainty with five
    // decimals. The occupancy 0.5 gets three decimals, while a full one is written 1.0.
    EXPECT_NE(cif.find("   Mg1      0.500  0            0.50000      0.25000     Uiso  0.010  Mg\n"), std::string::npos)
        << cif;
    EXPECT_NE(cif.find("   O1       1.0   0.2113(2)     0.10000      0.20000     Uiso  0.015  O\n"), std::string::npos)
        << cif;
    EXPECT_EQ(cif.find("_atom_site_aniso_label"), std::string::npos);
}

// A translation within the precision of a scene file (five decimals) of a
// multiple of 1/24 is written as that fraction, as the space-group tables
// and other programs write it; decimals stay where no such fraction is near.
TEST_F(Exports, CifTranslationsNearA24thAreFractions)
{
    // The cases close in on the tolerance: 0.999996 is 0.000004 from 1 and the translation
    // vanishes, while 0.99999 is 0.00001 away and stays decimal. Fractions are reduced, so 3/24
    // reads 1/8, and 0.0625 lies midway between 1/24 and 2/24.
    const struct {
        float t;
        const char *text;
    } cases[] = {
        {0.66667f, "z+2/3"},    {0.33333f, "z+1/3"},  {0.16667f, "z+1/6"},   {0.83333f, "z+5/6"},
        {0.04167f, "z+1/24"},   {0.54167f, "z+13/24"}, {0.125f, "z+1/8"},    {0.5f, "z+1/2"},
        {0.999996f, "z"},       {0.000004f, "z"},     {0.99999f, "z+0.99999"},     {0.66f, "z+0.66"},     {0.6666f, "z+0.6666"},
        {0.2f, "z+0.2"},        {0.0625f, "z+0.0625"},
    };
    nPos = 2;
    std::memset(&sPos[1], 0, sizeof sPos[1]);
    sPos[1].r[0] = sPos[1].r[4] = sPos[1].r[8] = 1;
    add_atom("C1", "C", 0.1f, 0.2f, 0.3f, 0.01f);
    export_mode = 1;
    for (const auto &c : cases) {
        sPos[1].t[2] = c.t;
        const std::string cif = run(0, "t.cif");
        const std::string want = std::string("     2   x,y,") + c.text + "\n";
        EXPECT_NE(cif.find(want), std::string::npos) << c.t << "\n" << cif;
    }
    // The same rule in an orthorhombic axis setting, whose operations are
    // written in the setting's axes: P b n m, setting 3 of P n m a.
    cCellX.SGnum = 62;
    cCellX.SGset = 3;
    copy(cCellX.SGname, sizeof cCellX.SGname, "P n m a");
    // Given along the first axis of the standard setting, the translation has to appear on y in
    // this one, as y+2/3.
    sPos[1].t[0] = 0.66667f;
    // The last case of the loop left 0.0625 here, which would show up as a second translation.
    sPos[1].t[2] = 0.0f;
    const std::string cif = run(0, "s.cif");
    EXPECT_NE(cif.find("     2   x,y+2/3,z\n"), std::string::npos) << cif;
}

TEST_F(Exports, CifTensorsAreUWhateverTheStoredKind)
{
    set_cell(5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f);
    // Needs the cell set above: it provides the factors TR that the loop uses to turn U into the
    // other kind of tensor.
    calc_param_for_therm();
    const double u[6] = {0.02, 0.03, 0.04, 0.001, 0.002, -0.003};
    // Kind 0 stores the tensor as U, kind 1 as 2 pi^2 * TR * U. The same U values must come out of
    // both.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        // add_atom appends, so without this the second pass would still have the atoms of the
        // first.
        nAtom = 0;
        Btype = kind;
        use_aniso = 1;
        atomtypetag &a = add_atom("C1", "C", 0.1f, 0.2f, 0.3f, 0.03f);
        for (int c = 0; c < 6; ++c)
            a.aniso[c] = static_cast<float>(kind == 0 ? u[c] : 2 * M_PI * M_PI * TR[c] * u[c]);
        // An isotropic atom with the tensor the rebuild derives for it.
        atomtypetag &h = add_atom("H1", "H", 0.3f, 0.2f, 0.1f, 0.05f);
        // This tensor says no more than the isotropic value 0.05, so the export has to write H1 as
        // Uiso and give it no row among the tensors.
        tensor_from_u(0.05, kind, h.aniso);
        export_mode = 2;
        const std::string cif = run(0, "u.cif");
        EXPECT_NE(cif.find("   C1\t 0.02000  0.03000  0.04000  0.00100  0.00200 -0.00300\n"), std::string::npos)
            << cif;
        EXPECT_NE(cif.find(" Uani  0.030  C\n"), std::string::npos);
        EXPECT_NE(cif.find(" Uiso  0.050  H\n"), std::string::npos);
        EXPECT_EQ(cif.find("   H1\t"), std::string::npos);
    }
}

// A file that gives Ti1 as Bani with B11 = B22 = B33 and no off-diagonal
// terms (the tensor of a cubic site): the aniso export keeps its row, as it
// keeps O1's; only Sr1, whose tensor the rebuild derived from its Biso, is
// written isotropic. The HOLMAR export writes Ti1's tensor as well.
TEST_F(Exports, TensorsOfTheFileStayWhenTheyAreIsotropic)
{
    std::string src = TEST_FIXTURES_DIR "cif/srtio3_isotropic_bani.cif";
    testing::internal::CaptureStdout();
    // readdata takes a char pointer that is not const, hence the address of the string's first
    // character.
    const int r = readdata(3, &src[0], 0);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0) << log;
    // Comes before the check below, so that the factors for thermal parameters belong to the cell
    // just read.
    calc_param_for_therm();
    check_iso_uniso_parameters();
    export_mode = 2;
    const std::string cif = run(0, "sto.cif");
    EXPECT_NE(cif.find(" Biso  0.553  Sr\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find(" Bani  0.790  Ti\n"), std::string::npos) << cif;
    // The equivalent value is the mean of the diagonal: (0.006 + 0.01 + 0.01) / 3 = 0.00867, times
    // 8 pi^2 gives 0.684. For Ti1, 0.01 gives 0.790 in the same way.
    EXPECT_NE(cif.find(" Bani  0.684  O\n"), std::string::npos) << cif;
    EXPECT_EQ(cif.find("   Sr1\t"), std::string::npos) << cif;
    EXPECT_NE(cif.find("   Ti1\t 0.01000  0.01000  0.01000  0.00000  0.00000  0.00000\n"), std::string::npos) << cif;
    EXPECT_NE(cif.find("   O1\t 0.00600  0.01000  0.01000  0.00000  0.00000  0.00000\n"), std::string::npos) << cif;

    std::string tpl = path("template.ins");
    // The smallest template that takes atoms: a cell line to rewrite and the closing brace before
    // which the atoms go.
    std::ofstream(tpl) << "# Title\nx\nCELLQ 1 1 1 90 90 90\n}\n";
    copy(t_FileName, sizeof t_FileName, tpl.c_str());
    const std::string ins = run(2, "sto.ins");
    EXPECT_NE(ins.find("Sr1/Sr  1.000  0.50000  0.50000  0.50000  0.553  00000\n"), std::string::npos) << ins;
    EXPECT_EQ(ins.find("Ti1/Ti  1.000  0.00000  0.00000  0.00000  0.790  00000\n"), std::string::npos) << ins;
    // Behind the coordinates now stands the first tensor term, 2 pi^2 U11 / a^2, and no longer the
    // isotropic 0.790.
    EXPECT_NE(ins.find("Ti1/Ti  1.000  0.00000  0.00000  0.00000  0.0129"), std::string::npos) << ins;
}

// Mixes lines to be rewritten with lines that must pass unchanged. The "%s%n" shows that a
// template line is copied as text and not used as a format. The old Si1 atom has to go, while the
// blank-led line and the comment around it stay, and the cell line after the brace is not touched.
const char kTemplate[] =
    "# Title\n"
    "old title\n"
    "   'Si' 0.0  'O' 0.0 /\n"
    "   'Si'   'O' /\n"
    "   'Xx' third name line stays %s%n\n"
    "PHNAME1 = 'old': Phase name\n"
    "VNS1 = 'A-1-1': group\n"
    "CELLQ   1.0 1.0 1.0 90.0 90.0 90.0\n"
    " kept blank-led line\n"
    "Si1/Si 1.0 0.0 0.0 0.0 0.5 00000\n"
    "# kept comment\n"
    "}\n"
    "CELLQ second cell line stays\n";

TEST_F(Exports, HolmarRewritesItsTemplate)
{
    std::string tpl = path("template.ins");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the export reads it.
    std::ofstream(tpl) << kTemplate;
    copy(t_FileName, sizeof t_FileName, tpl.c_str());
    tAtom = 2;
    copy(AtomT[0].element, sizeof AtomT[0].element, "Fe");
    copy(AtomT[1].element, sizeof AtomT[1].element, "O");
    cCellX.SGnum = 59;
    cCellX.SGset = 7;  // origin choice 2: setting 2 of the file
    set_cell(105.0f, 6.0f, 7.0f, 90.0f, 90.0f, 90.0f);
    add_atom("Fe1", "Fe", 0.25f, 0.25f, 0.1f, 0.01f);  // U 0.01 -> B 0.79
    atomtypetag &o = add_atom("O1", "O", 0.25f, 0.5f, 0.3f, 0.02f);
    const double u[6] = {0.02, 0.03, 0.04, 0.0, 0.0, 0.001};
    for (int c = 0; c < 6; ++c) o.aniso[c] = static_cast<float>(u[c]);
    use_aniso = 1;
    export_mode = 2;
    // Fe1 gets the tensor that follows from its own U of 0.01, so it must come out isotropic, with
    // B 0.790, even in an anisotropic export.
    tensor_from_u(0.01, 0, lAtom[0].aniso);
    const std::string ins = run(2, "h.ins");
    const double tp = 2 * M_PI * M_PI;
    char beta[160];
    // The axes are at right angles, so each term is 2 pi^2 U over the product of two cell lengths:
    // a^2 = 105 * 105 for the first, b * c = 6 * 7 = 42 for the last. The line breaks after three
    // terms.
    std::snprintf(beta, sizeof beta, "O1/O  1.000  0.25000  0.50000  0.30000 %10.7f %10.7f %10.7f\n%20.7f %10.7f %10.7f",
                  tp * u[0] / (105.0 * 105.0), tp * u[1] / 36.0, tp * u[2] / 49.0, 0.0, 0.0, tp * u[5] / 42.0);
    // The new atoms stand directly before the brace, behind the kept lines. The isotropic atom
    // ends in five zeros, the one with a tensor in ten.
    const std::string want = std::string("# Title\n"
                                         "Test phase\n"
                                         "   'Fe' 0.0  'O' 0.0 /\n"
                                         "    'Fe'   'O' /\n"
                                         "   'Xx' third name line stays %s%n\n"
                                         "PHNAME1 = 'Test phase': Phase name (CHARACTER*25).\n"
                                         "VNS1 = 'A-59-2': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No).\n"
                                         "CELLQ 105.00000   6.00000   7.00000    90.000    90.000    90.000   0.0  0000000\n"
                                         " kept blank-led line\n"
                                         "# kept comment\n"
                                         "Fe1/Fe  1.000  0.25000  0.25000  0.10000  0.790  00000\n") +
                             beta + "  0000000000\n}\nCELLQ second cell line stays\n";
    EXPECT_EQ(ins, want);

    // Isotropic mode; a template without a cell line gets no atoms.
    std::ofstream(tpl) << "# Title\nx\nVNS1 = 'A-1-1': g\n";
    export_mode = 1;
    // The title and group lines are still rewritten; only the atoms are missing, as there is no
    // cell line for them to follow.
    EXPECT_EQ(run(2, "n.ins"), "# Title\nTest phase\nVNS1 = 'A-59-2': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No).\n");
}

TEST_F(Exports, FailuresAreReportedAndLeaveNoFile)
{
    // One atom, listed and displayed, so that no writer can fail merely for lack of data.
    add_atom("Si1", "Si", 0, 0, 0, 0.01f);
    show(0, 0, 0, 0);
    export_mode = 1;
    // The folders do not exist, so none of the four types can create its output there.
    std::string missing_dir = path("no/such/dir/out");
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        std::string p = missing_dir;
        testing::internal::CaptureStdout();
        EXPECT_EQ(export_data(type, p.data()), -1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("was not written"), std::string::npos);
    }
    // No template: nothing is written, an earlier file stays.
    std::string p = path("keep.ins");
    // An existing file shows whether the writer touches its target before it knows that it has a
    // template.
    std::ofstream(p) << "earlier\n";
    copy(t_FileName, sizeof t_FileName, path("missing.ins").c_str());
    // progvar points to a missing folder as well, so no template can be picked up from there in
    // place of the one named.
    copy(progvar, sizeof progvar, path("nowhere/").c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(export_data(2, p.data()), -1);
    // Ends the capture, which has to happen before run() starts another: GoogleTest allows one at
    // a time.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slurp(p), "earlier\n");
    use_bundled_data();
    // Unknown types write nothing and come back as they are.
    std::string q = path("x.out");
    EXPECT_EQ(export_data(7, q.data()), 7);
    EXPECT_NE(access(q.c_str(), F_OK), 0);
    // Only the target is left in the folder: no temporaries.
    run(0, "ok.cif");
    std::string ls;
    // Into a pipe ls writes one name per line, sorted, so the listing can be compared as a whole
    // and a leftover file of any other name would show.
    FILE *f = popen(("ls '" + dir_ + "'").c_str(), "r");
    char b[256];
    while (f && std::fgets(b, sizeof b, f)) ls += b;
    if (f) pclose(f);
    EXPECT_EQ(ls, "keep.ins\nok.cif\n");
}

}  // namespace
