/*
 * Decodes a binary reflection file in one forward pass. RecordReader checks the framing of each
 * record and hands over its leading bytes; int_at() and real_at() then pick numbers out of them by
 * byte offset. The records come in a fixed order: title, cell, grid, space group, scale, totals,
 * reflection count, then one record per reflection. Any framing error or early end of the file
 * throws a QuorvilError that names the file and the record.
 */
#include "holmar_reflections.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "quorvil_state.h"

namespace {

// Keeps references to the stream and the name, so both must outlive the reader.
class RecordReader {
public:
    RecordReader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

    // The first `needed` bytes of the next record; the rest of it is passed over.
    std::vector<unsigned char> read(size_t needed)
    {
        // Counted before anything is read, so messages give the number of the failing record, from
        // 1.
        ++record_;
        const std::int32_t length = marker();
        if (length < 0)
            fail(" Bad length of record " + std::to_string(record_) + " in " + name_);
        if (static_cast<size_t>(length) < needed)
            fail(" Record " + std::to_string(record_) + " of " + name_ + " is too short");
        std::vector<unsigned char> bytes(needed);
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(needed));
        if (static_cast<size_t>(in_.gcount()) != needed)
            ended();
        // A record may be longer than needed: with 24 bytes wanted and a length of 32, the other 8
        // are passed over to reach the closing marker.
        const std::streamsize rest = static_cast<std::streamsize>(length) - static_cast<std::streamsize>(needed);
        if (rest > 0) {
            in_.ignore(rest);
            if (in_.gcount() != rest)
                ended();
        }
        // Both markers must agree; a difference means that the position in the file is no longer
        // at a record boundary.
        if (marker() != length)
            fail(" Bad end of record " + std::to_string(record_) + " in " + name_);
        return bytes;
    }

    [[noreturn]] void fail(const std::string& message) const { throw QuorvilError(message); }

private:
    // The bytes are put together lowest first, whatever the byte order of the machine: 70, 0, 0, 0
    // is a length of 70.
    std::int32_t marker()
    {
        unsigned char b[4];
        in_.read(reinterpret_cast<char*>(b), 4);
        if (in_.gcount() != 4)
            ended();
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                         static_cast<std::uint32_t>(b[2]) << 16 |
                                         static_cast<std::uint32_t>(b[3]) << 24);
    }
    [[noreturn]] void ended() const
    {
        fail(" Unexpected end of file " + name_ + " in record " + std::to_string(record_));
    }

    std::istream& in_;
    const std::string& name_;
    int record_ = 0;
};

// Does not check the range: the caller must have asked read() for at least i + 4 bytes.
std::int32_t int_at(const std::vector<unsigned char>& b, size_t i)
{
    std::uint32_t u = static_cast<std::uint32_t>(b[i]) | static_cast<std::uint32_t>(b[i + 1]) << 8 |
                      static_cast<std::uint32_t>(b[i + 2]) << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Takes the four bytes as the bit pattern of a float; a cast of the integer would convert its
// value instead.
float real_at(const std::vector<unsigned char>& b, size_t i)
{
    std::int32_t bits = int_at(b, i);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Control bytes would break the lines of the reflection file.
char printable(unsigned char c) { return c < 32 || c == 127 ? ' ' : static_cast<char>(c); }

}  // namespace

float holmar(std::istream& in, const std::string& name)
{
    RunParameters& rp = run_parameters;
    RecordReader records(in, name);

    auto title = records.read(70);
    rp.title.clear();
    for (unsigned char c : title)
        rp.title += printable(c);

    auto cell = records.read(24);
    rp.a = real_at(cell, 0);
    rp.b = real_at(cell, 4);
    rp.c = real_at(cell, 8);
    rp.alpha = real_at(cell, 12);
    rp.beta = real_at(cell, 16);
    rp.gamma = real_at(cell, 20);

    auto grid = records.read(12);
    rp.NX = int_at(grid, 0);
    rp.NY = int_at(grid, 4);
    rp.NZ = int_at(grid, 8);

    // Two integers and one character follow each other without padding, hence 9 bytes.
    auto group = records.read(9);
    rp.SPG = int_at(group, 0);
    rp.SET = int_at(group, 4);
    rp.VOL = printable(group[8]);

    auto scale = records.read(8);
    const float m = real_at(scale, 0);
    const float t = real_at(scale, 4);
    // A zero m is kept out of the division and refused below. With m = 2 and t = 3 the ratio is
    // 1.5 and s is 2.25.
    const float ratio = m != 0 ? t * (1.0f / m) : 0.0f;
    const float s = ratio * ratio;
    if (m == 0 || !std::isfinite(s))
        records.fail(" The term s of record 5 in " + name + " is not a number");

    auto totals = records.read(8);
    rp.total_amplitudes[0] = real_at(totals, 0);
    rp.total_amplitudes[1] = real_at(totals, 4);

    auto count = records.read(4);
    const std::int32_t nref = int_at(count, 0);
    // Tested before any row is stored, since the count is also the bound of the loop that fills
    // the table. A negative count is taken as 0.
    if (nref > MAX_REFLECTIONS)
        too_many_reflections();
    reflection_table.NREF = nref > 0 ? nref : 0;
    for (int i = 0; i < reflection_table.NREF; ++i) {
        // Three integers in bytes 0-11, then four reals in bytes 12-27.
        auto r = records.read(28);
        ReflectionRow& row = reflection_table.rows[static_cast<size_t>(i)];
        row.h = int_at(r, 0);
        row.k = int_at(r, 4);
        row.l = int_at(r, 8);
        row.Fo_r = real_at(r, 12);
        row.Fo_i = real_at(r, 16);
        row.Fo_abs = real_at(r, 20);
        row.Io = real_at(r, 24);
    }
    return s;
}
