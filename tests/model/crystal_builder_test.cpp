// Crystal builder: expansion against gemmi's unit-cell sites, the exact
// output order against a literal (unoptimised) form of the build, range and
// tolerance edges, axis settings, molecule completion and the capacities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_builder.h"
#include "model_globals.h"

namespace {

// One atom of the asymmetric unit, in fractional coordinates.
struct AtomIn {
    const char *el;
    float x, y, z;
};

// Here the mode is given by the test, as the builder is called without a classification step
// before it.
struct BondIn {
    const char *a1, *a2;
    int mode;
    float min, max;
    int beyond;
};

// Input of one build. The default range is the unit cell with both faces, and ops stays empty
// until a test or oracle() fills it.
struct Structure {
    cellparamtag cell{};
    std::vector<symmpostag> ops;
    std::vector<atomtypetag> atoms;
    std::vector<bondsinitag> bonds;
    float range[6] = {0, 1, 0, 1, 0, 1};
    int fileID = 0;
};

void set_cell(Structure &s, float a, float b, float c, float al = 90, float be = 90, float ga = 90, int num = 1,
              int set = 1)
{
    s.cell.a = a;
    s.cell.b = b;
    s.cell.c = c;
    s.cell.alpha = al;
    s.cell.beta = be;
    s.cell.gamma = ga;
    s.cell.SGnum = num;
    s.cell.SGset = set;
}

// r holds the nine rotation terms with the diagonal at 0, 4 and 8; the translation stays zero.
symmpostag identity_op()
{
    symmpostag op{};
    op.r[0] = op.r[4] = op.r[8] = 1;
    return op;
}

void add_atoms(Structure &s, const std::vector<AtomIn> &atoms)
{
    for (const AtomIn &a : atoms) {
        atomtypetag t{};
        std::snprintf(t.element, sizeof t.element, "%s", a.el);
        // The number goes on from the atoms already present, so labels stay distinct over several
        // calls.
        std::snprintf(t.label, sizeof t.label, "%s%zu", a.el, s.atoms.size() + 1);
        t.x = a.x;
        t.y = a.y;
        t.z = a.z;
        t.occ = 1;
        s.atoms.push_back(t);
    }
}

void add_bond(Structure &s, const BondIn &b)
{
    bondsinitag t{};
    std::snprintf(t.A1, sizeof t.A1, "%s", b.a1);
    std::snprintf(t.A2, sizeof t.A2, "%s", b.a2);
    t.mode = b.mode;
    t.min = b.min;
    t.max = b.max;
    t.beyond = b.beyond;
    t.show_poly = 1;
    s.bonds.push_back(t);
}

// result is what _build_crystal returned, -1 when the atoms outgrew the table; atoms is a copy of
// m, which the next build overwrites.
struct Built {
    int result = 0;
    std::vector<atomtag> atoms;
};

// Runs the two steps in the order they depend on: the build collects the atoms in the builder's
// lists, then _get_XYZ_in_range(m) hands them over to m and empties those lists.
Built build(Structure &s)
{
    Built out;
    out.result = _build_crystal(s.cell, s.ops.data(), static_cast<int>(s.ops.size()), s.atoms.data(),
                                static_cast<int>(s.atoms.size()), s.bonds.data(), static_cast<int>(s.bonds.size()),
                                s.range, s.fileID);
    nXYZ = out.result;
    _get_XYZ_in_range(m);
    // The length comes from nXYZ and not from result: after an overflow result is -1, while the
    // call above has set nXYZ to the number of atoms kept. The maximum with 0 guards the pointer
    // arithmetic.
    out.atoms.assign(m, m + std::max(0, nXYZ));
    return out;
}

// ---- gemmi oracle ---------------------------------------------------------

std::string run_python(const std::string &script, const std::string &input)
{
    // mkstemp writes the real name over the six X, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/cb_oracle_XXXXXX";
    const int fd = mkstemp(path);
    // Failures here, or of Python itself, end in missing output. The oracle then has no sites, and
    // expect_same_sites() reports that instead of passing.
    if (fd < 0) return {};
    FILE *f = fdopen(fd, "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    // The script stands between single quotes for the shell, so it must not contain one itself;
    // kOracle uses double quotes throughout.
    std::string cmd = "/usr/bin/python3 -c '" + script + "' < " + path;
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    std::remove(path);
    return out;
}

// Reads "HM symbol / a b c al be ga / el x y z ..." and prints the
// operations ("op r00 .. r22 t0 t1 t2", rows = output) and then the unit-cell
// sites ("site el x y z").
const char kOracle[] = R"PY(
import sys, gemmi
lines = sys.stdin.read().splitlines()
hm = lines[0].strip()
cell = [float(v) for v in lines[1].split()]
st = gemmi.SmallStructure()
st.cell = gemmi.UnitCell(*cell)
st.spacegroup_hm = hm
st.setup_cell_images()
sg = gemmi.SpaceGroup(hm)
for op in sg.operations():
    r = [op.rot[i][j] // 24 for i in range(3) for j in range(3)]
    t = [v / 24.0 for v in op.tran]
    print("op", *r, *t)
for k, ln in enumerate(lines[2:]):
    el, x, y, z = ln.split()
    s = gemmi.SmallStructure.Site()
    s.label = el + str(k)
    s.type_symbol = el
    s.element = gemmi.Element(el)
    s.fract = gemmi.Fractional(float(x), float(y), float(z))
    st.add_site(s)
for s in st.get_all_unit_cell_sites():
    print("site", s.type_symbol, s.fract.x, s.fract.y, s.fract.z)
)PY";

struct OracleSite {
    std::string el;
    double x, y, z;
};

// Fills s.ops from gemmi's operations of `hm` and returns gemmi's unit-cell
// sites of s.atoms.
std::vector<OracleSite> oracle(Structure &s, const char *hm)
{
    // The stream writes six significant digits, enough for the 1e-4 tolerance of the site
    // comparison.
    std::ostringstream in;
    in << hm << "\n"
       << s.cell.a << " " << s.cell.b << " " << s.cell.c << " " << s.cell.alpha << " " << s.cell.beta << " "
       << s.cell.gamma << "\n";
    for (const atomtypetag &a : s.atoms) in << a.element << " " << a.x << " " << a.y << " " << a.z << "\n";
    std::istringstream out(run_python(kOracle, in.str()));
    std::vector<OracleSite> sites;
    // The operations are replaced, so call this before build(), and put other operations in
    // afterwards if the test needs them.
    s.ops.clear();
    std::string tag;
    while (out >> tag) {
        if (tag == "op") {
            symmpostag op{};
            int rot[9];
            for (int &v : rot) out >> v;
            // gemmi prints rows by output coordinate, while r is filled the other way round. The
            // factor of y in the new x is rot[1] and goes to r[3].
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) op.r[3 * j + k] = rot[3 * k + j];
            for (float &v : op.t) out >> v;
            s.ops.push_back(op);
        } else if (tag == "site") {
            OracleSite o;
            out >> o.el >> o.x >> o.y >> o.z;
            sites.push_back(o);
        }
    }
    return sites;
}

// Brings a coordinate into the cell: -0.25 gives 0.75 and 1.0 gives 0. Values above 0.9999 also
// become 0, so an atom that rounding left just below the upper face meets its image at the lower
// one.
double wrap(double v)
{
    v -= std::floor(v);
    return v > 1.0 - 1e-4 ? 0.0 : v;
}

// Distance around the cell edge: 0.99995 and 0 are 0.00005 apart. Both values must lie in 0..1,
// because for a difference above 1 the second term would be negative and pass for a match.
double periodic_diff(double a, double b)
{
    double d = std::fabs(a - b);
    return std::min(d, 1.0 - d);
}

// Displayed atoms inside 0..1 reduced into the cell without duplicates.
std::vector<OracleSite> reduced_cell(const Structure &s, const Built &b)
{
    // Undoes the repetition on the cell boundary so that the result can be compared with one unit
    // cell. The 27 displayed atoms of NaCl shrink to 8, for example, as the eight corners become
    // one site.
    std::vector<OracleSite> cell;
    for (const atomtag &a : b.atoms) {
        OracleSite o{s.atoms[a.site].element, wrap(a.x), wrap(a.y), wrap(a.z)};
        bool seen = false;
        for (const OracleSite &c : cell)
            seen = seen || (periodic_diff(c.x, o.x) < 1e-4 && periodic_diff(c.y, o.y) < 1e-4 &&
                            periodic_diff(c.z, o.z) < 1e-4);
        if (!seen) cell.push_back(o);
    }
    return cell;
}

void expect_same_sites(std::vector<OracleSite> ours, std::vector<OracleSite> theirs, const char *what)
{
    // Without this an oracle that produced nothing would leave the loop below with nothing to
    // check.
    ASSERT_FALSE(theirs.empty()) << "oracle gave no sites for " << what;
    // Equal counts together with a partner for each gemmi site rule out extra atoms as well as
    // missing ones.
    EXPECT_EQ(ours.size(), theirs.size()) << what;
    for (const OracleSite &t : theirs) {
        bool found = false;
        for (const OracleSite &o : ours)
            found = found || (o.el == t.el && periodic_diff(o.x, t.x) < 1e-4 && periodic_diff(o.y, t.y) < 1e-4 &&
                              periodic_diff(o.z, t.z) < 1e-4);
        EXPECT_TRUE(found) << what << ": gemmi site " << t.el << " " << t.x << " " << t.y << " " << t.z
                           << " not built";
    }
}

Structure garnet()
{
    Structure s;
    set_cell(s, 11.459f, 11.459f, 11.459f, 90, 90, 90, 230, 1);
    add_atoms(s, {{"Ca", 0.125f, 0.0f, 0.25f},
                  {"Al", 0.0f, 0.0f, 0.0f},
                  {"Si", 0.375f, 0.0f, 0.25f},
                  {"O", 0.0382f, 0.0449f, 0.6514f}});
    return s;
}

// ---- a literal form of the build: every translation, linear scans -------

bool eq(float ax, float ay, float az, float bx, float by, float bz, double tol, bool strict)
{
    // The difference is taken in double, so rounding of a float subtraction cannot shift a pair
    // over the tolerance.
    const double d[3] = {std::fabs(double(ax) - bx), std::fabs(double(ay) - by), std::fabs(double(az) - bz)};
    for (double v : d)
        if (strict ? !(v < tol) : !(v <= tol)) return false;
    return true;
}

// The plain form of the build, slow but easy to follow, whose order and values the real one must
// repeat. It borrows the builder's own operation, box and distance functions, so it checks the
// search and the bookkeeping, not that arithmetic. It has no capacity limits; cases must keep
// their lists within MAX_NEIGHBOURS.
std::vector<atomtag> literal_build(Structure &s)
{
    // Builder state as the optimised build sets it (frame, Box, copies).
    _build_crystal(s.cell, s.ops.data(), static_cast<int>(s.ops.size()), s.atoms.data(),
                   static_cast<int>(s.atoms.size()), nullptr, 0, s.range, s.fileID);
    // The build above got no bonds, so it did no neighbour search. The copies are added now
    // because _check_in_list() reads the specifications from _bini, which takes them over.
    for (const bondsinitag &b : s.bonds) _bini.add(new bondsinitag(b));
    _bond_sNum = static_cast<int>(s.bonds.size());
    const int nat = static_cast<int>(s.atoms.size()), nops = static_cast<int>(s.ops.size());
    std::vector<clastertag> sites, queue;
    // An atom whose neighbours have been searched, with the neighbours in the order found.
    struct Proc {
        clastertag site;
        std::vector<clastertag> nn;
    };
    std::vector<Proc> proc;
    // Expansion of the cell: atom, operation, then translations with x running fastest. This order
    // gives the atoms their numbers.
    for (int i = 0; i < nat; ++i)
        for (int op = 0; op < nops; ++op) {
            vectorftag p = _make_symmetry_operation(op, vectorftag{s.atoms[i].x, s.atoms[i].y, s.atoms[i].z});
            // Trans is a global that the next operation overwrites, so the step that brought the
            // image into the cell is copied and added to the loop's translation below.
            const int tr[3] = {Trans[0], Trans[1], Trans[2]};
            // The upper ends of Box are left out here but included in the neighbour search further
            // down.
            for (int tz = Box[4]; tz < Box[5]; ++tz)
                for (int ty = Box[2]; ty < Box[3]; ++ty)
                    for (int tx = Box[0]; tx < Box[1]; ++tx) {
                        vectorftag q{p.x + tx, p.y + ty, p.z + tz};
                        if (_check_atom_inside_box(q) != 1) continue;
                        bool dup = false;
                        // Atoms on special positions come back from several operations; the first
                        // copy wins and keeps its operation and translation.
                        for (const clastertag &c : sites) dup = dup || eq(c.x, c.y, c.z, q.x, q.y, q.z, 1e-3, false);
                        if (dup) continue;
                        clastertag c{};
                        c.own = static_cast<int>(sites.size());
                        c.site = i;
                        c.x = q.x, c.y = q.y, c.z = q.z;
                        c.sym = op;
                        c.trans[0] = tx + tr[0], c.trans[1] = ty + tr[1], c.trans[2] = tz + tr[2];
                        c.state = 'y';
                        sites.push_back(c);
                    }
        }
    queue = sites;
    // Without specifications the atoms go straight to the result, with empty lists.
    if (s.bonds.empty()) queue.clear(), proc.resize(sites.size());
    for (size_t i = 0; s.bonds.empty() && i < sites.size(); ++i) proc[i].site = sites[i];
    size_t head = 0;
    // The queue can grow while it is worked off. Neighbours found in mode 2 join its end, so a
    // molecule is followed bond by bond until no new atom turns up.
    while (head < queue.size()) {
        Proc pr;
        // A copy, because push_back below may move the queue's storage.
        pr.site = queue[head++];
        // An atom that gets processed is shown, even if it was found outside the range as a hidden
        // neighbour. This is how completed molecules become visible.
        pr.site.state = 'y';
        vectorftag ce{pr.site.x, pr.site.y, pr.site.z};
        for (size_t b = 0; b < s.bonds.size(); ++b) {
            const bondsinitag &spec = s.bonds[b];
            for (int a = 0; a < nat; ++a) {
                if (!_check_in_list(pr.site.site, a, static_cast<int>(b))) continue;
                for (int op = 0; op < nops; ++op) {
                    vectorftag p = _make_symmetry_operation(op, vectorftag{s.atoms[a].x, s.atoms[a].y, s.atoms[a].z});
                    const int tr[3] = {Trans[0], Trans[1], Trans[2]};
                    for (int tz = Box[4]; tz <= Box[5]; ++tz)
                        for (int ty = Box[2]; ty <= Box[3]; ++ty)
                            for (int tx = Box[0]; tx <= Box[1]; ++tx) {
                                vectorftag q{p.x + tx, p.y + ty, p.z + tz};
                                // With beyond set a neighbour outside the range counts as inside
                                // and stays visible; otherwise it is kept with state 'n'.
                                const int inside = spec.beyond ? 1 : _check_atom_inside_box(q);
                                // The function gives the distance for a bonded pair and 0 for the
                                // rest, so the test against 0.1 means bonded or not.
                                if (_check_is_it_neighbour(ce, q, spec.max, spec.min) <= 0.1) continue;
                                bool dup = false;
                                // pr.nn collects over all specifications, so a neighbour matched
                                // by two of them is listed once, with the data of the first.
                                for (const clastertag &c : pr.nn) dup = dup || eq(c.x, c.y, c.z, q.x, q.y, q.z, 1e-3, false);
                                if (dup) continue;
                                clastertag n{};
                                n.site = a;
                                n.x = q.x, n.y = q.y, n.z = q.z;
                                n.sym = op;
                                n.trans[0] = tx + tr[0], n.trans[1] = ty + tr[1], n.trans[2] = tz + tr[2];
                                n.state = inside == -1 ? 'n' : 'y';
                                pr.nn.push_back(n);
                            }
                }
            }
            // Goes through the whole list after each specification. Neighbours of earlier ones are
            // already in sites and are skipped, so whether an atom joins the queue depends on the
            // specification that first found it.
            for (clastertag &n : pr.nn) {
                int found = -1;
                for (size_t r = 0; r < sites.size() && found < 0; ++r)
                    if (eq(sites[r].x, sites[r].y, sites[r].z, n.x, n.y, n.z, 1.1920928955078125e-07, true))
                        found = static_cast<int>(r);
                if (found >= 0) continue;
                sites.push_back(n);
                // Other modes go one bond deep: the neighbour is recorded but its own neighbours
                // are not searched.
                if (spec.mode == 2) queue.push_back(n);
            }
        }
        proc.push_back(pr);
    }
    // With a null target nothing is copied; the call empties the builder's lists for the real
    // build that follows.
    _get_XYZ_in_range(nullptr);
    std::vector<atomtag> br;
    // First pass: processed atoms in their order, so br[i] and proc[i] are the same atom in the
    // second pass.
    for (const Proc &p : proc) {
        atomtag a{};
        a.site = a.site2 = p.site.site;
        a.x = p.site.x, a.y = p.site.y, a.z = p.site.z;
        a.state = p.site.state;
        a.sym = p.site.sym;
        std::memcpy(a.trans, p.site.trans, sizeof a.trans);
        a.nnb = static_cast<int16_t>(p.nn.size());
        br.push_back(a);
    }
    // Second pass: turns each neighbour into an atom number. One that was not processed itself is
    // appended behind the processed atoms, once, with an empty list of its own.
    for (size_t i = 0; i < proc.size(); ++i)
        for (size_t k = 0; k < proc[i].nn.size(); ++k) {
            const clastertag &n = proc[i].nn[k];
            int r = -1;
            for (size_t j = 0; j < br.size() && r < 0; ++j)
                if (eq(br[j].x, br[j].y, br[j].z, n.x, n.y, n.z, 1.1920928955078125e-07, true)) r = static_cast<int>(j);
            if (r < 0) {
                atomtag a{};
                a.site = a.site2 = n.site;
                a.x = n.x, a.y = n.y, a.z = n.z;
                a.state = n.state;
                a.sym = n.sym;
                std::memcpy(a.trans, n.trans, sizeof a.trans);
                br.push_back(a);
                r = static_cast<int>(br.size()) - 1;
            }
            // partner marks an atom that some other atom lists; an atom that merely has neighbours
            // keeps 0.
            br[r].partner = 1;
            br[i].nb[k] = static_cast<int16_t>(r);
        }
    return br;
}

void expect_same_result(const std::vector<atomtag> &want, const Built &got)
{
    ASSERT_EQ(got.result, static_cast<int>(want.size()));
    ASSERT_EQ(got.atoms.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const atomtag &w = want[i], &g = got.atoms[i];
        ASSERT_EQ(g.site, w.site) << "atom " << i;
        EXPECT_EQ(g.site2, w.site2);
        // Coordinates are compared exactly. The optimised build must therefore do its arithmetic
        // in the same steps, not just reach values close by.
        ASSERT_EQ(g.x, w.x) << "atom " << i;
        ASSERT_EQ(g.y, w.y) << "atom " << i;
        ASSERT_EQ(g.z, w.z) << "atom " << i;
        EXPECT_EQ(g.sym, w.sym) << "atom " << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g.trans[k], w.trans[k]) << "atom " << i;
        EXPECT_EQ(g.state, w.state) << "atom " << i;
        EXPECT_EQ(g.partner, w.partner) << "atom " << i;
        ASSERT_EQ(g.nnb, w.nnb) << "atom " << i;
        for (int k = 0; k < w.nnb; ++k) EXPECT_EQ(g.nb[k], w.nb[k]) << "atom " << i << " neighbour " << k;
        EXPECT_EQ(g.has_spin, 0);
        EXPECT_EQ(g.spin[2], 1.0f);
    }
}

