// Bond and hydrogen-bond search on hand-placed displayed atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bond_search.h"
#include "bond_window.h"
#include "cell_frame.h"
#include "model_globals.h"
#include "test_files.h"

namespace {

// Fills lAtom from a list of element symbols, so a site number is simply the position in the list.
// lAtom outlives a test, which is why each entry used is zeroed first: a cn left by an earlier
// test must not show up in CoordinationNumberFromFirstAtomWithNeighbours. The list has to fit into
// lAtom.
void set_sites(const std::vector<std::string> &elements)
{
    nAtom = static_cast<int>(elements.size());
    for (int i = 0; i < nAtom; ++i) {
        std::memset(&lAtom[i], 0, sizeof lAtom[i]);
        std::snprintf(lAtom[i].element, sizeof lAtom[i].element, "%s", elements[i].c_str());
    }
}

// Atom i of site s at the display position of fractional (x, y, z).
void place(int i, int s, double x, double y, double z)
{
    // The cell must be framed before this runs, since ortho_M and cCellX are read here. Nothing is
    // added to nXYZ; the caller counts. With a cubic 8 Å cell and x = 1.5/8, v[0] is 1.5 Å and the
    // stored x is 1.5/8 = 0.1875, so a distance between stored atoms times cCellX.scale is in Å
    // again.
    atomtag &a = m[i];
    // Resets the whole record, so nnb, partner and the neighbour list of an earlier test are gone.
    // Fields a test wants different, such as state or nnb, therefore have to be set after place().
    a = atomtag{};
    a.site = s;
    a.state = 'y';
    a.poly = -1;
    const double v[3] = {cCellX.a * x, cCellX.b * y, cCellX.c * z};
    float out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = static_cast<float>((ortho_M[r][0] * v[0] + ortho_M[r][1] * v[1] + ortho_M[r][2] * v[2]) /
                                    cCellX.scale);
    a.x = out[0];
    a.y = out[1];
    a.z = out[2];
}

// Writes bond specification j. The default mode -1 means not classified yet:
// get_bond_search_mode() must run before the search, unless the test passes a mode itself.
void set_spec(int j, const char *a1, const char *a2, float mn, float mx, int mode = -1)
{
    bondsinitag &b = bini[j];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.A1, sizeof b.A1, "%s", a1);
    std::snprintf(b.A2, sizeof b.A2, "%s", a2);
    b.min = mn;
    b.max = mx;
    b.mode = mode;
    // The count only grows here, so rewriting specification 0 keeps the ones behind it.
    // reset_model() brings it back to 0.
    if (j >= bond_sNum) bond_sNum = j + 1;
}

// Sets the counts to zero and leaves the records as they are. That is enough because set_sites,
// place and set_spec clear each record they write.
void reset_model()
{
    nXYZ = nBonds = bond_sNum = nAtom = 0;
}

// The bond search as nested loops over all pairs, for comparison with the
// accelerated search.
struct RefResult {
    // In the order found, which is also the order the accelerated search has to give.
    std::vector<bondtag> bonds;
    std::vector<std::vector<int>> nb;
    // partner and state are working copies, so the reference leaves m untouched and the real
    // search can start from the same input.
    std::vector<int> partner;
    std::vector<char> state;
};

