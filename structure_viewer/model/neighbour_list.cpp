// The store behind the neighbour lists of displayed atoms: the entries past
// the first few of an atom's list (see neighbourlist in model_records.h).
#include <cstddef>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

#include "model_records.h"

namespace {

constexpr int kOuter = MAX_NEIGHBOURS - neighbourlist::kInline;

struct OuterBlock {
    const neighbourlist *owner;  // nullptr while the block is free
    int16_t v[kOuter];
};

// Blocks never move (a deque keeps its elements in place as it grows), so
// a reference to an entry stays good while further lists take blocks.
struct OuterStore {
    std::deque<OuterBlock> blocks;
    std::vector<int32_t> free;  // indices of blocks given back
};

// Made on first use and kept to the end of the process: records may be
// copied while other static objects are destroyed.
OuterStore &store()
{
    static OuterStore *s = new OuterStore();
    return *s;
}

// The block of the list at `self` whose handle is `more`, or nullptr when
// the handle names no block of that list (none taken, or a handle that came
// along with bytes copied from another record).
OuterBlock *block_of(const neighbourlist *self, int32_t more)
{
    OuterStore &s = store();
    if (more <= 0 || static_cast<std::size_t>(more) > s.blocks.size()) return nullptr;
    OuterBlock &b = s.blocks[static_cast<std::size_t>(more - 1)];
    return b.owner == self ? &b : nullptr;
}

int32_t take_block(const neighbourlist *self)
{
    OuterStore &s = store();
    int32_t idx;
    if (!s.free.empty()) {
        idx = s.free.back();
        s.free.pop_back();
    } else {
        s.blocks.emplace_back();
        idx = static_cast<int32_t>(s.blocks.size() - 1);
    }
    OuterBlock &b = s.blocks[static_cast<std::size_t>(idx)];
    b.owner = self;
    std::memset(b.v, 0, sizeof b.v);
    return idx + 1;
}

void give_back(OuterBlock *b, int32_t more)
{
    b->owner = nullptr;
    store().free.push_back(more - 1);
}

void check_index(int k)
{
    if (k < 0 || k >= MAX_NEIGHBOURS) throw std::out_of_range("neighbour index out of range");
}

}  // namespace

int16_t &neighbourlist::outer(int k)
{
    check_index(k);
    OuterBlock *b = block_of(this, more_);
    if (!b) {
        more_ = take_block(this);
        b = block_of(this, more_);
    }
    return b->v[k - kInline];
}

int16_t neighbourlist::outer_value(int k) const
{
    check_index(k);
    const OuterBlock *b = block_of(this, more_);
    return b ? b->v[k - kInline] : static_cast<int16_t>(0);
}

void neighbourlist::assign_outer(const neighbourlist &o)
{
    const OuterBlock *from = block_of(&o, o.more_);
    OuterBlock *to = block_of(this, more_);
    if (!from) {
        if (to) give_back(to, more_);
        more_ = 0;
        return;
    }
    if (!to) {
        more_ = take_block(this);
        to = block_of(this, more_);
    }
    std::memcpy(to->v, from->v, sizeof to->v);
}

void append_atom_images(std::vector<unsigned char> &out, const atomtag *a, int n)
{
    for (int i = 0; i < n; ++i) {
        unsigned char rec[sizeof(atomtag)];
        std::memcpy(rec, static_cast<const void *>(&a[i]), sizeof rec);
        std::memset(rec + offsetof(atomtag, nb) + offsetof(neighbourlist, more_), 0, sizeof(int32_t));
        out.insert(out.end(), rec, rec + sizeof rec);
        for (int k = neighbourlist::kInline; k < a[i].nnb && k < MAX_NEIGHBOURS; ++k) {
            const int16_t v = a[i].nb[k];
            const auto *p = reinterpret_cast<const unsigned char *>(&v);
            out.insert(out.end(), p, p + sizeof v);
        }
    }
}

const unsigned char *read_atom_images(const unsigned char *in, atomtag *a, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i].nb = neighbourlist{};  // gives its block back
        std::memcpy(static_cast<void *>(&a[i]), in, sizeof(atomtag));  // a handle of 0: no block
        in += sizeof(atomtag);
        for (int k = neighbourlist::kInline; k < a[i].nnb && k < MAX_NEIGHBOURS; ++k) {
            int16_t v;
            std::memcpy(&v, in, sizeof v);
            in += sizeof v;
            a[i].nb[k] = v;
        }
    }
    return in;
}
