// The rebuild pipeline end to end: crystal and molecule paths, polyhedron
// centres, hidden objects, spin vectors of a scene file, degenerate cells
// and the capacity limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "hidden_objects.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "test_env.h"
#include "test_files.h"
#include "view_services.h"

extern int display_list_rebuilds;

namespace {

void add_atom(const char *label, const char *el, float x, float y, float z)
{
    atomtypetag &a = lAtom[nAtom++];
    std::memset(&a, 0, sizeof a);
    std::snprintf(a.label, sizeof a.label, "%s", label);
    std::snprintf(a.element, sizeof a.element, "%s", el);
    a.occ = 1;
    a.x = x;
    a.y = y;
    a.z = z;
    for (float &c : a.pcolor) c = -1.0f;
}

void add_spec(const char *a1, const char *a2, float mn, float mx)
{
    bondsinitag &b = bini[bond_sNum++];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.A1, sizeof b.A1, "%s", a1);
    std::snprintf(b.A2, sizeof b.A2, "%s", a2);
    b.mode = -1;
    b.min = mn;
    b.max = mx;
}

void add_translation(float x, float y, float z)
{
    symmpostag &s = sPos[nPos++];
    std::memset(&s, 0, sizeof s);
    s.r[0] = s.r[4] = s.r[8] = 1;
    s.t[0] = x;
    s.t[1] = y;
    s.t[2] = z;
}

void fresh_structure(int format)
{
    use_bundled_data();
    init_data_settings1();
    nAtom = nPos = bond_sNum = tAtom = 0;
    nXYZ = nBonds = nPoly = 0;
    mol_bond = 0;
    hydrogen_bonds_id = 0;
    fileID = format;
    for (auto &l : del_Object) l[0] = 0;
    for (int k = 0; k < 6; ++k) range[k] = k % 2 ? 1.0f : 0.0f;
}

// Rock salt as F-centred P 1: Na at 0,0,0 and Cl at 1/2,1/2,1/2.
void rock_salt()
{
    fresh_structure(1);
    set_cell_parameters(5.6406f, 5.6406f, 5.6406f, 90, 90, 90);
    add_translation(0, 0, 0);
    add_translation(0, 0.5f, 0.5f);
    add_translation(0.5f, 0, 0.5f);
    add_translation(0.5f, 0.5f, 0);
    add_atom("Na1", "Na", 0, 0, 0);
    add_atom("Cl1", "Cl", 0.5f, 0.5f, 0.5f);
    add_spec("Na", "Cl", 0.0f, 3.0f);
}

int rebuild(int mode, std::string *out = nullptr)
{
    testing::internal::CaptureStdout();
    const int r = load_data(mode);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return r;
}

std::string element(int i) { return lAtom[m[i].site].element; }

struct AtomIn {
    const char *el;
    float x, y, z;
};

}  // namespace

TEST(RebuildPipeline, RockSaltBondsAndOctahedra)
{
    rock_salt();
    MODL = 3;
    const int before = display_list_rebuilds;
    show_hkl = 1;
    shift_hkl[0] = 0.3f;
    rebuild(1);
    EXPECT_EQ(display_list_rebuilds, before + 1);
    EXPECT_EQ(model_mode, 2);
    EXPECT_EQ(show_hkl, 0);
    EXPECT_EQ(shift_hkl[0], 0.0f);
    EXPECT_EQ(bini[0].mode, 0);

    // 14 Na of the range 0..1 each with six Cl at a/2 = 2.8203 Å.
    int na = 0;
    for (int i = 0; i < nXYZ; ++i)
        if (element(i) == "Na") {
            ++na;
            EXPECT_EQ(m[i].nnb, 6) << i;
            EXPECT_EQ(m[i].poly, 1);
        }
    EXPECT_EQ(na, 14);
    ASSERT_EQ(nBonds, 84);
    for (int b = 0; b < nBonds; ++b) {
        EXPECT_NEAR(bAtom[b].length * cCellX.scale, 2.8203, 1e-4);
        EXPECT_EQ(bAtom[b].kind, 'n');
        EXPECT_EQ(bAtom[b].state, 'y');
    }
    EXPECT_EQ(lAtom[0].cn, 6);
    ASSERT_EQ(nPoly, 14);
    ASSERT_EQ(tp.count(), 14);
    for (int k = 0; k < tp.count(); ++k) EXPECT_EQ(tp[k].nf, 8);

    // A second rebuild gives the same crystal.
    const int atoms = nXYZ;
    const float x5 = m[5].x;
    rebuild(1);
    EXPECT_EQ(nXYZ, atoms);
    EXPECT_EQ(m[5].x, x5);
    EXPECT_EQ(nBonds, 84);
}

