/*
 * Turns displayed atoms and bond specifications into the bond table, or derives specifications
 * from neighbour lists that already exist. For a search, get_bond_search_mode first settles the
 * mode of each undecided specification; searchBonds then fills bAtom and the neighbour lists, and
 * CalcCN reads coordination numbers from those lists. bonds_for_molecule goes the other way, from
 * m[].nb to bonds and bini. Both builders empty the table and g_pairs together and add through
 * append_bond, which keeps the two in step. search_hydr_bond classifies bonds already in the
 * table, so it comes after either builder.
 */
#include "bond_search.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bond_window.h"
#include "model_globals.h"

namespace {

// The second factor is 1/pi to about eight digits, so an angle near 180 comes out some 3e-6
// degrees short of the exact value.
constexpr double kRadToDeg = 180.0 * 0.31830988148145367;

// The view points into the field itself and lives no longer than it. The count stops at cap, so a
// field with no terminator is still read within its bounds.
std::string_view bounded(const char *s, int cap)
{
    int n = 0;
    while (n < cap && s[n] != '\0') ++n;
    return std::string_view(s, static_cast<std::size_t>(n));
}

bool is_h_or_d(std::string_view e) { return e == "H" || e == "D"; }

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

// Key of the unordered pair of displayed atoms a and b (indices in m, below
// MAX_NUM_OF_ATOMS); never 0.
uint32_t pair_key(int a, int b)
{
    // Ordering the two indices makes a-b and b-a one key: 2,5 and 5,2 both give 2 *
    // MAX_NUM_OF_ATOMS + 6. The largest key is MAX_NUM_OF_ATOMS squared, so keys stay distinct and
    // nonzero only while that square fits in 32 bits.
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return lo * static_cast<uint32_t>(MAX_NUM_OF_ATOMS) + hi + 1u;
}

// Set of pair keys in one open-addressed table of 4-byte slots (0 empty),
// filled at most to three quarters: a node per bond would touch four times
// the memory, and the first build of a process pays for every fresh page.
class PairSet {
public:
    void clear()
    {
        // The slots keep their size for the next search; only their contents are zeroed, and not
        // even that when nothing was inserted.
        if (used_ > 0) std::fill(slots_.begin(), slots_.end(), 0u);
        used_ = 0;
    }
    bool contains(uint32_t k) const { return !slots_.empty() && slots_[slot(k)] == k; }
    void insert(uint32_t k)
    {
        // Growing before the probe leaves at least one empty slot, without which the loop in
        // slot() would not end for an absent key. With 4096 slots the table doubles when 3072 keys
        // are held and another insert comes.
        if (4 * (used_ + 1) > 3 * slots_.size()) grow(slots_.empty() ? 4096 : 2 * slots_.size());
        uint32_t &s = slots_[slot(k)];
        if (s == k) return;
        s = k;
        ++used_;
    }

private:
    // Returns the slot that holds k or, if k is absent, the empty one where it belongs. The mask
    // works only for a power-of-two size, which 4096 and its doublings keep, and the table must
    // not be empty.
    std::size_t slot(uint32_t k) const
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = (static_cast<std::size_t>(k) * 0x9E3779B97F4A7C15ull >> 20) & mask;
        while (slots_[i] != 0u && slots_[i] != k) i = (i + 1) & mask;
        return i;
    }
    void grow(std::size_t cap)
    {
        // After the swap, old holds the previous slots and slots_ the zeroed larger table. Keys
        // must be placed anew because the mask has changed; used_ stays, as the number of keys
        // does.
        std::vector<uint32_t> old(cap, 0u);
        slots_.swap(old);
        for (uint32_t k : old)
            if (k != 0u) slots_[slot(k)] = k;
    }

    std::vector<uint32_t> slots_;
    std::size_t used_ = 0;
};

// Bonds of the current table, for the duplicate test of the searches.
PairSet g_pairs;

bool have_pair(int a, int b) { return g_pairs.contains(pair_key(a, b)); }