// Call it after get_bond_search_mode(), as a specification with mode -1 matches no first atom, and
// before searchBonds(), which changes the partner and state values that are read here as the
// starting point.
RefResult reference_search()
{
    RefResult r;
    const int nx = nXYZ;
    r.nb.assign(nx, {});
    r.partner.resize(nx);
    r.state.resize(nx);
    for (int i = 0; i < nx; ++i) {
        r.partner[i] = m[i].partner;
        r.state[i] = m[i].state;
    }
    auto elem = [](int i) { return std::string(lAtom[m[i].site].element); };
    // Skips one leading blank, so " O" names the same element as "O".
    auto sym = [](const char *s) { return std::string(s[0] == ' ' ? s + 1 : s); };
    // Compares the whole symbol; a test of the first letter would take Ho for hydrogen.
    auto hd = [&](int i) { return elem(i) == "H" || elem(i) == "D"; };
    // A pair counts as known in either direction, since both ends can meet each other as first
    // atom.
    auto dup = [&](int a, int b) {
        for (auto &bd : r.bonds)
            if ((bd.a1 == a && bd.a2 == b) || (bd.a1 == b && bd.a2 == a)) return true;
        return false;
    };
    // The nesting fixes the order of the result: specification, then first atom, then second atom.
    // Swapping loops would give the same bonds in another order and break the index-by-index
    // comparison.
    for (int j = 0; j < bond_sNum; ++j) {
        const bondsinitag &s = bini[j];
        for (int k = 0; k < nx; ++k) {
            // Mode 2 takes any atom but H and D as first atom; modes 0 and 1 want the element of
            // A1.
            const bool first = s.mode == 2 ? !hd(k) : (s.mode >= 0 && s.mode <= 1 && elem(k) == sym(s.A1));
            if (!first) continue;
            for (int l = 0; l < nx; ++l) {
                bool second;
                // Mode 0 wants the element of A2 and a second atom that is not hidden, mode 1
                // accepts hidden atoms and other elements, and both refuse pairs of hydrogens.
                // Mode 2 needs no such test, because its first atom is no hydrogen.
                if (s.mode == 0)
                    second = elem(l) == sym(s.A2) && r.state[l] != 'n' && !(hd(k) && hd(l));
                else if (s.mode == 1)
                    second = !(hd(k) && hd(l));
                else
                    second = true;
                if (!second) continue;
                const double dx = m[l].x - m[k].x, dy = m[l].y - m[k].y, dz = m[l].z - m[k].z;
                const double d = std::sqrt(dx * dx + dy * dy + dz * dz) * cCellX.scale;
                // The loops do not skip l == k. An atom meets itself at distance 0, and the window
                // must refuse that; it does for a minimum of 0 because the lower bound is
                // exclusive.
                if (!in_bond_window(d, s.min, s.max)) continue;
                // Meeting a pair again from its other end adds no bond and no neighbour, but marks
                // the second atom. After (0, 1) is stored, (1, 0) sets the partner of atom 0.
                if (dup(k, l)) {
                    r.partner[l] = 1;
                    continue;
                }
                bondtag bd{};
                bd.a1 = k;
                bd.a2 = l;
                bd.length = d / cCellX.scale;
                r.bonds.push_back(bd);
                // A mode 2 bond empties the lists of both ends, including what earlier
                // specifications put there. For the other modes a full list drops the neighbour
                // while the bond stays stored.
                if (s.mode == 2) {
                    r.nb[k].clear();
                    r.nb[l].clear();
                } else if (r.nb[k].size() < static_cast<std::size_t>(MAX_NEIGHBOURS)) {
                    r.nb[k].push_back(l);
                }
                r.partner[l] = 1;
            }
        }
    }
    // Runs after the last specification, so an atom hidden here was still a candidate for all of
    // them. Without a single bond nothing is hidden. "XX" equals no element symbol and hides
    // nothing.
    if (!r.bonds.empty()) {
        for (int j = 0; j < bond_sNum; ++j)
            for (int k = 0; k < nx; ++k)
                if (elem(k) == sym(bini[j].A2) && r.nb[k].empty() && r.partner[k] == 0) r.state[k] = 'n';
        // Needs the final atom states. A bonded atom can be hidden too: an O bonded in mode 2 to
        // an H keeps an empty list, and since H is no first atom there, that bond does not set the
        // O's partner.
        for (auto &bd : r.bonds) bd.state = (r.state[bd.a1] == 'n' || r.state[bd.a2] == 'n') ? 'n' : 'y';
    }
    return r;
}

}  // namespace

