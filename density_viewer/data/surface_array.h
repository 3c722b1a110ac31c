// A growable array of plain values for the large outputs of the surface
// code (millions of vertices and triangles). It lives in an anonymous
// mapping that grows in place (mremap moves page tables, not data) and asks
// for transparent huge pages, so filling it costs few page faults and no
// copying. Emptying it with reset keeps the mapping, so that the next
// surface of about the same size writes into pages that are already there.
// The arrays of a surface count against surface_memory_limit; scratch ones
// (kCounted false, the small buffers of one build) do not, nor do they ask
// for huge pages (a few values would take a whole huge page).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "address_space.h"

// Bytes all surface arrays may map together (0: as much as the system gives).
// Reaching it behaves as the system running out of memory.
inline std::size_t surface_memory_limit = 0;
inline std::size_t surface_memory_mapped = 0;

template <class T, bool kCounted = true>
class SurfaceArray {
    static_assert(std::is_trivially_copyable<T>::value, "plain values only");

public:
    SurfaceArray() = default;
    SurfaceArray(const SurfaceArray &) = delete;
    SurfaceArray &operator=(const SurfaceArray &) = delete;
    ~SurfaceArray() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Access that may write marks the array as written (see zero_fill).
    T *data() { return dirty_ = true, data_; }
    const T *data() const { return data_; }
    T &operator[](std::size_t i) { return dirty_ = true, data_[i]; }
    const T &operator[](std::size_t i) const { return data_[i]; }
    T *begin() { return dirty_ = true, data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }

    void push_back(T v)
    {
        if (size_ == cap_) grow(size_ + 1);
        dirty_ = true;
        data_[size_++] = v;
    }
    void push3(T a, T b, T c)
    {
        if (size_ + 3 > cap_) grow(size_ + 3);
        dirty_ = true;
        data_[size_] = a;
        data_[size_ + 1] = b;
        data_[size_ + 2] = c;
        size_ += 3;
    }
    // Drops the last n values.
    void shrink_by(std::size_t n) { size_ = n > size_ ? 0 : size_ - n; }
    // Empties the array and keeps its memory for the next fill.
    void reset() { size_ = 0; }
    // Sets the size to n, growing the mapping to just what n needs; values
    // past the old size are left as they are (the caller writes every one).
    void resize(std::size_t n)
    {
        if (n > cap_) grow(n, true);
        size_ = n;
        dirty_ = true;
    }
    // Room for n values without moving them again (the size stays); the
    // capacity doubles as it grows, as appending makes it.
    void reserve(std::size_t n)
    {
        if (n > cap_) grow(n);
        dirty_ = true;
    }
    // Room for n values, as reserve (or, exact, just the chunks they fill),
    // without throwing: false, the array as it was, when the memory cannot
    // be had. (For threads that must not allocate from the heap, which
    // throwing does.)
    bool try_reserve(std::size_t n, bool exact = false)
    {
        if (n > cap_ && !try_grow(n, exact)) return false;
        dirty_ = true;
        return true;
    }
    std::size_t capacity() const { return cap_; }
    // Sets the size to n values that are all zero. Pages never written since
    // they were mapped read as zero without being stored; written ones are
    // handed back to the system first, so that they read as zero again.
    void zero_fill(std::size_t n)
    {
        if (dirty_ && data_) madvise(data_, bytes_, MADV_DONTNEED);
        dirty_ = false;
        if (n > cap_) grow(n, true);
        size_ = n;
    }
    // Returns the memory past the values when it is more than the values
    // need twice over (a surface much smaller than the one before it).
    void trim()
    {
        const std::size_t keep = round_up(size_ * sizeof(T));
        if (bytes_ <= 2 * keep) return;
        if (keep == 0) {
            release();
            return;
        }
        void *p = mremap(data_, bytes_, keep, 0);
        if (p == MAP_FAILED) return;
        if (kCounted) surface_memory_mapped -= bytes_ - keep;
        bytes_ = keep;
        cap_ = keep / sizeof(T);
    }
    // Empties the array and returns its memory.
    void release()
    {
        if (data_) {
            munmap(data_, bytes_);
            if (kCounted) surface_memory_mapped -= bytes_;
        }
        data_ = nullptr;
        size_ = cap_ = bytes_ = 0;
        dirty_ = false;
    }

private:
    void grow(std::size_t need, bool exact = false)
    {
        if (!try_grow(need, exact)) throw std::bad_alloc();
    }
    // Room for `need` values: the capacity doubled until it holds them, or
    // (exact) just the chunks they fill. False when the memory cannot be had
    // (the array as it was).
    bool try_grow(std::size_t need, bool exact)
    {
        std::size_t cap = cap_ ? cap_ : kChunk / sizeof(T);
        if (exact) cap = need;
        while (cap < need) cap *= 2;
        std::size_t bytes = round_up(cap * sizeof(T));
        if (kCounted && surface_memory_limit && surface_memory_mapped - bytes_ + bytes > surface_memory_limit)
            return false;
        // (Beyond what the viewer keeps for the windows it opens later.)
        if (!address_space_keeps_reserve(bytes - bytes_)) return false;
        void *p;
        if (!data_) {
            p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        } else {
            p = mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
        }
        if (p == MAP_FAILED) return false;
        if (kCounted) {
            madvise(p, bytes, MADV_HUGEPAGE);
            surface_memory_mapped += bytes - bytes_;
        }
        data_ = static_cast<T *>(p);
        bytes_ = bytes;
        cap_ = bytes / sizeof(T);
        return true;
    }

    static std::size_t round_up(std::size_t bytes) { return (bytes + kChunk - 1) / kChunk * kChunk; }

    static constexpr std::size_t kChunk = std::size_t(2) << 20;
    T *data_ = nullptr;
    std::size_t size_ = 0, cap_ = 0, bytes_ = 0;
    bool dirty_ = false;   // values may have been written since the mapping was made or last zeroed
};