// Length in display units and direction angle of the bond a -> b; eps is the
// threshold of the near-vertical test.
void bond_geometry(int a, int b, double eps, bool strict, double &len, double &angle)
{
    // Widening to double before subtracting keeps the small difference of two close float
    // coordinates exact enough for the length and angle.
    const double dx = static_cast<double>(m[b].x) - m[a].x;
    const double dy = static_cast<double>(m[b].y) - m[a].y;
    const double dz = static_cast<double>(m[b].z) - m[a].z;
    len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The angle is measured from the +z axis. Coincident atoms also count as vertical, which keeps
    // dz / len from becoming 0 / 0. A difference of (3, 0, 4) gives length 5 and acos(0.8), about
    // 36.9 degrees.
    const bool vertical = strict ? (std::fabs(dx) < eps && std::fabs(dy) < eps)
                                 : (std::fabs(dx) <= eps && std::fabs(dy) <= eps);
    if (vertical)
        angle = dz > 0 ? 0.0 : 180.0;
    else
        angle = std::acos(std::max(-1.0, std::min(1.0, dz / len))) * kRadToDeg;
}

// Counts refused bonds over the whole run; no search resets it, so a caller learns about one
// search by comparing the count before and after.
int g_bond_table_full = 0;

// The caller owns reported and starts it at false for each operation, so the message appears once
// per operation while each refusal is still counted.
bool bonds_full(bool &reported)
{
    if (nBonds < MAX_NUM_OF_BONDS) return false;
    ++g_bond_table_full;
    if (!reported) {
        report_named_limit("Number of Bonds out of Range", "nBonds", nBonds + 1, "MAX_NUM_OF_BONDS",
                           MAX_NUM_OF_BONDS);
        reported = true;
    }
    return true;
}

// Call only after bonds_full has returned false, since there is no bounds check here. State 'y'
// and kind 'n' are starting values that searchBonds and search_hydr_bond may change later.
void append_bond(int a, int b, double len, double angle)
{
    bondtag &bd = bAtom[nBonds];
    bd.a1 = a;
    bd.a2 = b;
    bd.length = len;
    bd.angle = angle;
    bd.state = 'y';
    bd.kind = 'n';
    g_pairs.insert(pair_key(a, b));
    ++nBonds;
}

