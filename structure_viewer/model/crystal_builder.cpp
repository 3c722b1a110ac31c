// Crystal builder: entry, drawing range, symmetry images, site collection,
// cluster queue, neighbour search and the result list.
//
// The outputs keep the documented orders exactly (the atom numbering is
// stored by index in scene files). Speed comes from three things that do not
// change any result:
//  - the symmetry images of every atom are computed once per build;
//  - translation loops visit only the translations that can pass the box test
//    or reach the bond distance (the skipped ones fail the exact test anyway);
//  - the duplicate tests over C and BR go through a grid hash that returns
//    the lowest matching index, the same record a linear scan would find.
#include "crystal_builder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bond_window.h"
#include "cell_frame.h"
#include "model_globals.h"

float cell_param[6];
int SGN;
int SGS;
int file_format_ID;
symmpostag _sPos[MAX_SYMM_POS];
int _nPos;
int _nAtom;
int _bond_sNum;
float brange[6];
int Box[6];
double Mat[3][3];
int Trans[3];
int nC, nQ, nNN, nNB, nBR;
clastertag cE;

namespace {

const char kRule[] = "======================================================\n";  // 54 '='

// ---------------------------------------------------------------------------
// Grid hash over fractional positions. Cells are 1/64 wide, far wider than
// the loose tolerance, so a position within the tolerance of a stored one
// lies in one of at most 2 x 2 x 2 neighbouring cells, and most searches
// look at one cell (a few thousand sites leave the chains short). The cells sit in one open-
// addressed table of chain heads; the positions of a cell form a chain from
// the newest to the oldest, and a search takes the lowest matching index of
// the chain. A slot holds only its chain's newest index: the cell it stands
// for is that of the position there, so the table is 4 bytes a slot (the
// first build of a process pays for every fresh page it touches). The
// positions and sites are read from the records of the table the hash
// indexes (C or BR), not copied.
bool same_position(const vectorftag &a, const vectorftag &b, double tol, bool strict)
{
    const double dx = std::fabs(static_cast<double>(a.x) - static_cast<double>(b.x));
    const double dy = std::fabs(static_cast<double>(a.y) - static_cast<double>(b.y));
    const double dz = std::fabs(static_cast<double>(a.z) - static_cast<double>(b.z));
    if (strict) return dx < tol && dy < tol && dz < tol;
    return dx <= tol && dy <= tol && dz <= tol;
}

template <class Rec>
class PosHash {
public:
    explicit PosHash(const recordTable<Rec> &table) : table_(table) {}
    void reset()
    {
        next_.clear();
        if (used_ > 0) std::fill(head_.begin(), head_.end(), -1);
        used_ = 0;
    }
    int size() const { return static_cast<int>(next_.size()); }
    void reserve(std::size_t n) { next_.reserve(n); }
    // Sizes the empty table for about n positions at once, instead of
    // doubling it (and touching every smaller table) on the way there.
    void expect(std::size_t n)
    {
        std::size_t cap = 64;
        while (cap < 2 * n) cap *= 2;
        if (used_ == 0 && cap > head_.size()) grow_to(cap);
    }
    // Swaps blocks with `to` and empties both: `to` gets this table's
    // blocks, already touched, so a hash filled after this one's last search
    // needs no fresh memory.
    template <class Other>
    void give_blocks(PosHash<Other> &to)
    {
        head_.swap(to.head_);
        next_.swap(to.next_);
        std::swap(used_, to.used_);
        reset();
        to.reset();
    }
    // Indexes the table's next record (index size(), already in the table).
    void add()
    {
        const int idx = size();
        const vectorftag p = pos_at(idx);
        if (2 * (used_ + 1) > static_cast<int>(head_.size())) grow_to(head_.empty() ? 64 : head_.size() * 2);
        const std::size_t slot = find_slot(key(cell(p.x), cell(p.y), cell(p.z)));
        next_.push_back(head_[slot]);
        if (head_[slot] < 0) ++used_;
        head_[slot] = idx;
    }

    // Lowest index below n whose position equals p within tol: each
    // coordinate difference <= tol (loose) or < tol (strict), and, when site
    // is not negative, an image of that same asymmetric-unit atom. -1 when
    // none.
    int find(const vectorftag &p, int n, double tol, bool strict, int site = -1) const
    {
        if (used_ == 0) return -1;
        const double v[3] = {p.x, p.y, p.z};
        int64_t lo[3], hi[3];
        // A position within tol of p lies in p's cell or, when p is closer
        // than tol to a cell face, in the cell beyond it: one cell per axis
        // from a single floor in the usual case (searching a cell more than
        // needed changes nothing).
        const double near = 64.0 * tol * 1.01 + 1e-9;
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(v[k])) return -1;  // NaN equals nothing
            const double c = v[k] * 64.0;
            if (near < 0.5 && c > -999990.0 && c < 999990.0) {
                const int64_t i = cell(v[k]);
                const double f = c - static_cast<double>(i);  // in [0, 1)
                lo[k] = f < near ? i - 1 : i;
                hi[k] = f + near >= 1.0 ? i + 1 : i;
            } else {
                lo[k] = cell(v[k] - tol * 1.01);
                hi[k] = cell(v[k] + tol * 1.01);
            }
        }
        int best = -1;
        for (int64_t cz = lo[2]; cz <= hi[2]; ++cz)
            for (int64_t cy = lo[1]; cy <= hi[1]; ++cy)
                for (int64_t cx = lo[0]; cx <= hi[0]; ++cx) {
                    const std::size_t slot = find_slot(key(cx, cy, cz));
                    for (int idx = head_[slot]; idx >= 0; idx = next_[static_cast<std::size_t>(idx)]) {
                        if (idx >= n || (best >= 0 && idx >= best)) continue;
                        const Rec &r = record(idx);
                        if (site >= 0 && r.site != site) continue;
                        if (same_position(vec3(r), p, tol, strict)) best = idx;
                    }
                }
        return best;
    }

private:
    const Rec &record(int idx) const { return table_.data()[idx]; }
    static vectorftag vec3(const Rec &r) { return vectorftag{r.x, r.y, r.z}; }
    vectorftag pos_at(int idx) const { return vec3(record(idx)); }
    // floor(64 v) bounded to +-1e6, 0 for a value that is not finite. Taken
    // several times a search: the usual case is a truncation and a compare.
    static int64_t cell(double v)
    {
        const double c = v * 64.0;
        if (c > -1.0e6 && c < 1.0e6) {
            const int64_t i = static_cast<int64_t>(c);
            return i - (c < static_cast<double>(i) ? 1 : 0);
        }
        if (!std::isfinite(c)) return 0;
        return c > 0 ? 1000000 : -1000000;
    }
    static uint64_t key(int64_t x, int64_t y, int64_t z)
    {
        const uint64_t off = 1u << 20;
        return (static_cast<uint64_t>(x + off) << 42) | (static_cast<uint64_t>(y + off) << 21) |
               static_cast<uint64_t>(z + off);
    }
    // Key of the cell whose chain starts at index idx.
    uint64_t key_at(int idx) const
    {
        const vectorftag q = pos_at(idx);
        return key(cell(q.x), cell(q.y), cell(q.z));
    }
    // Slot of key k: the one that holds it, or the empty one where it goes.
    // The key is mixed through all its bits first: a plain multiply left the
    // x field (bits 42 and up) out of the low slot bits, so the cells of a
    // row along a piled into one probe run.
    std::size_t find_slot(uint64_t k) const
    {
        const std::size_t mask = head_.size() - 1;
        uint64_t h = k;
        h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
        h ^= h >> 31;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (head_[i] >= 0 && key_at(head_[i]) != k) i = (i + 1) & mask;
        return i;
    }
    void grow_to(std::size_t cap)
    {
        std::vector<int> old(cap, -1);
        head_.swap(old);
        for (int h : old)
            if (h >= 0) head_[find_slot(key_at(h))] = h;
    }

    template <class Other>
    friend class PosHash;
    const recordTable<Rec> &table_;
    std::vector<int> head_;  // per slot: newest index of the cell's chain, -1 when the slot is empty
    int used_ = 0;
    std::vector<int> next_;  // next older index in the same cell, -1 at the end
};

