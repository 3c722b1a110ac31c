// Cancel copies of settings. A dialog that can be cancelled names the
// process-wide values it may change, records them when it opens and writes
// them back on Cancel, so a Cancel after any number of previews leaves
// exactly what was there before. The same record tells whether anything
// changed since it was taken (tests and drivers compare a whole scene).
//
//     SettingsCopy copy;
//     copy.add(hkl).add(hkl_rgb).add(hkl_trans);   // once
//     copy.take();                                  // at opening
//     copy.restore();                               // on Cancel
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

class SettingsCopy {
public:
    // Adds a value (a scalar, an array or a plain record) to the set.
    template <class T>
    SettingsCopy &add(T &value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "settings are copied byte for byte");
        return add_bytes(&value, sizeof value);
    }
    SettingsCopy &add_bytes(void *at, std::size_t size)
    {
        regions_.push_back({static_cast<unsigned char *>(at), size});
        saved_.clear();
        return *this;
    }

    // Records the current values of the set.
    void take()
    {
        saved_.clear();
        for (const Region &r : regions_) saved_.insert(saved_.end(), r.at, r.at + r.size);
    }
    // Writes the recorded values back; nothing when none were recorded.
    void restore() const
    {
        if (!taken()) return;
        const unsigned char *in = saved_.data();
        for (const Region &r : regions_) {
            std::memcpy(r.at, in, r.size);
            in += r.size;
        }
    }
    // True when every value of the set equals the recorded one, byte for byte.
    bool same() const
    {
        if (!taken()) return false;
        const unsigned char *in = saved_.data();
        for (const Region &r : regions_) {
            if (std::memcmp(r.at, in, r.size) != 0) return false;
            in += r.size;
        }
        return true;
    }
    bool taken() const { return !regions_.empty() && !saved_.empty(); }

private:
    struct Region {
        unsigned char *at;
        std::size_t size;
    };
    std::vector<Region> regions_;
    std::vector<unsigned char> saved_;
};
