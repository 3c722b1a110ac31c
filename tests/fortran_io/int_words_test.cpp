// The reader of whole numbers in free text: within the range of its field it
// reads what the C library's "%d" and "%i" read (value and characters taken,
// the library as the oracle); beyond it, where sscanf stores the value
// modulo 2^32, it says so and stores nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "int_words.h"

using fortran_io::IntScan;

TEST(IntWords, WithinIntTheyReadAsScanfDoes)
{
    const char *texts[] = {"42",   "  -7x", "+0x1F", "010",       "0x",          "08",   "2147483647",
                           "-2147483648", "\n\t 12 3", "0X7fffffff", "-0",   "007", "12abc", "+5",
                           "0x 5", "0xg", "-0x5"};
    for (const char *t : texts)
        for (int base : {10, 0}) {
            SCOPED_TRACE(std::string(t) + (base ? " %d" : " %i"));
            int expected = -99, used = 0;
            ASSERT_EQ(std::sscanf(t, base ? "%d%n" : "%i%n", &expected, &used), 1);
            int v = -99;
            const char *end = nullptr;
            EXPECT_EQ(fortran_io::scan_int(t, v, &end, base), IntScan::ok);
            EXPECT_EQ(v, expected);
            EXPECT_EQ(end - t, used);
        }
}

TEST(IntWords, BeyondTheFieldNothingIsStored)
{
    struct Case {
        const char *text;
        int base;
        IntScan expected;
        int value;   // stored when ok
        int length;  // characters taken (none: 0)
    } cases[] = {
        {"4294967298", 10, IntScan::out_of_range, 0, 10},  // sscanf's %d gives 2
        {"4294967297 1", 0, IntScan::out_of_range, 0, 10},
        {"2147483648", 10, IntScan::out_of_range, 0, 10},
        {"-2147483649", 10, IntScan::out_of_range, 0, 11},
        {"0x100000000", 0, IntScan::out_of_range, 0, 11},
        {"99999999999999999999999", 10, IntScan::out_of_range, 0, 23},
        {"-9223372036854775809", 10, IntScan::out_of_range, 0, 20},
        {"abc", 10, IntScan::none, 0, 0},
        {"", 0, IntScan::none, 0, 0},
        {"-", 10, IntScan::none, 0, 0},
        {"+-5", 10, IntScan::none, 0, 0},
        {"   ", 10, IntScan::none, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int v = 12345;
        const char *end = nullptr;
        EXPECT_EQ(fortran_io::scan_int(c.text, v, &end, c.base), c.expected);
        EXPECT_EQ(v, 12345) << "nothing is stored";
        EXPECT_EQ(end - c.text, c.length);
    }
    // A field narrower than int, and the whole range of long long.
    long long w = 0;
    EXPECT_EQ(fortran_io::scan_int("32768", -32768, 32767, w), IntScan::out_of_range);
    EXPECT_EQ(fortran_io::scan_int("-32768", -32768, 32767, w), IntScan::ok);
    EXPECT_EQ(w, -32768);
    EXPECT_EQ(fortran_io::scan_int("-9223372036854775808", LLONG_MIN, LLONG_MAX, w), IntScan::ok);
    EXPECT_EQ(w, LLONG_MIN);
    EXPECT_EQ(fortran_io::scan_int("9223372036854775808", LLONG_MIN, LLONG_MAX, w), IntScan::out_of_range);
    // Characters [b, e) alone: the digits after e are not read.
    const char buf[] = "12345";
    EXPECT_EQ(fortran_io::scan_int(buf, buf + 2, LLONG_MIN, LLONG_MAX, w, nullptr, 10), IntScan::ok);
    EXPECT_EQ(w, 12);
}

TEST(IntWords, WholeWordsAndTheMessage)
{
    struct Case {
        const char *text;
        IntScan expected;
    } cases[] = {
        {"7", IntScan::ok}, {" 7 ", IntScan::ok}, {"7x", IntScan::none}, {"x", IntScan::none},
        {"4294967296", IntScan::out_of_range}, {"4294967296x", IntScan::none}, {"", IntScan::none},
    };
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(fortran_io::whole_int(c.text, v), c.expected) << c.text;
    }
    EXPECT_EQ(fortran_io::int_range_message("atom count", "  4294967298 rest"),
              "The atom count 4294967298 lies outside the range of its field (-2147483648 to 2147483647)");
    EXPECT_EQ(fortran_io::int_range_message("setting", "-70000", -32768, 32767),
              "The setting -70000 lies outside the range of its field (-32768 to 32767)");
}
