// The readers of plainly written numbers against sscanf's reading of the
// same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "data_files.h"

namespace {

bool same_value(int a, int b) { return a == b; }
bool same_value(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A reader that takes the text gives sscanf's value ("%i" or "%f") and stops
// where sscanf's conversion stops ("%n" after it); one that refuses it leaves
// the position alone.
template <class T>
void expect_as_sscanf(bool (*reader)(const char *&, T &), const char *format, const std::string &text)
{
    const char *p = text.c_str();
    T got{};
    if (!reader(p, got)) {
        EXPECT_EQ(p, text.c_str()) << "\"" << text << "\" refused but moved";
        return;
    }
    T want{};
    int used = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), format, &want, &used), 1) << "\"" << text << "\"";
    EXPECT_TRUE(same_value(got, want)) << "\"" << text << "\" " << got << " " << want;
    EXPECT_EQ(p - text.c_str(), used) << "\"" << text << "\"";
}

void expect_int_as_sscanf(const std::string &text) { expect_as_sscanf(read_plain_int, "%i%n", text); }
void expect_float_as_sscanf(const std::string &text) { expect_as_sscanf(read_plain_float, "%f%n", text); }

TEST(PlainNumbers, ReadAsSscanfReadsThem)
{
    for (const char *t : {"0", "7", "-7", "+7", "96", "123456789", "1234567890", "010", "08", "0x1F", "0X", "0a",
                          "-0", "+", "-", "", " 5", "12ab", "5.5", "2147483647"})
        expect_int_as_sscanf(t);
    for (const char *t :
         {"0", "0.0", "-0.0", "1", "1.", ".5", "-.5", ".", "-", "", "0.310", "1.200", "0.851", "16777216",
          "16777217", "1677721.7", "0.1234567891", "0.12345678901", "3.4028235", "1e3", "1.5e-2", "+1.5", "inf",
          "nan", "0x1p3", "1.2.3", "12(3)", "2,5", "0.333333333", "-1.000"})
        expect_float_as_sscanf(t);

    // Decimals of every length of integer and fraction the readers take,
    // drawn at random.
    std::mt19937 rng(11);
    for (int i = 0; i < 200000 && !testing::Test::HasFailure(); ++i) {
        std::string t = (rng() % 4 == 0) ? "-" : "";
        const int whole = static_cast<int>(rng() % 9), fraction = static_cast<int>(rng() % 12);
        for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + rng() % 10);
        if (fraction > 0 || rng() % 2) t += '.';
        for (int k = 0; k < fraction; ++k) t += static_cast<char>('0' + rng() % 10);
        expect_float_as_sscanf(t);
        expect_int_as_sscanf(t);
    }
}

}  // namespace
