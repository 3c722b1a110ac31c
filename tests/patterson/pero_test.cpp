// PERO's stages in process, and the program itself on hostile inputs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <random>
#include <regex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "oracle.h"
#include "own_disk.h"
#include "pero.h"
#include "text_lines.h"

namespace {

const std::string kData = TEST_DATA_DIR;

class Pero : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal stop fails the test with its message instead of ending it.
        set_fatal_handler([](const std::string& text) { throw std::runtime_error(text); });
        reset_run_state();
        param::filespg = kData + "spgra.dat";
        param::fileasf = kData + "asfdc.dat";
        regl.SCALE = 1;
        char templ[] = "/tmp/pero_test_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
    }
    void TearDown() override
    {
        set_fatal_handler(nullptr);
        if (param::listing)
            std::fclose(param::listing);
        param::listing = nullptr;
        reset_run_state();
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Loads the Patterson group of a crystal group on a grid (prints nothing
    // the tests look at).
    void load(int nsg, int nset, int nx, int ny, int nz)
    {
        symop.NSG = nsg;
        symop.NSET = nset;
        coord.NX = nx, coord.NY = ny, coord.NZ = nz;
        testing::internal::CaptureStdout();
        rdspg(0);
        rdspg(1);
        testing::internal::GetCapturedStdout();
    }
    std::string dir_;
};

TEST(OperatorParser, TextToRotation)
{
    struct Case {
        const char* text;
        int rot[3][3];
    };
    const Case cases[] = {
        {"x,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"-x,-y,-z", {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        {"x+1/2,-y,z+1/2", {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        {"y-x,-x,z+1/3", {{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"-x+y,y,-z", {{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},
        {"-Y,X-Y,Z", {{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},
        // A blank before a letter takes the sign of the character before it.
        {" x,y,z", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"x, y, -z", {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        {"x,y- x,z", {{1, 0, 0}, {-1, 1, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        int rot[3][3];
        ASSERT_TRUE(parse_operator(c.text, rot)) << c.text;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(rot[i][j], c.rot[i][j]) << c.text << " element " << i << j;
    }
    int rot[3][3];
    EXPECT_FALSE(parse_operator("x,y z", rot));
    EXPECT_FALSE(parse_operator("x,,y", rot));
    EXPECT_FALSE(parse_operator("x+1/2+1/2+1/2+1/2,y,z", rot));
}

TEST_F(Pero, PattersonGroupChoice)
{
    struct Case {
        int nsg, nset, nsgp, nsetp;
        const char* line;
    };
    const Case cases[] = {
        {14, 2, 10, 1, "P 1 2/m 1 "},
        {14, 5, 10, 2, "P 1 1 2/m "},
        {15, 4, 12, 4, "A 1 1 2/m "},
        {40, 1, 65, 1, "A m m m (C m m m)"},
        {62, 2, 47, 1, "P m m m   "},
        {167, 2, 166, 2, "R -3m     "},
        {152, 1, 164, 1, "P -3m 1   "},
        {156, 1, 164, 1, "P -3m 1   "},
        // The -3 1 m groups.
        {149, 1, 162, 1, "P -3 1 m  "},
        {151, 1, 162, 1, "P -3 1 m  "},
        {153, 1, 162, 1, "P -3 1 m  "},
        {157, 1, 162, 1, "P -3 1 m  "},
        {159, 1, 162, 1, "P -3 1 m  "},
        {162, 1, 162, 1, "P -3 1 m  "},
        {163, 1, 162, 1, "P -3 1 m  "},
        {139, 1, 139, 1, "I 4/m m m "},
        {230, 1, 229, 1, "I m -3 m  "},
    };
    for (const auto& c : cases) {
        symop.NSG = c.nsg;
        symop.NSET = c.nset;
        testing::internal::CaptureStdout();
        get_psg();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(symop.NSGP, c.nsgp) << c.nsg;
        EXPECT_EQ(symop.NSETP, c.nsetp) << c.nsg;
        EXPECT_EQ(out, std::string("   Patterson symmetry: ") + c.line + "\n\n") << c.nsg;
    }
    for (int nsg : {0, 231}) {
        symop.NSG = nsg;
        symop.NSETP = 7;
        testing::internal::CaptureStdout();
        get_psg();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(symop.NSGP, 0);
        EXPECT_EQ(symop.NSETP, 7);
    }
}

TEST_F(Pero, CentringVectorsInGridSteps)
{
    struct Case {
        int nsg, nset, nx, ny, nz, nsub;
        std::vector<std::vector<int>> vectors;
    };
    const Case cases[] = {
        {225, 1, 64, 64, 64, 4, {{0, 0, 0}, {0, 32, 32}, {32, 0, 32}, {32, 32, 0}}},
        {148, 1, 48, 48, 96, 3, {{0, 0, 0}, {32, 16, 32}, {16, 32, 64}}},
        {148, 2, 48, 48, 48, 1, {{0, 0, 0}}},
        {12, 1, 25, 8, 8, 2, {{0, 0, 0}, {12, 4, 0}}},
        // Body centring has a code of its own: I lattices are not loaded as P.
        {139, 1, 8, 8, 6, 2, {{0, 0, 0}, {4, 4, 3}}},
        {71, 1, 6, 8, 10, 2, {{0, 0, 0}, {3, 4, 5}}},
        // Amm2 to Aea2: the A-centred setting of C m m m.
        {38, 1, 8, 10, 12, 2, {{0, 0, 0}, {0, 5, 6}}},
    };
    for (const auto& c : cases) {
        load(c.nsg, c.nset, c.nx, c.ny, c.nz);
        ASSERT_EQ(symop.NSUB, c.nsub) << c.nsg;
        for (int m = 0; m < c.nsub; ++m)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(symop.ICEN[m][i], c.vectors[m][i]) << c.nsg << " vector " << m;
        EXPECT_EQ(symop.NCEN, 1) << c.nsg;
    }
}

TEST_F(Pero, GridsThatDoNotFitAreNamed)
{
    struct Case {
        int nsg, nx, ny, nz;
        const char* why;  // empty: fits
    };
    const Case cases[] = {
        {83, 8, 8, 5, ""},
        {83, 8, 6, 5, "axis"},
        {221, 8, 8, 6, "axis"},
        {65, 7, 8, 5, "divisible by 2"},
        {139, 8, 8, 5, "divisible by 2"},
        {166, 6, 6, 10, "divisible by 3"},
        {2, 0, 4, 4, "positive"},
        {2, 2000, 2000, 2000, "2147483647"},
    };
    for (const auto& c : cases) {
        load(c.nsg, 1, c.nx, c.ny, c.nz);
        const std::string misfit = grid_misfit();
        if (*c.why == '\0')
            EXPECT_EQ(misfit, "") << c.nsg;
        else
            EXPECT_NE(misfit.find(c.why), std::string::npos) << c.nsg << ": " << misfit;
    }
}

TEST_F(Pero, TriclinicAsymmetricUnit)
{
    load(1, 1, 4, 4, 4);
    const_.CELL[0] = const_.CELL[1] = const_.CELL[2] = 5;
    const_.CELL[3] = const_.CELL[4] = const_.CELL[5] = 90;
    const_.F000 = 10;
    coord.NREF = 3;
    mkasymu();
    EXPECT_EQ(coord.NASYM, 36);
    EXPECT_EQ(const_.NGEN, 2.0f);
    int fixed = 0;
    double cell_pixels = 0;
    for (int k = 0; k < coord.NASYM; ++k) {
        fixed += param::rdm[2 * k + 1] == 2.0f;
        cell_pixels += const_.NGEN / param::rdm[2 * k + 1];
        EXPECT_FLOAT_EQ(param::rdm[2 * k], const_.RHO0);
    }
    EXPECT_EQ(fixed, 8);
    EXPECT_EQ(cell_pixels, 64);
    EXPECT_EQ(param::rmic.size(), 3u * 36u);
    EXPECT_FLOAT_EQ(const_.F000, 100.0f);
    EXPECT_FLOAT_EQ(const_.RHO0 * const_.VOL, 100.0f);
    EXPECT_FLOAT_EQ(const_.RHOSUM, const_.RHO0 * 64);
}

TEST_F(Pero, TableFactorCountsTheInversionOnlyWhenTheGroupHasIt)
{
    // Two listed operations x,y,z and -x,-y,-z without the flag: the same
    // group as P -1 with the flag, and the same table.
    for (int flagged = 0; flagged < 2; ++flagged) {
        reset_run_state();
        coord.NX = coord.NY = coord.NZ = 4;
        symop.NSYM = flagged ? 1 : 2;
        symop.NCEN = flagged;
        symop.NSUB = 1;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 3; ++i)
                symop.IROT[s][i][i] = s == 0 ? 1 : -1;
        const_.CELL[0] = const_.CELL[1] = const_.CELL[2] = 5;
        const_.CELL[3] = const_.CELL[4] = const_.CELL[5] = 90;
        const_.F000 = 10;
        coord.NREF = 2;
        param::rdx = {0, 0, 0, 1, 2, 3};
        mkasymu();
        mkphase();
        // The origin: every element gives cos 0 = 1, two elements.
        EXPECT_FLOAT_EQ(param::rmic[0], 2.0f) << flagged;
        EXPECT_FLOAT_EQ(param::rmic[1], 2.0f) << flagged;
        // A general pixel k: 2 cos(2 pi h.x).
        const int* g = &param::iasym[3 * 5];
        const double phase = 2 * M_PI * (1 * g[0] + 2 * g[1] + 3 * g[2]) / 4.0;
        EXPECT_NEAR(param::rmic[2 * 5 + 1], 2 * std::cos(phase), 1e-5) << flagged;
    }
}

TEST_F(Pero, RawRecords)
{
    param::fileffo = "test.raw";
    ASSERT_TRUE(write_to_scratch(file("a.raw", "# h k l F s\n1 2 3\n45.0 0.5\n1 2 3 45.0 0.5 7 8\n"
                                                "1.0 -2.0 3.0, 10 1\n0.5 0 0 20 2\n1 2 3\n")));
    read_raw_file();
    ASSERT_EQ(coord.NREF, 4);
    EXPECT_EQ(coord.NISO, 4);
    EXPECT_EQ(const_.NOBS, 4.0f);
    EXPECT_EQ(param::rdx[0], 1.0f);
    EXPECT_EQ(param::rdx[2], 3.0f);
    EXPECT_EQ(param::f2o[0], 2025.0f);
    EXPECT_EQ(param::sigf[0], 0.25f);
    EXPECT_EQ(param::rdx[7], -2.0f);
    EXPECT_EQ(param::rdx[9], 0.5f);
    EXPECT_EQ(param::f2o[3], 400.0f);
    EXPECT_EQ(param::sigf[3], 4.0f);
    EXPECT_EQ(param::f2c[3], 0.0f);

    reset_run_state();
    ASSERT_TRUE(write_to_scratch(file("b.raw", "0 0 1 10 1\n0 0 2 20 2\n")));
    read_raw_file();
    EXPECT_FLOAT_EQ(const_.REXP, 0.1f);
}

TEST_F(Pero, CommentFilter)
{
    ASSERT_TRUE(write_to_scratch(file("c.inp", "# a comment\nMy run\n> marked\n\n   \n1.0 2.0 # cell\r\n"
                                                "  # indented\n" + std::string(300, 'x') + "\n")));
    ASSERT_EQ(param::scratch.size(), 4u);
    EXPECT_EQ(param::scratch[0], "My run");
    EXPECT_EQ(param::scratch[1], "1.0 2.0 ");
    EXPECT_EQ(param::scratch[2], "  ");
    // Long lines are kept whole.
    EXPECT_EQ(param::scratch[3], std::string(300, 'x'));
    EXPECT_FALSE(write_to_scratch(dir_ + "/nothing"));
}

TEST(ResultNames, ExtensionOfTheLastComponentOnly)
{
    struct Case {
        const char* name;
        const char* base;
        int ftype;
    };
    const Case cases[] = {
        {"data.ffo", "data.", 0},         {"data.hkl", "data.", 1},     {"x.HKL", "x.", 1},
        {"x.h5", "x.", 1},                {"obs/run1.raw", "obs/run1.", 2}, {"x.R01", "x.", 2},
        {"x.dat", "x.", 0},               {"x.", "x.", 0},
        // No "." anywhere: the results are default.* in the working folder.
        {"hkl", "default.", 0},           {"data", "default.", 0},       {"obs/data", "default.", 0},
        // A "." only in a folder's name: the results stay beside the data.
        {"dir.old/sample", "dir.old/sample.", 0}, {"old.runs/file", "old.runs/file.", 0},
        {"run.2/data", "run.2/data.", 0}, {"./data", "./data.", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base_name(c.name), c.base) << c.name;
        EXPECT_EQ(ftype_of(c.name), c.ftype) << c.name;
    }
}

TEST_F(Pero, SettingsFileReadsBack)
{
    param::title = "Round trip";
    const float cell[6] = {7.5f, 8.25f, 9.125f, 90, 101.5f, 90};
    for (int i = 0; i < 6; ++i)
        const_.CELL[i] = cell[i];
    symop.NSG = 14, symop.NSET = 2, coord.NX = 32, coord.NY = 24, coord.NZ = 40;
    check.IRAD = 1;
    coord.NSPEC = 2;
    param::aname2 = {"Fe3+ ", "O    "};
    param::at = {0, 4, 0, 12.5f};
    param::fileffo = file("obs.raw", "1 0 0 5 1\n");
    const_.WL = 0.7093f, check.INTKIND = 1, const_.LAMBDA = 0.005f, const_.TADJ = 0.25f;
    symop.SCIO = 500, coord.NGSW = 0, regl.DDMAX = 0.002f, regl.SIGV = 1.5f, regl.SIGP = 0.05f;
    regl.SIGB = 2, coord.MAXIT = 300;
    param::fileinp = dir_ + "/saved.inp";
    save_setting_file();
    const consttag c0 = const_;
    const symoptag s0 = symop;
    const coordtag k0 = coord;
    const regltag r0 = regl;
    const std::string ffo = param::fileffo;

    reset_run_state();
    param::fileinp = dir_ + "/saved.inp";
    ASSERT_TRUE(write_to_scratch(param::fileinp));
    read_inp_file();
    EXPECT_EQ(param::title.substr(0, 10), "Round trip");
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(const_.CELL[i], c0.CELL[i]);
    EXPECT_EQ(symop.NSG, 14);
    EXPECT_EQ(symop.NSET, 2);
    EXPECT_EQ(coord.NX, 32);
    EXPECT_EQ(coord.NZ, 40);
    EXPECT_EQ(check.IRAD, 1);
    ASSERT_EQ(coord.NSPEC, 2);
    EXPECT_EQ(param::aname2[0], "Fe3+ ");
    EXPECT_EQ(param::aname2[1], "O    ");
    EXPECT_FLOAT_EQ(param::at[3], 12.5f);
    EXPECT_EQ(param::fileffo, ffo);
    EXPECT_EQ(check.FTYPE, 2);
    EXPECT_FLOAT_EQ(const_.WL, c0.WL);
    EXPECT_EQ(check.INTKIND, 1);
    EXPECT_FLOAT_EQ(const_.LAMBDA, c0.LAMBDA);
    EXPECT_FLOAT_EQ(const_.TADJ, c0.TADJ);
    EXPECT_EQ(symop.SCIO, s0.SCIO);
    EXPECT_EQ(coord.NGSW, 1);  // raw data are never grouped
    EXPECT_FLOAT_EQ(regl.DDMAX, r0.DDMAX);
    EXPECT_FLOAT_EQ(regl.SIGB, r0.SIGB);
    EXPECT_EQ(coord.MAXIT, k0.MAXIT);
}

TEST_F(Pero, SettingsItemsNineToSixteenMayBeMissing)
{
    const std::string raw = file("d.raw", "1 0 0 5 1\n");
    param::fileinp = file("short.inp", "Title\n5 5 5\n90 90 90\n2 1 8 8 8\n0\n1\n'Si' 2\n" + raw + "\n1.54\n0\n0.004\n");
    ASSERT_TRUE(write_to_scratch(param::fileinp));
    const_.LAMBDA = 0.001f;
    const_.TADJ = 0.5f;
    coord.NGSW = 1;
    symop.SCIO = 1000;
    read_inp_file();
    EXPECT_FLOAT_EQ(const_.CELL[2], 5.0f);  // the cell read over two lines
    EXPECT_FLOAT_EQ(const_.CELL[5], 90.0f);
    EXPECT_EQ(param::aname2[0], "Si   ");
    EXPECT_FLOAT_EQ(param::at[1], 2.0f);
    EXPECT_FLOAT_EQ(const_.LAMBDA, 0.004f);
    EXPECT_FLOAT_EQ(const_.TADJ, 0.5f);
    EXPECT_EQ(symop.SCIO, 1000);
    EXPECT_EQ(coord.MAXIT, 0);
}

// A P -1 problem small enough to iterate in the test.
void small_problem(int seed)
{
    reset_run_state();
    param::filespg = kData + "spgra.dat";
    symop.NSG = 2, symop.NSET = 1;
    coord.NX = coord.NY = coord.NZ = 10;
    testing::internal::CaptureStdout();
    rdspg(0);
    rdspg(1);
    testing::internal::GetCapturedStdout();
    const float cell[6] = {5, 6, 7, 80, 85, 95};
    for (int i = 0; i < 6; ++i)
        const_.CELL[i] = cell[i];
    const_.F000 = 40;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> amp(1, 20);
    coord.NREF = 0;
    for (int h = 0; h <= 3; ++h)
        for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l) {
                if (h == 0 && (k < 0 || (k == 0 && l <= 0)))
                    continue;
                const float fo = amp(rng);
                param::rdx.insert(param::rdx.end(), {float(h), float(k), float(l)});
                param::f2o.push_back(fo * fo);
                param::sigf.push_back((0.05f * fo + 0.2f) * (0.05f * fo + 0.2f));
                ++coord.NREF;
            }
    const size_t n = param::f2o.size();
    param::f2c.assign(n, 0), param::fx.assign(n, 0), param::er.assign(n, 0);
    coord.NISO = coord.NREF;
    const_.NOBS = float(coord.NREF);
    const_.REXP = 0.0001f;
    regl.SCALE = 1;
    coord.NGSW = 1;
    coord.MAXIT = 25;
    const_.LAMBDA = 0.02f;
    testing::internal::CaptureStdout();
    mkasymu();
    mkphase();
    double w = 0;
    for (int i = 0; i < coord.NISO; ++i)
        w += param::f2o[i] / param::sigf[i];
    const_.WSUMISO = float(w);
    calc_con();
    const_.CONPREV = const_.CON;
    testing::internal::GetCapturedStdout();
}

TEST_F(Pero, IterationDoesNotDependOnTheThreadCount)
{
    std::vector<float> rho[2], f2c[2];
    float con[2];
    for (int run = 0; run < 2; ++run) {
        set_thread_count(run == 0 ? 1 : 3);
        small_problem(7);
        param::listing = std::tmpfile();
        testing::internal::CaptureStdout();
        maxent();
        testing::internal::GetCapturedStdout();
        std::fclose(param::listing);
        param::listing = nullptr;
        for (int k = 0; k < coord.NASYM; ++k)
            rho[run].push_back(param::rdm[2 * k]);
        f2c[run] = param::f2c;
        con[run] = const_.CON;
    }
    set_thread_count(0);
    EXPECT_EQ(rho[0], rho[1]);
    EXPECT_EQ(f2c[0], f2c[1]);
    EXPECT_EQ(con[0], con[1]);
    // The intensities of the one-sweep update are those of the density left.
    std::vector<float> fused = param::f2c;
    calc_con();
    for (size_t j = 0; j < fused.size(); ++j)
        EXPECT_NEAR(fused[j], param::f2c[j], 1e-4 * const_.F000) << j;
}

// Where the table would pass its memory budget, the columns are computed in
// every pass: the same numbers as from the table.
TEST_F(Pero, ColumnsComputedInEachPassAgreeWithTheTable)
{
    std::vector<float> rho[2], f2c[2];
    float con[2], wrf[2];
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            ASSERT_EQ(setenv("PERO_TABLE_MB", "0", 1), 0);
        }
        set_thread_count(2);
        small_problem(11);
        EXPECT_EQ(table_in_memory(), run == 0);
        param::listing = std::tmpfile();
        testing::internal::CaptureStdout();
        maxent();
        testing::internal::GetCapturedStdout();
        std::fclose(param::listing);
        param::listing = nullptr;
        for (int k = 0; k < coord.NASYM; ++k)
            rho[run].push_back(param::rdm[2 * k]);
        f2c[run] = param::f2c;
        con[run] = const_.CON;
        wrf[run] = const_.WRF;
    }
    unsetenv("PERO_TABLE_MB");
    set_thread_count(0);
    EXPECT_LT(con[0], 100.0f);  // the run did move from the prior
    EXPECT_EQ(con[0], con[1]);
    EXPECT_EQ(wrf[0], wrf[1]);
    EXPECT_EQ(rho[0], rho[1]);
    EXPECT_EQ(f2c[0], f2c[1]);
}

// A table over its budget is reported with both sizes in a unit that shows
// them: a number from 1 to below 1024 of bytes, kB, MB or GB, or 0.
TEST_F(Pero, TableOverItsBudgetIsReportedInAReadableUnit)
{
    struct Case {
        const char* budget_mb;
        int nref, grid;
        const char *table_unit, *budget_text;
    };
    const Case cases[] = {
        {"0", 10, 10, "kB", "0 bytes"},
        {"1", 1000, 10, "MB", "1.00 MB"},
        {"1024", 1000000, 20, "GB", "1.00 GB"},
    };
    const std::regex line(" The table W_jk would take ([0-9.]+) (bytes|kB|MB|GB), more than the (.+) it may use: "
                          "its columns are computed in every pass\\.\n");
    for (const auto& c : cases) {
        load(2, 1, c.grid, c.grid, c.grid);
        for (int i = 0; i < 6; ++i)
            const_.CELL[i] = i < 3 ? 5.0f : 90.0f;
        const_.F000 = 10;
        coord.NREF = c.nref;
        ASSERT_EQ(setenv("PERO_TABLE_MB", c.budget_mb, 1), 0);
        testing::internal::CaptureStdout();
        mkasymu();
        const std::string out = testing::internal::GetCapturedStdout();
        unsetenv("PERO_TABLE_MB");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, line)) << out;
        const double shown = std::stod(m[1]);
        const double unit = m[2] == "kB" ? 1024.0 : m[2] == "MB" ? 1048576.0 : 1073741824.0;
        const double bytes = 4.0 * c.nref * coord.NASYM;
        EXPECT_EQ(m[2], c.table_unit) << out;
        EXPECT_GE(shown, 1.0) << out;
        EXPECT_LT(shown, 1024.0) << out;
        EXPECT_NEAR(shown * unit, bytes, 0.005 * unit) << out;
        EXPECT_EQ(m[3], c.budget_text) << out;
        EXPECT_FALSE(table_in_memory());
    }
}

TEST_F(Pero, DensityTotalAndRFactorOfThePrior)
{
    small_problem(3);
    EXPECT_NEAR(const_.WRF, 1.0f, 1e-5);
    double want = 0;
    for (int i = 0; i < coord.NISO; ++i)
        want += double(param::f2o[i]) / param::sigf[i];
    EXPECT_NEAR(const_.CON, want / coord.NISO, 1e-5 * want / coord.NISO);
    param::listing = std::tmpfile();
    testing::internal::CaptureStdout();
    maxent();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" Cycle #     1\n   C = "), std::string::npos) << out;
    double total = 0;
    for (int k = 0; k < coord.NASYM; ++k) {
        EXPECT_GE(param::rdm[2 * k], 0.0f);
        total += param::rdm[2 * k] * const_.NGEN / param::rdm[2 * k + 1];
    }
    EXPECT_NEAR(total * const_.DV, const_.F000, 1e-5 * const_.F000);
    EXPECT_LT(const_.WRF, 1.0f);
}

// Loads a crystal's own group (the readers work between the two loads).
void crystal_group(int nsg, int nset)
{
    param::filespg = kData + "spgra.dat";
    param::fileasf = kData + "asfdc.dat";
    symop.NSG = nsg;
    symop.NSET = nset;
    coord.NX = coord.NY = coord.NZ = 12;
    testing::internal::CaptureStdout();
    rdspg(0);
    testing::internal::GetCapturedStdout();
}

TEST_F(Pero, StructureFactorFileRecords)
{
    crystal_group(2, 1);
    param::fileffo = "t.ffo";
    symop.SCIO = 1000;
    // Io 3, 0, 7, 2, 0: the records with Io = 0 are set aside wherever they
    // stand, the others are the reflections in file order.
    ASSERT_TRUE(write_to_scratch(file("a.ffo", "> h k l FWHM |F|^2 d 2-th Area I/I0 Io\n"
                                               "1 0 0 0.1 400 5.0 17.7 10 100 3\n"
                                               "2.0 3.0 -1.0 0.1 50 2.5 35 1 10 0\n"
                                               "0 1 0 0.1 300 4.0 22 10 80\n7\n"
                                               "0 0 1 0.2 200 3.0 29 10 60 2\n"
                                               "1 1 1 0.2 10 2.0 45 1 5 0\n")));
    read_ffo_file();
    ASSERT_EQ(coord.NREF, 3);
    EXPECT_EQ(coord.NSKIP, 2);
    EXPECT_EQ(coord.NISO, 3);
    EXPECT_EQ(param::f2o[1], 300.0f);
    EXPECT_EQ(param::par[6 * 1 + 5], 7.0f);
    EXPECT_EQ(param::f2o[2], 200.0f);
    ASSERT_EQ(param::unused_records.size(), 20u);
    EXPECT_EQ(param::unused_records[0], 2.0f);
    EXPECT_EQ(param::unused_records[10 + 4], 10.0f);
    // sigma = 0.5 sqrt(|F|^2 / (SCIO Io)).
    EXPECT_FLOAT_EQ(param::sigf[0], 0.25f * 400 / (1000 * 3));
    EXPECT_FLOAT_EQ(const_.REXP, std::sqrt(3.0f / (4000.0f * (3 + 7 + 2))));
    EXPECT_EQ(param::neqv[0], 2);  // P -1: h and -h
    EXPECT_EQ(param::isort[2], 2);

    // One reflection of |F|^2 400 and Io 1: sigf 0.1, Rexp sqrt(1/4000).
    reset_run_state();
    param::fileffo = "t.ffo";
    symop.SCIO = 1000;
    symop.NSYM = 1, symop.IROT[0][0][0] = symop.IROT[0][1][1] = symop.IROT[0][2][2] = 1;
    ASSERT_TRUE(write_to_scratch(file("b.ffo", "# heading\n1 2 3 0.1 400 2 40 1 1 1\n")));
    read_ffo_file();
    EXPECT_FLOAT_EQ(param::sigf[0], 0.1f);
    EXPECT_FLOAT_EQ(const_.REXP, std::sqrt(1.0f / 4000));

    // Multiplicity x |F|^2: the variance is divided by the multiplicity as
    // the intensity is, so f2o / sigf and Rexp stay those of the file.
    reset_run_state();
    crystal_group(2, 1);
    param::fileffo = "t.ffo";
    symop.SCIO = 1000;
    check.INTKIND = 1;
    ASSERT_TRUE(write_to_scratch(file("c.ffo", "#\n1 2 3 0.1 400 2 40 1 1 1\n")));
    read_ffo_file();
    EXPECT_FLOAT_EQ(param::f2o[0], 200.0f);
    EXPECT_FLOAT_EQ(param::sigf[0], 0.1f / 2);
    EXPECT_FLOAT_EQ(param::f2o[0] / param::sigf[0], 4000.0f);

    // Indices with decimals are rounded, with a warning past 0.01.
    reset_run_state();
    crystal_group(2, 1);
    param::fileffo = "t.ffo";
    symop.SCIO = 1000;
    ASSERT_TRUE(write_to_scratch(file("d.ffo", "#\n1.5 -2.5 3.004 0.1 400 2 40 1 1 1\n")));
    testing::internal::CaptureStdout();
    read_ffo_file();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(param::rdx[0], 2.0f);
    EXPECT_EQ(param::rdx[1], -3.0f);  // halves away from zero
    EXPECT_EQ(param::rdx[2], 3.0f);
    EXPECT_NE(out.find("WARNING: 2 indices of file t.ffo are more than 0.01 from a whole number"), std::string::npos)
        << out;
}

TEST_F(Pero, ReflectionFileRecords)
{
    crystal_group(221, 1);
    param::fileffo = "t.hkl";
    const float cell[6] = {10, 10, 10, 90, 90, 90};
    std::copy(cell, cell + 6, const_.CELL);
    const_.WL = 1.54f;
    ASSERT_TRUE(write_to_scratch(file("a.hkl", "1 0 0 11.5 5\n1 1 0 2 0\n1 1 1 3 -1\n2 0 0 4.25 7\n")));
    read_extra_file();
    ASSERT_EQ(coord.NREF, 2);
    EXPECT_EQ(coord.NSKIP, 2);
    EXPECT_EQ(param::rdx[3], 2.0f);
    EXPECT_EQ(param::par[0], 11.5f);
    EXPECT_EQ(param::par[6], 4.25f);
    EXPECT_FLOAT_EQ(param::par[1], 10.0f);
    EXPECT_FLOAT_EQ(param::par[7], 5.0f);
    EXPECT_NEAR(param::par[2], 2 * std::asin(1.54 / 20) * 180 / M_PI, 1e-4);
    EXPECT_EQ(param::neqv[0], 6);
    EXPECT_EQ(param::ieps[0], 8);

    // Multiplicity x |F|^2: f2o 60 / 6 = 10, and the variance is taken from 10.
    reset_run_state();
    crystal_group(221, 1);
    std::copy(cell, cell + 6, const_.CELL);
    param::fileffo = "t.hkl";
    check.INTKIND = 1;
    regl.SIGV = 2, regl.SIGP = 0.5f, regl.SIGB = 3;
    ASSERT_TRUE(write_to_scratch(file("b.hkl", "1 0 0 0 60\n")));
    read_extra_file();
    hkl_weights();
    EXPECT_FLOAT_EQ(param::f2o[0], 10.0f);
    EXPECT_FLOAT_EQ(param::sigf[0], 4 * (0.5f * 10 + 13.0f / 10));
    EXPECT_FLOAT_EQ(const_.REXP, std::sqrt(param::sigf[0] / 10));
}

TEST_F(Pero, WilsonShellCounts)
{
    const int cases[][2] = {{0, 6}, {100, 6}, {119, 6}, {120, 7}, {1000, 14}, {10000, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(wilson_shells(c[0]), c[1]) << c[0];
}

// d-spacings in file order and the grouping of the rows they make.
struct GroupingCase {
    std::vector<float> d;
    std::vector<int> isort;  // new row of each file row
    std::vector<int> ngrp;
};

TEST_F(Pero, GroupingOfOverlappedReflections)
{
    const GroupingCase cases[] = {
        // I1 G1 G1 I2 G2 G2 G2.
        {{5.0f, 4.0f, 4.0f, 3.0f, 2.0f, 2.0f, 2.0f}, {0, 2, 3, 1, 4, 5, 6}, {2, 3}},
        // A difference of exactly DDMAX joins.
        {{3.0f, 2.5f, 2.5f - 0.0625f, 2.0f}, {0, 2, 3, 1}, {2}},
        // A chain: neighbours within DDMAX, first and last further apart.
        {{3.0f, 2.5f, 2.5f - 0.05f, 2.5f - 0.1f, 1.0f}, {0, 2, 3, 4, 1}, {3}},
        // Rising d: a pair is joined by its distance, not by its order.
        {{1.0f, 2.0f, 3.0f, 4.0f}, {0, 1, 2, 3}, {}},
        {{1.0f, 2.0f, 2.0f + 0.0625f, 3.0f}, {0, 2, 3, 1}, {2}},
        // Only the last two.
        {{3.0f, 2.0f, 1.0f, 1.0f}, {0, 1, 2, 3}, {2}},
        {{3.0f}, {0}, {}},
    };
    for (const auto& c : cases) {
        reset_run_state();
        const size_t n = c.d.size();
        coord.NREF = static_cast<int>(n);
        regl.DDMAX = 0.0625f;
        coord.NGSW = 0;
        check.FTYPE = 1;
        param::par.assign(6 * n, 0.0f);
        param::rdx.assign(3 * n, 0.0f);
        param::f2o.assign(n, 0.0f);
        param::sigf.assign(n, 1.0f);
        param::neqv.assign(n, 1);
        param::ieps.assign(n, 1);
        param::isort.assign(n, 0);
        for (size_t e = 0; e < n; ++e) {
            param::par[6 * e + 1] = c.d[e];
            param::rdx[3 * e] = static_cast<float>(e);  // marks the file row
        }
        check_overlap();
        EXPECT_EQ(param::isort, c.isort) << c.d[0];
        EXPECT_EQ(param::ngrp, c.ngrp) << c.d[0];
        const int groups = static_cast<int>(c.ngrp.size());
        EXPECT_EQ(coord.NGROUP, groups);
        int members = 0;
        for (int g : c.ngrp)
            members += g;
        EXPECT_EQ(coord.NISO, static_cast<int>(n) - members);
        EXPECT_EQ(const_.NOBS, groups ? coord.NISO + groups : static_cast<float>(n));
        EXPECT_EQ(coord.NGSW, groups ? 0 : 1);
        for (size_t e = 0; e < n; ++e)
            EXPECT_EQ(param::rdx[3 * static_cast<size_t>(c.isort[e])], static_cast<float>(e));
    }
}

TEST_F(Pero, GroupValues)
{
    struct Case {
        int ftype;
        float f2o[2], sigf[2], io[2];
        int m[2];
        float g2o, sigg;
    };
    const Case cases[] = {
        {1, {4, 16}, {1, 9}, {0, 0}, {1, 3}, std::sqrt(13.0f), 4.0f},
        {1, {9, 9}, {1, 1}, {0, 0}, {2, 6}, 3.0f, 1.0f},
        {0, {4, 16}, {1, 9}, {1, 3}, {1, 3}, std::sqrt(13.0f), 13.0f / 8000},
    };
    for (const auto& c : cases) {
        reset_run_state();
        coord.NREF = 2;
        regl.DDMAX = 0.01f;
        symop.SCIO = 1000;
        check.FTYPE = c.ftype;
        param::par = {0, 2, 0, 0, 0, c.io[0], 0, 2, 0, 0, 0, c.io[1]};
        param::rdx.assign(6, 0.0f);
        param::f2o = {c.f2o[0], c.f2o[1]};
        param::sigf = {c.sigf[0], c.sigf[1]};
        param::neqv = {c.m[0], c.m[1]};
        param::ieps = {1, 1};
        param::isort = {0, 0};
        check_overlap();
        ASSERT_EQ(coord.NGROUP, 1);
        EXPECT_FLOAT_EQ(param::g2o[0], c.g2o);
        EXPECT_FLOAT_EQ(param::sigg[0], c.sigg);
    }
}

TEST_F(Pero, WideSettingsReadBack)
{
    param::title = "Wide";
    const float cell[6] = {1234.5f, 8.25f, 99999.5f, 90, 101.5f, 90};
    std::copy(cell, cell + 6, const_.CELL);
    symop.NSG = 2, symop.NSET = 1, coord.NX = 12000, coord.NY = 99999, coord.NZ = 8;
    param::fileffo = file("obs.raw", "1 0 0 5 1\n");
    const_.LAMBDA = 123456.5f;
    coord.MAXIT = 1234567;
    param::fileinp = dir_ + "/wide.inp";
    save_setting_file();
    reset_run_state();
    param::fileinp = dir_ + "/wide.inp";
    ASSERT_TRUE(write_to_scratch(param::fileinp));
    read_inp_file();
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(const_.CELL[i], cell[i]) << i;
    EXPECT_EQ(coord.NX, 12000);
    EXPECT_EQ(coord.NY, 99999);
    EXPECT_EQ(coord.NZ, 8);
    EXPECT_FLOAT_EQ(const_.LAMBDA, 123456.5f);
    EXPECT_EQ(coord.MAXIT, 1234567);
}

TEST_F(Pero, NeutronF000WithANegativeScatteringLength)
{
    // b_c(Ti) = -3.438 fm, b_c(O) = 5.803 fm: F(000) is |sum n b|, and the
    // summary says why.
    const float cases[][3] = {{2, 4, 2 * -3.438f + 4 * 5.803f}, {4, 1, 4 * 3.438f - 5.803f}};
    for (const auto& c : cases) {
        reset_run_state();
        param::fileasf = kData + "asfdc.dat";
        check.IRAD = 1;
        coord.NSPEC = 2;
        param::aname2 = {"Ti   ", "O    "};
        param::at = {0, c[0], 0, c[1]};
        param::aa.assign(8, 0), param::bb.assign(8, 0), param::ccc.assign(2, 0);
        testing::internal::CaptureStdout();
        precalc();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(const_.F000, c[2], 1e-3) << c[0];
        EXPECT_NE(out.find("F(000) is the modulus of the sum of all b_c"), std::string::npos) << out;
        // The listing head says it too, below the same total line.
        param::listing = std::tmpfile();
        ASSERT_NE(param::listing, nullptr);
        writedoc1();
        std::rewind(param::listing);
        std::string listing;
        for (int ch; (ch = std::fgetc(param::listing)) != EOF;)
            listing += static_cast<char>(ch);
        std::fclose(param::listing);
        param::listing = nullptr;
        const std::string total = "   Sum of positive b_c =" + fmt_f(c[2], 10, 3) + "\n";
        const size_t at = out.find(total);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string explanation = out.substr(at);
        EXPECT_NE(listing.find(explanation), std::string::npos) << listing;
    }
}

TEST(SettingsLines, TextsTheFilterWouldDrop)
{
    struct Case {
        const char* text;
        bool fault;
    };
    const Case cases[] = {{"My run", false}, {"  indented", false}, {"", true},     {"   ", true},
                          {"# run", true},   {"> run", true},       {"a # b", true}, {"a > b", false}};
    for (const auto& c : cases)
        EXPECT_EQ(!settings_line_fault(c.text).empty(), c.fault) << c.text;
}

// --- the program ---------------------------------------------------------

struct ProgramRun {
    int status;
    std::string out;
};

// PERO run in dir; standard input is `answers` (nothing when empty). With
// `file_size_limit` the run meets that limit on the size of each file it
// writes (as under ulimit -f), with the signal the system sends for it at its
// default action, as a shell starts a program.
ProgramRun run_pero(const std::string& dir, const std::string& args, const std::string& env = "",
                    const std::string& answers = "", rlim_t file_size_limit = RLIM_INFINITY)
{
    std::string input = "/dev/null";
    if (!answers.empty()) {
        input = dir + "/answers.txt";
        std::ofstream(input) << answers;
    }
    const std::string cmd = "cd '" + dir + "' && " + env + " timeout 120 '" + PERO_EXE + "' " + args + " <'" +
                            input + "' 2>&1";
    ProgramRun r{-1, ""};
    int out[2];
    if (pipe(out) != 0)
        return r;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit lim{file_size_limit, file_size_limit};
        if (file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &lim) != 0)
            _exit(126);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            r.out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int st = 0;
    while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The whole content of a file ("" when it cannot be read).
std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string settings(const std::string& grid, const std::string& species, const std::string& data,
                     const std::string& radiation = "0", const std::string& tail = "0\n0.01\n0\n1000\n1\n0.00001\n1 0.1 0\n5\n")
{
    return "Hostile\n5.1 6.2 5.7 90 95 90\n" + grid + "\n" + radiation + "\n1\n" + species + "\n" + data +
           "\n1.54\n" + tail;
}

TEST_F(Pero, HostileInputsEndWithTheirFramedMessage)
{
    const std::string good = "1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n";
    file("ok.raw", good);
    file("empty.raw", "# nothing but comments\n\n");
    file("nan.raw", "1 0 0 10 1\n0 1 0 NaN 1\n");
    file("zero.raw", "1 0 0 10 1\n0 1 0 8 0\n");
    file("data.ffo", good);
    file("data.hkl", "1 0 0 10 1\n0 x 0 8 1\n");
    file("ok.hkl", "1 0 0 10 1\n0 1 0 8 1\n");
    file("ok.ffo", "#\n1 0 0 0.1 100 5.7 15 1 1 1\n");
    file("zero.ffo", "#\n1 0 0 0.1 100 5.7 15 1 1 0\n");
    file("io.ffo", "#\n1 0 0 0.1 100 5.7 15 1 1 1\n0 1 0 0.1 100 5.7 15 1 1 -1\n");
    file("idx.ffo", "#\n1e30 0 0 0.1 100 5.7 15 1 1 0\n");
    file("idx.raw", "1 0 0 10 1\n0.5 -2e4 0 8 1\n");
    file("f0.ffo", "#\n1 0 0 0.1 0 5.7 15 1 1 1\n");
    file("x.out", good);
    ASSERT_EQ(mkdir((dir_ + "/runs").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/data.raw").c_str(), 0755), 0);
    // A name whose length does not fit the 16 bits that hold it.
    const std::string long_name = std::string(40000, 'n') + ".inp";
    // Where the stop comes after the listing is opened, the listing (which
    // replaces the one of an earlier run) ends with the console's framed
    // line; a stop before it leaves the earlier listing as it was.
    enum At { before_listing, after_head, before_head };  // where the run stops
    struct Case {
        const char* name;
        std::string text;  // the settings file, empty for none
        const char* message;
        const char* listing = nullptr;  // the listing of the run's data, null where none applies
        At at = before_listing;
    };
    const Case cases[] = {
        {"missing.inp", "", "File missing.inp not found"},
        {long_name.c_str(), "", "can not be read (File name too long)"},
        {"runs", "", "File runs can not be read (it is a directory)"},
        {"dirdata.inp", settings("14 1 8 8 8", "Cu 4", "data.raw"), "File data.raw can not be read (it is a directory)", "data.out"},
        {"noref.inp", settings("14 1 8 8 8", "Cu 4", "empty.raw"), "No usable reflections in file empty.raw", "empty.out", after_head},
        {"grid0.inp", settings("14 1 0 8 8", "Cu 4", "ok.raw"), "every number of pixels must be positive", "ok.out", after_head},
        {"misfit.inp", settings("75 1 8 6 8", "Cu 4", "ok.raw"), "does not fit the Patterson group", "ok.out", after_head},
        {"nan.inp", settings("14 1 8 8 8", "Cu 4", "nan.raw"), "I/O syntax error, file: nan.raw", "nan.out", after_head},
        {"zero.inp", settings("14 1 8 8 8", "Cu 4", "zero.raw"), "The standard deviation of record 2 of file zero.raw is not positive", "zero.out", after_head},
        {"cut.inp", "Cut short\n5 5 5 90 90 90\n14 1 8 8 8\n0\n", "I/O syntax error, file: cut.inp"},
        {"letter.inp", "Letter\n5 5 x 90 90 90\n", "I/O syntax error, file: letter.inp"},
        {"late.inp", settings("14 1 8 8 8", "Cu 4", "ok.raw", "0", "0\n0.01\nabc\n"), "I/O syntax error, file: late.inp", "ok.out"},
        {"species.inp", settings("14 1 8 8 8", "Zz 4", "ok.raw"), "The species Zz is not in", "ok.out", before_head},
        {"irad.inp", settings("14 1 8 8 8", "Cu 4", "ok.raw", "2"), "radiation code 2 is neither 0", "ok.out"},
        {"nodata.inp", settings("14 1 8 8 8", "Cu 4", "gone.raw"), "File gone.raw not found", "gone.out"},
        {"group.inp", settings("231 1 8 8 8", "Cu 4", "ok.raw"), "Can not find your space group selection.", "ok.out", after_head},
        {"ffo.inp", settings("14 1 8 8 8", "Cu 4", "data.ffo"), "The d-spacing of record 1 of file data.ffo is not positive", "data.out", after_head},
        {"hkl.inp", settings("14 1 8 8 8", "Cu 4", "data.hkl"), "I/O syntax error, file: data.hkl", "data.out", after_head},
        {"io.inp", settings("14 1 8 8 8", "Cu 4", "io.ffo"), "The observed intensity Io of record 2 of file io.ffo is negative", "io.out", after_head},
        {"idx.inp", settings("14 1 8 8 8", "Cu 4", "idx.ffo"), "The indices of record 1 of file idx.ffo lie beyond 9999", "idx.out", after_head},
        {"idxraw.inp", settings("14 1 8 8 8", "Cu 4", "idx.raw"), "The indices of record 2 of file idx.raw lie beyond 9999", "idx.out", after_head},
        {"f0.inp", settings("14 1 8 8 8", "Cu 4", "f0.ffo"), "|F|^2 of record 1 of file f0.ffo is not positive", "f0.out", after_head},
        {"scio.inp", settings("14 1 8 8 8", "Cu 4", "ok.ffo", "0", "0\n0.01\n0\n0\n1\n"), "The coefficient SCIO = 0 is not positive", "ok.out", after_head},
        {"noffo.inp", settings("14 1 8 8 8", "Cu 4", "zero.ffo"), "No usable reflections in file zero.ffo", "zero.out", after_head},
        {"v0.inp", settings("14 1 8 8 8", "Cu 4", "ok.hkl", "0", "0\n0.01\n0\n1000\n1\n0.00001\n0 0.1 0\n"),
         "The variance of reflection 1 of file ok.hkl from v, p and b is not a positive finite number", "ok.out", after_head},
        {"x.inp", settings("14 1 8 8 8", "Cu 4", "x.out"), "The result file x.out would replace the input file x.out"},
        {"ok.out", settings("14 1 8 8 8", "Cu 4", "ok.raw"), "The result file ok.out would replace the input file ok.out"},
        {"ngsw.inp", settings("14 1 8 8 8", "Cu 4", "ok.raw", "0", "0\n0.01\n0\n1000\n2\n"), "NGSW 2 is neither 0 nor 1", "ok.out"},
        {"noatoms.inp", settings("14 1 8 8 8", "Cu 0", "ok.raw"), "F(000) = 0.000 is not positive", "ok.out", before_head},
    };
    const std::string earlier = "The listing of an earlier run\n";
    for (const auto& c : cases) {
        if (!c.text.empty())
            file(c.name, c.text);
        if (c.listing != nullptr)
            file(c.listing, earlier);
        const ProgramRun r = run_pero(dir_, c.name);
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
        const size_t frame = r.out.find("\n\n !!!!! ERROR : ");
        ASSERT_NE(frame, std::string::npos) << c.name << "\n" << r.out;
        const std::string line = r.out.substr(frame + 2, r.out.find('\n', frame + 2) - frame - 2);
        EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line.substr(0, 200);
        EXPECT_EQ(line.substr(line.size() - 6), " !!!!!") << c.name;
        EXPECT_EQ(r.out.substr(r.out.size() - 5), "\n\n\n \n") << c.name;
        if (c.listing == nullptr)
            continue;
        const std::string listing = bytes_of(dir_ + "/" + c.listing);
        if (c.at == before_listing) {
            EXPECT_EQ(listing, earlier) << c.name << ": the listing of before was replaced";
            continue;
        }
        // Set apart from the run's lines by an empty line; before the head
        // (a species the table does not hold, no atoms) the line is all
        // there is.
        const std::string last = "\n" + line + "\n";
        if (listing.size() < last.size()) {
            ADD_FAILURE() << c.name << ": the listing is\n" << listing;
            continue;
        }
        EXPECT_EQ(listing.substr(listing.size() - last.size()), last) << c.name << ": the listing ends\n"
                                                                       << listing.substr(listing.size() - last.size());
        const std::string before = listing.substr(0, listing.size() - last.size());
        if (c.at == before_head) {
            EXPECT_EQ(before, "") << c.name;
        } else {
            EXPECT_NE(before.find("Data and settings for MEP analysis"), std::string::npos) << c.name << "\n" << before;
            EXPECT_TRUE(!before.empty() && before.back() == '\n') << c.name;
        }
    }
    // The results never replaced the inputs.
    std::ifstream x(dir_ + "/x.out");
    std::stringstream kept;
    kept << x.rdbuf();
    EXPECT_EQ(kept.str(), good);
}

TEST_F(Pero, BrokenSpaceGroupFileIsNamed)
{
    struct Case {
        const char* entry;
        const char* message;
    };
    const Case cases[] = {
        {" 14  1  2  1 60   P 1 21/c 1\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\nx,y,z\n", "holds 1 to 48 operations, not 60"},
        {" 14  1 19  1  1   P 1 21/c 1\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\nx,y,z\n", "Laue-class code 19"},
        {" 14  1  2  1  1   P 1 21/c 1\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\nx y z\n", "line 3: the operation has no two commas"},
        {" 1x  1  2  1  1   P 1 21/c 1\n", "line 1: the header does not read"},
        {" 14  1  2  1  4   P 1 21/c 1\n 0 0 0 0 0 0 1 0 0 0 0 0 0 0\nx,y,z\n", "the entry is cut short"},
    };
    const std::string install = dir_ + "/install/";
    ASSERT_EQ(std::system(("mkdir -p '" + install + "' && cp '" + kData + "asfdc.dat' '" + install + "'").c_str()), 0);
    file("ok.raw", "1 0 0 10 1\n");
    file("run.inp", settings("14 1 8 8 8", "Cu 4", "ok.raw"));
    for (const auto& c : cases) {
        std::ofstream(install + "spgra.dat") << c.entry;
        const ProgramRun r = run_pero(dir_, "run.inp", "PERO='" + install + "'");
        EXPECT_EQ(r.status, 1) << c.entry;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" !!!!! ERROR : Space-group file " + install + "spgra.dat, line "), std::string::npos)
            << r.out;
    }
}

// A copy of the installation directory, so that a run that writes over its
// tables harms no one else's.
std::string copy_installation(const std::string& dir)
{
    const std::string install = dir + "/install/";
    const std::string cmd = "mkdir -p '" + install + "' && cp '" + kData + "asfdc.dat' '" + kData + "spgra.dat' '" +
                            install + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return install;
}

// A settings file saved from the dialogue never replaces what the run reads
// (nor a result that would replace it in turn): the name is asked again, and
// every input keeps its bytes. A data file whose results would replace an
// input is asked again as well.
TEST_F(Pero, DialogueAsksAgainForANameThatWouldReplaceAnInput)
{
    const std::string install = copy_installation(dir_);
    const std::string data = "1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n";
    file("victim.raw", data);
    file("other.rai", data);
    ASSERT_EQ(symlink("victim.raw", (dir_ + "/link.raw").c_str()), 0);
    const std::vector<std::string> inputs = {dir_ + "/victim.raw", dir_ + "/other.rai", install + "asfdc.dat",
                                             install + "spgra.dat"};
    std::vector<std::string> before;
    for (const std::string& f : inputs)
        before.push_back(bytes_of(f));
    struct Case {
        std::string data_answer;      // the first answer to the data-file question
        std::string settings_answer;  // the first answer to the settings-file question
        std::string message;
    };
    const Case cases[] = {
        {"victim.raw", "victim.raw", "The settings file victim.raw would replace the input file victim.raw"},
        {"victim.raw", "./victim.raw", "The settings file ./victim.raw would replace the input file victim.raw"},
        {"victim.raw", "'" + dir_ + "/victim.raw'", "would replace the input file victim.raw"},
        {"victim.raw", "link.raw", "The settings file link.raw would replace the input file victim.raw"},
        {"victim.raw", install + "asfdc.dat", "would replace the input file " + install + "asfdc.dat"},
        {"victim.raw", install + "spgra.dat", "would replace the input file " + install + "spgra.dat"},
        {"victim.raw", "victim.out", "The settings file victim.out would be replaced by the result file victim.out"},
        {"other.rai", "good.inp", "The result file other.rai would replace the input file other.rai"},
        {"victim.raw", "pipe.inp", "The output (pipe.inp) is not written: it is a named pipe"},
        {"victim.raw", "folder.inp", "The output (folder.inp) is not written: it is a folder"},
    };
    ASSERT_EQ(mkfifo((dir_ + "/pipe.inp").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir_ + "/folder.inp").c_str(), 0755), 0);
    for (const auto& c : cases) {
        std::remove((dir_ + "/good.inp").c_str());
        // The questions of a raw data file up to the data file, the rest up
        // to the settings file; a refused data file is followed by the good
        // one.
        const std::string head = "0\nDialogue run\n5.1 6.2 5.7 90 95 90\n2 1\n6 6 6\n0\n1\nCu 1\n" + c.data_answer + "\n" +
                                 (c.data_answer == "victim.raw" ? "" : "victim.raw\n") + "0\n0.01\n0\n0\n1\n" +
                                 c.settings_answer + "\n";
        // As the user of the fault report typed it: the iteration limit right
        // after the name. The name is asked again, so "5" is taken as the
        // name and the input ends before the limit.
        const std::string settings_again = c.settings_answer == "good.inp" ? "" : "good.inp\n";
        if (!settings_again.empty()) {
            const ProgramRun r = run_pero(dir_, "", "PERO='" + install + "'", head + "5\n");
            EXPECT_EQ(r.status, 1) << c.settings_answer << "\n" << r.out;
            EXPECT_NE(r.out.find(" " + c.message), std::string::npos) << c.settings_answer << "\n" << r.out;
            for (size_t i = 0; i < inputs.size(); ++i)
                EXPECT_EQ(bytes_of(inputs[i]), before[i]) << c.settings_answer << ": " << inputs[i];
        }
        // Answered with a name of its own, the run saves it and goes on.
        const ProgramRun r = run_pero(dir_, "", "PERO='" + install + "'", head + settings_again + "5\n");
        EXPECT_EQ(r.status, 0) << c.settings_answer << "\n" << r.out;
        EXPECT_NE(r.out.find(" " + c.message + ": type another name.\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("End of MEP analysis"), std::string::npos) << r.out;
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(bytes_of(inputs[i]), before[i]) << c.settings_answer << ": " << inputs[i];
        EXPECT_NE(bytes_of(dir_ + "/good.inp").find("\nvictim.raw\n"), std::string::npos) << c.settings_answer;
    }
    struct stat st {};
    EXPECT_TRUE(lstat((dir_ + "/pipe.inp").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(lstat((dir_ + "/folder.inp").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// In a settings-file run each result name the run will write is looked at
// before the long iteration: one that leads to an input (through a link or a
// second name) stops the run before anything is written, and so does a
// folder at the name of the overlap report once reflections were grouped
// (before the first cycle). A name the run never writes is passed by: the
// Wilson plot of *.raw data, the overlap report of data grouped without any
// overlap (another user's stale report may stand there).
TEST_F(Pero, EachResultTheRunWritesIsCheckedBeforeTheIteration)
{
    const std::string install = copy_installation(dir_);
    const std::string asf = bytes_of(install + "asfdc.dat"), spg = bytes_of(install + "spgra.dat");
    const std::string data = "1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n";
    // X-ray *.hkl data of a cubic crystal, grouped; (300) and (221) overlap.
    const std::string cubic = "1 0 0 10 100\n1 1 0 9 80\n1 1 1 8 70\n2 0 0 7 60\n2 1 0 6 50\n2 1 1 5 40\n"
                              "2 2 0 4 30\n3 0 0 3 20\n",
                      last = "3 1 0 2 15\n";
    const auto grouped = [](const std::string& hkl) {
        return "Groups\n4.1 4.1 4.1 90 90 90\n221 1 8 8 8\n0\n1\nCu 1\n" + hkl +
               "\n1.54\n0\n0.01\n0\n1000\n0\n0.00001\n1 0.1 0\n5\n";
    };
    enum Kind { soft, hard, folder };
    struct Case {
        const char* base;
        const char* name;  // a result name that something stands at
        Kind kind;
        std::string target;  // for a link: the file it leads to
        const char* stop;    // the framed error, or null where the run goes on
        int grouped = 0;     // 0 *.raw data; 1 cubic data grouped without overlaps, 2 with
    };
    const Case cases[] = {
        {"a", "a.out", soft, install + "asfdc.dat", "The result file a.out would replace the input file "},
        {"b", "b.out", hard, install + "spgra.dat", "The result file b.out would replace the input file "},
        {"c", "c.rai", soft, install + "asfdc.dat", "The result file c.rai would replace the input file "},
        {"d", "d.dlt", hard, dir_ + "/d.raw", "The result file d.dlt would replace the input file "},
        {"e", "e.wil", hard, dir_ + "/e.raw", nullptr},
        {"nov", "nov.ovr", folder, "", nullptr, 1},
        {"grp", "grp.ovr", folder, "", "The output (grp.ovr) is not written: it is a folder", 2},
    };
    for (const auto& c : cases) {
        const std::string base = c.base;
        if (c.grouped != 0) {
            // Without (221) no reflections overlap.
            file(base + ".hkl", cubic + (c.grouped == 1 ? "" : "2 2 1 3 25\n") + last);
            file(base + ".inp", grouped(base + ".hkl"));
        } else {
            file(base + ".raw", data);
            file(base + ".inp", settings("2 1 6 6 6", "Cu 1", base + ".raw"));
        }
        const std::string at = dir_ + "/" + c.name;
        if (c.kind == folder)
            ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
        else
            ASSERT_EQ(c.kind == hard ? ::link(c.target.c_str(), at.c_str()) : symlink(c.target.c_str(), at.c_str()), 0);
        const std::string kept = c.target.empty() ? "" : bytes_of(c.target);
        const ProgramRun r = run_pero(dir_, base + ".inp", "PERO='" + install + "'");
        if (c.stop != nullptr) {
            EXPECT_EQ(r.status, 1) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find(" !!!!! ERROR : " + std::string(c.stop)), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(" Cycle #"), std::string::npos) << c.name << ": the iteration ran";
        } else {
            EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
            EXPECT_NE(r.out.find("End of MEP analysis"), std::string::npos) << c.name;
        }
        if (!c.target.empty()) {
            EXPECT_EQ(bytes_of(c.target), kept) << c.name;
        }
        struct stat st {};
        EXPECT_TRUE(lstat(at.c_str(), &st) == 0 && (c.kind == folder   ? S_ISDIR(st.st_mode)
                                                    : c.kind == soft ? S_ISLNK(st.st_mode)
                                                                     : st.st_nlink == 2))
            << c.name << " is no longer what stood there";
        const std::string listing = base + ".out";
        if (c.stop != nullptr && c.kind != folder && listing != c.name) {
            EXPECT_FALSE(std::ifstream(dir_ + "/" + listing)) << c.name << ": the listing was written";
        }
    }
    EXPECT_EQ(bytes_of(install + "asfdc.dat"), asf);
    EXPECT_EQ(bytes_of(install + "spgra.dat"), spg);
}

// --- a run stopped by a result it could not write -------------------------

// The intensity files of the runs below: a cell with a = b (5 and 7 Å, right
// angles) and each (h k l) with h > k next to its partner (k h l) of the same
// d, in the order of falling d, h up to `hmax` and l up to 6; grouped, each
// pair (or set of equal d) is a group. Raw data give |Fo| and sigma, *.hkl
// data a running number and |F|^2, *.ffo data a heading and the ten values.
std::string paired_reflections(const std::string& kind, int hmax)
{
    struct Hkl {
        int h, k, l;
        double d;
    };
    std::vector<Hkl> rows;
    for (int h = 1; h <= hmax; ++h)
        for (int k = 0; k < h; ++k)
            for (int l = 0; l <= 6; ++l)
                for (const auto& [a, b] : {std::pair<int, int>{h, k}, std::pair<int, int>{k, h}})
                    rows.push_back({a, b, l, 1 / std::sqrt((a * a + b * b) / 25.0 + l * l / 49.0)});
    std::stable_sort(rows.begin(), rows.end(), [](const Hkl& x, const Hkl& y) { return x.d > y.d; });
    std::ostringstream text;
    if (kind == "ffo")
        text << ">  h   k   l  FWHM  |F|^2  d  2-th  Area  I/I0  Io\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Hkl& r = rows[i];
        const double value = 100 + 50 * std::cos(static_cast<double>(i));
        text << r.h << ' ' << r.k << ' ' << r.l << ' ';
        if (kind == "raw")
            text << value << ' ' << 1 + 0.05 * value << '\n';
        else if (kind == "hkl")
            text << i + 1 << ' ' << value << '\n';
        else
            text << "0.1 " << value << ' ' << r.d << ' ' << 20 + 0.01 * i << " 1 1 1\n";
    }
    return text.str();
}

// A run that writes (in this order) the files of `results` besides its
// listing, on the files of paired_reflections: X-ray data of P -1, three
// cycles.
struct StoppedRunKind {
    const char* ext;  // of the intensity file
    int hmax;
    const char* grid;
    int ngsw;
    std::vector<std::string> results;
};

const StoppedRunKind& stopped_run_kind(const std::string& ext)
{
    // Raw data on a fine grid: the 3-D data file is longer than the listing.
    // Grouped *.hkl data on a coarse grid: the overlap report is the longest
    // file. *.ffo data on the coarse grid: the *.ffi file is.
    static const std::vector<StoppedRunKind> kinds = {
        {"raw", 3, "16 16 16", 1, {"dlt", "rai"}},
        {"hkl", 9, "6 6 6", 0, {"wil", "dlt", "hki", "ovr"}},
        {"ffo", 8, "6 6 6", 1, {"wil", "dlt", "ffi"}},
    };
    for (const StoppedRunKind& k : kinds)
        if (ext == k.ext)
            return k;
    throw std::invalid_argument("no run on " + ext);
}

// Writes the settings file `inp` of a run of kind `k` on the intensity file
// `data`, and that file, into `dir`.
void write_run(const std::string& dir, const std::string& inp, const std::string& data, const StoppedRunKind& k)
{
    std::ofstream(dir + "/" + data) << paired_reflections(k.ext, k.hmax);
    std::ofstream(dir + "/" + inp) << "Pairs\n5 5 7 90 90 90\n2 1 " << k.grid << "\n0\n1\nCu 2\n" << data
                                   << "\n1.54\n0\n0.01\n0\n1000\n" << k.ngsw << "\n0.00001\n1 0.1 0\n3\n";
}

// Writes `base`.inp and its intensity file into `dir`.
void write_stopped_run(const std::string& dir, const std::string& base, const StoppedRunKind& k)
{
    write_run(dir, base + ".inp", base + "." + k.ext, k);
}

// The listing without its CPU times, which differ from run to run.
std::string without_times(const std::string& listing)
{
    return std::regex_replace(listing, std::regex("=\\s+[0-9.]+ s\n"), "= s\n");
}

std::vector<std::string> names_in_folder(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// How the row's file is kept from being written.
enum class Stop {
    below_the_file,     // a file-size limit one byte below its length
    at_the_listing,     // a file-size limit one byte above the listing's length
    missing_folder,     // a link at its name into a folder that is not there
    full_disk,          // a disk of the test's own with room for half of it
};

struct StoppedRow {
    const char* kind;  // the run: its intensity file's extension
    const char* file;  // the extension of the first file that is not written
    Stop stop;
};

// The run of `row` in a folder of its own under `dir` (or in `run_dir` when
// given, on a disk that `fill` fills but for the room it is given): it
// stops with status 1 and the framed line that names the file and the
// reason; the listing that stood at its name is replaced by one whose last
// line is that line and whose lines before it are those of the whole run up
// to the file, unless the listing itself is not written (then the listing
// that stood there stays, and the console says it once); the files written
// before it are those of a whole run, no later one is written, and nothing
// else is left.
void check_stopped_run(const std::string& dir, const StoppedRow& row, const std::string& run_dir = "",
                       const std::function<bool(off_t)>& fill = nullptr)
{
    const StoppedRunKind& k = stopped_run_kind(row.kind);
    const std::string base = std::string("r") + row.kind;
    const char* const stops[] = {"a limit below it", "a limit above the listing", "a missing folder", "a full disk"};
    const std::string label =
        std::string(row.kind) + " run, " + row.file + " and " + stops[static_cast<int>(row.stop)];
    // A whole run of the same files gives the lengths and the contents.
    const std::string whole = dir + "/whole_" + row.kind;
    if (mkdir(whole.c_str(), 0755) == 0) {
        write_stopped_run(whole, base, k);
        const ProgramRun r = run_pero(whole, base + ".inp");
        ASSERT_EQ(r.status, 0) << r.out;
    }
    const auto whole_bytes = [&](const std::string& ext) { return bytes_of(whole + "/" + base + "." + ext); };
    const std::string listing = whole_bytes("out");
    ASSERT_FALSE(listing.empty());

    std::string here = run_dir;
    if (here.empty()) {
        here = dir + "/" + row.kind + "_" + row.file + "_" + std::to_string(static_cast<int>(row.stop));
        ASSERT_EQ(mkdir(here.c_str(), 0755), 0) << here;
    }
    write_stopped_run(here, base, k);
    const std::string old_listing = "The listing of an earlier run\n";
    std::ofstream(here + "/" + base + ".out") << old_listing;
    const std::string name = base + "." + row.file;
    const std::string failed = row.stop == Stop::at_the_listing ? base + ".dlt" : name;
    const std::string failed_ext = failed.substr(failed.size() - 3);
    std::vector<std::string> expected = {base + ".inp", base + "." + k.ext, base + ".out"};
    // The files written before the one that fails (none before the
    // listing's own failure), and their longest.
    const auto at = std::find(k.results.begin(), k.results.end(), failed_ext);
    const std::vector<std::string> written(k.results.begin(), at == k.results.end() ? k.results.begin() : at);
    size_t before = 0;
    for (const std::string& e : written) {
        expected.push_back(base + "." + e);
        before = std::max(before, whole_bytes(e).size());
    }
    const std::string what = failed_ext == "out"   ? "The listing "
                             : failed_ext == "wil" ? "The Wilson-plot file "
                             : failed_ext == "dlt" ? "The 3D data file "
                                                   : "The file ";
    const int err = row.stop == Stop::missing_folder ? ENOENT : row.stop == Stop::full_disk ? ENOSPC : EFBIG;
    const std::string line = what + failed + " could not be written: " + std::strerror(err);
    const std::string framed = " !!!!! ERROR : " + line + " !!!!!";
    // Where the listing is written: the whole run's up to the file, and the
    // line. The 3-D data file is written after the listing's last table.
    const bool listed = failed_ext != "out" && row.stop != Stop::at_the_listing;
    const std::string listing_lost = "The listing " + base + ".out could not be written: " + std::strerror(err);

    rlim_t limit = RLIM_INFINITY;
    const size_t failed_size = whole_bytes(failed_ext).size();
    if (row.stop == Stop::below_the_file || row.stop == Stop::at_the_listing) {
        limit = row.stop == Stop::at_the_listing ? listing.size() + 1 : failed_size - 1;
        // The fixture must leave room under the limit for every file written
        // before (and for the listing with its line where it gets it).
        ASSERT_LE(before, limit) << label;
        if (listed) {
            ASSERT_LE(listing.size() + framed.size() + 2, limit) << label << ": the listing does not fit";
        }
        if (row.stop == Stop::at_the_listing) {
            ASSERT_GT(failed_size, limit) << label;
        }
    } else if (row.stop == Stop::missing_folder) {
        ASSERT_EQ(symlink(("missing/new." + name).c_str(), (here + "/" + name).c_str()), 0);
        expected.push_back(name);
    } else {
        // Room on the disk for the files before, the listing and half of
        // the file (a disk keeps whole pages).
        const auto pages = [](size_t bytes) { return static_cast<off_t>((bytes + 4095) / 4096 * 4096); };
        off_t room = pages(listing.size()) + pages(failed_size / 2);
        for (const std::string& e : written)
            room += pages(whole_bytes(e).size());
        ASSERT_TRUE(fill(room)) << label << ": the disk was not filled";
    }
    std::sort(expected.begin(), expected.end());

    const ProgramRun r = run_pero(here, base + ".inp", "", "", limit);
    EXPECT_EQ(r.status, 1) << label << "\n" << r.out;
    EXPECT_NE(r.out.find("\n\n" + framed + "\n"), std::string::npos) << label << "\n" << r.out;
    const std::string got = bytes_of(here + "/" + base + ".out");
    if (listed) {
        const size_t last = got.rfind('\n', got.size() - 2);
        ASSERT_NE(last, std::string::npos) << label;
        EXPECT_EQ(got.substr(last + 1), framed + "\n") << label << ": the listing ends\n" << got.substr(last + 1);
        // An empty line sets it apart from the lines of the run: the whole
        // run's up to the file, the last table where the file is written
        // after it.
        EXPECT_EQ(got.substr(last - 1, 2), "\n\n") << label;
        const std::string body = without_times(got.substr(0, last));
        const std::string all = without_times(listing);
        EXPECT_TRUE(failed_ext == "wil" ? all.compare(0, body.size(), body) == 0 : body == all)
            << label << ": the listing is not that of the run up to the stop\n" << body;
        EXPECT_EQ(r.out.find(listing_lost), std::string::npos) << label << "\n" << r.out;
    } else {
        EXPECT_EQ(got, old_listing) << label << ": the listing of before was replaced";
        const size_t told = r.out.find(listing_lost);
        EXPECT_NE(told, std::string::npos) << label << "\n" << r.out;
        EXPECT_EQ(r.out.find(listing_lost, told + 1), std::string::npos) << label << ": told twice\n" << r.out;
    }
    for (const std::string& e : written)
        EXPECT_TRUE(bytes_of(here + "/" + base + "." + e) == whole_bytes(e)) << label << ": " << e;
    EXPECT_EQ(names_in_folder(here), expected) << label;
    if (row.stop == Stop::missing_folder) {
        struct stat st {};
        EXPECT_TRUE(lstat((here + "/" + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << label;
    }
}

// A result that cannot be written stops the run with status 1 and the
// framed line that names it and the reason, and the listing, which holds
// every table by then, ends with the same line: it does not read as the
// listing of a complete run. One row for each file the run writes after the
// listing is opened: under a file-size limit that it alone passes, or with a
// link at its name into a missing folder where a limit cannot pick it (the
// Wilson plot, shorter than the listing's head; the calculated values of
// *.hkl and raw data, shorter than the listing's table). A listing that
// passes the limit is not written (the one of before stays) and the console
// says so, once: when the limit stops the listing itself, and when only its
// last line passes the limit after the 3-D data file did.
TEST_F(Pero, AResultNotWrittenIsTheListingsLastLine)
{
    const StoppedRow rows[] = {
        {"raw", "dlt", Stop::below_the_file},  {"raw", "rai", Stop::missing_folder},
        {"raw", "out", Stop::below_the_file},  {"raw", "out", Stop::at_the_listing},
        {"hkl", "wil", Stop::missing_folder},  {"hkl", "dlt", Stop::missing_folder},
        {"hkl", "hki", Stop::missing_folder},  {"hkl", "ovr", Stop::below_the_file},
        {"ffo", "ffi", Stop::below_the_file},
    };
    for (const StoppedRow& row : rows)
        check_stopped_run(dir_, row);
}

// The same on a full disk: the 3-D data file does not fit ("No space left on
// device"), its temporary file gives its room back, and the listing takes
// its last line.
TEST_F(Pero, AResultNotWrittenOnAFullDiskIsTheListingsLastLine)
{
    if (geteuid() != 0)
        SKIP_OR_FAIL_WITHOUT("root, which mounts the test's own disk,");
    OwnDisk own;
    ASSERT_EQ(own.make("pero_full", "tmpfs", "size=1m,mode=0755"), "");
    check_stopped_run(dir_, {"raw", "dlt", Stop::full_disk}, own.closed,
                      [&](off_t room) { return fill_leaving(own.disk, room); });
    EXPECT_EQ(own.unmount(), "");
    std::filesystem::remove_all(own.dir);
}

// The result files of a whole run are named for its intensity file: one
// with no "." anywhere in its name gives default.* in the working folder,
// one with a "." only in a folder's name keeps its results beside it. The
// intensity files are *.ffo files (a name without an extension is read as
// one), so the run writes its Wilson plot and the *.ffi file too.
TEST_F(Pero, ResultFilesOfAnIntensityFileWithoutAnExtension)
{
    const StoppedRunKind& k = stopped_run_kind("ffo");
    const std::vector<std::string> defaults = {"default.dlt", "default.ffi", "default.out", "default.wil"};
    const auto with = [](std::vector<std::string> names, const std::vector<std::string>& more) {
        names.insert(names.end(), more.begin(), more.end());
        std::sort(names.begin(), names.end());
        return names;
    };
    const struct {
        std::string folder;  // of the intensity file "data" in the working folder, empty for none
        std::vector<std::string> here, in_folder;  // the names left in the two folders
    } rows[] = {
        {"obs", with(defaults, {"obs", "run.inp"}), {"data"}},
        {"run.2", {"run.2", "run.inp"}, {"data", "data.dlt", "data.ffi", "data.out", "data.wil"}},
        {"", with(defaults, {"data", "run.inp"}), {}},
    };
    for (const auto& row : rows) {
        const std::string here = dir_ + "/run_" + std::to_string(&row - rows);
        const std::string data = row.folder.empty() ? "data" : row.folder + "/data";
        ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
        if (!row.folder.empty()) {
            ASSERT_EQ(mkdir((here + "/" + row.folder).c_str(), 0755), 0);
        }
        write_run(here, "run.inp", data, k);
        const ProgramRun r = run_pero(here, "run.inp");
        EXPECT_EQ(r.status, 0) << data << "\n" << r.out;
        EXPECT_NE(r.out.find("End of MEP analysis"), std::string::npos) << data;
        EXPECT_EQ(names_in_folder(here), row.here) << data;
        if (!row.folder.empty()) {
            EXPECT_EQ(names_in_folder(here + "/" + row.folder), row.in_folder) << data;
        }
    }
}

TEST_F(Pero, StartWithoutArgumentsOnEmptyInput)
{
    const ProgramRun r = run_pero(dir_, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Which will you choose (0: manual input, 1: from a file)?"), std::string::npos);
    EXPECT_NE(r.out.find("\n Title (CHARACTER*80).\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" !!!!! ERROR : The console input ended before every setting was given !!!!!"),
              std::string::npos) << r.out;
}

TEST_F(Pero, ChoiceOfAFileReadsTheWholeLine)
{
    file("ok.raw", "1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n");
    file("in put.inp", settings("2 1 6 6 6", "Cu 1", "ok.raw"));
    const std::string cmd = "cd '" + dir_ + "' && printf '1\\n  \"" + dir_ + "/in put.inp\"  \\n' | timeout 60 '" +
                            PERO_EXE + "' > log.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream log(dir_ + "/log.txt");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("End of MEP analysis"), std::string::npos) << text.str();
}

// The bundled example (tools/gen_pero_example.py) reaches C <= 1 well
// within its MAXIT, and writes the listing with the closing block and the
// 3-D data file.
TEST_F(Pero, BundledExampleConverges)
{
    for (const char* name : {"run.inp", "run.raw"})
        ASSERT_EQ(std::system(("cp '" + std::string(EXAMPLE_DIR) + "/" + name + "' '" + dir_ + "/'").c_str()), 0);
    const ProgramRun r = run_pero(dir_, "run.inp");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string head = " **************************** End of MEP analysis ***************************\n\n"
                             "                C =";
    const size_t end = r.out.find(head);
    ASSERT_NE(end, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Cycle #     1\n   C = "), std::string::npos);
    std::istringstream block(r.out.substr(end + head.size()));
    std::string label;
    double c = 0, wrf = 0, lambda = 0;
    int cycles = 0;
    block >> c >> label >> label >> wrf >> label >> label >> lambda >> label >> label >> label >> label >> cycles;
    EXPECT_LE(c, 1.0) << r.out.substr(end);
    EXPECT_GT(cycles, 0);
    EXPECT_LT(cycles, 300) << "the example must converge before its MAXIT of 300";
    const size_t at = r.out.find("\n Rexp =");
    ASSERT_NE(at, std::string::npos);
    const double rexp = std::atof(r.out.c_str() + at + 8);
    // Without groups C = (wRF / Rexp)^2.
    EXPECT_NEAR(wrf, std::sqrt(c) * rexp, 1e-5);
    std::ifstream listing(dir_ + "/run.out");
    std::stringstream text;
    text << listing.rdbuf();
    EXPECT_NE(text.str().find(head), std::string::npos);
    std::ifstream dlt(dir_ + "/run.dlt", std::ios::binary | std::ios::ate);
    ASSERT_TRUE(dlt.good());
    int32_t p = 0;
    dlt.seekg(84);
    dlt.read(reinterpret_cast<char*>(&p), 4);
    // Patterson group P m m m: 4 listed operations, no centring.
    dlt.seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<long long>(dlt.tellg()), 136 + 16LL * p + 48 * 4 + 12);
}

TEST_F(Pero, DivergedIterationKeepsTheLastAcceptedDensity)
{
    file("ok.raw", "1 0 0 10 1\n0 1 0 8 1\n0 0 1 6 1\n1 1 0 5 0.5\n");
    file("wild.inp", settings("2 1 6 6 6", "Cu 1", "ok.raw", "0", "0\n1e30\n0\n1000\n1\n0.00001\n1 0.1 0\n5\n"));
    const ProgramRun r = run_pero(dir_, "wild.inp");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("WARNING: the iteration diverged in pass 1"), std::string::npos) << r.out;
    std::ifstream listing(dir_ + "/ok.out");
    std::stringstream text;
    text << listing.rdbuf();
    EXPECT_NE(text.str().find("WARNING: the iteration diverged"), std::string::npos);
    // The prior was the last accepted density: every pixel holds F000^2 / V.
    std::ifstream dlt(dir_ + "/ok.dlt", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(dlt)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 104u);
    float first;
    std::memcpy(&first, bytes.data() + 100, 4);
    const double v = 5.1 * 6.2 * 5.7 * std::sqrt(1 - std::pow(std::cos(95 * M_PI / 180), 2));
    EXPECT_NEAR(first, 29.0 * 29.0 / v, 0.01 * 29.0 * 29.0 / v);
}

}  // namespace