TEST(BondSearch, RockSaltNearestNeighbours)
{
    // 3x3x3 grid of half-cell points of NaCl (a = 5.6406 Å): Na where the
    // index sum is even, Cl where it is odd. Every grid edge is a Na-Cl bond
    // of a/2 = 2.8203 Å; a 3x3x3 grid has 54 edges.
    reset_model();
    set_framed_cell(5.6406f, 5.6406f, 5.6406f, 90, 90, 90);
    set_sites({"Na", "Cl"});
    // Atom number is 9i + 3j + k, so m[12] is i = 1, j = 1, k = 0. It has two neighbours along i,
    // two along j and one along k, hence the 5 checked below.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) place(nXYZ++, (i + j + k) % 2, i * 0.5, j * 0.5, k * 0.5);
    // The next Na-Cl distance, across a half-cell cube, is 2.8203 * sqrt(3) = 4.88 Å, well outside
    // 3.5 Å.
    set_spec(0, "Na", "Cl", 0.0f, 3.5f);
    get_bond_search_mode();
    searchBonds();
    ASSERT_EQ(nBonds, 54);
    for (int b = 0; b < nBonds; ++b) {
        EXPECT_NEAR(bAtom[b].length * cCellX.scale, 2.8203, 1e-4);
        EXPECT_EQ(std::string(lAtom[m[bAtom[b].a1].site].element), "Na");
    }
    // The face-centre Na at (0.5, 0.5, 0) has 5 Cl neighbours in the grid.
    EXPECT_EQ(m[12].nnb, 5);
    EXPECT_EQ(lAtom[m[12].site].element, std::string("Na"));
}

TEST(BondSearch, CellListMatchesAllPairsSearch)
{
    reset_model();
    set_framed_cell(9.1f, 10.3f, 8.7f, 101.5f, 96.0f, 113.2f);
    set_sites({"Si", "O", "H", "Na", "D"});
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    // Reaching 0.2 beyond the cell on both sides also puts atoms at negative coordinates.
    std::uniform_real_distribution<double> u(-0.2, 1.2);
    // Ten atoms in turn give 2 Si, 5 O and one each of H, Na and D, so 700 atoms hold 350 O.
    const int site_of[10] = {0, 1, 1, 1, 2, 3, 1, 0, 4, 1};
    for (int i = 0; i < 700; ++i) place(nXYZ++, site_of[i % 10], u(rng), u(rng), u(rng));
    // 37 shares no factor with 10, so the hidden atoms are spread over the sites instead of
    // falling on one element.
    for (int i = 0; i < nXYZ; i += 37) m[i].state = 'n';
    // The five specifications mix the three modes. XX-XX comes after the ones that fill lists, so
    // its clearing of lists is tested too, and H-H can give no bond at all.
    set_spec(0, "Si", " O", 1.2f, 2.0f);
    set_spec(1, "Na", "XX", 0.5f, 2.6f);
    set_spec(2, "O", "H", 0.0f, 1.9f);
    set_spec(3, "XX", "XX", 0.0f, 1.1f);
    set_spec(4, "H", "H", 0.0f, 3.0f);
    get_bond_search_mode();
    EXPECT_EQ(bini[0].mode, 0);
    EXPECT_EQ(bini[1].mode, 1);
    EXPECT_EQ(bini[3].mode, 2);
    // Has to stand before searchBonds(), which overwrites the partner and state values both
    // searches start from.
    const RefResult ref = reference_search();
    searchBonds();
    ASSERT_EQ(nBonds, static_cast<int>(ref.bonds.size()));
    // Makes sure that the comparison below covers a real number of bonds.
    ASSERT_GT(nBonds, 100);
    for (int b = 0; b < nBonds; ++b) {
        EXPECT_EQ(bAtom[b].a1, ref.bonds[b].a1) << b;
        EXPECT_EQ(bAtom[b].a2, ref.bonds[b].a2) << b;
        EXPECT_NEAR(bAtom[b].length, ref.bonds[b].length, 1e-6);
        EXPECT_EQ(bAtom[b].state, ref.bonds[b].state) << b;
        // The search itself leaves kind at 'n'; 'h' and 'b' are set by search_hydr_bond().
        EXPECT_EQ(bAtom[b].kind, 'n');
    }
    for (int i = 0; i < nXYZ; ++i) {
        ASSERT_EQ(m[i].nnb, static_cast<int>(ref.nb[i].size())) << i;
        for (int k = 0; k < m[i].nnb; ++k) EXPECT_EQ(m[i].nb[k], ref.nb[i][k]);
        EXPECT_EQ(m[i].partner, ref.partner[i]) << i;
        EXPECT_EQ(m[i].state, ref.state[i]) << i;
    }
}

