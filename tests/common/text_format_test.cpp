// The console text writers against the C library's printf, byte for byte.
#include "text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printf_fixed(double v, int width, int precision)
{
    char b[512];
    const int n = std::snprintf(b, sizeof b, "%*.*f", width, precision, v);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(sizeof b));
    return std::string(b, static_cast<std::size_t>(n));
}

std::string ours_fixed(double v, int width, int precision)
{
    char b[512];
    std::memset(b, 'x', sizeof b);
    const int n = format_fixed(b, sizeof b, v, width, precision);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(sizeof b));
    EXPECT_EQ(b[n], '\0');
    return std::string(b, static_cast<std::size_t>(n));
}

// Text a StreamText writes, read back from a memory stream.
template <class Write> std::string streamed(Write write)
{
    char *data = nullptr;
    std::size_t size = 0;
    FILE *f = open_memstream(&data, &size);
    EXPECT_NE(f, nullptr);
    {
        StreamText out(f);
        write(out);
    }
    EXPECT_EQ(std::fclose(f), 0);
    std::string s(data, size);
    std::free(data);
    return s;
}

float float_from_bits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct FixedCase {
    double v;
    int width;
    int precision;
    const char *text;
};

TEST(FormatFixed, EdgeCasesAsPrintfWritesThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FixedCase cases[] = {
        {0.125, 0, 2, "0.12"},             // tie to the even digit, down
        {0.375, 0, 2, "0.38"},             // tie to the even digit, up
        {2.5, 0, 0, "2"},                  // ties at precision 0
        {3.5, 0, 0, "4"},
        {0.5, 0, 0, "0"},
        {1.5, 4, 0, "   2"},
        {0.000005, 0, 5, "0.00001"},       // just above the tie in binary
        {static_cast<float>(0.000005), 0, 5, "0.00000"},  // the float is below the tie
        {0.000015, 0, 5, "0.00002"},
        {-0.0, 0, 3, "-0.000"},            // the sign of negative zero
        {-0.0, 0, 0, "-0"},
        {0.0, 8, 3, "   0.000"},
        {-0.000001, 0, 5, "-0.00000"},     // a negative that rounds to zero
        {-0.4, 0, 0, "-0"},
        {9.999995, 0, 5, "10.00000"},      // just above the tie in binary
        {2.675, 0, 2, "2.67"},             // just below the tie in binary
        {static_cast<float>(9.999995), 10, 5, "  10.00000"},
        {9.9999951, 0, 5, "10.00000"},     // rounding carries into a new digit
        {-99.9996, 8, 3, "-100.000"},
        {1e9, 10, 5, "1000000000.00000"},  // width smaller than the text
        {static_cast<float>(1e9), 0, 0, "1000000000"},
        {static_cast<double>(std::numeric_limits<float>::max()), 0, 1,
         "340282346638528859811704183484516925440.0"},
        {3.4e38, 0, 0, "339999999999999996123846586046231871488"},
        {static_cast<double>(std::numeric_limits<float>::denorm_min()), 0, 9, "0.000000000"},
        {-static_cast<double>(std::numeric_limits<float>::denorm_min()), 0, 9, "-0.000000000"},
        {inf, 10, 5, "       inf"},
        {-inf, 10, 5, "      -inf"},
        {nan, 8, 3, "     nan"},
        {-nan, 8, 3, "    -nan"},
        {inf, 0, 0, "inf"},
        {1.25, -8, 1, "1.2     "},         // a negative width justifies to the left
        {1.25, 0, -1, "1.250000"},         // a negative precision means 6
        {123.456, 1, 9, "123.456000000"},
        {0.1, 0, 19, "0.1000000000000000056"},
        {1e300, 0, 2, nullptr},            // beyond the exact path: as printf writes it
        {0.1, 0, 25, nullptr},
        {std::numeric_limits<double>::denorm_min(), 0, 19, "0.0000000000000000000"},
    };
    for (const FixedCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " width " << c.width << " precision " << c.precision);
        const std::string expected = printf_fixed(c.v, c.width, c.precision);
        if (c.text) {
            EXPECT_EQ(expected, c.text);
        }
        EXPECT_EQ(ours_fixed(c.v, c.width, c.precision), expected);
        EXPECT_EQ(streamed([&](StreamText &o) { o.fixed(c.v, c.width, c.precision); }), expected);
    }
}