// True once the builder holds nothing from the last build. Leftovers would end up among the atoms
// of the next one.
bool builder_lists_empty()
{
    return C.count() == 0 && Q.count() == 0 && NN.count() == 0 && NB.count() == 0 && _lAtom.count() == 0 &&
           _bini.count() == 0 && BR.count() == 0;
}

}  // namespace

// ---- expansion against gemmi ---------------------------------------------

TEST(CrystalBuilder, NaClGivesTwentySevenAtomsWithFacesIncluded)
{
    Structure s;
    set_cell(s, 5.64f, 5.64f, 5.64f, 90, 90, 90, 225, 1);
    add_atoms(s, {{"Na", 0, 0, 0}, {"Cl", 0.5f, 0.5f, 0.5f}});
    // Stands before build(), since it also fills s.ops.
    const auto sites = oracle(s, "F m -3 m");
    // 48 rotations times the 4 centrings of the F lattice.
    ASSERT_EQ(s.ops.size(), 192u);
    const Built b = build(s);
    ASSERT_EQ(b.result, 27);
    int na = 0;
    for (const atomtag &a : b.atoms) {
        na += a.site == 0;
        EXPECT_EQ(a.state, 'y');
        EXPECT_EQ(a.nnb, 0);
        EXPECT_EQ(a.partner, 0);
    }
    // Na sits on the 8 corners and 6 face centres; the other 13 atoms are Cl, 12 on the edges and
    // one in the middle.
    EXPECT_EQ(na, 14);
    expect_same_sites(reduced_cell(s, b), sites, "NaCl");
    EXPECT_TRUE(builder_lists_empty());
}