PosHash<clastertag> g_site_hash(C);   // positions of C, in order
PosHash<atomtag> g_result_hash(BR);   // positions of BR, in order

// Three whole-cell counts kept in a byte each (the scratch records of a
// build stay small: there are thousands of them). Counts beyond a byte mark
// the first byte kWideShift, and the three are kept aside under the index of
// their record, in ascending order.
constexpr int8_t kWideShift = INT8_MIN;
struct WideShift {
    int index;
    int v[3];
};
void pack_shift(const int v[3], int index, int8_t out[3], std::vector<WideShift> &aside)
{
    const bool narrow = std::abs(v[0]) <= 127 && std::abs(v[1]) <= 127 && std::abs(v[2]) <= 127;
    for (int k = 0; k < 3; ++k) out[k] = narrow ? static_cast<int8_t>(v[k]) : kWideShift;
    if (!narrow) aside.push_back({index, {v[0], v[1], v[2]}});
}
void unpack_shift(const int8_t in[3], int index, const std::vector<WideShift> &aside, int out[3])
{
    if (in[0] != kWideShift) {
        for (int k = 0; k < 3; ++k) out[k] = in[k];
        return;
    }
    const auto it = std::lower_bound(aside.begin(), aside.end(), index,
                                     [](const WideShift &w, int i) { return w.index < i; });
    std::memcpy(out, it->v, sizeof it->v);
}

// A neighbour kept for a processed site: symmetry image (atom * _nPos +
// operation), the whole-cell shift t beyond the image and the shown state.
// Its position and cell shift follow from the image exactly as the search
// made them, so the pool holds 8 bytes a neighbour instead of a site record.
struct Listed {
    int image;
    int8_t t[3];
    char state;
};

// The neighbours kept for the processed sites, in the order of NB: site i's
// are NB[i].listed records from NB[i].first on. One block for the build
// (no heap record per neighbour), kept for the next build.
std::vector<Listed> g_neighbours;
std::vector<WideShift> g_wide_listed;  // shifts of g_neighbours beyond a byte

void list_neighbour(int image, const int t[3], char state)
{
    Listed l;
    l.image = image;
    l.state = state;
    pack_shift(t, static_cast<int>(g_neighbours.size()), l.t, g_wide_listed);
    g_neighbours.push_back(l);
}
void listed_shift(std::size_t i, int out[3])
{
    unpack_shift(g_neighbours[i].t, static_cast<int>(i), g_wide_listed, out);
}

// The array the next result goes into (set by crystal_builder_result_into).
atomtag *g_result_dest = nullptr;
int g_result_dest_cap = 0;

// Symmetry images of every asymmetric-unit atom, computed once per build.
// `used` is false for an image with a coordinate that is not finite (it
// fails every test) and for one at exactly the position of an earlier image
// of the same atom (an atom on a special position): at every translation
// that copy meets the same tests as the earlier image and comes after it,
// so it adds no site and no neighbour, and the searches skip it.
// The whole cells that brought the image into the cell are kept in a byte
// each (16 bytes an image: a cubic group makes thousands of images).
struct Image {
    vectorftag p;
    int8_t step[3];
    bool used;
};
std::vector<Image> g_images;  // index atom * _nPos + operation
std::vector<WideShift> g_wide_steps;

void image_step(int i, int out[3]) { unpack_shift(g_images[static_cast<size_t>(i)].step, i, g_wide_steps, out); }

// Atom of image i, i / _nPos, by a multiply and a shift: with i below 2^21
// and _nPos below 2^8 the product of i and the rounded-up reciprocal 2^40 /
// _nPos is off by less than 2^29 / 2^40 of a unit, so it floors to the
// quotient. The searches take it for every candidate.
uint64_t g_atom_mul = 1ull << 40;
void set_atom_of_image(int nops) { g_atom_mul = ((1ull << 40) + static_cast<uint64_t>(nops) - 1) / static_cast<uint64_t>(nops); }
int atom_of_image(int i) { return static_cast<int>((static_cast<uint64_t>(i) * g_atom_mul) >> 40); }

// Cartesian frame of the build: cart = A * frac, frac = F * cart.
double g_F[3][3];

// Element match per specification, precomputed from _check_in_list's rule:
// g_a1ok[b][i] when atom i may be the site, g_partners[b] the atoms (in
// order) that may be its neighbour once the site matches.
std::vector<std::vector<char>> g_a1ok;
std::vector<std::vector<int>> g_partners;

// Bounds a range-derived value before it becomes an int.
int to_int_bound(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::max(-100000.0, std::min(100000.0, v)));
}

// Cell list over the symmetry images, built once per build: the images that
// lie in [0, 1) on every axis are binned into G[0] x G[1] x G[2] cells of
// fractional space; the few that do not (unwrapped images of format 17, or
// a float that rounded onto 1) are kept aside and always tried. The
// neighbour search looks only at the cells around each site, then sorts the
// candidates into the order of the plain loops (atom, operation, z, y, x
// translation), so its result is that of trying every image.
struct ImageGrid {
    int G[3] = {1, 1, 1};
    std::vector<int> start;  // per cell, into items; size cells + 1
    std::vector<int> items;  // image indices (atom * _nPos + operation), ascending per cell
    std::vector<int> aside;  // images outside [0, 1)
};
ImageGrid g_grid;

void build_image_grid(double reach_hint)
{
    ImageGrid &g = g_grid;
    g = ImageGrid{};
    double width[3];
    for (int r = 0; r < 3; ++r) {
        // Fractional reach of a sphere of reach_hint A along axis r.
        width[r] = reach_hint * std::sqrt(g_F[r][0] * g_F[r][0] + g_F[r][1] * g_F[r][1] + g_F[r][2] * g_F[r][2]);
        const double cells = width[r] > 0 && std::isfinite(width[r]) ? std::floor(1.0 / width[r]) : 1.0;
        g.G[r] = static_cast<int>(std::max(1.0, std::min(48.0, cells)));
    }
    // No more cells than twice the images: a sparse structure in a large
    // cell (a molecule in a box) would otherwise fill and copy a table of
    // mostly empty cells, fresh memory that costs more than the few extra
    // candidates of wider cells. Any width gives the same candidates.
    const double most = std::max(8.0, 2.0 * static_cast<double>(g_images.size()));
    while (static_cast<double>(g.G[0]) * g.G[1] * g.G[2] > most) {
        int widest = 0;
        for (int r = 1; r < 3; ++r)
            if (g.G[r] > g.G[widest]) widest = r;
        g.G[widest] = std::max(1, g.G[widest] - std::max(1, g.G[widest] / 8));
    }
    const size_t ncell = static_cast<size_t>(g.G[0]) * g.G[1] * g.G[2];
    g.start.assign(ncell + 1, 0);
    std::vector<int> cell_of(g_images.size(), -1);
    for (size_t i = 0; i < g_images.size(); ++i) {
        const Image &im = g_images[i];
        if (!im.used) continue;
        const float v[3] = {im.p.x, im.p.y, im.p.z};
        int c[3];
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            inside = v[k] >= 0.0f && v[k] < 1.0f;
            if (inside) c[k] = std::min(g.G[k] - 1, static_cast<int>(static_cast<double>(v[k]) * g.G[k]));
        }
        if (!inside) {
            g.aside.push_back(static_cast<int>(i));
            continue;
        }
        cell_of[i] = (c[2] * g.G[1] + c[1]) * g.G[0] + c[0];
        ++g.start[static_cast<size_t>(cell_of[i]) + 1];
    }
    for (size_t c = 1; c <= ncell; ++c) g.start[c] += g.start[c - 1];
    g.items.resize(static_cast<size_t>(g.start[ncell]));
    std::vector<int> fill(g.start.begin(), g.start.end() - 1);
    for (size_t i = 0; i < g_images.size(); ++i)
        if (cell_of[i] >= 0) g.items[static_cast<size_t>(fill[static_cast<size_t>(cell_of[i])]++)] = static_cast<int>(i);
}

