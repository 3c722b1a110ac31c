// objVector: an ordered list of heap records that owns what it holds.
//
// Both viewers keep their working sets in lists of this template. A record
// handed to `add` belongs to the list from then on; `remove`, `clear` and the
// destructor delete it. Lists are never copied.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

template <class T>
class objVector {
public:
    objVector() = default;
    objVector(const objVector &) = delete;
    objVector &operator=(const objVector &) = delete;
    ~objVector() { clear(); }

    // Appends the record and takes ownership of it.
    void add(T *rec)
    {
        ptrs_.push_back(rec);
        count_ = static_cast<int>(ptrs_.size());
    }

    T &operator[](unsigned idx)
    {
        check(idx);
        return *static_cast<T *>(ptrs_[idx]);
    }
    const T &operator[](unsigned idx) const
    {
        check(idx);
        return *static_cast<const T *>(ptrs_[idx]);
    }

    // Deletes one record; later records move down one place.
    void remove(unsigned idx)
    {
        check(idx);
        delete static_cast<T *>(ptrs_[idx]);
        ptrs_.erase(ptrs_.begin() + idx);
        count_ = static_cast<int>(ptrs_.size());
    }

    // Deletes every record from index 0 upwards and releases the storage.
    void clear()
    {
        for (void *p : ptrs_)
            if (p) delete static_cast<T *>(p);
        std::vector<void *>().swap(ptrs_);
        count_ = 0;
    }

    // Exchanges the records of two lists (no record is copied or freed).
    void swap(objVector &other)
    {
        ptrs_.swap(other.ptrs_);
        std::swap(count_, other.count_);
    }

    int size() const { return count_; }
    int count() const { return count_; }

    // Reserves room for n pointers (a hint; order and ownership unchanged).
    void reserve(std::size_t n) { ptrs_.reserve(n); }

private:
    void check(unsigned idx) const
    {
        if (idx >= ptrs_.size()) throw std::out_of_range("invalid vector<T> subscript");
    }

    int count_ = 0;
    std::vector<void *> ptrs_;
};