// Uniform grid over display coordinates for the candidates of one bond
// specification. Atoms in a cell are kept in ascending index order.
class CellList {
public:
    void build(const std::vector<int> &atoms, double reach)
    {
        start_.clear();
        items_.clear();
        if (atoms.empty()) return;
        float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int i : atoms) {
            const float p[3] = {m[i].x, m[i].y, m[i].z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        // An edge a little longer than reach puts two atoms within reach at most one cell apart on
        // each axis, which is what lets around() look at 27 cells only. The steps below may widen
        // the edge but must not shrink it.
        double edge = std::max(reach * (1.0 + 1e-6) + 1e-9, 1e-6);
        for (int k = 0; k < 3; ++k) {
            const double span = static_cast<double>(hi[k]) - lo[k];
            // An infinite coordinate gives an infinite edge, which the code below treats as one
            // single cell holding all the atoms.
            if (!std::isfinite(span)) edge = HUGE_VAL;
            else if (span / edge > 96.0) edge = span / 96.0;
        }
        // No more cells than twice the atoms: a sparse set (a molecule in a
        // large box) would otherwise fill and copy a table of mostly empty
        // cells. Wider cells give the same candidates.
        const double most = std::max(8.0, 2.0 * static_cast<double>(atoms.size()));
        // For 10 atoms in a cube of side 10 with edge 2.5, the limit is 20 cells: the counts run
        // 125, 64, 27, 27 and then 8, where the edge is about 6.1 and the loop ends.
        for (;;) {
            double cells = 1.0;
            for (int k = 0; k < 3; ++k) {
                lo_[k] = lo[k];
                dim_[k] = std::isfinite(edge) ? static_cast<int>((hi[k] - lo[k]) / edge) + 1 : 1;
                cells *= dim_[k];
            }
            if (cells <= most) break;
            edge *= 1.25;
        }
        edge_ = edge;
        // A counting sort: counts go one place up, so the running sum turns start_[c] and start_[c
        // + 1] into the bounds of cell c. Atoms 4, 7, 9 in cells 1, 0, 1 of two give start_ 0, 1,
        // 3 and items_ 7, 4, 9. Order within a cell follows the input, which must therefore be
        // ascending.
        start_.assign(static_cast<std::size_t>(dim_[0]) * dim_[1] * dim_[2] + 1, 0);
        for (int i : atoms) ++start_[cell_of(i) + 1];
        for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
        items_.resize(atoms.size());
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        for (int i : atoms) items_[fill[cell_of(i)]++] = i;
    }

    // Atoms in the 27 cells round atom k, in ascending index order.
    void around(int k, std::vector<int> &out) const
    {
        // Atom k need not be in the grid; if it is, it appears among its own candidates. The
        // result is a superset of the atoms within reach, so the caller still has to test the
        // distance.
        out.clear();
        if (items_.empty()) return;
        int c[3];
        coords(m[k].x, m[k].y, m[k].z, c);
        for (int x = std::max(0, c[0] - 1); x <= std::min(dim_[0] - 1, c[0] + 1); ++x)
            for (int y = std::max(0, c[1] - 1); y <= std::min(dim_[1] - 1, c[1] + 1); ++y)
                for (int z = std::max(0, c[2] - 1); z <= std::min(dim_[2] - 1, c[2] + 1); ++z) {
                    const std::size_t cell = (static_cast<std::size_t>(x) * dim_[1] + y) * dim_[2] + z;
                    out.insert(out.end(), items_.begin() + start_[cell], items_.begin() + start_[cell + 1]);
                }
        // Only the atoms of one cell come out in order. Sorting the whole list makes the order of
        // bonds, and which ones fit when a table fills up, independent of the cell size.
        std::sort(out.begin(), out.end());
    }

private:
    void coords(float x, float y, float z, int c[3]) const
    {
        const float p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            const double t = std::isfinite(edge_) ? (p[k] - lo_[k]) / edge_ : 0.0;
            int v = std::isfinite(t) ? static_cast<int>(std::floor(t)) : 0;
            // Atoms outside the grid's box are moved to its border cell. This loses no partner,
            // because atoms within reach of them lie in border cells too.
            c[k] = std::max(0, std::min(dim_[k] - 1, v));
        }
    }
    std::size_t cell_of(int i) const
    {
        int c[3];
        coords(m[i].x, m[i].y, m[i].z, c);
        return (static_cast<std::size_t>(c[0]) * dim_[1] + c[1]) * dim_[2] + c[2];
    }

    double edge_ = 1.0;
    double lo_[3] = {0, 0, 0};
    int dim_[3] = {1, 1, 1};
    std::vector<int> start_;
    std::vector<int> items_;
};

}  // namespace

std::string_view bond_symbol(const char *field, int cap)
{
    // Exactly one leading blank is dropped, so " O" and "O" compare equal.
    if (cap > 0 && field[0] == ' ') return bounded(field + 1, cap - 1);
    return bounded(field, cap);
}

std::string_view element_of_atom(int i)
{
    const int s = m[i].site;
    // An atom whose site is out of range gets an empty symbol rather than a read outside lAtom.
    if (s < 0 || s >= nAtom || s >= MAX_ATOMS_IN_ASYMM) return {};
    return bounded(lAtom[s].element, static_cast<int>(sizeof lAtom[s].element));
}

int bond_table_full_count() { return g_bond_table_full; }

void report_named_limit(const char *what, const char *count_name, int count, const char *limit_name, int limit)
{
    static const char rule[] = "======================================================";  // 54
    std::printf("%s\n%s\n %s=%i\n %s=%i\n%s\n", rule, what, count_name, count, limit_name, limit, rule);
    std::fflush(stdout);
}