// A candidate neighbour: image index and the whole-cell translation.
struct Candidate {
    int image;
    int t[3];
};

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Sorts candidates by image, keeping the order of the candidates of one
// image. A count per image when there are few images to count over (the
// usual case: few atoms and operations, many translations of each), an
// insertion for a handful, otherwise a sort on the image and then the z, y,
// x translation: the candidates of one image come in that order and no two
// are equal, so it is the stable order without a merge's buffer.
void order_by_image(std::vector<Candidate> &out)
{
    static std::vector<int> first;
    static std::vector<Candidate> sorted;
    const size_t images = g_images.size();
    if (out.size() < 2) return;
    if (out.size() <= 32) {
        // A handful of candidates (the usual case of a large cell): an
        // insertion sort, stable, without the buffer of a merge.
        for (size_t i = 1; i < out.size(); ++i) {
            const Candidate c = out[i];
            size_t j = i;
            for (; j > 0 && out[j - 1].image > c.image; --j) out[j] = out[j - 1];
            out[j] = c;
        }
        return;
    }
    if (images > 4 * out.size()) {
        std::sort(out.begin(), out.end(), [](const Candidate &x, const Candidate &y) {
            if (x.image != y.image) return x.image < y.image;
            if (x.t[2] != y.t[2]) return x.t[2] < y.t[2];
            if (x.t[1] != y.t[1]) return x.t[1] < y.t[1];
            return x.t[0] < y.t[0];
        });
        return;
    }
    first.assign(images + 1, 0);
    for (const Candidate &c : out) ++first[static_cast<size_t>(c.image) + 1];
    for (size_t i = 1; i <= images; ++i) first[i] += first[i - 1];
    sorted.resize(out.size());
    for (const Candidate &c : out) sorted[static_cast<size_t>(first[static_cast<size_t>(c.image)]++)] = c;
    out.swap(sorted);
}

// Images of the atoms in `wanted` with a translation t (Box bounds,
// inclusive) that may bring them within `reach` of the fractional position c
// on every axis and that `accept` takes, in the order atom, operation, z, y,
// x translation. Every image and translation that the exact window admits
// and `accept` takes is among them. `accept` sees each candidate once and
// must not depend on the others: it runs before the sort, so that only the
// few candidates it takes (the bonded ones) are ordered.
template <class Accept>
void candidates_near(const double c[3], const double reach[3], const std::vector<char> &wanted,
                     std::vector<Candidate> &out, const Accept &accept)
{
    out.clear();
    const ImageGrid &g = g_grid;
    int lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        // Global cells. An image's cell is floor(p * G) + t * G exactly (a
        // float times G <= 48 is exact in a double), so a margin far below a
        // cell and far above the rounding of the window covers its edges.
        const double a = std::floor((c[k] - reach[k]) * g.G[k] - 1e-6),
                     b = std::floor((c[k] + reach[k]) * g.G[k] + 1e-6);
        const double tlo = static_cast<double>(Box[2 * k]) * g.G[k], thi = (static_cast<double>(Box[2 * k + 1]) + 1) * g.G[k] - 1;
        lo[k] = to_int_bound(std::max(a, tlo));
        hi[k] = to_int_bound(std::min(b, thi));
        if (lo[k] > hi[k]) return;
    }
    for (int qz = lo[2]; qz <= hi[2]; ++qz) {
        const int tz = floor_div(qz, g.G[2]), cz = qz - tz * g.G[2];
        for (int qy = lo[1]; qy <= hi[1]; ++qy) {
            const int ty = floor_div(qy, g.G[1]), cy = qy - ty * g.G[1];
            for (int qx = lo[0]; qx <= hi[0]; ++qx) {
                const int tx = floor_div(qx, g.G[0]), cx = qx - tx * g.G[0];
                const size_t cell = (static_cast<size_t>(cz) * g.G[1] + cy) * g.G[0] + cx;
                for (int k = g.start[cell]; k < g.start[cell + 1]; ++k) {
                    const Candidate cd{g.items[static_cast<size_t>(k)], {tx, ty, tz}};
                    if (wanted[static_cast<size_t>(atom_of_image(cd.image))] && accept(cd)) out.push_back(cd);
                }
            }
        }
    }
    for (int i : g.aside) {
        if (!wanted[static_cast<size_t>(atom_of_image(i))]) continue;
        for (int tz = Box[4]; tz <= Box[5]; ++tz)
            for (int ty = Box[2]; ty <= Box[3]; ++ty)
                for (int tx = Box[0]; tx <= Box[1]; ++tx) {
                    const Candidate cd{i, {tx, ty, tz}};
                    if (accept(cd)) out.push_back(cd);
                }
    }
    // Each image lives in one cell (or aside), and the loops above meet its
    // translations in z, y, x order already: ordering by image alone, keeping
    // the order within an image, gives the order of the plain loops.
    order_by_image(out);
}
std::vector<Candidate> g_candidates;
// Up to this many symmetry images the neighbour search walks every image's
// window of translations instead of the cell list.
constexpr size_t kDirectImages = 64;
// Cluster queue: indices into C, in queue order. It starts with the sites
// 0 .. g_queue_start - 1 of C in order, which are not stored; g_queue holds
// the sites queued after them.
int g_queue_start = 0;
std::vector<int> g_queue;
int queued_site(size_t head)
{
    const size_t start = static_cast<size_t>(g_queue_start);
    return head < start ? static_cast<int>(head) : g_queue[head - start];
}
std::vector<std::vector<char>> g_partner_mask;  // per specification: atom may be a neighbour

bool g_full = false;             // C or BR met MAX_NUM_OF_ATOMS in this build
bool g_overflow_reported = false;
bool g_neighbour_cut_reported = false;
bool g_last_overflowed = false;