TEST(FormatFixed, CutsAndCountsAsSnprintf)
{
    const struct {
        double v;
        int width;
        int precision;
    } cases[] = {{-12.345, 10, 3}, {-12.345, -10, 3}, {-12.345, 0, 3}, {1e300, 0, 1}, {-0.0, 5, 0}};
    for (const auto &c : cases) {
        for (std::size_t cap = 0; cap <= 12; ++cap) {
            SCOPED_TRACE(testing::Message() << c.v << " width " << c.width << " cap " << cap);
            char want[16];
            char got[16];
            std::memset(want, '#', sizeof want);
            std::memset(got, '#', sizeof got);
            const int n = std::snprintf(want, cap, "%*.*f", c.width, c.precision, c.v);
            EXPECT_EQ(format_fixed(got, cap, c.v, c.width, c.precision), n);
            EXPECT_EQ(std::string(got, sizeof got), std::string(want, sizeof want));
        }
    }
}

// Random floats over every exponent: every bit pattern is equally likely,
// so subnormals, infinities and NaNs come up too.
TEST(FormatFixed, RandomFloatsAsPrintf)
{
    std::mt19937_64 rng(20261216);
    int mismatches = 0;
    for (int i = 0; i < 1500000 && mismatches < 10; ++i) {
        const std::uint32_t bits = static_cast<std::uint32_t>(rng());
        const float f = float_from_bits(bits);
        const int precision = static_cast<int>(rng() % 10);
        const int width = static_cast<int>(rng() % 12);
        const std::string want = printf_fixed(f, width, precision);
        const std::string got = ours_fixed(f, width, precision);
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "float bits " << std::hex << bits << std::dec << " precision " << precision << ": "
                          << got << " instead of " << want;
        }
    }
}

// Doubles and floats near the console's range, where most digits are
// printed and ties and carries happen, at every precision of the exact path.
TEST(FormatFixed, RandomDoublesAsPrintf)
{
    std::mt19937_64 rng(1216);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    int mismatches = 0;
    for (int i = 0; i < 1000000 && mismatches < 10; ++i) {
        const double magnitude = std::pow(10.0, exponent(rng));
        const double d = (rng() & 1) ? -magnitude : magnitude;
        const double v = (rng() & 1) ? static_cast<double>(static_cast<float>(d)) : d;
        const int precision = static_cast<int>(rng() % 20);
        const std::string want = printf_fixed(v, 0, precision);
        const std::string got = ours_fixed(v, 0, precision);
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << std::hexfloat << v << std::defaultfloat << " precision " << precision << ": " << got
                          << " instead of " << want;
        }
    }
}

// Exact ties: k / 2^j, so that the digit after the last kept one is a 5
// followed by nothing, with odd and even digits before it.
TEST(FormatFixed, ExactTiesAsPrintf)
{
    int mismatches = 0;
    for (int j = 1; j <= 12 && mismatches < 10; ++j) {
        for (int k = -4096; k <= 4096; ++k) {
            const double v = std::ldexp(static_cast<double>(k), -j);
            for (int precision = 0; precision < j; ++precision) {
                const std::string want = printf_fixed(v, 0, precision);
                const std::string got = ours_fixed(v, 0, precision);
                if (got != want) {
                    ++mismatches;
                    ADD_FAILURE() << v << " precision " << precision << ": " << got << " instead of " << want;
                }
            }
        }
    }
}