TEST(RebuildPipeline, SummaryOnlyOutsideMode1)
{
    rock_salt();
    std::string out;
    rebuild(1, &out);
    EXPECT_EQ(out.find("Space group"), std::string::npos) << out;
    rebuild(0, &out);
    EXPECT_NE(out.find("Space group"), std::string::npos) << out;
}

TEST(RebuildPipeline, ShowPolyFlag)
{
    rock_salt();
    bini[0].mode = 0;
    bini[0].show_poly = 0;
    rebuild(1);
    EXPECT_EQ(nPoly, 0);
    EXPECT_EQ(tp.count(), 0);
}

// O-H...O along x in a 10 Å cube: the covalent O1-H1 (0.97 Å) becomes a bond
// to hydrogen ('b'), H1...O2 (1.8 Å, over 1.1 Å) a hydrogen bond ('h'), and
// without the switch all stay plain bonds ('n').
TEST(RebuildPipeline, HydrogenMarks)
{
    for (int marks : {0, 1}) {
        SCOPED_TRACE(marks);
        fresh_structure(1);
        set_cell_parameters(10, 10, 10, 90, 90, 90);
        add_translation(0, 0, 0);
        add_atom("O1", "O", 0, 0.5f, 0.5f);
        add_atom("H1", "H", 0.097f, 0.5f, 0.5f);
        add_atom("O2", "O", 0.277f, 0.5f, 0.5f);
        add_spec("O", "H", 0.0f, 2.0f);
        hydrogen_bonds_id = marks;
        rebuild(1);
        // O1 on the face x = 0 shows at x = 1 too, with its H1 beyond the range.
        ASSERT_EQ(nBonds, 3);
        int short_bonds = 0;
        for (int b = 0; b < nBonds; ++b) {
            const double length = bAtom[b].length * cCellX.scale;
            const bool covalent = std::fabs(length - 0.97) < 1e-4;
            EXPECT_TRUE(covalent || std::fabs(length - 1.80) < 1e-4) << length;
            short_bonds += covalent;
            const char want = marks == 0 ? 'n' : (covalent ? 'b' : 'h');
            EXPECT_EQ(bAtom[b].kind, want) << "bond of " << length << " A";
        }
        EXPECT_EQ(short_bonds, 2);
    }
    hydrogen_bonds_id = 0;
}

