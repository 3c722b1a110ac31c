// The readers of plainly written numbers and the element table they read,
// against sscanf's reading of the same text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "atom_kinds.h"
#include "data_files.h"
#include "model_globals.h"
#include "shell_services.h"

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A reader that takes the text gives sscanf's value and stops where sscanf's
// conversion stops ("%n" after it).
void expect_int_as_sscanf(const std::string &text)
{
    const char *p = text.c_str();
    int got = 0;
    if (!read_plain_int(p, got)) {
        EXPECT_EQ(p, text.c_str()) << "\"" << text << "\" refused but moved";
        return;
    }
    int want = 0, used = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%i%n", &want, &used), 1) << "\"" << text << "\"";
    EXPECT_EQ(got, want) << "\"" << text << "\"";
    EXPECT_EQ(p - text.c_str(), used) << "\"" << text << "\"";
}

void expect_float_as_sscanf(const std::string &text)
{
    const char *p = text.c_str();
    float got = 0;
    if (!read_plain_float(p, got)) {
        EXPECT_EQ(p, text.c_str()) << "\"" << text << "\" refused but moved";
        return;
    }
    float want = 0;
    int used = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%f%n", &want, &used), 1) << "\"" << text << "\"";
    EXPECT_TRUE(same_bits(got, want)) << "\"" << text << "\" " << got << " " << want;
    EXPECT_EQ(p - text.c_str(), used) << "\"" << text << "\"";
}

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

class ElementRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/element-rows-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::snprintf(progvar, sizeof progvar, "%s/", dir_.c_str());
    }
    void TearDown() override
    {
        std::remove((dir_ + "/elements.ini").c_str());
        rmdir(dir_.c_str());
        std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    }
    std::string dir_;
};

// Every row of the table, the bundled ones and rows in forms only sscanf
// reads, is kept as sscanf reads it.
TEST_F(ElementRows, KeptAsSscanfReadsThem)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "elements.ini");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) rows.push_back(line);
    ASSERT_EQ(rows.size(), static_cast<size_t>(NUM_ELEMENTS));
    const char *odd[] = {
        "0x60 Cm 1.5e0 +2.5 .5 1. 0.5 0.50000001",
        "  0140\tCm\t1.69 2.45 0.97 0.471 0.361 0.890 trailing words",
        "96 Cm 16777217 -0.0 1e-3 0.333333333333 2.5E+0 0.1",
        "96 Cm 1.5,2 2.5 1.0 0.5 0.5 0.5",
    };
    for (const char *replacement : odd) {
        rows.back() = replacement;
        {
            std::ofstream out(dir_ + "/elements.ini");
            for (const std::string &r : rows) out << r << "\r\n";
        }
        // The last row read with the comma is refused by sscanf as well.
        if (std::strstr(replacement, ",")) {
            EXPECT_EXIT(
                {
                    dup2(2, 1);
                    loadDefPar();
                    std::exit(0);
                },
                ::testing::ExitedWithCode(1), "line 96 is not");
            continue;
        }
        loadDefPar();
        for (int i = 0; i < NUM_ELEMENTS; ++i) {
            elementtag e{};
            char symbol[16] = "";
            ASSERT_EQ(std::sscanf(rows[i].c_str(), "%i %15s %f %f %f %f %f %f", &e.Z, symbol, &e.R_atomic, &e.R_vdw,
                                  &e.R_ionic, &e.color[0], &e.color[1], &e.color[2]),
                      8)
                << rows[i];
            SCOPED_TRACE(rows[i]);
            EXPECT_EQ(dPar[i].Z, e.Z);
            EXPECT_STREQ(dPar[i].symbol, symbol);
            EXPECT_TRUE(same_bits(dPar[i].R_atomic, e.R_atomic));
            EXPECT_TRUE(same_bits(dPar[i].R_vdw, e.R_vdw));
            EXPECT_TRUE(same_bits(dPar[i].R_ionic, e.R_ionic));
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_bits(dPar[i].color[k], e.color[k])) << k;
        }
    }
    std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    loadDefPar();
}

}  // namespace