TEST(StreamText, IntegersAndTextAsPrintf)
{
    const long long ints[] = {0, 7, -7, 1234, 12345, -123, LLONG_MAX, LLONG_MIN};
    const int widths[] = {0, 1, 4, -6, 25};
    for (const long long v : ints) {
        for (const int w : widths) {
            char want[64];
            std::snprintf(want, sizeof want, "%*lld", w, v);
            EXPECT_EQ(streamed([&](StreamText &o) { o.integer(v, w); }), want) << v << " width " << w;
        }
    }
    // A field with no NUL inside its size, one with a NUL before it, an
    // empty one.
    const char full[4] = {'S', 'i', 'O', 'x'};
    const struct {
        const char *s;
        std::size_t max;
    } texts[] = {{full, 4}, {full, 2}, {"O\0zz", 4}, {"", 4}};
    for (const auto &t : texts) {
        for (const int w : widths) {
            char want[64];
            std::snprintf(want, sizeof want, "%*.*s", w, static_cast<int>(t.max), t.s);
            EXPECT_EQ(streamed([&](StreamText &o) { o.text(t.s, t.max, w); }), want)
                << std::string(t.s, strnlen(t.s, t.max)) << " width " << w;
        }
    }
}

// Whole summary lines of random sites, many more than one block holds,
// against fprintf of the line's format; a very wide field crosses the block.
TEST(StreamText, SiteLinesAsFprintf)
{
    std::mt19937 rng(42);
    struct Site {
        char element[4];
        char label[8];
        float v[5];
    };
    std::vector<Site> sites(3000);
    const char *elements[] = {"Si", "O", "H", "Xx", "Nb"};
    std::uniform_real_distribution<float> frac(-1.5f, 1.5f);
    std::uniform_real_distribution<float> big(-1e6f, 1e6f);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        Site &s = sites[i];
        std::memset(&s, 0, sizeof s);
        std::snprintf(s.element, sizeof s.element, "%s", elements[rng() % 5]);
        // Labels fill their field to the last byte at times (no NUL).
        const std::string label = std::string(s.element) + std::to_string(rng() % 200000);
        std::memcpy(s.label, label.data(), std::min(label.size(), sizeof s.label));
        for (float &c : s.v) c = (rng() % 8 == 0) ? big(rng) : frac(rng);
        if (i % 97 == 0) s.v[rng() % 5] = -0.0f;
        if (i % 101 == 0) s.v[rng() % 5] = -0.000001f;
    }
    const auto write_ours = [&](StreamText &o) {
        for (std::size_t i = 0; i < sites.size(); ++i) {
            const Site &s = sites[i];
            o.integer(static_cast<long long>(i) + 1, 4);
            o.ch(' ');
            o.text(s.element, sizeof s.element, 3);
            o.ch(' ');
            o.text(s.label, sizeof s.label, 6);
            for (int k = 0; k < 3; ++k) {
                o.ch(' ');
                o.fixed(s.v[k], 10, 5);
            }
            for (int k = 3; k < 5; ++k) {
                o.ch(' ');
                o.fixed(s.v[k], 8, 3);
            }
            o.ch('\n');
            if (i == 1500) o.fixed(1.0, 9000, 2);
        }
    };
    char *data = nullptr;
    std::size_t size = 0;
    FILE *f = open_memstream(&data, &size);
    ASSERT_NE(f, nullptr);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const Site &s = sites[i];
        std::fprintf(f, "%4i %3.*s %6.*s %10.5f %10.5f %10.5f %8.3f %8.3f\n", static_cast<int>(i) + 1,
                     static_cast<int>(strnlen(s.element, sizeof s.element)), s.element,
                     static_cast<int>(strnlen(s.label, sizeof s.label)), s.label, s.v[0], s.v[1], s.v[2], s.v[3],
                     s.v[4]);
        if (i == 1500) std::fprintf(f, "%9000.2f", 1.0);
    }
    ASSERT_EQ(std::fclose(f), 0);
    const std::string want(data, size);
    std::free(data);
    const std::string got = streamed(write_ours);
    ASSERT_GT(got.size(), 2 * 4096u);
    EXPECT_EQ(got, want);
}

}  // namespace