// Pairs at exactly a limit of the distance window, in cubic, hexagonal and
// monoclinic cells. Each image of such a pair lies at the limit in its own
// rounding (float positions that differ by whole cells or by a symmetry
// operation), and every image must fall on the same side: at the maximum
// every first atom has all its partners at the limit bonded, neighbours
// beyond the drawing range included, and no polyhedron is missing; at the
// minimum no image is bonded. Limits 1e-4 A beside the distance fall clearly
// on their side for every image too. An O-H bond of exactly 1.1 A is not longer
// than the hydrogen-bond threshold on any image.
TEST(RebuildPipeline, BondsAtExactLimitsOnEveryImage)
{
    struct Op {
        int sign;  // +1 identity, -1 inversion
        float t[3];
    };
    struct Case {
        const char *what;
        float a, b, c, al, be, ga;
        std::vector<Op> ops;
        std::vector<AtomIn> atoms;
        const char *a1, *a2;
        float limit;
        int per_first;  // partners of each first atom at the limit
        float shift = 0;  // of the drawing range 0..1 on every axis, in cells
    };
    const std::vector<Op> p1 = {{1, {0, 0, 0}}};
    const std::vector<Op> fcc = {{1, {0, 0, 0}}, {1, {0, 0.5f, 0.5f}}, {1, {0.5f, 0, 0.5f}}, {1, {0.5f, 0.5f, 0}}};
    const std::vector<Op> p1bar = {{1, {0, 0, 0}}, {-1, {0, 0, 0}}};
    const Case cases[] = {
        {"cubic Si-O", 10, 10, 10, 90, 90, 90, p1, {{"Si", 0, 0, 0}, {"O", 0.2f, 0, 0}}, "Si", "O", 2.0f, 1},
        {"cubic Si-O off the corner", 10, 10, 10, 90, 90, 90, p1, {{"Si", 0.1f, 0, 0}, {"O", 0.3f, 0, 0}}, "Si", "O",
         2.0f, 1},
        {"rock salt", 4, 4, 4, 90, 90, 90, fcc, {{"Na", 0, 0, 0}, {"Cl", 0.5f, 0.5f, 0.5f}}, "Na", "Cl", 2.0f, 6},
        {"hexagonal", 4, 4, 6, 90, 90, 120, p1,
         {{"Zn", 0, 0, 0}, {"S", 0.5f, 0, 0}, {"S", 0, 0.5f, 0}, {"S", 0.5f, 0.5f, 0}}, "Zn", "S", 2.0f, 6},
        {"hexagonal 20 cells out", 4, 4, 6, 90, 90, 120, p1,
         {{"Zn", 0, 0, 0}, {"S", 0.5f, 0, 0}, {"S", 0, 0.5f, 0}, {"S", 0.5f, 0.5f, 0}}, "Zn", "S", 2.0f, 6, 20.0f},
        {"monoclinic along a", 5, 6, 7, 90, 100, 90, p1bar, {{"Ti", 0, 0, 0}, {"O", 0.4f, 0, 0}}, "Ti", "O", 2.0f, 2},
        {"monoclinic across beta", 4, 5, 4, 90, 120, 90, p1bar, {{"Ti", 0, 0, 0}, {"O", 0.5f, 0, 0.5f}}, "Ti", "O",
         2.0f, 2},
        {"monoclinic 20 cells out", 4, 5, 4, 90, 120, 90, p1bar, {{"Ti", 0, 0, 0}, {"O", 0.5f, 0, 0.5f}}, "Ti", "O",
         2.0f, 2, 20.0f},
        {"O-H at the hydrogen-bond threshold", 5.5f, 5.5f, 5.5f, 90, 90, 90, p1, {{"O", 0, 0, 0}, {"H", 0.2f, 0, 0}},
         "O", "H", 1.1f, 1},
    };
    for (const Case &c : cases) {
        // The limit as the window's maximum and as its minimum, and limits
        // 1e-4 A beside it, which the tolerance must not blur (no other
        // distance of these structures lies within 0.3 A above the limit).
        const struct {
            const char *what;
            float min, max;
            bool bonded;
        } windows[] = {
            {"maximum", 0.0f, c.limit, true},
            {"minimum", c.limit, c.limit + 0.3f, false},
            {"maximum just below", 0.0f, c.limit - 1e-4f, false},
            {"maximum just above", 0.0f, c.limit + 1e-4f, true},
            {"minimum just below", c.limit - 1e-4f, c.limit + 0.3f, true},
            {"minimum just above", c.limit + 1e-4f, c.limit + 0.3f, false},
        };
        for (const auto &w : windows) {
            SCOPED_TRACE(std::string(c.what) + ", " + w.what);
            fresh_structure(1);
            set_cell_parameters(c.a, c.b, c.c, c.al, c.be, c.ga);
            for (float &r : range) r += c.shift;
            for (const Op &op : c.ops) {
                add_translation(op.t[0], op.t[1], op.t[2]);
                symmpostag &s = sPos[nPos - 1];
                s.r[0] = s.r[4] = s.r[8] = op.sign;
            }
            int k = 0;
            for (const AtomIn &a : c.atoms) {
                const std::string label = a.el + std::to_string(++k);
                add_atom(label.c_str(), a.el, a.x, a.y, a.z);
            }
            add_spec(c.a1, c.a2, w.min, w.max);
            hydrogen_bonds_id = 1;
            rebuild(1);
            hydrogen_bonds_id = 0;
            int firsts = 0;
            for (int i = 0; i < nXYZ; ++i)
                if (element(i) == c.a1) {
                    ++firsts;
                    EXPECT_EQ(m[i].nnb, w.bonded ? c.per_first : 0) << "atom " << i;
                }
            EXPECT_GT(firsts, 0);
            EXPECT_EQ(nBonds, w.bonded ? firsts * c.per_first : 0);
            const char kind = std::string(c.a2) == "H" ? 'b' : 'n';
            for (int b = 0; b < nBonds; ++b) {
                EXPECT_NEAR(bAtom[b].length * cCellX.scale, c.limit, 1e-5) << "bond " << b;
                EXPECT_EQ(bAtom[b].kind, kind) << "bond " << b;
            }
            // Every first atom bonded alike: all are centres or none is, and
            // their polyhedra have the same faces.
            EXPECT_EQ(nPoly, w.bonded && c.per_first > 2 ? firsts : 0);
            for (int p = 1; p < tp.count(); ++p) EXPECT_EQ(tp[p].nf, tp[0].nf) << "polyhedron " << p;
        }
    }
}