void get_bond_search_mode()
{
    for (int j = 0; j < bond_sNum && j < MAX_BONDS_SPEC; ++j) {
        bondsinitag &b = bini[j];
        // Only -1 means undecided; a mode that is already set keeps its entry untouched, show_poly
        // and beyond included.
        if (b.mode != -1) continue;
        b.mode = 0;
        b.show_poly = 1;
        b.beyond = 1;
        // "XX" as second symbol accepts any partner (mode 1), and in both places nearly any pair
        // (mode 2). As first symbol alone it leaves mode 0, where it is compared literally with
        // the elements.
        const bool xx1 = contains(bond_symbol(b.A1, sizeof b.A1), "XX");
        const bool xx2 = contains(bond_symbol(b.A2, sizeof b.A2), "XX");
        if (xx1 && xx2) {
            b.mode = 2;
            b.show_poly = 0;
        } else if (xx2) {
            b.mode = 1;
        }
    }
}

void CalcCN()
{
    const int na = std::min(nAtom, MAX_ATOMS_IN_ASYMM);
    std::vector<char> done(static_cast<std::size_t>(std::max(na, 0)), 0);
    for (int i = 0; i < na; ++i) lAtom[i].cn = 0;
    const int nx = std::min(nXYZ, MAX_NUM_OF_ATOMS);
    // The first displayed atom of a site that has neighbours decides. If atoms 5, 8 and 9 show one
    // site with 0, 6 and 4 neighbours, cn becomes 6; a site with none keeps 0.
    for (int i = 0; i < nx; ++i) {
        const int s = m[i].site;
        if (s < 0 || s >= na || done[s] || m[i].nnb <= 0) continue;
        lAtom[s].cn = m[i].nnb;
        done[s] = 1;
    }
}

// Scans the table itself instead of g_pairs, so the answer does not depend on the key set, at a
// cost that grows with nBonds.
int checkBondsDub(int a, int b)
{
    for (int i = 0; i < nBonds; ++i)
        if ((bAtom[i].a1 == a && bAtom[i].a2 == b) || (bAtom[i].a1 == b && bAtom[i].a2 == a)) return 1;
    return 0;
}