namespace {
struct PairCase {
    const char *name;
    const char *e1, *e2;   // elements of atom 0 and atom 1
    const char *a1, *a2;   // bond specification
    float min, max;
    double dist;           // Å, along x
    char state1;           // state of atom 1 before the search
    int bonds;             // expected bond count
    // Looked at only when a bond is expected.
    int first;             // expected first atom of the bond
};
}  // namespace

class PairRules : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairRules, Apply)
{
    const PairCase &c = GetParam();
    reset_model();
    // Edge 8 Å: the boundary distances 1.5 Å are exact in display units.
    set_framed_cell(8, 8, 8, 90, 90, 90);
    set_sites({c.e1, c.e2});
    place(0, 0, 0, 0, 0);
    place(1, 1, c.dist / 8.0, 0, 0);
    // Must follow place(), which sets the state to 'y'.
    m[1].state = c.state1;
    nXYZ = 2;
    set_spec(0, c.a1, c.a2, c.min, c.max);
    get_bond_search_mode();
    searchBonds();
    ASSERT_EQ(nBonds, c.bonds);
    if (c.bonds) {
        EXPECT_EQ(bAtom[0].a1, c.first);
        EXPECT_EQ(m[bAtom[0].a2].partner, 1);
    }
}

// The two boundary cases fix the window as above min and up to max inclusive. In
// Mode2HydrogenNotFirst the H is atom 0 and cannot start a bond, so the pair is found from the O
// and the first atom is 1.
INSTANTIATE_TEST_SUITE_P(
    BondSearch, PairRules,
    ::testing::Values(PairCase{"AtMaximumIsBonded", "Si", "O", "Si", "O", 1.0f, 1.5f, 1.5, 'y', 1, 0},
                      PairCase{"AtMinimumIsNot", "Si", "O", "Si", "O", 1.5f, 2.0f, 1.5, 'y', 0, 0},
                      PairCase{"LeadingBlankSkipped", "O", "Si", " O", " Si", 0.0f, 2.0f, 1.5, 'y', 1, 0},
                      PairCase{"HydrogenPairNeverBonds", "H", "H", "H", "H", 0.0f, 2.0f, 0.8, 'y', 0, 0},
                      PairCase{"HiddenSecondAtomMode0", "Si", "O", "Si", "O", 0.0f, 2.0f, 1.5, 'n', 0, 0},
                      PairCase{"HiddenSecondAtomMode1", "Si", "O", "Si", "XX", 0.0f, 2.0f, 1.5, 'n', 1, 0},
                      PairCase{"Mode2HydrogenNotFirst", "H", "O", "XX", "XX", 0.0f, 2.0f, 1.0, 'y', 1, 1},
                      PairCase{"HoIsNotHydrogen", "Ho", "H", "Ho", "H", 0.0f, 2.0f, 1.0, 'y', 1, 0}),
    [](const ::testing::TestParamInfo<PairCase> &i) { return std::string(i.param.name); });