vectorftag vec(float x, float y, float z)
{
    vectorftag v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
vectorftag pos_of(const clastertag &c) { return vec(c.x, c.y, c.z); }
// Position of an image shifted by t whole cells, as every step computes it.
vectorftag image_at(const Image &im, const int t[3])
{
    return vec(im.p.x + static_cast<float>(t[0]), im.p.y + static_cast<float>(t[1]), im.p.z + static_cast<float>(t[2]));
}

void report_atom_overflow(int count)
{
    if (g_overflow_reported) return;
    g_overflow_reported = true;
    std::fputs(kRule, stdout);
    std::printf("Total Number of Atoms out of range\n nXYZ=%i\n MAX_NUM_OF_ATOMS=%i\n", count,
                MAX_NUM_OF_ATOMS);
    std::fputs(kRule, stdout);
    std::fflush(stdout);
}

void report_neighbour_cut(int count)
{
    if (g_neighbour_cut_reported) return;
    g_neighbour_cut_reported = true;
    std::fputs(kRule, stdout);
    std::printf("Number of Neighbours out of range\n nnb=%i\n MAX_NEIGHBOURS=%i\n", count, MAX_NEIGHBOURS);
    std::fputs(kRule, stdout);
    std::fflush(stdout);
}


void cartesian(double x, double y, double z, double out[3])
{
    const double v[3] = {cell_param[0] * x, cell_param[1] * y, cell_param[2] * z};
    for (int r = 0; r < 3; ++r) out[r] = Mat[r][0] * v[0] + Mat[r][1] * v[1] + Mat[r][2] * v[2];
}

double distance_between(const double c1[3], const double c2[3])
{
    const double dx = c1[0] - c2[0], dy = c1[1] - c2[1], dz = c1[2] - c2[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The bond test of _check_is_it_neighbour with the Cartesian position c1 of
// p1 given (the neighbour search tests one site against many positions).
double bond_length_from(const vectorftag &p1, const double c1[3], const vectorftag &p2, double max, double min)
{
    if (same_position(p1, p2, BUILDER_LOOSE_TOL, false)) return 0.0;
    double c2[3];
    cartesian(p2.x, p2.y, p2.z, c2);
    const double d = distance_between(c1, c2);
    return in_bond_window(d, min, max) ? d : 0.0;
}

// Text of a fixed field, one leading blank skipped, bounded by the field.
void field_text(const char *src, size_t cap, char *out, size_t outcap)
{
    size_t n = strnlen(src, cap);
    size_t start = (n > 0 && src[0] == ' ') ? 1 : 0;
    size_t len = std::min(n - start, outcap - 1);
    std::memcpy(out, src + start, len);
    out[len] = '\0';
}

bool same_text(const char *elem, size_t elemcap, const char *sym)
{
    const size_t n = strnlen(elem, elemcap);
    return n == std::strlen(sym) && std::strncmp(elem, sym, n) == 0;
}

// Applies operation i to p without the axis setting and without wrapping.
vectorftag apply_operation(const symmpostag &op, const vectorftag &p)
{
    const double in[3] = {p.x, p.y, p.z};
    float out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<float>(op.t[k] + op.r[k] * in[0] + op.r[3 + k] * in[1] + op.r[6 + k] * in[2]);
    return vec(out[0], out[1], out[2]);
}

// Axis setting k (1..6): into the standard axes and back.
vectorftag into_standard(int k, const vectorftag &p)
{
    switch (k) {
    case 2: return vec(p.y, p.x, -p.z);
    case 3: return vec(p.y, p.z, p.x);
    case 4: return vec(p.z, p.y, -p.x);
    case 5: return vec(p.z, p.x, p.y);
    case 6: return vec(p.x, p.z, -p.y);
    default: return p;
    }
}
vectorftag from_standard(int k, const vectorftag &P)
{
    switch (k) {
    case 2: return vec(P.y, P.x, -P.z);
    case 3: return vec(P.z, P.x, P.y);
    case 4: return vec(-P.z, P.y, P.x);
    case 5: return vec(P.y, P.z, P.x);
    case 6: return vec(P.x, -P.z, P.y);
    default: return P;
    }
}

// Setting permutation in force for the build, 0 when none.
int axis_setting(int group, int setting, int max_setting)
{
    if (group < 16 || group > 74 || setting < 1 || setting > max_setting) return 0;
    return setting > 6 ? setting - 6 : setting;
}

void precompute_images()
{
    set_atom_of_image(std::max(_nPos, 1));
    g_images.clear();
    g_wide_steps.clear();
    g_images.reserve(static_cast<size_t>(_nAtom) * static_cast<size_t>(_nPos));
    static std::vector<int> order;  // one atom's operations by position
    for (int a = 0; a < _nAtom; ++a) {
        const atomtypetag &at = _lAtom[a];
        const vectorftag p0 = vec(at.x, at.y, at.z);
        const size_t first = g_images.size();
        for (int s = 0; s < _nPos; ++s) {
            Image im;
            im.p = _make_symmetry_operation(s, p0);
            pack_shift(Trans, static_cast<int>(g_images.size()), im.step, g_wide_steps);
            im.used = std::isfinite(im.p.x) && std::isfinite(im.p.y) && std::isfinite(im.p.z);
            g_images.push_back(im);
        }
        if (_nPos < 2) continue;
        // Equal positions (compared as values, finite ones only) side by
        // side, the lowest operation first; the later ones are copies.
        order.clear();
        for (int s = 0; s < _nPos; ++s)
            if (g_images[first + static_cast<size_t>(s)].used) order.push_back(s);
        const auto at_s = [&](int s) -> const vectorftag & { return g_images[first + static_cast<size_t>(s)].p; };
        std::sort(order.begin(), order.end(), [&](int u, int v) {
            const vectorftag &x = at_s(u), &y = at_s(v);
            if (x.x != y.x) return x.x < y.x;
            if (x.y != y.y) return x.y < y.y;
            if (x.z != y.z) return x.z < y.z;
            return u < v;
        });
        for (size_t k = 1; k < order.size(); ++k) {
            const vectorftag &x = at_s(order[k - 1]), &y = at_s(order[k]);
            if (x.x == y.x && x.y == y.y && x.z == y.z) g_images[first + static_cast<size_t>(order[k])].used = false;
        }
    }
}

void precompute_element_match()
{
    g_a1ok.assign(static_cast<size_t>(_bond_sNum), std::vector<char>(static_cast<size_t>(_nAtom), 0));
    g_partners.assign(static_cast<size_t>(_bond_sNum), std::vector<int>());
    for (int b = 0; b < _bond_sNum; ++b) {
        int first = -1;  // an atom that matches A1, to probe the partner rule
        for (int i = 0; i < _nAtom; ++i) {
            // The site side of _check_in_list: mode 2 takes every site,
            // modes 0 and 1 the sites whose element is A1.
            const bondsinitag &spec = _bini[b];
            bool ok;
            if (spec.mode == 2)
                ok = true;
            else if (spec.mode != 0 && spec.mode != 1)
                ok = false;
            else {
                char a1[sizeof spec.A1 + 1];
                field_text(spec.A1, sizeof spec.A1, a1, sizeof a1);
                ok = same_text(_lAtom[i].element, sizeof _lAtom[i].element, a1);
            }
            g_a1ok[b][i] = ok ? 1 : 0;
            if (ok && first < 0) first = i;
        }
        if (first < 0) continue;
        for (int a = 0; a < _nAtom; ++a)
            if (_check_in_list(first, a, b)) g_partners[b].push_back(a);
    }
    g_partner_mask.assign(static_cast<size_t>(_bond_sNum), std::vector<char>(static_cast<size_t>(_nAtom), 0));
    for (int b = 0; b < _bond_sNum; ++b) {
        for (int a : g_partners[b]) g_partner_mask[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
    }
}

// Inverse of the Cartesian frame A = Mat * diag(a, b, c).
void compute_fractional_frame()
{
    double A[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) A[r][c] = Mat[r][c] * cell_param[c];
    const double det = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) -
                       A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                       A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
    const double inv = det != 0.0 ? 1.0 / det : 0.0;
    g_F[0][0] = (A[1][1] * A[2][2] - A[1][2] * A[2][1]) * inv;
    g_F[0][1] = (A[0][2] * A[2][1] - A[0][1] * A[2][2]) * inv;
    g_F[0][2] = (A[0][1] * A[1][2] - A[0][2] * A[1][1]) * inv;
    g_F[1][0] = (A[1][2] * A[2][0] - A[1][0] * A[2][2]) * inv;
    g_F[1][1] = (A[0][0] * A[2][2] - A[0][2] * A[2][0]) * inv;
    g_F[1][2] = (A[0][2] * A[1][0] - A[0][0] * A[1][2]) * inv;
    g_F[2][0] = (A[1][0] * A[2][1] - A[1][1] * A[2][0]) * inv;
    g_F[2][1] = (A[0][1] * A[2][0] - A[0][0] * A[2][1]) * inv;
    g_F[2][2] = (A[0][0] * A[1][1] - A[0][1] * A[1][0]) * inv;
}

// Translations t (lo <= t <= hi) on one axis for which p + t can lie within
// [want_lo, want_hi]; `slack` whole cells are added on both sides.
bool translation_window(double p, double want_lo, double want_hi, int lo, int hi, int &from, int &to,
                        double slack = 1.0)
{
    const double a = std::ceil(want_lo - p) - slack;
    const double b = std::floor(want_hi - p) + slack;
    from = std::max(lo, to_int_bound(a));
    to = std::min(hi, to_int_bound(b));
    return from <= to;
}

// The record of an image placed at q: operation sym, shifted by t cells
// beyond the step that brought the image into the cell.
clastertag image_record(int own, int site, const vectorftag &q, int sym, const int t[3], const int step[3],
                        char state)
{
    clastertag c{};
    c.own = own;
    c.site = site;
    c.x = q.x;
    c.y = q.y;
    c.z = q.z;
    c.sym = static_cast<int16_t>(sym);
    for (int k = 0; k < 3; ++k) c.trans[k] = t[k] + step[k];
    c.nbmark = 0;
    c.state = state;
    return c;
}

void add_site(const clastertag &rec)
{
    C.add(rec);
    g_site_hash.add();
    ++nC;
}

// Keeps the site hash in step with C (tests may fill C directly).
void sync_site_hash()
{
    if (g_site_hash.size() > C.count()) g_site_hash.reset();
    while (g_site_hash.size() < C.count()) g_site_hash.add();
}
void sync_result_hash()
{
    if (g_result_hash.size() > BR.count()) g_result_hash.reset();
    while (g_result_hash.size() < BR.count()) g_result_hash.add();
}

atomtag result_record(int site, float x, float y, float z, int sym, const int trans[3], char state)
{
    atomtag a{};  // an empty neighbour list: no block of the store
    a.site = site;
    a.site2 = site;
    a.x = x;
    a.y = y;
    a.z = z;
    a.state = state;
    a.sym = sym;
    for (int k = 0; k < 3; ++k) a.trans[k] = trans[k];
    a.poly = -1;
    a.spin[2] = 1.0f;
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry and result.

bool crystal_builder_overflowed() { return g_last_overflowed; }

int _build_crystal(cellparamtag cell, symmpostag *sPos, int nPos, atomtypetag *lAtom, int nAtom,
                   bondsinitag *bini, int bond_sNum, float *range, int fileID)
{
    nBR = nC = nQ = nNN = nNB = 0;
    g_full = false;
    g_overflow_reported = false;
    g_neighbour_cut_reported = false;
    g_last_overflowed = false;
    g_site_hash.reset();
    g_result_hash.reset();
    g_neighbours.clear();
    g_wide_listed.clear();
    // Room for the most sites, reserved and not touched: the lists do not
    // move (and copy) as they grow, and the memory a build never reaches
    // costs nothing.
    g_site_hash.reserve(static_cast<std::size_t>(MAX_NUM_OF_ATOMS));
    C.reserve(static_cast<std::size_t>(MAX_NUM_OF_ATOMS));
    BR.use_buffer(g_result_dest, static_cast<std::size_t>(std::max(g_result_dest_cap, 0)));
    g_result_dest = nullptr;
    g_result_dest_cap = 0;

    // A cell without volume has no frame; nothing can be placed in it.
    if (!cell_is_valid(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma)) {
        std::printf("The cell a=%g b=%g c=%g alpha=%g beta=%g gamma=%g has no volume: no atoms were built\n",
                    cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma);
        return 0;
    }

    file_format_ID = fileID;
    SGN = cell.SGnum;
    SGS = cell.SGset;
    cell_param[0] = cell.a;
    cell_param[1] = cell.b;
    cell_param[2] = cell.c;
    cell_param[3] = cell.alpha;
    cell_param[4] = cell.beta;
    cell_param[5] = cell.gamma;
    _nPos = std::max(0, std::min(nPos, MAX_SYMM_POS));
    if (sPos && _nPos > 0) std::memcpy(_sPos, sPos, sizeof(symmpostag) * static_cast<size_t>(_nPos));
    for (int k = 0; k < 6; ++k) brange[k] = range ? range[k] : 0.0f;
    _nAtom = lAtom ? std::max(0, std::min(nAtom, MAX_ATOMS_IN_ASYMM)) : 0;
    _lAtom.assign(lAtom, _nAtom);  // read where the caller keeps it, not copied
    _bond_sNum = bini ? std::max(0, std::min(bond_sNum, MAX_BONDS_SPEC)) : 0;
    for (int i = 0; i < _bond_sNum; ++i) _bini.add(new bondsinitag(bini[i]));

    _get_plot_range_box();
    _calc_ortho_matrix();
    compute_fractional_frame();
    precompute_images();
    precompute_element_match();
    double reach_hint = 0.0;
    for (int b = 0; b < _bond_sNum; ++b)
        if (std::isfinite(_bini[b].max)) reach_hint = std::max(reach_hint, static_cast<double>(_bini[b].max));
    if (_bond_sNum > 0) build_image_grid(reach_hint);

    _collect_sell_info();  // on overflow C holds the sites that fitted

    if (_bond_sNum < 1) {
        NB.reserve(static_cast<std::size_t>(nC));
        for (int i = 0; i < nC; ++i) NB.add(neighbtag{i, 0});
        nNB = nC;
    } else {
        _build_claster();
    }

    // The site hash has had its last search: the result hash takes its
    // memory.
    g_site_hash.give_blocks(g_result_hash);
    build_in_plot_range_box();
    g_images.clear();
    g_wide_steps.clear();
    g_grid = ImageGrid{};
    g_candidates.clear();
    g_queue.clear();
    g_queue_start = 0;
    g_a1ok.clear();
    g_partners.clear();
    g_last_overflowed = g_full;
    return g_full ? -1 : nBR;
}

void crystal_builder_result_into(atomtag *dest, int capacity)
{
    g_result_dest = dest;
    g_result_dest_cap = dest ? capacity : 0;
}

void _get_XYZ_in_range(atomtag *dest)
{
    const int n = std::max(0, std::min({nBR, BR.count(), MAX_NUM_OF_ATOMS}));
    if (dest && dest != BR.data())  // a result built in dest is there already
        for (int i = 0; i < n; ++i) dest[i] = BR[i];
    if (dest == m && nXYZ < 0) nXYZ = n;
    _lAtom.clear();
    _bini.clear();
    C.clear();
    Q.clear();
    NN.clear();
    NB.clear();
    BR.clear();
    g_neighbours.clear();
    g_wide_listed.clear();
    g_result_dest = nullptr;
    g_result_dest_cap = 0;
    g_site_hash.reset();
    g_result_hash.reset();
}

// ---------------------------------------------------------------------------
// Drawing range and frame.

void _get_plot_range_box()
{
    for (int ax = 0; ax < 3; ++ax) {
        const double lo = std::min(brange[2 * ax], brange[2 * ax + 1]);
        const double hi = std::max(brange[2 * ax], brange[2 * ax + 1]);
        Box[2 * ax] = (lo <= -1.0 || lo > 1.0) ? to_int_bound(std::trunc(lo)) - 1 : -2;
        Box[2 * ax + 1] = (hi <= -1.0 || hi > 1.0) ? to_int_bound(std::trunc(hi)) + 2 : 2;
    }
}

void _calc_ortho_matrix() { ortho_matrix_for(cell_param[3], cell_param[4], cell_param[5], Mat); }

double _calc_b_distance(double x1, double y1, double z1, double x2, double y2, double z2)
{
    double c1[3], c2[3];
    cartesian(x1, y1, z1, c1);
    cartesian(x2, y2, z2, c2);
    return distance_between(c1, c2);
}

double _check_is_it_neighbour(vectorftag &p1, vectorftag &p2, double max, double min)
{
    double c1[3];
    cartesian(p1.x, p1.y, p1.z, c1);
    return bond_length_from(p1, c1, p2, max, min);
}

vectorftag _make_symmetry_operation(int i, vectorftag p)
{
    const int k = axis_setting(SGN, SGS, 12);
    vectorftag v = k ? into_standard(k, p) : p;
    v = apply_operation(_sPos[i], v);
    if (k) v = from_standard(k, v);
    if (file_format_ID == 17) {
        Trans[0] = Trans[1] = Trans[2] = 0;
        return v;
    }
    // Every image is brought into the cell, however many cells away the
    // file put the atom; the step is the whole number of cells moved.
    float *c[3] = {&v.x, &v.y, &v.z};
    for (int ax = 0; ax < 3; ++ax) {
        int step = 0;
        if (*c[ax] < 0.0f || *c[ax] >= 1.0f) {
            const double f = std::floor(static_cast<double>(*c[ax]));
            step = std::isfinite(f) ? -to_int_bound(f) : 0;
        }
        Trans[ax] = step;
        *c[ax] += static_cast<float>(step);
    }
    return v;
}

// ---------------------------------------------------------------------------
// Site collection.

int _collect_sell_info()
{
    nC = 0;
    sync_site_hash();
    // About one site an image in the usual drawing range of one cell.
    std::size_t images = 0;
    for (const Image &im : g_images) images += im.used ? 1 : 0;
    g_site_hash.expect(std::min(images, static_cast<std::size_t>(MAX_NUM_OF_ATOMS)));
    double lo[3], hi[3];
    for (int ax = 0; ax < 3; ++ax) {
        lo[ax] = std::min(brange[2 * ax], brange[2 * ax + 1]) - BUILDER_BOX_TOL;
        hi[ax] = std::max(brange[2 * ax], brange[2 * ax + 1]) + BUILDER_BOX_TOL;
    }
    for (int i = 0; i < _nAtom; ++i) {
        for (int s = 0; s < _nPos; ++s) {
            const Image &im = g_images[static_cast<size_t>(i) * _nPos + s];
            if (!im.used) continue;  // fails every box test, or a copy
            // The translations whose sum can pass the box test: the window
            // is widened by far more than the rounding of the float sum
            // (a whole cell each side tried 27 translations for one).
            const float p[3] = {im.p.x, im.p.y, im.p.z};
            int f[3], t[3];
            bool any = true;
            for (int ax = 0; ax < 3 && any; ++ax) {
                const double margin =
                    0.01 + 4.0 * FLT_EPSILON * (std::fabs(lo[ax]) + std::fabs(hi[ax]) + std::fabs(p[ax]) + 1.0);
                any = translation_window(p[ax], lo[ax], hi[ax], Box[2 * ax], Box[2 * ax + 1] - 1, f[ax], t[ax],
                                         margin);
            }
            if (!any) continue;
            for (int tz = f[2]; tz <= t[2]; ++tz)
                for (int ty = f[1]; ty <= t[1]; ++ty)
                    for (int tx = f[0]; tx <= t[0]; ++tx) {
                        const int shift[3] = {tx, ty, tz};
                        vectorftag q = image_at(im, shift);
                        if (_check_atom_inside_box(q) != 1) continue;
                        if (_check_atom_dublicat(q, nC, i) == 0) continue;
                        if (nC >= MAX_NUM_OF_ATOMS) {
                            g_full = true;
                            report_atom_overflow(nC + 1);
                            return -1;
                        }
                        int step[3];
                        image_step(i * _nPos + s, step);
                        add_site(image_record(nC, i, q, s, shift, step, 'y'));
                    }
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Cluster queue and neighbours.

// The cluster queue holds indices into C: a queued site is the record of C
// it was added as (the search marks C's records, which a site taken from
// the queue starts without).
int _init_claster_queue_list()
{
    nQ = nC;
    g_queue_start = nC;
    g_queue.clear();
    return nQ;
}

int _build_claster()
{
    _init_claster_queue_list();
    // Room for the most sites and, as a first guess, as many neighbours as
    // bonds can be shown: reserved, not touched, so the memory a build
    // never reaches costs nothing, and the lists are not copied as they grow.
    NB.reserve(static_cast<std::size_t>(MAX_NUM_OF_ATOMS));
    g_neighbours.reserve(static_cast<std::size_t>(MAX_NUM_OF_BONDS));
    int rc = 0;
    for (size_t head = 0; nQ >= 1 && head < static_cast<size_t>(g_queue_start) + g_queue.size(); ++head) {
        const int own = queued_site(head);
        cE = C[static_cast<unsigned>(own)];
        cE.nbmark = 0;
        neighbtag nb{own, 0};
        --nQ;
        nNN = 0;
        const int g = _get_neighbors_atoms_list();
        if (g < 0) rc = -1;  // capacity met; the sites that fitted are still processed
        const int cnt = g < 0 ? nNN : g;
        // The site's neighbours follow those of the sites before it.
        nb.nn = std::max(0, std::min(cnt, NN.count()));
        for (int k = 0; k < nb.nn; ++k) {
            const clastertag &n = NN[k];
            const int image = n.site * _nPos + n.sym;
            int step[3];
            image_step(image, step);
            const int t[3] = {n.trans[0] - step[0], n.trans[1] - step[1], n.trans[2] - step[2]};
            list_neighbour(image, t, n.state);
        }
        NB.add(nb);
        ++nNB;
    }
    return rc;
}

int _get_neighbors_atoms_list()
{
    nNN = 0;
    NN.clear();  // scratch of the previous site; its counter was reset above
    int rc = 0;
    const vectorftag ce = pos_of(cE);
    double cc[3];
    cartesian(ce.x, ce.y, ce.z, cc);
    const double cpos[3] = {ce.x, ce.y, ce.z};

    for (int b = 0; b < _bond_sNum; ++b) {
        const bondsinitag &spec = _bini[b];
        const double bmax = spec.max, bmin = spec.min;
        const int mode = spec.mode;
        if (mode < 0 || mode > 2 || !(bmax > BUILDER_BOND_FLOOR) || !(bmin < bmax)) {
            // finds nothing; NN is still matched below as for every spec
        } else {
            // Fractional reach of the bond sphere per axis (the maximum and
            // its tolerance), with a margin far above the rounding of the
            // distance.
            double reach[3];
            for (int r = 0; r < 3; ++r)
                reach[r] = (bmax + BOND_LIMIT_TOL) *
                               std::sqrt(g_F[r][0] * g_F[r][0] + g_F[r][1] * g_F[r][1] + g_F[r][2] * g_F[r][2]) +
                           1e-4;
            // A full list whose cut is reported takes nothing more and has
            // nothing more to report: the rest of the search is skipped.
            const auto closed = [&] { return nNN >= MAX_NEIGHBOURS && g_neighbour_cut_reported; };
            const bool site_ok = cE.site >= 0 && cE.site < _nAtom && g_a1ok[b][cE.site] && !closed();
            const std::vector<char> &is_partner = g_partner_mask[static_cast<size_t>(b)];
            // Whether a candidate image and translation is bonded to the site:
            // within the window of the plain loops and at a bond distance (the
            // callers offer only used images of partner atoms). It depends on
            // the candidate alone.
            const auto bonded = [&](const Candidate &cd) {
                const Image &im = g_images[static_cast<size_t>(cd.image)];
                // The window of the plain loops: p + t within the reach, t
                // within the Box (for a whole t, ceil(lo - p) <= t exactly
                // when lo - p <= t, and t <= floor(hi - p) when t <= hi - p).
                const double pp[3] = {im.p.x, im.p.y, im.p.z};
                for (int ax = 0; ax < 3; ++ax) {
                    const double t = cd.t[ax];
                    if (!(cd.t[ax] >= Box[2 * ax] && cd.t[ax] <= Box[2 * ax + 1] &&
                          cpos[ax] - reach[ax] - pp[ax] <= t && t <= cpos[ax] + reach[ax] - pp[ax]))
                        return false;
                }
                const vectorftag q = image_at(im, cd.t);
                return bond_length_from(ce, cc, q, bmax, bmin) > BUILDER_BOND_FLOOR;
            };
            // A bonded candidate, met in the order of the plain loops (atom,
            // operation, z, y, x translation): listed unless a copy or beyond
            // the list's room.
            const auto take = [&](const Candidate &cd) {
                const int a = atom_of_image(cd.image), s = cd.image - a * _nPos;
                const vectorftag q = image_at(g_images[static_cast<size_t>(cd.image)], cd.t);
                const int inside = spec.beyond != 0 ? 1 : _check_atom_inside_box(q);
                if (_check_dublicat_in_neighbour_list(q, nNN, a) == -1) return;
                if (nNN >= MAX_NEIGHBOURS) {
                    report_neighbour_cut(nNN + 1);
                    return;
                }
                int step[3];
                image_step(cd.image, step);
                NN.add(image_record(-1, a, q, s, cd.t, step, inside == -1 ? 'n' : 'y'));
                ++nNN;
            };
            if (site_ok && g_images.size() <= kDirectImages) {
                // Few images: each one's window of translations is walked
                // straight, in order, and the walk stops once the list is
                // closed (a tiny cell puts thousands of translations in the
                // reach, of which the list keeps MAX_NEIGHBOURS).
                for (size_t image = 0; image < g_images.size() && !closed(); ++image) {
                    if (!is_partner[image / static_cast<size_t>(_nPos)] || !g_images[image].used) continue;
                    const Image &im = g_images[image];
                    const double pp[3] = {im.p.x, im.p.y, im.p.z};
                    int lo[3], hi[3];
                    bool empty = false;
                    for (int ax = 0; ax < 3; ++ax) {
                        lo[ax] = to_int_bound(std::max(std::ceil(cpos[ax] - reach[ax] - pp[ax]), double(Box[2 * ax])));
                        hi[ax] = to_int_bound(std::min(std::floor(cpos[ax] + reach[ax] - pp[ax]), double(Box[2 * ax + 1])));
                        empty = empty || lo[ax] > hi[ax];
                    }
                    if (empty) continue;
                    const int i = static_cast<int>(image);
                    for (int tz = lo[2]; tz <= hi[2] && !closed(); ++tz)
                        for (int ty = lo[1]; ty <= hi[1] && !closed(); ++ty)
                            for (int tx = lo[0]; tx <= hi[0] && !closed(); ++tx) {
                                const Candidate cd{i, {tx, ty, tz}};
                                if (bonded(cd)) take(cd);
                            }
                }
            } else if (site_ok) {
                candidates_near(cpos, reach, is_partner, g_candidates, bonded);
                for (size_t ci = 0; ci < g_candidates.size() && !closed(); ++ci) take(g_candidates[ci]);
            }
        }
        if (nNN > 0 && _check_neighbors_atoms_in_claster(b) < 0) rc = -1;
    }
    return rc < 0 ? -1 : nNN;
}

int _check_neighbors_atoms_in_claster(int b)
{
    sync_site_hash();
    const int mode = _bini[b].mode;
    int rc = 0;
    int kept = 0;  // the neighbours kept move down over the dropped ones, in order
    for (int k = 0; k < nNN; ++k) {
        clastertag rec = NN[k];
        vectorftag q = pos_of(rec);
        const int r = _check_dublicat_in_claster(q, nC, rec.site);
        if (r >= 0) {
            rec.own = r;
            NN[kept++] = rec;
            continue;
        }
        if (nC >= MAX_NUM_OF_ATOMS) {
            // No room for a new site: the neighbour is dropped, so every list
            // points only at atoms that are kept.
            g_full = true;
            report_atom_overflow(nC + 1);
            rc = -1;
            continue;
        }
        rec.own = nC;
        clastertag site = rec;
        site.nbmark = 1;
        add_site(site);
        if (mode == 2) {
            g_queue.push_back(rec.own);
            ++nQ;
        }
        NN[kept++] = rec;
    }
    NN.truncate(static_cast<unsigned>(kept));
    nNN = kept;
    return rc;
}

// ---------------------------------------------------------------------------
// Result.

int build_in_plot_range_box()
{
    sync_result_hash();
    nBR = 0;
    // Room for every site and every neighbour: an upper bound, reserved
    // without being touched.
    std::size_t most = static_cast<std::size_t>(BR.count()) + static_cast<std::size_t>(std::max(nNB, 0));
    for (int i = 0; i < nNB; ++i) most += static_cast<std::size_t>(std::min(NB[i].nn, MAX_NEIGHBOURS));
    most = std::min(most, static_cast<std::size_t>(MAX_NUM_OF_ATOMS));
    BR.reserve(most);
    g_result_hash.reserve(most);
    for (int i = 0; i < nNB; ++i) {
        const neighbtag &nb = NB[i];
        const clastertag &s = C[static_cast<unsigned>(nb.own)];
        atomtag a = result_record(s.site, s.x, s.y, s.z, s.sym, s.trans, 'y');
        a.nnb = static_cast<int16_t>(std::min(nb.nn, MAX_NEIGHBOURS));
        BR.add(a);
        g_result_hash.add();
        ++nBR;
    }
    int rc = 0;
    std::size_t pooled = 0;  // neighbours in the pool before site i's
    for (int i = 0; i < nNB; ++i) {
        neighbtag &nb = NB[i];
        int kept = 0;
        const int count = std::min(nb.nn, MAX_NEIGHBOURS);
        const std::size_t first = pooled;
        pooled += static_cast<std::size_t>(std::max(nb.nn, 0));
        for (int k = 0; k < count; ++k) {
            const std::size_t li = first + static_cast<std::size_t>(k);
            const Listed &l = g_neighbours[li];
            const Image &im = g_images[static_cast<size_t>(l.image)];
            const int site = l.image / _nPos, sym = l.image % _nPos;
            int t[3], step[3];
            listed_shift(li, t);
            // The position as the search computed it.
            const vectorftag q = image_at(im, t);
            image_step(l.image, step);
            const int trans[3] = {t[0] + step[0], t[1] + step[1], t[2] + step[2]};
            const int r = _check_diblicat(q, nBR, site);
            int idx = r;
            if (r < 0) {
                if (nBR >= MAX_NUM_OF_ATOMS) {
                    g_full = true;
                    report_atom_overflow(nBR + 1);
                    rc = -1;
                    continue;  // dropped from the list
                }
                atomtag a = result_record(site, q.x, q.y, q.z, sym, trans, l.state);
                a.partner = 1;
                BR.add(a);
                g_result_hash.add();
                idx = nBR++;
            } else {
                BR[r].partner = 1;
            }
            BR[i].nb[kept++] = static_cast<int16_t>(idx);
        }
        BR[i].nnb = static_cast<int16_t>(kept);
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Comparison tests.

int _check_atom_inside_box(vectorftag q)
{
    const double v[3] = {q.x, q.y, q.z};
    for (int ax = 0; ax < 3; ++ax) {
        const double lo = std::min(brange[2 * ax], brange[2 * ax + 1]);
        const double hi = std::max(brange[2 * ax], brange[2 * ax + 1]);
        double x = v[ax];
        if (std::fabs(x - hi) <= BUILDER_BOX_TOL)
            x = hi;
        else if (std::fabs(x - lo) <= BUILDER_BOX_TOL)
            x = lo;
        if (!(lo <= x && x <= hi)) return -1;
    }
    return 1;
}

int _check_atom_dublicat(vectorftag &q, int n, int site)
{
    sync_site_hash();
    return g_site_hash.find(q, std::min(n, C.count()), BUILDER_LOOSE_TOL, false, site) >= 0 ? 0 : -1;
}

int _check_dublicat_in_neighbour_list(vectorftag q, int n, int site)
{
    // Called for every candidate of every site: the records are read
    // straight from the block, within the count.
    const int lim = std::max(0, std::min(n, NN.count()));
    const clastertag *listed = NN.data();
    for (int i = 0; i < lim; ++i)
        if ((site < 0 || listed[i].site == site) && same_position(pos_of(listed[i]), q, BUILDER_LOOSE_TOL, false))
            return -1;
    return 1;
}

int _check_dublicat_in_claster(vectorftag &q, int n, int site)
{
    sync_site_hash();
    const int r = g_site_hash.find(q, std::min(n, C.count()), BUILDER_STRICT_TOL, true, site);
    if (r >= 0) C[r].nbmark = 1;
    return r;
}

int _check_diblicat(vectorftag q, int n, int site)
{
    sync_result_hash();
    return g_result_hash.find(q, std::min(n, BR.count()), BUILDER_STRICT_TOL, true, site);
}

int _check_in_list(int site, int atom, int b)
{
    if (b < 0 || b >= _bini.count() || site < 0 || site >= _lAtom.count() || atom < 0 || atom >= _lAtom.count())
        return 0;
    const bondsinitag &spec = _bini[b];
    if (spec.mode == 2) return 1;
    if (spec.mode != 0 && spec.mode != 1) return 0;
    char a1[sizeof spec.A1 + 1], a2[sizeof spec.A2 + 1];
    field_text(spec.A1, sizeof spec.A1, a1, sizeof a1);
    field_text(spec.A2, sizeof spec.A2, a2, sizeof a2);
    const atomtypetag &s = _lAtom[site];
    if (!same_text(s.element, sizeof s.element, a1)) return 0;
    if (spec.mode == 1) return 1;
    const atomtypetag &o = _lAtom[atom];
    return same_text(o.element, sizeof o.element, a2) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Older atom generator: writes m/nXYZ directly from the model tables.

namespace {
bool g_old_full = false;

void old_append(int site, float x, float y, float z, int sym)
{
    if (nXYZ >= MAX_NUM_OF_ATOMS) {
        if (!g_old_full) {
            std::fputs(kRule, stdout);
            std::printf("Total Number of Atoms out of range\n nXYZ=%i\n MAX_NUM_OF_ATOMS=%i\n", nXYZ + 1,
                        MAX_NUM_OF_ATOMS);
            std::fputs(kRule, stdout);
            std::fflush(stdout);
        }
        g_old_full = true;
        return;
    }
    atomtag &a = m[nXYZ++];
    a.site = site;
    a.site2 = site;
    a.x = x;
    a.y = y;
    a.z = z;
    a.state = 'y';
    a.sym = sym;
    a.nnb = 0;
    a.partner = 0;
}
}  // namespace

int checkDublicate(float x, float y, float z)
{
    const vectorftag q = vec(x, y, z);
    for (int i = 0; i < nXYZ && i < MAX_NUM_OF_ATOMS; ++i)
        if (same_position(vec(m[i].x, m[i].y, m[i].z), q, BUILDER_STRICT_TOL, true)) return -1;
    return 0;
}

int Inside(float x, float y, float z)
{
    return (range[0] <= x && x <= range[1] && range[2] <= y && y <= range[3] && range[4] <= z && z <= range[5])
               ? 0
               : -1;
}

int CheckRange(float x, float y, float z, float *shift)
{
    shift[0] = shift[1] = shift[2] = 0.0f;
    if (Inside(x, y, z) == 0) return 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k)
                if (Inside(x + i, y + j, z + k) == 0) {
                    shift[0] = static_cast<float>(i);
                    shift[1] = static_cast<float>(j);
                    shift[2] = static_cast<float>(k);
                    return 0;
                }
    return -1;
}

void addAtom(int site, float x, float y, float z, int sym)
{
    const double p[3] = {x, y, z};
    int f[3], t[3];
    for (int ax = 0; ax < 3; ++ax)
        if (!translation_window(p[ax], range[2 * ax], range[2 * ax + 1], -100000, 100000, f[ax], t[ax])) return;
    for (int i = f[0]; i <= t[0]; ++i)
        for (int j = f[1]; j <= t[1]; ++j)
            for (int k = f[2]; k <= t[2]; ++k) {
                const float qx = x + i, qy = y + j, qz = z + k;
                if (i == 0 && j == 0 && k == 0) continue;  // the position itself
                if (Inside(qx, qy, qz) != 0 || checkDublicate(qx, qy, qz) != 0) continue;
                old_append(site, qx, qy, qz, sym);
            }
}

void multiXYZ()
{
    nXYZ = 0;
    g_old_full = false;
    const int k = axis_setting(cCellX.SGnum, cCellX.SGset, 6);
    const int natoms = std::max(0, std::min(nAtom, MAX_ATOMS_IN_ASYMM));
    const int nops = std::max(0, std::min(nPos, MAX_SYMM_POS));
    for (int a = 0; a < natoms; ++a)
        for (int s = 0; s < nops; ++s) {
            vectorftag v = vec(lAtom[a].x, lAtom[a].y, lAtom[a].z);
            if (k) v = into_standard(k, v);
            v = apply_operation(sPos[s], v);
            if (k) v = from_standard(k, v);
            float shift[3];
            if (CheckRange(v.x, v.y, v.z, shift) == 0) {
                v.x += shift[0];
                v.y += shift[1];
                v.z += shift[2];
                if (checkDublicate(v.x, v.y, v.z) == 0) old_append(a, v.x, v.y, v.z, s);
            }
            addAtom(a, v.x, v.y, v.z, s);
        }
}