TEST(RebuildPipeline, DegenerateCellIsRefused)
{
    rock_salt();
    rebuild(1);
    ASSERT_GT(nXYZ, 0);
    cCellX.beta = 180.0f;
    const int before = display_list_rebuilds;
    std::string out;
    rebuild(1, &out);
    EXPECT_NE(out.find("has no volume"), std::string::npos) << out;
    EXPECT_EQ(nXYZ, 0);
    EXPECT_EQ(nBonds, 0);
    EXPECT_EQ(nPoly, 0);
    EXPECT_EQ(tp.count(), 0);
    EXPECT_EQ(display_list_rebuilds, before + 1);
    for (auto &corner : uCell)
        for (float v : corner) EXPECT_TRUE(std::isfinite(v));
}

TEST(RebuildPipeline, BuilderOverflowKeepsTheAtomsThatFit)
{
    fresh_structure(1);
    set_cell_parameters(3, 3, 3, 90, 90, 90);
    add_translation(0, 0, 0);
    add_atom("C1", "C", 0.1f, 0.1f, 0.1f);
    for (int k = 0; k < 6; ++k) range[k] = k % 2 ? 25.0f : 0.0f;  // 25^3 images
    std::string out;
    rebuild(1, &out);
    EXPECT_EQ(nXYZ, MAX_NUM_OF_ATOMS);
    EXPECT_NE(out.find("MAX_NUM_OF_ATOMS"), std::string::npos) << out;
}

TEST(RebuildPipeline, PolyhedronCentreRules)
{
    fresh_structure(1);
    set_cell_parameters(10, 10, 10, 90, 90, 90);
    add_atom("Si1", "Si", 0, 0, 0);
    add_atom("Mg1", "Mg", 0, 0, 0);
    add_atom("Ti1", "Ti", 0, 0, 0);
    add_atom("O1", "O", 0, 0, 0);
    add_spec("Mg", "O", 0, 2);
    bini[0].show_poly = 0;
    lAtom[0].cn = 4;  // no specification names Si
    lAtom[1].cn = 6;
    lAtom[2].cn = 2;
    const int site[] = {0, 1, 2, 0};
    const int nnb[] = {4, 6, 2, 3};
    nXYZ = 10;
    for (int i = 0; i < nXYZ; ++i) {
        m[i] = atomtag{};
        m[i].site = i < 4 ? site[i] : 3;
        m[i].nnb = static_cast<int16_t>(i < 4 ? nnb[i] : 0);
        for (int k = 0; k < m[i].nnb; ++k) m[i].nb[k] = static_cast<int16_t>(4 + k);
    }
    CalcPolyNum();
    ASSERT_EQ(nPoly, 1);  // Si with 4 of 4; Mg switched off; Ti has only two; Si 3 of 4
    EXPECT_EQ(poly_list[0], 0);
    EXPECT_EQ(m[0].poly, 1);
    EXPECT_EQ(m[7].poly, 1);
    EXPECT_EQ(m[8].poly, -1);
    EXPECT_EQ(m[3].poly, -1);
}