TEST(BondSearch, PairMetTwiceIsStoredOnceAndLonelyAtomsHidden)
{
    reset_model();
    set_framed_cell(10, 10, 10, 90, 90, 90);
    set_sites({"O", "O"});
    place(0, 0, 0.1, 0.1, 0.1);
    // 0.15 * 10 Å = 1.5 Å from atom 0, inside the 2 Å window.
    place(1, 0, 0.25, 0.1, 0.1);
    place(2, 1, 0.8, 0.8, 0.8);  // an O far from everything
    nXYZ = 3;
    set_spec(0, "O", "XX", 0.0f, 2.0f);
    get_bond_search_mode();
    searchBonds();
    ASSERT_EQ(nBonds, 1);
    EXPECT_EQ(bAtom[0].a1, 0);
    EXPECT_EQ(m[0].nnb, 1);
    EXPECT_EQ(m[1].nnb, 0);
    EXPECT_EQ(m[0].partner, 1);  // set when the pair was met again as (1, 0)
    EXPECT_EQ(m[2].state, 'y');  // "XX" names no element
    // Mode 0 is given directly, so no classification is needed. A2 now names O, and atom 2, with
    // no neighbour and no partner, gets hidden.
    set_spec(0, "O", "O", 0.0f, 2.0f, 0);
    // Clears the marks of the first search, so that atom 0 staying visible is the work of the
    // second one.
    m[0].partner = m[1].partner = 0;
    searchBonds();
    EXPECT_EQ(m[2].state, 'n');
    EXPECT_EQ(m[0].state, 'y');
}

TEST(BondSearch, BondTableCapKeepsWhatFitsAndGoesOn)
{
    // 160 atoms within bond range of each other: 12720 pairs.
    reset_model();
    set_framed_cell(100, 100, 100, 90, 90, 90);
    set_sites({"C"});
    // An 8 x 4 x 5 block with steps of 0.1 Å; its diagonal is about 0.86 Å, so each atom reaches
    // the other 159.
    for (int i = 0; i < 160; ++i) place(nXYZ++, 0, 0.5 + 0.001 * (i % 8), 0.5 + 0.001 * (i / 8 % 4), 0.5 + 0.001 * (i / 32));
    // Mode 2 fills no neighbour lists, which keeps the limit of 70 neighbours out of this test.
    set_spec(0, "XX", "XX", 0.0f, 5.0f);
    get_bond_search_mode();
    testing::internal::CaptureStdout();
    searchBonds();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nBonds, MAX_NUM_OF_BONDS);
    const std::string rule(54, '=');
    // The reported 12001 is the first bond that did not fit, not the 12720 pairs in range.
    EXPECT_NE(out.find(rule + "\nNumber of Bonds out of Range\n nBonds=12001\n MAX_NUM_OF_BONDS=12000\n" + rule),
              std::string::npos)
        << out;
}

TEST(BondSearch, NeighbourListCapAt70)
{
    reset_model();
    set_framed_cell(20, 20, 20, 90, 90, 90);
    set_sites({"Cs", "O"});
    place(nXYZ++, 0, 0.5, 0.5, 0.5);
    // Spreads 80 O on a sphere around the Cs by golden-angle steps. The radius is 0.1 * 20 Å = 2
    // Å, inside the 2.5 Å window, so the Cs has 80 neighbours.
    for (int i = 0; i < 80; ++i) {
        const double t = i * 2.399963, z = 1.0 - 2.0 * (i + 0.5) / 80;
        const double r = std::sqrt(1 - z * z) * 0.1;
        place(nXYZ++, 1, 0.5 + r * std::cos(t), 0.5 + r * std::sin(t), 0.5 + 0.1 * z);
    }
    set_spec(0, "Cs", "O", 0.0f, 2.5f);
    get_bond_search_mode();
    testing::internal::CaptureStdout();
    searchBonds();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nBonds, 80);
    EXPECT_EQ(m[0].nnb, MAX_NEIGHBOURS);
    // The O atoms are numbers 1 to 80, so the list must hold the first 70 met, in order, and drop
    // the rest.
    for (int k = 0; k < MAX_NEIGHBOURS; ++k) EXPECT_EQ(m[0].nb[k], k + 1);
    EXPECT_NE(out.find("MAX_NEIGHBOURS=70"), std::string::npos) << out;
}