TEST(CrystalBuilder, UnitCellSitesMatchGemmi)
{
    struct Case {
        const char *hm;
        float a, b, c, al, be, ga;
        int num;
        std::vector<AtomIn> atoms;
    };
    // Covers cubic, tetragonal, trigonal, monoclinic and rhombohedral cells, the last on hexagonal
    // axes, with atoms on special as well as general positions.
    const Case cases[] = {
        {"I a -3 d", 11.459f, 11.459f, 11.459f, 90, 90, 90, 230,
         {{"Ca", 0.125f, 0, 0.25f}, {"Al", 0, 0, 0}, {"Si", 0.375f, 0, 0.25f}, {"O", 0.0382f, 0.0449f, 0.6514f}}},
        {"P 42/m n m", 4.594f, 4.594f, 2.959f, 90, 90, 90, 136, {{"Ti", 0, 0, 0}, {"O", 0.3048f, 0.3048f, 0}}},
        {"P 32 2 1", 4.913f, 4.913f, 5.405f, 90, 90, 120, 154, {{"Si", 0.4697f, 0, 0}, {"O", 0.4135f, 0.2669f, 0.1191f}}},
        {"P 1 21/c 1", 5.1f, 6.2f, 7.3f, 90, 103.5f, 90, 14, {{"C", 0.1234f, 0.2345f, 0.3456f}, {"N", 0.5f, 0, 0.5f}}},
        {"R -3 m:H", 4.1f, 4.1f, 28.0f, 90, 90, 120, 166, {{"Bi", 0, 0, 0.4f}, {"Te", 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        Structure s;
        set_cell(s, c.a, c.b, c.c, c.al, c.be, c.ga, c.num, 1);
        add_atoms(s, c.atoms);
        const auto sites = oracle(s, c.hm);
        const Built b = build(s);
        expect_same_sites(reduced_cell(s, b), sites, c.hm);
    }
}

TEST(CrystalBuilder, NonStandardOrthorhombicSettingBuildsTheSettingsStructure)
{
    // P b n m is setting 3 (axes c a b) of P n m a: the builder gets the
    // standard operations and carries coordinates through the permutation.
    Structure std_s;
    set_cell(std_s, 5.5f, 7.7f, 5.4f, 90, 90, 90, 62, 1);
    add_atoms(std_s, {{"Ca", 0.0293f, 0.25f, 0.9914f}, {"Ti", 0, 0, 0.5f}, {"O", 0.2872f, 0.0366f, 0.7116f}});
    // Called for the operations it stores; the returned sites are not needed.
    oracle(std_s, "P n m a");
    const std::vector<symmpostag> pnma_ops = std_s.ops;

    for (int setting : {3, 9}) {  // 9: the same axes with origin choice 2
        Structure s;
        // The edges follow the axes c a b: 5.5, 7.7, 5.4 of the standard cell become 5.4, 5.5,
        // 7.7, and the coordinates below are moved in the same way.
        set_cell(s, 5.4f, 5.5f, 7.7f, 90, 90, 90, 62, setting);
        add_atoms(s, {{"Ca", 0.9914f, 0.0293f, 0.25f}, {"Ti", 0.5f, 0, 0}, {"O", 0.7116f, 0.2872f, 0.0366f}});
        const auto sites = oracle(s, "P b n m");
        // oracle() has just stored the operations of P b n m. They are replaced by the standard
        // ones, since the builder does the permutation itself and would otherwise apply it to
        // operations that already contain it.
        s.ops = pnma_ops;
        const Built b = build(s);
        expect_same_sites(reduced_cell(s, b), sites, "P b n m");
    }
}

// ---- exact order against the literal build -------------------------------

TEST(CrystalBuilder, OrderMatchesTheLiteralBuild)
{
    std::vector<Structure> cases;
    {
        // Lists of 7 to about 40 neighbours, built before the others so that
        // their records are used again with shorter lists.
        Structure s;
        set_cell(s, 4.594f, 4.594f, 2.959f, 90, 90, 90, 136, 1);
        add_atoms(s, {{"Ti", 0, 0, 0}, {"O", 0.3048f, 0.3048f, 0}});
        oracle(s, "P 42/m n m");
        add_bond(s, {"Ti", "XX", 1, 0.5f, 4.7f, 0});
        add_bond(s, {"O", "XX", 1, 0.5f, 3.2f, 1});
        cases.push_back(s);
    }
    {
        Structure s = garnet();  // one bond deep, both beyond-flag values
        oracle(s, "I a -3 d");
        add_bond(s, {"Si", "O", 0, 0.0f, 1.8f, 0});
        add_bond(s, {" Al", "O", 0, 0.0f, 2.1f, 1});
        add_bond(s, {"Ca", "XX", 1, 2.0f, 2.6f, 0});
        cases.push_back(s);
    }
    {
        Structure s;  // molecules completed across the range boundary
        set_cell(s, 6.0f, 7.0f, 8.0f, 90, 101, 90, 14, 1);
        add_atoms(s, {{"C", 0.05f, 0.1f, 0.2f}, {"O", 0.22f, 0.13f, 0.25f}, {"H", 0.98f, 0.02f, 0.15f}});
        oracle(s, "P 1 21/c 1");
        // Mode 2 with beyond 0: atoms reached outside the narrowed range have to come out visible
        // all the same.
        add_bond(s, {"XX", "XX", 2, 0.3f, 1.7f, 0});
        s.range[0] = 0.2f, s.range[1] = 0.9f;
        cases.push_back(s);
    }
    {
        Structure s;  // no bonds, a range that is not the cell
        set_cell(s, 4.913f, 4.913f, 5.405f, 90, 90, 120, 154, 1);
        add_atoms(s, {{"Si", 0.4697f, 0, 0}, {"O", 0.4135f, 0.2669f, 0.1191f}});
        oracle(s, "P 32 2 1");
        const float r[6] = {-0.5f, 1.5f, -0.25f, 1.2f, 0.3f, 2.7f};
        std::copy(r, r + 6, s.range);
        cases.push_back(s);
    }
    {
        Structure s;  // coordinates given whole cells away, some more than 127
        set_cell(s, 5.0f, 5.5f, 6.0f, 90, 90, 90, 2, 1);
        symmpostag inversion{};
        inversion.r[0] = inversion.r[4] = inversion.r[8] = -1;
        s.ops = {identity_op(), inversion};
        add_atoms(s, {{"Si", 8.125f, -3.875f, 0.25f}, {"O", 300.375f, 0.125f, -200.5f}, {"O", -0.125f, 141.25f, 0.5f}});
        add_bond(s, {"Si", "O", 0, 0.0f, 3.0f, 0});
        cases.push_back(s);
    }
    {
        Structure s;  // a drawing range more than 127 cells from the cell
        set_cell(s, 5.0f, 5.5f, 6.0f, 90, 90, 90, 2, 1);
        symmpostag inversion{};
        inversion.r[0] = inversion.r[4] = inversion.r[8] = -1;
        s.ops = {identity_op(), inversion};
        add_atoms(s, {{"Si", 0.1f, 0.2f, 0.3f}, {"O", 0.35f, 0.25f, 0.4f}, {"O", 0.9f, 0.05f, 0.1f}});
        add_bond(s, {"Si", "O", 0, 0.0f, 3.0f, 0});
        add_bond(s, {"O", "XX", 1, 0.0f, 2.5f, 1});
        const float r[6] = {200.0f, 201.0f, -131.0f, -129.5f, 0.0f, 1.0f};
        std::copy(r, r + 6, s.range);
        cases.push_back(s);
    }
    {
        Structure s;  // neighbours at exactly the maximum, some beyond the range
        set_cell(s, 4.0f, 4.0f, 4.0f, 90, 90, 90, 225, 1);
        add_atoms(s, {{"Na", 0, 0, 0}, {"Cl", 0.5f, 0.5f, 0.5f}});
        oracle(s, "F m -3 m");
        // The Na-Cl distance is 4 / 2 = 2 Å. It is the maximum here and so bonded, but the minimum
        // of the next specification and so refused; the next Cl-Na distance, 3.46 Å, is above its
        // maximum.
        add_bond(s, {"Na", "Cl", 0, 0.0f, 2.0f, 0});
        add_bond(s, {"Cl", "Na", 0, 2.0f, 3.0f, 1});
        cases.push_back(s);
    }
    for (Structure &s : cases) {
        const std::vector<atomtag> want = literal_build(s);
        // An empty reference would make the comparison pass with little tested.
        ASSERT_FALSE(want.empty());
        expect_same_result(want, build(s));
        EXPECT_TRUE(builder_lists_empty());
    }
}

// ---- range, tolerances, images --------------------------------------------

TEST(CrystalBuilder, AtomAtOriginAppearsAtEveryCorner)
{
    Structure s;
    set_cell(s, 4, 4, 4);
    s.ops = {identity_op()};
    add_atoms(s, {{"Fe", 0, 0, 0}});
    EXPECT_EQ(build(s).result, 8);
}

TEST(CrystalBuilder, RangeBoundsAreInclusiveWithinTheBoxTolerance)
{
    struct Case {
        float x;
        float lo, hi;
        int expected;
    };
    // The bounds give way by an amount between 0.5e-5 and 2e-5, which the first four cases enclose
    // from both ends. In the last one 0.3 has its image at -1.7 inside and the one at -2.7
    // outside, so one atom is left.
    const Case cases[] = {
        {0.8f + 0.5e-5f, 0.2f, 0.8f, 1}, {0.8f + 2e-5f, 0.2f, 0.8f, 0},
        {0.2f - 0.5e-5f, 0.2f, 0.8f, 1}, {0.2f - 2e-5f, 0.2f, 0.8f, 0},
        {0.7f, 1.5f, 3.0f, 2},  // images at 1.7 and 2.7 (Box 0..5)
        {0.3f, -2.5f, -1.5f, 1},
    };
    for (const Case &c : cases) {
        Structure s;
        set_cell(s, 4, 4, 4);
        s.ops = {identity_op()};
        add_atoms(s, {{"Fe", c.x, 0.5f, 0.5f}});
        s.range[0] = c.lo, s.range[1] = c.hi;
        EXPECT_EQ(build(s).result, c.expected) << c.x << " in " << c.lo << ".." << c.hi;
    }
}

TEST(CrystalBuilder, PlotRangeBox)
{
    struct Case {
        float lo, hi;
        int blo, bhi;
    };
    // The box is wider than the range on both sides, 0 to 5 for 1.5 to 3, so images of atoms lying
    // anywhere in the cell can reach the range.
    const Case cases[] = {{0, 1, -2, 2}, {1.5f, 3, 0, 5}, {-0.5f, 1.5f, -2, 3}, {-1.0f, 1.0f, -2, 2},
                          {-2.5f, -1.0f, -3, 1}};
    for (const Case &c : cases) {
        brange[0] = c.lo, brange[1] = c.hi;
        // All six bounds are set because the function works on the three axes together.
        brange[2] = 0, brange[3] = 1, brange[4] = 0, brange[5] = 1;
        _get_plot_range_box();
        EXPECT_EQ(Box[0], c.blo) << c.lo;
        EXPECT_EQ(Box[1], c.bhi) << c.hi;
    }
}

TEST(CrystalBuilder, SymmetryImageComesIntoTheCellAndWien2kImagesStay)
{
    // However many cells away the image lies (a file coordinate of 8.12 for
    // 0.12), it comes back into the cell with the whole step in Trans.
    struct Case {
        float tx;  // translation of the one operation
        int fileID;
        float x;
        int trans;
    };
    // The atom is at 0.5, so -0.75 leads to -0.25, which is moved one cell up to 0.75. 0.5 leads
    // to exactly 1, which counts as the next cell and becomes 0 with step -1. With file format 17
    // the image stays where it falls, at 8.12, and Trans is 0.
    const Case cases[] = {{-0.75f, 0, 0.75f, 1},  {0.5f, 0, 0.0f, -1},    {-1.75f, 0, 0.75f, 2},
                          {7.62f, 0, 0.12f, -8},  {-0.75f, 17, -0.25f, 0}, {7.62f, 17, 8.12f, 0}};
    for (const Case &c : cases) {
        // The operation is tested without a build, so the globals it reads are set by hand.
        SGN = 1, SGS = 1, file_format_ID = c.fileID;
        _sPos[0] = identity_op();
        _sPos[0].t[0] = c.tx;
        const vectorftag v = _make_symmetry_operation(0, vectorftag{0.5f, 0.5f, 0.5f});
        EXPECT_NEAR(v.x, c.x, 2e-6) << c.tx;
        EXPECT_EQ(Trans[0], c.trans) << c.tx;
        EXPECT_EQ(Trans[1], 0);
    }
}

TEST(CrystalBuilder, OrthorhombicSettingTwoPermutesAroundTheOperation)
{
    file_format_ID = 0;
    _sPos[0] = identity_op();
    _sPos[0].t[0] = 0.1f, _sPos[0].t[1] = 0.2f, _sPos[0].t[2] = 0.3f;
    struct Case {
        int sgn, sgs;
        float x, y, z;
    };
    // (y, x, -z) + t, mapped back (Y, X, -Z): x + 0.2, y + 0.1, z - 0.3.
    const Case cases[] = {{19, 2, 0.3f, 0.2f, 0.2f}, {19, 8, 0.3f, 0.2f, 0.2f}, {19, 1, 0.2f, 0.3f, 0.8f},
                          {75, 2, 0.2f, 0.3f, 0.8f}};
    for (const Case &c : cases) {
        SGN = c.sgn, SGS = c.sgs;
        const vectorftag v = _make_symmetry_operation(0, vectorftag{0.1f, 0.1f, 0.5f});
        EXPECT_NEAR(v.x, c.x, 1e-6) << c.sgn << "/" << c.sgs;
        EXPECT_NEAR(v.y, c.y, 1e-6) << c.sgn << "/" << c.sgs;
        EXPECT_NEAR(v.z, c.z, 1e-6) << c.sgn << "/" << c.sgs;
    }
}

TEST(CrystalBuilder, ElementMatchIsDirectedAndExact)
{
    Structure s;
    set_cell(s, 5, 5, 5);
    s.ops = {identity_op()};
    add_atoms(s, {{"Si", 0, 0, 0}, {"O", 0.5f, 0, 0}, {"S", 0, 0.5f, 0}});
    struct Case {
        BondIn b;
        int site, atom, expected;
    };
    // Si-O matches from Si to O and not back. "S" does not match Si although the first letter
    // agrees, and case matters for "o". Mode -1 matches nothing.
    const Case cases[] = {
        {{"Si", "O", 0, 0, 2, 0}, 0, 1, 1},  {{"Si", "O", 0, 0, 2, 0}, 1, 0, 0}, {{" O", "Si", 0, 0, 2, 0}, 1, 0, 1},
        {{"o", "Si", 0, 0, 2, 0}, 1, 0, 0},  {{"S", "O", 0, 0, 2, 0}, 0, 1, 0},  {{"Si", "XX", 1, 0, 2, 0}, 0, 2, 1},
        {{"XX", "XX", 2, 0, 2, 0}, 2, 1, 1}, {{"Si", "O", -1, 0, 2, 0}, 0, 1, 0},
    };
    // Built without bonds, to give _check_in_list() its atoms. Each case then adds one
    // specification and asks about the last one.
    _build_crystal(s.cell, s.ops.data(), 1, s.atoms.data(), 3, nullptr, 0, s.range, 0);
    for (const Case &c : cases) {
        add_bond(s, c.b);
        _bini.add(new bondsinitag(s.bonds.back()));
        EXPECT_EQ(_check_in_list(c.site, c.atom, _bini.count() - 1), c.expected) << c.b.a1 << "-" << c.b.a2;
    }
    // Empties the lists filled by the build and by the loop.
    _get_XYZ_in_range(nullptr);
}

TEST(CrystalBuilder, BondDistanceBoundsAndCoincidence)
{
    cell_param[0] = cell_param[1] = cell_param[2] = 8.0f;
    cell_param[3] = cell_param[4] = cell_param[5] = 90.0f;
    // The distance uses the matrix made here, so it has to be recalculated whenever cell_param
    // changes.
    _calc_ortho_matrix();
    // a and b are 0.25 * 8 = 2 Å apart, exact in float. a and c differ by 0.0005 of the cell, or
    // 0.004 Å, so the 0.001 that makes two positions the same is a fractional difference.
    vectorftag a{0.25f, 0, 0}, b{0.5f, 0, 0}, c{0.2505f, 0, 0};
    EXPECT_DOUBLE_EQ(_check_is_it_neighbour(a, b, 2.0, 1.0), 2.0);  // at the maximum: bonded
    EXPECT_EQ(_check_is_it_neighbour(a, b, 3.0, 2.0), 0.0);         // at the minimum: not
    EXPECT_EQ(_check_is_it_neighbour(a, c, 3.0, 0.0), 0.0);         // within 0.001: itself

    // Whole-cell images of a pair 2 A apart in a 10 A cube, each rounded in
    // its own way: all bonded at the maximum 2 A, none at the minimum 2 A.
    cell_param[0] = cell_param[1] = cell_param[2] = 10.0f;
    _calc_ortho_matrix();
    for (float t : {-3.0f, -1.0f, 0.0f, 1.0f, 2.0f, 7.0f}) {
        vectorftag p{t, 0.5f, 0.5f}, q{0.2f + t, 0.5f, 0.5f};
        EXPECT_NEAR(_check_is_it_neighbour(p, q, 2.0, 0.0), 2.0, 1e-5) << "image at " << t;
        EXPECT_EQ(_check_is_it_neighbour(p, q, 3.0, 2.0), 0.0) << "image at " << t;
    }
}

TEST(CrystalBuilder, LooseAndStrictIdentityTests)
{
    // C must be empty first, so that the site added below is number 0, the index the tests expect.
    _get_XYZ_in_range(nullptr);
    clastertag c{};
    c.x = 0.5f, c.y = 0.5f, c.z = 0.5f;
    C.add(c);
    // One step on each side of the loose tolerance of 0.001, and one that is inside it but well
    // above the float epsilon of about 1.2e-7.
    vectorftag near{0.5f + 0.0009f, 0.5f, 0.5f}, far{0.5f + 0.0011f, 0.5f, 0.5f}, tiny{0.5f + 1e-6f, 0.5f, 0.5f};
    EXPECT_EQ(_check_atom_dublicat(near, 1), 0);
    EXPECT_EQ(_check_atom_dublicat(far, 1), -1);
    EXPECT_EQ(_check_dublicat_in_claster(tiny, 1), -1);  // strict: a new site
    vectorftag same{0.5f, 0.5f, 0.5f};
    EXPECT_EQ(_check_dublicat_in_claster(same, 1), 0);
    // A strict match also marks the site it found.
    EXPECT_EQ(C[0].nbmark, 1);
    _get_XYZ_in_range(nullptr);
}

// ---- neighbours, molecules -----------------------------------------------

TEST(CrystalBuilder, MoleculeModeCompletesMoleculesAcrossTheBoundary)
{
    Structure s;
    set_cell(s, 10, 10, 10);
    s.ops = {identity_op()};
    // The two C are 9 Å apart inside the cell but 1 Å apart across its face, so the molecule is
    // cut by the range.
    add_atoms(s, {{"C", 0.95f, 0.5f, 0.5f}, {"C", 0.05f, 0.5f, 0.5f}});
    add_bond(s, {"XX", "XX", 2, 0.5f, 1.2f, 0});
    const Built b = build(s);
    ASSERT_EQ(b.result, 4);
    const float xs[4] = {0.95f, 0.05f, 1.05f, -0.05f};
    // Atom 0 at 0.95 finds the image at 1.05 and atom 1 at 0.05 the one at -0.05. Both images are
    // queued, and each then finds its partner already there, so the search ends with four atoms.
    const int nb[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(b.atoms[i].x, xs[i], 1e-6) << i;
        EXPECT_EQ(b.atoms[i].state, 'y') << i;
        ASSERT_EQ(b.atoms[i].nnb, 1) << i;
        EXPECT_EQ(b.atoms[i].nb[0], nb[i]) << i;
        EXPECT_EQ(b.atoms[i].partner, 1) << i;
    }
}

// In mode 0 the image of N is added as a neighbour but not searched from, so its own list stays
// empty. The beyond flag changes its visibility, not its presence.
TEST(CrystalBuilder, OneBondDeepNeighboursOutsideTheRange)
{
    for (int beyond : {0, 1}) {
        Structure s;
        set_cell(s, 10, 10, 10);
        s.ops = {identity_op()};
        add_atoms(s, {{"C", 0.95f, 0.5f, 0.5f}, {"N", 0.05f, 0.5f, 0.5f}});
        add_bond(s, {"C", "N", 0, 0.5f, 1.2f, beyond});
        const Built b = build(s);
        ASSERT_EQ(b.result, 3) << beyond;  // C, N, and N at 1.05 as C's neighbour
        EXPECT_EQ(b.atoms[0].nnb, 1);
        EXPECT_EQ(b.atoms[0].nb[0], 2);
        EXPECT_EQ(b.atoms[1].nnb, 0);  // N looks for nothing under C-N
        EXPECT_NEAR(b.atoms[2].x, 1.05f, 1e-6);
        EXPECT_EQ(b.atoms[2].state, beyond ? 'y' : 'n');
        EXPECT_EQ(b.atoms[2].nnb, 0);
        EXPECT_EQ(b.atoms[2].partner, 1);
        EXPECT_EQ(b.atoms[0].partner, 0);
    }
}

// ---- capacities and refused input -----------------------------------------

TEST(CrystalBuilder, MoreThanNineThousandAtomsKeepsWhatFits)
{
    for (bool bonds : {false, true}) {
        Structure s;
        set_cell(s, 3, 3, 3);
        s.ops = {identity_op()};
        add_atoms(s, {{"Fe", 0.5f, 0.5f, 0.5f}});
        if (bonds) add_bond(s, {"Fe", "Fe", 0, 0.5f, 3.1f, 0});
        // 30 cells along each axis make 27000 atoms, three times the capacity.
        const float r[6] = {0, 30, 0, 30, 0, 30};
        std::copy(r, r + 6, s.range);
        testing::internal::CaptureStdout();
        const Built b = build(s);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(b.result, -1);
        EXPECT_TRUE(crystal_builder_overflowed());
        EXPECT_EQ(nXYZ, MAX_NUM_OF_ATOMS);
        EXPECT_NE(out.find(std::string(54, '=') + "\nTotal Number of Atoms out of range\n nXYZ=9001\n "
                                                   "MAX_NUM_OF_ATOMS=9000\n" + std::string(54, '=')),
                  std::string::npos)
            << out;
        // A list must not point at an atom that was dropped, since m holds nothing for it.
        for (const atomtag &a : b.atoms)
            for (int k = 0; k < a.nnb; ++k) ASSERT_LT(a.nb[k], nXYZ);
        if (bonds) {
            // The three neighbours below 0 would be new atoms past the
            // capacity: they are left out, the three inside stay.
            EXPECT_EQ(b.atoms[0].nnb, 3);
        }
        EXPECT_TRUE(builder_lists_empty());
    }
    Structure s;  // the next build is complete again
    set_cell(s, 3, 3, 3);
    s.ops = {identity_op()};
    add_atoms(s, {{"Fe", 0.5f, 0.5f, 0.5f}});
    // The overflow mark belongs to one build and has to be cleared by the next.
    EXPECT_EQ(build(s).result, 1);
    EXPECT_FALSE(crystal_builder_overflowed());
}

TEST(CrystalBuilder, NeighbourListsStopAtSeventy)
{
    Structure s;
    set_cell(s, 3, 3, 3);
    s.ops = {identity_op()};
    add_atoms(s, {{"Fe", 0.5f, 0.5f, 0.5f}});
    // 9.1 Å is a little over three cell edges, so far more than 70 atoms are in reach and the list
    // has to be cut.
    add_bond(s, {"Fe", "XX", 1, 0.5f, 9.1f, 1});  // 116 lattice points reachable
    s.range[1] = s.range[3] = s.range[5] = 0.9f;
    testing::internal::CaptureStdout();
    const Built b = build(s);
    const std::string out = testing::internal::GetCapturedStdout();
    // One atom in the range plus the 70 neighbours kept; the ones cut from the list must not
    // appear as atoms.
    ASSERT_EQ(b.result, 1 + MAX_NEIGHBOURS);
    EXPECT_EQ(b.atoms[0].nnb, MAX_NEIGHBOURS);
    EXPECT_NE(out.find("MAX_NEIGHBOURS=70"), std::string::npos) << out;
}

TEST(CrystalBuilder, DegenerateCellIsRefused)
{
    Structure s;
    // With beta = 0 the edges a and c are parallel. The build must stop before it uses such a
    // matrix, and say so, even with a bond specification present.
    set_cell(s, 4, 4, 4, 90, 0, 90);
    s.ops = {identity_op()};
    add_atoms(s, {{"Fe", 0.5f, 0.5f, 0.5f}});
    add_bond(s, {"Fe", "Fe", 0, 0.5f, 5.0f, 0});
    testing::internal::CaptureStdout();
    const Built b = build(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(b.result, 0);
    EXPECT_NE(out.find("no volume"), std::string::npos);
    EXPECT_TRUE(builder_lists_empty());
}

TEST(CrystalBuilder, EmptyInputsGiveNoAtoms)
{
    Structure s;
    set_cell(s, 4, 4, 4);
    add_atoms(s, {{"Fe", 0.5f, 0.5f, 0.5f}});
    // Both empty cases return 0, which is distinct from the -1 of an overflow.
    EXPECT_EQ(build(s).result, 0);  // no operations
    s.ops = {identity_op()};
    s.atoms.clear();
    EXPECT_EQ(build(s).result, 0);  // no atoms
    EXPECT_TRUE(builder_lists_empty());
}