TEST(RebuildPipeline, PolyhedronCapKeepsWhatFits)
{
    fresh_structure(1);
    add_atom("Si1", "Si", 0, 0, 0);
    lAtom[0].cn = 3;
    nXYZ = 2700;
    for (int i = 0; i < nXYZ; ++i) {
        m[i] = atomtag{};
        m[i].nnb = 3;
        m[i].nb[0] = m[i].nb[1] = m[i].nb[2] = static_cast<int16_t>(i);
    }
    testing::internal::CaptureStdout();
    CalcPolyNum();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nPoly, MAX_POLYHEDRA);
    EXPECT_EQ(m[2499].poly, 1);
    EXPECT_EQ(m[2500].poly, -1);
    const std::string rule(54, '=');
    EXPECT_NE(out.find(rule + "\nNumber of Polyhedra out of Range\n nPoly=2501\n MAX_POLYHEDRA=2500\n" + rule),
              std::string::npos)
        << out;
}

namespace {
// Water and a lone O in a 10 Å box, as a molecule reader leaves them.
void water_molecule(int format)
{
    fresh_structure(format);
    set_cell_parameters(10, 10, 10, 90, 90, 90);
    add_atom("O1", "O", 0.5f, 0.5f, 0.5f);
    add_atom("H1", "H", 0.596f, 0.5f, 0.5f);
    add_atom("H2", "H", 0.5f, 0.596f, 0.5f);
    add_atom("O2", "O", 0.1f, 0.1f, 0.1f);
    nXYZ = nAtom;
    for (int i = 0; i < nXYZ; ++i) {
        m[i] = atomtag{};
        m[i].site = m[i].site2 = i;
        m[i].x = lAtom[i].x;
        m[i].y = lAtom[i].y;
        m[i].z = lAtom[i].z;
        m[i].state = 'y';
        m[i].spin[2] = 1;
    }
}
}  // namespace

TEST(RebuildPipeline, MoleculeStatesResetBeforeEachRebuild)
{
    water_molecule(11);
    add_spec("O", "O", 0.0f, 1.2f);
    add_spec("O", "H", 0.0f, 1.2f);
    rebuild(1);
    EXPECT_EQ(nBonds, 2);
    EXPECT_EQ(m[3].state, 'n');  // an O that bonds to nothing
    // A new specification set: the lone O must come back.
    bond_sNum = 0;
    add_spec("O", "H", 0.0f, 1.2f);
    rebuild(1);
    EXPECT_EQ(m[3].state, 'y');
    EXPECT_NEAR(m[1].x, 0.596f, 1e-6);  // rebuilds do not move the atoms
}

TEST(RebuildPipeline, HiddenObjectsReappliedAfterRebuild)
{
    water_molecule(11);
    add_spec("O", "H", 0.0f, 1.2f);
    rebuild(1);
    ASSERT_EQ(nBonds, 2);
    del_Object[0][0] = 1;
    del_Object[0][1] = 2;
    del_Object[1][0] = 1;
    del_Object[1][1] = 1;
    rebuild(1);
    EXPECT_EQ(m[2].state, 'd');
    EXPECT_EQ(bAtom[1].state, 'd');
    EXPECT_EQ(m[1].state, 'y');
    EXPECT_EQ(bAtom[0].state, 'y');
    reset_all_deleted_objects();
    EXPECT_EQ(m[2].state, 'y');
}

TEST(RebuildPipeline, MoleculeConnectionListsAndHydrogenMarks)
{
    water_molecule(14);
    m[0].nnb = 2;
    m[0].nb[0] = 1;
    m[0].nb[1] = 2;
    m[1].nnb = 1;
    m[1].nb[0] = 0;
    mol_bond = 3;
    rebuild(1);
    EXPECT_EQ(nBonds, 2);  // format 14 skips the pair listed again
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, "O");
    for (int b = 0; b < nBonds; ++b) EXPECT_EQ(bAtom[b].kind, 'n');
    hydrogen_bonds_id = 1;
    rebuild(1);
    for (int b = 0; b < nBonds; ++b) EXPECT_EQ(bAtom[b].kind, 'b');
}