TEST(BondSearch, LongListsKeepTheirOrderAndEachSearchStartsThemAfresh)
{
    // A 5x5x5 grid of C 1 Å apart: by its place in the grid and the cut-off
    // an atom lists from 0 to over 70 neighbours (a pair is listed once, at
    // its first atom). One set of atoms is searched with cut-offs that
    // lengthen and shorten the lists in turn; after each search every list
    // must be the one of a search over all pairs.
    reset_model();
    set_framed_cell(20, 20, 20, 90, 90, 90);
    set_sites({"C"});
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k) place(nXYZ++, 0, 0.4 + 0.05 * k, 0.4 + 0.05 * j, 0.4 + 0.05 * i);
    struct Step {
        float max;
        int corner;   // neighbours of the corner atom 0: every grid point within max
        bool capped;  // some atom has more than MAX_NEIGHBOURS
    };
    // Atom 0 is the first atom of its pairs and lists them all. Its count grows by shells: 3 at 1
    // Å, 6 with the three at 1.414 Å, 7 with the one at 1.732 Å, 10 with the three at 2 Å.
    const Step steps[] = {{4.1f, 53, true},  {1.01f, 3, false}, {1.75f, 7, false}, {1.45f, 6, false},
                          {3.5f, 38, true}, {2.05f, 10, false}, {1.01f, 3, false}};
    for (const Step &st : steps) {
        // set_spec puts the mode back to -1, so the classification has to be repeated in each
        // step.
        set_spec(0, "C", "XX", 0.0f, st.max);
        get_bond_search_mode();
        const RefResult ref = reference_search();
        testing::internal::CaptureStdout();
        searchBonds();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("MAX_NEIGHBOURS=70") != std::string::npos, st.capped) << st.max << "\n" << out;
        EXPECT_EQ(m[0].nnb, st.corner) << st.max;
        for (int i = 0; i < nXYZ; ++i) {
            ASSERT_EQ(m[i].nnb, static_cast<int>(ref.nb[i].size())) << st.max << " atom " << i;
            for (int k = 0; k < m[i].nnb; ++k)
                ASSERT_EQ(m[i].nb[k], ref.nb[i][k]) << st.max << " atom " << i << " neighbour " << k;
        }
    }
}

TEST(BondSearch, SearchModeClassification)
{
    reset_model();
    set_spec(0, "Si", "O", 0, 2);
    set_spec(1, "O", " XX", 0, 2);
    set_spec(2, "XX", " XX", 0, 2);
    // This one arrives with mode 0 already set. The classification leaves it alone, so show_poly
    // and beyond keep their 0, while the unclassified Si-O gets 1 for both.
    set_spec(3, "Al", "O", 0, 2, 0);
    bini[3].show_poly = 0;
    get_bond_search_mode();
    const int mode[] = {0, 1, 2, 0}, poly[] = {1, 1, 0, 0}, beyond[] = {1, 1, 1, 0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(bini[j].mode, mode[j]) << j;
        EXPECT_EQ(bini[j].show_poly, poly[j]) << j;
        EXPECT_EQ(bini[j].beyond, beyond[j]) << j;
    }
}

TEST(BondSearch, CoordinationNumberFromFirstAtomWithNeighbours)
{
    reset_model();
    set_framed_cell(10, 10, 10, 90, 90, 90);
    set_sites({"Si", "O", "Na"});
    // The positions play no part; what counts is that atoms 0 to 2 belong to site 0 and atom 3 to
    // site 1.
    for (int i = 0; i < 4; ++i) place(nXYZ++, i < 3 ? 0 : 1, 0, 0, 0);
    // Site 0 has to skip its first atom, which has no neighbours, and take the 4 of the second,
    // not the 2 of the last. Site 2 has no atom and ends with 0.
    m[0].nnb = 0;
    m[1].nnb = 4;
    m[2].nnb = 2;
    m[3].nnb = 1;
    CalcCN();
    EXPECT_EQ(lAtom[0].cn, 4);
    EXPECT_EQ(lAtom[1].cn, 1);
    EXPECT_EQ(lAtom[2].cn, 0);
}