void searchBonds()
{
    const int nx = std::max(0, std::min(nXYZ, MAX_NUM_OF_ATOMS));
    // Only nnb is reset; partner and state keep the values they arrive with, and both take part in
    // the hiding pass at the end.
    for (int i = 0; i < nx; ++i) m[i].nnb = 0;
    nBonds = 0;
    g_pairs.clear();
    const double scale = cCellX.scale;

    std::vector<std::string_view> elem(static_cast<std::size_t>(nx));
    std::vector<char> hd(static_cast<std::size_t>(nx));
    for (int i = 0; i < nx; ++i) {
        elem[i] = element_of_atom(i);
        hd[i] = is_h_or_d(elem[i]);
    }

    bool full_reported = false;
    bool stop = false;
    int cut_atoms = 0;
    std::vector<char> cut(static_cast<std::size_t>(nx), 0);
    std::vector<int> seconds, firsts, cand;
    CellList grid;

    for (int j = 0; j < bond_sNum && j < MAX_BONDS_SPEC && !stop; ++j) {
        const bondsinitag &spec = bini[j];
        const int mode = spec.mode;
        // A mode still at -1 is passed over here, so get_bond_search_mode has to run before the
        // search.
        if (mode < 0 || mode > 2) continue;
        const std::string_view a1 = bond_symbol(spec.A1, sizeof spec.A1);
        const std::string_view a2 = bond_symbol(spec.A2, sizeof spec.A2);
        const double dmax = spec.max, dmin = spec.min;
        // Written as negations so that a NaN limit or scale is rejected as well; the scale is a
        // divisor below.
        if (!(dmax >= 0.0) || !(scale > 0.0)) continue;

        firsts.clear();
        seconds.clear();
        for (int i = 0; i < nx; ++i) {
            // Mode 2 starts from each atom that is not H or D, the other modes from atoms of the
            // first symbol. Hidden atoms are left out as partners in mode 0 only.
            if (mode == 2 ? !hd[i] : elem[i] == a1) firsts.push_back(i);
            if (mode != 0 || (elem[i] == a2 && m[i].state != 'n')) seconds.push_back(i);
        }
        if (firsts.empty() || seconds.empty()) continue;
        // Coordinates are in display units while the limits are real lengths, hence the division.
        // The grid only preselects; in_bond_window makes the decision.
        grid.build(seconds, (dmax + BOND_LIMIT_TOL) / scale);

        for (int k : firsts) {
            grid.around(k, cand);
            for (int l : cand) {
                if (hd[k] && hd[l] && mode != 2) continue;
                const double dx = static_cast<double>(m[l].x) - m[k].x;
                const double dy = static_cast<double>(m[l].y) - m[k].y;
                const double dz = static_cast<double>(m[l].z) - m[k].z;
                const double d = std::sqrt(dx * dx + dy * dy + dz * dz) * scale;
                if (!in_bond_window(d, dmin, dmax)) continue;
                // The pair was met from its other end or through an earlier specification. For a
                // C-C bond found as 3-7, the later visit 7-3 adds nothing but marks atom 3 as
                // having a partner, which keeps it from being hidden.
                if (have_pair(k, l)) {
                    m[l].partner = 1;
                    continue;
                }
                if (bonds_full(full_reported)) {
                    // Ends all three loops, yet the hiding pass below still runs on the bonds
                    // stored so far.
                    stop = true;
                    break;
                }
                double len, angle;
                bond_geometry(k, l, 1e-5, false, len, angle);
                append_bond(k, l, len, angle);
                if (mode == 2) {
                    // Mode 2 bonds leave no neighbour list: both ends are emptied, including
                    // neighbours that earlier specifications had listed.
                    m[k].nnb = 0;
                    m[l].nnb = 0;
                } else if (m[k].nnb < MAX_NEIGHBOURS) {
                    // The list is one-sided: k records l, while l only gets its partner mark.
                    m[k].nb[m[k].nnb++] = static_cast<int16_t>(l);
                } else if (!cut[k]) {
                    // The bond itself stays in the table; only the list entry is dropped, and the
                    // atom is counted once however many neighbours are left out.
                    cut[k] = 1;
                    ++cut_atoms;
                }
                m[l].partner = 1;
            }
            if (stop) break;
        }
    }
    if (cut_atoms > 0)
        report_named_limit("Number of Neighbours out of Range (further neighbours not listed)", "atoms", cut_atoms,
                           "MAX_NEIGHBOURS", MAX_NEIGHBOURS);

    // With no bonds at all nothing is hidden, otherwise the pass below could blank out atoms of a
    // structure whose limits are merely too short.
    if (nBonds == 0) return;
    // Hides atoms of a second symbol that ended with neither a neighbour nor a partner, such as an
    // O without Ti in reach for Ti-O. Bonds follow afterwards, once the atom states are final.
    for (int j = 0; j < bond_sNum && j < MAX_BONDS_SPEC; ++j) {
        const std::string_view a2 = bond_symbol(bini[j].A2, sizeof bini[j].A2);
        for (int k = 0; k < nx; ++k)
            if (elem[k] == a2 && m[k].nnb == 0 && m[k].partner == 0) m[k].state = 'n';
    }
    for (int i = 0; i < nBonds; ++i)
        if (m[bAtom[i].a1].state == 'n' || m[bAtom[i].a2].state == 'n') bAtom[i].state = 'n';
}