namespace {
std::string write_temp(const std::string &text)
{
    char path[] = "/tmp/pipeline_spinXXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}
}  // namespace

TEST(RebuildPipeline, SpinVectorsOfASceneFile)
{
    struct Case {
        const char *name;
        std::string text;
        int spins;
        float size;
    } cases[] = {
        {"lf", "TITLE\nx\nVECTA\n  2\n  1.500\n  0.100   0.200   0.300\n  0   0.00   0.00   1.00   5   1.00   0.50   0.00 \n", 2, 1.5f},
        {"crlf", "TITLE\r\nVECTA\r\n  2\r\n  2.500\r\n  0.1 0.2 0.3\r\n  0 0 0 1   5 1 0.5 0\r\n", 2, 2.5f},
        {"cr", "TITLE\rVECTA\r  1\r  0.750\r  0.1 0.2 0.3\r  5 1 0.5 0\r", 1, 0.75f},
        {"index beyond m", "VECTA\n  2\n  1.250\n 1 1 1\n  5 1 0.5 0   9999 1 1 1\n", 1, 1.25f},
        // Beyond int the entry ends the block; "%i" took 4294967297 for 1.
        {"index beyond int", "VECTA\n  2\n  1.250\n 1 1 1\n  5 1 0.5 0   4294967297 1 1 1\n", 1, 1.25f},
        {"count 0", "VECTA\n  0\n", 0, 9.0f},
        {"no block", "TITLE\nnothing\n", 0, 9.0f},
    };
    for (const Case &c : cases) {
        rock_salt();
        fileID = 0;
        spin_H = 9.0f;
        const std::string path = write_temp(c.text);
        std::snprintf(FileName, sizeof FileName, "%s", path.c_str());
        rebuild(2);
        EXPECT_EQ(num_Spin, c.spins) << c.name;
        EXPECT_FLOAT_EQ(spin_H, c.size) << c.name;
        if (c.spins > 0) {
            EXPECT_EQ(m[5].has_spin, 1) << c.name;
            EXPECT_FLOAT_EQ(m[5].spin[0], 1.0f);
            EXPECT_FLOAT_EQ(m[5].spin[1], 0.5f);
            EXPECT_FLOAT_EQ(spin_RGB[2], c.spins == 1 && c.size == 1.25f ? 1.0f : 0.3f) << c.name;
        }
        EXPECT_EQ(m[1].has_spin, 0) << c.name;
        // A silent rebuild of the same crystal keeps the spins.
        rebuild(1);
        EXPECT_EQ(num_Spin, c.spins) << c.name;
        std::remove(path.c_str());
    }
}

TEST(RebuildPipeline, SpinFileMissing)
{
    rock_salt();
    fileID = 0;
    std::snprintf(FileName, sizeof FileName, "%s", "/nonexistent/dir/file.tko");
    std::string out;
    rebuild(2, &out);
    EXPECT_EQ(num_Spin, 0);
    EXPECT_NE(out.find("The file (/nonexistent/dir/file.tko) was not opened"), std::string::npos);
    EXPECT_GT(nXYZ, 0);
}

TEST(RebuildPipeline, AtomTypeColoursSurviveTheRebuild)
{
    // A user's type for Na keeps its colour; Cl, which has no type, takes
    // the element table's and gets a type appended.
    rock_salt();
    atomkindtag &t = AtomT[0];
    std::memset(&t, 0, sizeof t);
    std::snprintf(t.element, sizeof t.element, "%s", "Na");
    t.radius = 1.11f;
    t.color[0] = 0.1f;
    t.color[1] = 0.2f;
    t.color[2] = 0.3f;
    tAtom = 1;
    rebuild(1);
    EXPECT_FLOAT_EQ(lAtom[0].color[0], 0.1f);
    EXPECT_FLOAT_EQ(lAtom[0].color[2], 0.3f);
    EXPECT_FLOAT_EQ(lAtom[0].radius, 1.11f);
    EXPECT_EQ(tAtom, 2);
    EXPECT_GT(lAtom[1].radius, 0.0f);
    EXPECT_FLOAT_EQ(tp[0].color[1], 0.2f);  // polyhedra take the centre's colour
}