TEST(BondSearch, MoleculeConnectionLists)
{
    // Water listed from both ends: O-H 0.96 Å and O-H 1.0 Å.
    reset_model();
    set_framed_cell(10, 10, 10, 90, 90, 90);
    set_sites({"O", "H", "H"});
    place(0, 0, 0.5, 0.5, 0.5);
    place(1, 1, 0.596, 0.5, 0.5);
    place(2, 2, 0.5, 0.6, 0.5);
    nXYZ = 3;
    const std::vector<std::vector<int>> lists = {{1, 2}, {0}, {0}};
    for (int i = 0; i < 3; ++i) {
        m[i].nnb = static_cast<int16_t>(lists[i].size());
        for (std::size_t k = 0; k < lists[i].size(); ++k) m[i].nb[k] = static_cast<int16_t>(lists[i][k]);
    }
    // With 1 a pair listed from both ends gives one bond, so the four list entries make two bonds;
    // with 0 they make four.
    bonds_for_molecule(1);
    EXPECT_EQ(nBonds, 2);
    ASSERT_EQ(bond_sNum, 1);
    EXPECT_STREQ(bini[0].A1, "O");
    EXPECT_STREQ(bini[0].A2, "H");
    // The longest O-H of 1.0 Å plus 0.001, so that this bond lies inside its own window.
    EXPECT_NEAR(bini[0].max, 1.001, 1e-5);
    EXPECT_EQ(bini[0].mode, 0);
    EXPECT_EQ(m[1].nnb, 1);  // the lists stay as the reader left them
    bonds_for_molecule(0);
    EXPECT_EQ(nBonds, 4);
    EXPECT_EQ(bond_sNum, 1);
    // A connection that names an atom beyond the molecule is skipped.
    m[1].nb[0] = 40;
    // The broken entry of atom 1 costs nothing here: atom 0 still lists atom 1, so both pairs are
    // found.
    bonds_for_molecule(1);
    EXPECT_EQ(nBonds, 2);
}

TEST(BondSearch, HydrogenBondMarks)
{
    struct Case {
        const char *e1, *e2;
        double dist;
        char kind;
    } cases[] = {{"H", "O", 1.8, 'h'}, {"O", "H", 1.0, 'b'}, {"H", "H", 1.8, 'h'},
                 {"D", "N", 1.05, 'b'}, {"Ho", "O", 1.8, 'n'}, {"C", "O", 1.8, 'n'}};
    reset_model();
    set_framed_cell(10, 10, 10, 90, 90, 90);
    std::vector<std::string> el;
    for (auto &c : cases) {
        el.push_back(c.e1);
        el.push_back(c.e2);
    }
    set_sites(el);
    int i = 0;
    for (auto &c : cases) {
        place(2 * i, 2 * i, 0.1 * i, 0.1, 0.1);
        place(2 * i + 1, 2 * i + 1, 0.1 * i, 0.1 + c.dist / 10.0, 0.1);
        bondtag &b = bAtom[i];
        b.a1 = 2 * i;
        b.a2 = 2 * i + 1;
        // Lengths are kept in display units: 1.8 Å in a 10 Å cell is 0.18.
        b.length = c.dist / 10.0;
        b.kind = 'n';
        b.state = 'y';
        ++i;
    }
    nXYZ = 2 * i;
    nBonds = i;
    EXPECT_EQ(search_hydr_bond(), 2);
    // The distance separates the marks: H-O at 1.8 Å is 'h' and O-H at 1.0 Å is 'b'. D counts as
    // hydrogen, while Ho-O and C-O stay 'n'.
    for (int k = 0; k < i; ++k) EXPECT_EQ(bAtom[k].kind, cases[k].kind) << k;
    // A pair is known in either order; atoms 0 and 2 belong to different bonds.
    EXPECT_EQ(checkBondsDub(1, 0), 1);
    EXPECT_EQ(checkBondsDub(0, 2), 0);
}