void bonds_for_molecule(int unique)
{
    // Existing specifications are discarded and rebuilt from the neighbour lists, which are input
    // here and stay unchanged.
    bond_sNum = 0;
    nBonds = 0;
    g_pairs.clear();
    const int nx = std::max(0, std::min(nXYZ, MAX_NUM_OF_ATOMS));
    const double scale = cCellX.scale;
    bool full_reported = false, spec_reported = false;
    bool stop = false;
    for (int i = 0; i < nx && !stop; ++i) {
        const int cnt = std::min<int>(m[i].nnb, MAX_NEIGHBOURS);
        for (int t = 0; t < cnt; ++t) {
            const int l = m[i].nb[t];
            if (l < 0 || l >= nx) continue;
            double len, angle;
            bond_geometry(i, l, 1.1920928955078125e-07, true, len, angle);
            // Where two atoms list each other, unique == 1 keeps one bond and other values keep
            // both. The specification below is updated in either case.
            if (!(unique == 1 && have_pair(i, l))) {
                if (bonds_full(full_reported)) {
                    stop = true;
                    break;
                }
                append_bond(i, l, len, angle);
            }
            // The bond specifications follow the bonds of the file.
            const std::string_view e1 = element_of_atom(i), e2 = element_of_atom(l);
            const float dist = static_cast<float>(len * scale);
            int match = -1;
            // All specifications are tried in the bond's own direction before any is tried
            // reversed, so a same-direction match wins even over an earlier reversed one.
            for (int s = 0; s < bond_sNum && match < 0; ++s) {
                const std::string_view s1 = bond_symbol(bini[s].A1, sizeof bini[s].A1);
                const std::string_view s2 = bond_symbol(bini[s].A2, sizeof bini[s].A2);
                if (contains(s1, e1) && contains(s2, e2)) match = s;
            }
            for (int s = 0; s < bond_sNum && match < 0; ++s) {
                const std::string_view s1 = bond_symbol(bini[s].A1, sizeof bini[s].A1);
                const std::string_view s2 = bond_symbol(bini[s].A2, sizeof bini[s].A2);
                if (contains(s1, e2) && contains(s2, e1)) match = s;
            }
            if (match >= 0) {
                // The limit only grows: bonds of 1.52 and then 1.54 leave 1.54, and the margin
                // added at the end makes it 1.541.
                bini[match].max = std::max(bini[match].max, dist);
            } else if (bond_sNum < MAX_BONDS_SPEC) {
                bondsinitag &b = bini[bond_sNum];
                // The entry may still hold a discarded specification, so it is cleared before its
                // fields are set.
                std::memset(&b, 0, sizeof b);
                std::snprintf(b.A1, sizeof b.A1, "%.*s", static_cast<int>(e1.size()), e1.data());
                std::snprintf(b.A2, sizeof b.A2, "%.*s", static_cast<int>(e2.size()), e2.data());
                b.mode = 0;
                b.show_poly = 0;
                b.beyond = 0;
                b.max = dist;
                b.min = 0.0f;
                ++bond_sNum;
            } else if (!spec_reported) {
                report_named_limit("Number of Bond Specifications out of Range", "bond_sNum", bond_sNum + 1,
                                   "MAX_BONDS_SPEC", MAX_BONDS_SPEC);
                spec_reported = true;
            }
        }
    }
    // The margin keeps the longest bond of each specification inside its limit despite float
    // rounding.
    for (int s = 0; s < bond_sNum; ++s) bini[s].max += 0.001f;
}

int search_hydr_bond()
{
    int marked = 0;
    const int nx = std::max(0, std::min(nXYZ, MAX_NUM_OF_ATOMS));
    for (int i = 0; i < nBonds; ++i) {
        bondtag &b = bAtom[i];
        if (b.a1 < 0 || b.a1 >= nx || b.a2 < 0 || b.a2 >= nx) continue;
        // Counts the H or D ends of the bond; with none, the bond keeps the kind it has.
        const int n = (is_h_or_d(element_of_atom(b.a1)) ? 1 : 0) + (is_h_or_d(element_of_atom(b.a2)) ? 1 : 0);
        if (n < 1) continue;
        // Starting from 'b' each time lets a repeated call reclassify the bond. At real lengths,
        // 0.98 stays 'b' while 1.8 becomes 'h' and adds to the returned count.
        b.kind = 'b';
        if (beyond_limit(b.length * cCellX.scale, 1.1f)) {
            b.kind = 'h';
            ++marked;
        }
    }
    return marked;
}
