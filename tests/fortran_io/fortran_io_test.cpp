#include "fortran_io.h"
#include "file_kind.h"
#include "files_read.h"
#include "output_check.h"
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "file_contents.h"
#include "own_disk.h"
#include "oracle.h"

using namespace fortran_io;

namespace {

float float_from_bits(const std::string& hex)
{
    std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string bracketed(const std::string& line)
{
    size_t open = line.find('[');
    size_t close = line.rfind(']');
    return line.substr(open + 1, close - open - 1);
}

// "(1PG12.4)" -> kind "G", width 12, decimals 4; "(E15.7)" -> kind "E0".
void parse_format(const std::string& fmt, std::string& kind, int& width, int& decimals)
{
    std::string body = fmt.substr(1, fmt.size() - 2);
    const bool scaled = body.rfind("1P", 0) == 0;
    if (scaled)
        body = body.substr(2);
    kind = body.substr(0, 1);
    if (kind == "E" && !scaled)
        kind = "E0";
    width = std::stoi(body.substr(1));
    size_t dot = body.find('.');
    decimals = dot == std::string::npos ? 0 : std::stoi(body.substr(dot + 1));
}

std::vector<std::string> gfortran_cases(char kind)
{
    std::vector<std::string> out;
    std::ifstream in(GFORTRAN_FIELDS);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == kind)
            out.push_back(line);
    return out;
}

#define NEED_GFORTRAN_TABLE()                                            \
    if (std::string(GFORTRAN_FIELDS).empty())                            \
        SKIP_OR_FAIL_WITHOUT("gfortran");                                \
    ASSERT_TRUE(std::ifstream(GFORTRAN_FIELDS).good()) << GFORTRAN_FIELDS

}  // namespace

TEST(OutputFields, RealFieldsAgreeWithGfortran)
{
    NEED_GFORTRAN_TABLE();
    auto cases = gfortran_cases('O');
    ASSERT_GT(cases.size(), 300u);
    for (const auto& line : cases) {
        std::istringstream s(line);
        std::string tag, fmt, hex;
        s >> tag >> fmt >> hex;
        std::string kind;
        int w = 0, d = 0;
        parse_format(fmt, kind, w, d);
        const float v = float_from_bits(hex);
        std::string ours = kind == "F"    ? format_f(v, w, d)
                           : kind == "G"  ? format_g(v, w, d)
                           : kind == "E0" ? format_e0(v, w, d)
                                          : format_e(v, w, d);
        EXPECT_EQ(ours, bracketed(line)) << fmt << " of " << v;
    }
}

TEST(OutputFields, IntegerFieldsAgreeWithGfortran)
{
    NEED_GFORTRAN_TABLE();
    auto cases = gfortran_cases('I');
    ASSERT_GT(cases.size(), 50u);
    for (const auto& line : cases) {
        std::istringstream s(line);
        std::string tag, fmt;
        long long value = 0;
        s >> tag >> fmt >> value;
        std::string kind;
        int w = 0, d = 0;
        parse_format(fmt, kind, w, d);
        EXPECT_EQ(format_i(value, w), bracketed(line)) << fmt << " of " << value;
    }
}

TEST(InputFields, RealFieldsAgreeWithGfortran)
{
    NEED_GFORTRAN_TABLE();
    auto cases = gfortran_cases('R');
    ASSERT_GT(cases.size(), 80u);
    for (const auto& line : cases) {
        std::istringstream s(line);
        std::string tag, fmt;
        s >> tag >> fmt;
        const std::string field = bracketed(line);
        std::istringstream rest(line.substr(line.rfind(']') + 1));
        int failed = 0;
        std::string hex;
        rest >> failed >> hex;
        std::string kind;
        int w = 0, d = 0;
        parse_format(fmt, kind, w, d);
        float v = -9.0f;
        const bool ok = read_real_field(field, d, v);
        EXPECT_EQ(ok, failed == 0) << fmt << " [" << field << "]";
        if (ok && failed == 0) {
            float expected = float_from_bits(hex);
            EXPECT_EQ(std::memcmp(&v, &expected, sizeof v), 0)
                << fmt << " [" << field << "] gives " << v << ", gfortran " << expected;
        }
    }
}

TEST(InputFields, IntegerFieldsAgreeWithGfortran)
{
    NEED_GFORTRAN_TABLE();
    auto cases = gfortran_cases('N');
    ASSERT_GT(cases.size(), 20u);
    for (const auto& line : cases) {
        const std::string field = bracketed(line);
        std::istringstream rest(line.substr(line.rfind(']') + 1));
        int failed = 0, expected = 0;
        rest >> failed >> expected;
        int v = -9;
        const bool ok = read_int_field(field, v);
        EXPECT_EQ(ok, failed == 0) << "[" << field << "]";
        EXPECT_EQ(v, expected) << "[" << field << "]";
    }
}

TEST(FreeFormat, ListsAgreeWithGfortran)
{
    NEED_GFORTRAN_TABLE();
    auto cases = gfortran_cases('L');
    ASSERT_GT(cases.size(), 5u);
    for (const auto& line : cases) {
        const std::string text = bracketed(line);
        std::istringstream rest(line.substr(line.rfind(']') + 1));
        int failed = 0;
        rest >> failed;
        FreeFormatReader reader(text);
        for (int i = 0; i < 4; ++i) {
            std::string hex;
            rest >> hex;
            float v = -9.0f;
            reader.read(v);
            EXPECT_EQ(v, float_from_bits(hex)) << "[" << text << "] value " << i + 1;
        }
        EXPECT_EQ(reader.failed(), failed == 1) << "[" << text << "] error status";
    }
}

// The fields of the reflection file, as they must read (the widths the writer
// uses, values from the table).
TEST(OutputFields, WriterFieldsOfTheTableOfValues)
{
    struct Case {
        float v;
        std::string g124, g136, f153, f105;
    };
    const Case cases[] = {
        {0, "   0.000    ", "  0.00000    ", "          0.000", "   0.00000"},
        {0.0999f, "  9.9900E-02", " 9.990000E-02", "          0.100", "   0.09990"},
        {12.5, "   12.50    ", "  12.5000    ", "         12.500", "  12.50000"},
        {56789, "  5.6789E+04", "  56789.0    ", "      56789.000", "**********"},
        {1e10, "  1.0000E+10", " 1.000000E+10", "10000000000.000", "**********"},
        {-3, "  -3.000    ", " -3.00000    ", "         -3.000", "  -3.00000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_g(c.v, 12, 4), c.g124) << c.v;
        EXPECT_EQ(format_g(c.v, 13, 6), c.g136) << c.v;
        EXPECT_EQ(format_f(c.v, 15, 3), c.f153) << c.v;
        EXPECT_EQ(format_f(c.v, 10, 5), c.f105) << c.v;
    }
}

TEST(OutputFields, NonNumbersAndOverflowGiveAsterisks)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(format_f(inf, 15, 3), std::string(15, '*'));
    EXPECT_EQ(format_f(-inf, 15, 3), std::string(15, '*'));
    EXPECT_EQ(format_f(std::nan(""), 15, 3), std::string(15, '*'));
    EXPECT_EQ(format_g(std::nanf(""), 12, 4), std::string(12, '*'));
    EXPECT_EQ(format_e(inf, 12, 4), std::string(12, '*'));
    EXPECT_EQ(format_f(1e11, 15, 3), std::string(15, '*'));
    EXPECT_EQ(format_i(-10000, 5), "*****");
    EXPECT_EQ(format_i(-9999, 5), "-9999");
}

TEST(InputFields, NonNumbersAreRefused)
{
    // gfortran reads these as Infinity; a converter must not pass them on.
    float v = 1.0f;
    EXPECT_FALSE(read_real_field("1e50", 0, v));
    EXPECT_FALSE(read_real_field("Infinity", 0, v));
    EXPECT_FALSE(read_real_field("NaN", 0, v));
    EXPECT_EQ(v, 1.0f);
    int n = 3;
    EXPECT_FALSE(read_int_field("99999999999", n));
    EXPECT_FALSE(read_int_field("1\t2", n));
    EXPECT_EQ(n, 3);
    FreeFormatReader reader("1e50 2");
    EXPECT_FALSE(reader.read(v));
    EXPECT_FALSE(reader.read(v));
    EXPECT_EQ(v, 1.0f);
}

TEST(InputFields, ColumnsArePaddedWithBlanks)
{
    EXPECT_EQ(columns("abc", 2, 5), "bc  ");
    EXPECT_EQ(columns("abc", 7, 9), "   ");
    int n = -1;
    EXPECT_TRUE(read_int_columns("  12", 1, 2, n));
    EXPECT_EQ(n, 0);
    float x = -1;
    EXPECT_TRUE(read_real_columns("ab 12345", 4, 20, 2, x));
    EXPECT_FLOAT_EQ(x, 123.45f);
}

TEST(FreeFormat, MixedIntegersAndReals)
{
    FreeFormatReader reader(" 64, 64 32 1.5e-1 7");
    int a = 0, b = 0, c = 0, d = 0;
    float e = 0;
    EXPECT_TRUE(reader.read(a));
    EXPECT_TRUE(reader.read(b));
    EXPECT_TRUE(reader.read(c));
    EXPECT_FALSE(reader.read(d));  // a real where an integer stands
    EXPECT_FALSE(reader.read(e));  // and nothing after it is read
    EXPECT_EQ(a, 64);
    EXPECT_EQ(c, 32);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(reader.good());
}

TEST(FreeFormat, TellsWhyTheListEnded)
{
    struct Case {
        const char* line;
        int values;  // read before the list ends
        bool slash, failed;
    };
    const Case cases[] = {
        {"1 2", 2, false, false}, {"1 / 3", 1, true, false}, {"1 x 3", 1, false, true},
        {"", 0, false, false},    {"1,,", 1, false, false},  {"0*1", 0, false, true},
    };
    for (const auto& c : cases) {
        FreeFormatReader reader(c.line);
        int n = 0;
        float v = 0;
        for (;;) {
            if (reader.read(v))
                ++n;
            else if (!reader.good())
                break;
        }
        EXPECT_EQ(n, c.values) << c.line;
        EXPECT_EQ(reader.ended_by_slash(), c.slash) << c.line;
        EXPECT_EQ(reader.failed(), c.failed) << c.line;
    }
}

// The kind of file a name leads to: only a regular file (or a name that
// leads nowhere, which the caller's open reports) passes.
TEST(FileKind, OnlyRegularFilesPass)
{
    char tmpl[] = "/tmp/file_kind_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string regular = dir + "/a.cif";
    std::ofstream(regular) << "data_x\n";
    const std::string fifo = dir + "/pipe.cif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir + "/link.cif";
    ASSERT_EQ(symlink(regular.c_str(), link.c_str()), 0);
    const std::string link_to_dir = dir + "/sub.cif";
    ASSERT_EQ(symlink(dir.c_str(), link_to_dir.c_str()), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {regular, ""},
        {link, ""},
        {dir + "/missing.cif", ""},
        {"", ""},
        {dir, "it is a folder"},
        {link_to_dir, "it is a folder"},
        {fifo, "it is a named pipe"},
        {"/dev/zero", "it is a device"},
        {"/dev/null", "it is a device"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(not_a_regular_file(c.path), c.reason) << c.path;
    std::filesystem::remove_all(dir);
}

// The files a run reads: a file noted for the run is refused as an output
// under any spelling, with its role; the companions of what is shown are
// replaced by the next read's and given back after a failed one; a file
// written over by design is lifted while it is written.
TEST(FilesRead, OutputsAreCheckedAgainstEveryFileRead)
{
    char tmpl[] = "/tmp/files_read_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string input = dir + "/a.inp", grid = dir + "/a.mmp", prefs = dir + "/prefs.ini";
    for (const std::string& p : {input, grid, prefs})
        std::ofstream(p) << "x\n";
    const std::string link = dir + "/link.out";
    ASSERT_EQ(symlink(grid.c_str(), link.c_str()), 0);

    note_file_read(input, "input");
    note_file_read(prefs, "preferences file");
    note_companion_read(grid, "grid file of the input");
    note_companion_read(input, "grid file of the input");  // noted already: the first role stays
    EXPECT_EQ(output_refusal(dir + "/./a.inp"),
              "The output (" + dir + "/./a.inp) is the input (" + input + "): it is not written over");
    EXPECT_EQ(output_refusal(link),
              "The output (" + link + ") is the grid file of the input (" + grid + "): it is not written over");
    EXPECT_EQ(output_refusal(dir + "/new.out"), "");

    // Another structure shown: the grid is no longer read, the input is.
    const std::vector<FileRead> shown = companions_read();
    ASSERT_EQ(shown.size(), 1u);
    replace_companions_read({});
    EXPECT_EQ(output_refusal(link), "");
    EXPECT_NE(output_refusal(input), "");
    // Its read failed: the shown structure's companions come back.
    replace_companions_read(shown);
    EXPECT_EQ(file_read_as(grid).role, "grid file of the input");

    {
        const WrittenOverByDesign saving(prefs, "preferences file");
        EXPECT_EQ(output_refusal(prefs), "");
        EXPECT_NE(output_refusal(input), "");
    }
    EXPECT_EQ(file_read_as(prefs).role, "preferences file");

    forget_files_read("input");
    forget_files_read("preferences file");
    forget_files_read("grid file of the input");
    EXPECT_EQ(output_refusal(input), "");
    EXPECT_EQ(output_refusal(grid), "");

    // A file of which a run reads one (the preferences) takes the place of
    // the one read before, and leaves the other files noted.
    const std::string other = dir + "/other.ini";
    std::ofstream(other) << "x\n";
    note_file_read(input, "input");
    note_sole_file_read(prefs, "preferences file");
    note_sole_file_read(other, "preferences file");
    EXPECT_EQ(output_refusal(prefs), "");
    EXPECT_EQ(file_read_as(other).role, "preferences file");
    EXPECT_EQ(file_read_as(input).role, "input");
    forget_files_read("input");
    forget_files_read("preferences file");
    std::filesystem::remove_all(dir);
}

// The installation files of the suite, in the folders that SELKO and PERO
// name, are refused as outputs with their roles whichever program writes,
// although this run read none of them: the file reached counts (a link, a
// hard link, another spelling), not the name. Saving the preferences as the
// default lifts the preferences file alone.
TEST(FilesRead, NoProgramWritesOverAnInstallationFile)
{
    char tmpl[] = "/tmp/installation_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string selko = dir + "/selko/", pero = dir + "/pero/";
    ASSERT_EQ(mkdir(selko.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(pero.c_str(), 0755), 0);
    for (const std::string& p : {selko + "palette.ini", selko + "spgra.dat", selko + "preferences_TOKA.ini",
                                 selko + "notes.txt", pero + "asfdc.dat"})
        std::ofstream(p) << "x\n";
    ASSERT_EQ(symlink((selko + "palette.ini").c_str(), (dir + "/link.bmp").c_str()), 0);
    ASSERT_EQ(link((pero + "asfdc.dat").c_str(), (dir + "/hard.tko").c_str()), 0);
    // The preferences a user made a link to the palette.
    ASSERT_EQ(symlink((selko + "palette.ini").c_str(), (selko + "preferences_RUMA.ini").c_str()), 0);
    const std::string old_selko = std::getenv("SELKO") ? std::getenv("SELKO") : "";
    const std::string old_pero = std::getenv("PERO") ? std::getenv("PERO") : "";
    setenv("SELKO", selko.c_str(), 1);
    setenv("PERO", pero.c_str(), 1);
    const auto refusal = [](const std::string& out, const std::string& role, const std::string& path) {
        return "The output (" + out + ") is the " + role + " (" + path + "): it is not written over";
    };
    const struct {
        std::string out, role, path;
    } cases[] = {
        {dir + "/link.bmp", "palette file", selko + "palette.ini"},
        {dir + "/selko/./spgra.dat", "space-group table", selko + "spgra.dat"},
        {dir + "/hard.tko", "scattering-factor table", pero + "asfdc.dat"},
        {selko + "preferences_TOKA.ini", "preferences file", selko + "preferences_TOKA.ini"},
        {selko + "notes.txt", "", ""},
        {dir + "/new.out", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_refusal(c.out), c.role.empty() ? "" : refusal(c.out, c.role, c.path)) << c.out;
    {
        const WrittenOverByDesign saving(selko + "preferences_TOKA.ini", "preferences file");
        EXPECT_EQ(output_refusal(selko + "preferences_TOKA.ini"), "");
        EXPECT_NE(output_refusal(selko + "spgra.dat"), "");
    }
    {
        // Through the link the palette is reached, which stays refused.
        const WrittenOverByDesign saving(selko + "preferences_RUMA.ini", "preferences file");
        EXPECT_EQ(output_refusal(selko + "preferences_RUMA.ini"),
                  refusal(selko + "preferences_RUMA.ini", "palette file", selko + "palette.ini"));
    }
    EXPECT_NE(output_refusal(selko + "preferences_TOKA.ini"), "");
    // A folder named by neither variable is no installation.
    setenv("SELKO", (dir + "/elsewhere/").c_str(), 1);
    unsetenv("PERO");
    EXPECT_EQ(output_refusal(dir + "/link.bmp"), "");
    EXPECT_EQ(output_refusal(dir + "/hard.tko"), "");
    old_selko.empty() ? unsetenv("SELKO") : setenv("SELKO", old_selko.c_str(), 1);
    old_pero.empty() ? unsetenv("PERO") : setenv("PERO", old_pero.c_str(), 1);
    std::filesystem::remove_all(dir);
}

// The name a write replaces: the end of a chain of links, each relative link
// read from its own folder; the missing file a dangling link names; nothing
// for links that lead round in a loop.
TEST(OutputTarget, FollowsTheWholeChainOfLinks)
{
    char tmpl[] = "/tmp/output_target_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/real") << "x\n";
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real", (dir + "/near").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/real").c_str(), (dir + "/far").c_str()), 0);
    ASSERT_EQ(symlink("../real", (dir + "/sub/hop").c_str()), 0);
    ASSERT_EQ(symlink("sub/hop", (dir + "/chain").c_str()), 0);
    ASSERT_EQ(symlink("new", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop2", (dir + "/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (dir + "/loop2").c_str()), 0);
    const struct {
        std::string name, target;
    } cases[] = {
        {dir + "/real", dir + "/real"},
        {dir + "/absent", dir + "/absent"},
        {dir + "/near", dir + "/real"},
        {dir + "/far", dir + "/real"},
        {dir + "/chain", dir + "/sub/../real"},
        {dir + "/dangling", dir + "/new"},
        {dir + "/loop1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fortran_io::output_target(c.name), c.target) << c.name;
    std::filesystem::remove_all(dir);
}

// The one writer: a link is written through (the link stays, its target
// keeps its mode and gets the content); a name that is not a regular file is
// refused before anything is made; a failed write or a loop of links is
// told with the system's reason, and the file that stood there stays.
TEST(OutputFile, WritesThroughLinksRefusesWhatIsNotAFileAndTellsFailures)
{
    char tmpl[] = "/tmp/output_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/real") << "before\n";
    ASSERT_EQ(chmod((dir + "/real").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real", (dir + "/link").c_str()), 0);
    {
        fortran_io::OutputFile out(dir + "/link");
        ASSERT_TRUE(out.put("after\n"));
        EXPECT_TRUE(out.commit()) << out.reason();
    }
    EXPECT_EQ(bytes_in(dir + "/real"), "after\n");
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir + "/real").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    for (const char* name : {"pipe", "folder"}) {
        fortran_io::OutputFile out(dir + "/" + name);
        EXPECT_TRUE(out.refused());
        EXPECT_EQ(out.stream(), nullptr);
        EXPECT_FALSE(out.put("x"));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.reason(), fortran_io::output_refusal(dir + "/" + name));
    }
    ASSERT_EQ(symlink("loop2", (dir + "/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (dir + "/loop2").c_str()), 0);
    {
        fortran_io::OutputFile out(dir + "/loop1");
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.reason(), std::strerror(ELOOP));
    }
    {
        // No call is made on an empty name: the system's answer to it.
        fortran_io::OutputFile out("");
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.reason(), std::strerror(ENOENT));
    }
    // A name of the longest length the folder takes is written, although the
    // temporary name beside it would be longer; one longer is refused.
    const long longest = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 8);
    for (const size_t length : {static_cast<size_t>(longest) - 7, static_cast<size_t>(longest)}) {
        const std::string name(length, 'n');
        fortran_io::OutputFile out(dir + "/" + name);
        ASSERT_TRUE(out.put("long\n"));
        EXPECT_TRUE(out.commit()) << length << ": " << out.reason();
        EXPECT_EQ(bytes_in(dir + "/" + name), "long\n") << length;
        std::filesystem::remove(dir + "/" + name);
    }
    {
        fortran_io::OutputFile out(dir + "/" + std::string(static_cast<size_t>(longest) + 1, 'n'));
        EXPECT_EQ(out.stream(), nullptr);
        EXPECT_FALSE(out.put("long\n"));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.reason(), std::strerror(ENAMETOOLONG));
        EXPECT_EQ(out.kept(), "");
    }
    const std::vector<std::string> names = {"folder", "link", "loop1", "loop2", "pipe", "real"};
    EXPECT_EQ(names_in(dir), names);

    // A file-size limit makes the writes fail part-way, as a full disk would.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{16, 16};
        setrlimit(RLIMIT_FSIZE, &lim);
        fortran_io::OutputFile out(dir + "/link");
        out.put(std::string(100000, 'x'));
        const bool written = out.commit();
        _exit(!written && out.reason() == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was not told with its reason";
    EXPECT_EQ(bytes_in(dir + "/real"), "after\n");
    EXPECT_EQ(names_in(dir), names);
    std::filesystem::remove_all(dir);
}

namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as an ordinary user (nobody: the test runs
// as root, whose bypass of permissions would hide them) and returns the
// faults it found, which the child sends back through a pipe.
std::string faults_as_ordinary_user(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0) {
        close(fds[0]);
        std::string faults;
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            faults = "the child could not become nobody";
        else
            faults = body();
        if (!faults.empty() && write(fds[1], faults.data(), faults.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string faults;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        faults.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        faults += "the child did not end well; ";
    return faults;
}

std::string put_as(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner)
{
    std::ofstream(path, std::ios::binary) << bytes;
    if (chmod(path.c_str(), mode) != 0 || chown(path.c_str(), owner, owner) != 0)
        return path + " could not be made; ";
    return std::string();
}

std::string written(const std::string& path, const std::string& bytes)
{
    fortran_io::OutputFile out(path);
    const bool put = out.put(bytes);
    if (!out.commit() || !put)
        return path + " was not written: " + out.reason() + "; ";
    return std::string();
}

}  // namespace

// Run by an ordinary user: a file of the user's at mode 0444 is refused
// before anything is made, with the system's reason, and stays. In a folder
// with the sticky bit, root's file at mode 0666 cannot be renamed over but
// may be written: it is written in place and stays root's. In a folder where
// no temporary file can be made, the file that may be written is written in
// place from a temporary file in the system's folder, and a new name there
// is refused before anything is written. When even the write in place fails,
// the temporary file holding the content is kept and the reason names it.
TEST(OutputFile, WritesWhatTheUserMayWriteAndRefusesTheRest)
{
    if (geteuid() != 0) {
        if (running_in_ci()) GTEST_FAIL() << "the test needs root to give files to another user (CI=true)";
        GTEST_SKIP() << "the test needs root to give files to another user";
    }
    char tmpl[] = "/tmp/output_user_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string own = dir + "/own/", shared = dir + "/shared/", closed = dir + "/closed/",
                      tmp = dir + "/tmp/";
    for (const std::string& d : {own, shared, closed, tmp})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(tmp.c_str(), 01777), 0);
    ASSERT_EQ(put_as(own + "ro.out", "before\n", 0444, kNobody), "");
    ASSERT_EQ(put_as(shared + "run.dlt", "before\n", 0666, 0), "");
    ASSERT_EQ(put_as(shared + "full.dlt", "before\n", 0666, 0), "");
    ASSERT_EQ(put_as(closed + "run.out", "before\n", 0666, 0), "");
    const std::string big(100000, 'x');
    const std::string faults = faults_as_ordinary_user([&]() {
        setenv("TMPDIR", tmp.c_str(), 1);
        std::string f;
        const std::string denied = "The output (" + own + "ro.out) is not written: " + std::strerror(EACCES);
        if (output_refusal(own + "ro.out") != denied)
            f += "ro.out: \"" + output_refusal(own + "ro.out") + "\"; ";
        {
            fortran_io::OutputFile out(own + "ro.out");
            if (!out.refused() || out.reason() != denied || out.stream() != nullptr)
                f += "ro.out was not refused; ";
        }
        f += written(shared + "run.dlt", "after\n");
        f += written(closed + "run.out", "after\n");
        const std::string closed_new = "The output (" + closed + "new.out) is not written: " + std::strerror(EACCES);
        if (output_refusal(closed + "new.out") != closed_new)
            f += "new.out: \"" + output_refusal(closed + "new.out") + "\"; ";
        // The content is in the temporary file before the limit stops the
        // write in place.
        signal(SIGXFSZ, SIG_IGN);
        fortran_io::OutputFile out(shared + "full.dlt");
        out.put(big);
        std::fflush(out.stream());
        const rlimit lim{16, 16};
        setrlimit(RLIMIT_FSIZE, &lim);
        if (out.commit())
            return f + "full.dlt was written past the limit; ";
        std::string kept;
        for (const std::string& name : names_in(shared))
            if (name.rfind("full.dlt.", 0) == 0)
                kept = shared + name;
        if (kept.empty() || bytes_in(kept) != big)
            f += "the content of full.dlt was not kept; ";
        else if (out.reason() != std::string(std::strerror(EFBIG)) + "; the content is kept in " + kept)
            f += "full.dlt: \"" + out.reason() + "\"; ";
        return f;
    });
    EXPECT_EQ(faults, "");
    // The limit came before the first old byte was written over.
    EXPECT_EQ(bytes_in(shared + "full.dlt"), "before\n");
    struct stat st {};
    EXPECT_EQ(bytes_in(own + "ro.out"), "before\n");
    ASSERT_EQ(stat((own + "ro.out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    for (const std::string& path : {shared + "run.dlt", closed + "run.out"}) {
        EXPECT_EQ(bytes_in(path), "after\n") << path;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << path;
        EXPECT_EQ(st.st_mode & 07777, 0666u) << path;
    }
    EXPECT_EQ(names_in(own), std::vector<std::string>{"ro.out"});
    EXPECT_EQ(names_in(closed), std::vector<std::string>{"run.out"});
    EXPECT_EQ(names_in(tmp), std::vector<std::string>{});
    EXPECT_EQ(names_in(shared).size(), 3u) << "full.dlt, its kept content and run.dlt";
    std::filesystem::remove_all(dir);
}

namespace {

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode));
    return text;
}

// What `path` holds, told briefly where it is not `want`.
std::string holds_other_than(const std::string& path, const std::string& want)
{
    const std::string got = bytes_in(path);
    if (got == want)
        return std::string();
    return path + " holds " + std::to_string(got.size()) + " bytes, not its " + std::to_string(want.size()) +
           " of before; ";
}

}  // namespace

// A full disk, the writes made by an ordinary user: a small file system of
// the test's own holds root's files that the user may write, in a folder with
// the sticky bit (the rename onto the file is not permitted; the temporary
// file beside it fits, the write in place then does not) and in a folder the
// user may not write (the temporary file is made in the system's folder; the
// write in place does not fit). Each file keeps its old content and length,
// the failure is told with the system's reason and the copy that was kept,
// which outside the target's folder only its user may read. Once there is
// room, the write in place is whole.
TEST(OutputFile, AWriteInPlaceThatDoesNotFitLeavesTheOldContent)
{
    if (geteuid() != 0) {
        if (running_in_ci()) GTEST_FAIL() << "the test needs root to mount its disk and to switch user (CI=true)";
        GTEST_SKIP() << "the test needs root to mount its disk and to switch user";
    }
    OwnDisk own;
    ASSERT_EQ(own.make("output_full", "tmpfs", "size=256k,mode=0755"), "");
    const std::string &dir = own.dir, &disk = own.disk, &tmp = own.tmp, &shared = own.shared, &closed = own.closed;
    const std::string before = "the grid of before\n";
    for (const std::string& path : {shared + "grid.ked", closed + "grid.ked", closed + "later.ked"})
        ASSERT_EQ(put_as(path, before, 0666, 0), "");
    // A grid of 26 pages. The disk keeps room for 36: the temporary file
    // beside the first file fits, and leaves 10 for the write in place.
    const std::string grid = numbers_text(105698, 0);
    ASSERT_TRUE(fill_leaving(disk, 36 * 4096));
    const std::string faults = faults_as_ordinary_user([&]() {
        setenv("TMPDIR", tmp.c_str(), 1);
        std::string f;
        // The copy kept of a write that failed, its mode and the reason told.
        const auto failed_keeping = [&](const std::string& path, const std::string& folder, mode_t mode) {
            fortran_io::OutputFile out(path);
            out.put(grid);
            if (out.commit())
                return path + " was written on a full disk; ";
            std::string kept;
            for (const std::string& name : names_in(folder))
                if (name.rfind("grid.ked.", 0) == 0)
                    kept = folder + name;
            struct stat st {};
            if (kept.empty() || stat(kept.c_str(), &st) != 0 || bytes_in(kept) != grid)
                return path + ": the content was not kept; ";
            std::string g;
            if ((st.st_mode & 07777) != mode)
                g += kept + " is at mode " + octal(st.st_mode & 07777) + ", not " + octal(mode) + "; ";
            if (out.reason() != std::string(std::strerror(ENOSPC)) + "; the content is kept in " + kept)
                g += path + ": \"" + out.reason() + "\"; ";
            return g;
        };
        f += failed_keeping(shared + "grid.ked", shared, 0666);
        f += holds_other_than(shared + "grid.ked", before);
        f += failed_keeping(closed + "grid.ked", tmp, 0600);
        f += holds_other_than(closed + "grid.ked", before);
        // The copy beside the first file gives its room back.
        for (const std::string& name : names_in(shared))
            if (name.rfind("grid.ked.", 0) == 0)
                unlink((shared + name).c_str());
        f += written(closed + "later.ked", grid);
        return f;
    });
    EXPECT_EQ(faults, "");
    EXPECT_EQ(holds_other_than(shared + "grid.ked", before), "");
    EXPECT_EQ(holds_other_than(closed + "grid.ked", before), "");
    EXPECT_TRUE(bytes_in(closed + "later.ked") == grid) << "later.ked was not written whole";
    struct stat st {};
    ASSERT_EQ(stat((closed + "later.ked").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(names_in(shared), std::vector<std::string>{"grid.ked"});
    EXPECT_EQ(names_in(closed), (std::vector<std::string>{"grid.ked", "later.ked"}));
    EXPECT_EQ(names_in(tmp).size(), 1u) << "the copy kept of closed/grid.ked";
    EXPECT_EQ(own.unmount(), "");
    std::filesystem::remove_all(dir);
}

// A file system that cannot reserve room (a ramfs, as NFS version 3 and many
// FUSE file systems): the writes in place of an ordinary user over root's
// files of several blocks, in a folder the user may not write (the content
// comes from the system's folder) and in a folder with the sticky bit (the
// temporary file lies beside the file), are whole, longer or shorter than
// the old content; the file stays root's at its mode. Where the new content
// does not fit (a file-size limit between the old and the new length, which
// every file system enforces) the file keeps its old content and length and
// the copy is kept.
TEST(OutputFile, AWriteInPlaceWhereNoRoomCanBeReservedIsWholeOrLeavesTheOldContent)
{
    if (geteuid() != 0) {
        if (running_in_ci()) GTEST_FAIL() << "the test needs root to mount its disk and to switch user (CI=true)";
        GTEST_SKIP() << "the test needs root to mount its disk and to switch user";
    }
    OwnDisk own;
    ASSERT_EQ(own.make("output_ramfs", "ramfs", "mode=0755"), "");
    const std::string &dir = own.dir, &tmp = own.tmp, &shared = own.shared, &closed = own.closed;
    struct Case {
        std::string path;
        size_t size;      // of the new content
        rlim_t limit;     // on the size of a file the write makes; 0: none
    };
    const size_t old_size = 6 * 4096 + 517;
    const std::vector<Case> cases = {
        {closed + "longer.ked", 70000, 0},
        {closed + "shorter.ked", 9000, 0},
        {shared + "longer.ked", 70000, 0},
        {shared + "shorter.ked", 9000, 0},
        // Last: the limit stays for the rest of the child's run.
        {closed + "limited.ked", 70000, 10 * 4096},
    };
    const std::string before = numbers_text(old_size, 1);
    for (const Case& c : cases)
        ASSERT_EQ(put_as(c.path, before, 0666, 0), "");
    const std::string faults = faults_as_ordinary_user([&]() {
        setenv("TMPDIR", tmp.c_str(), 1);
        signal(SIGXFSZ, SIG_IGN);
        std::string f;
        for (const Case& c : cases) {
            const std::string content = numbers_text(c.size, 2);
            if (c.limit == 0) {
                f += written(c.path, content);
                continue;
            }
            fortran_io::OutputFile out(c.path);
            out.put(content);
            std::fflush(out.stream());
            const rlimit lim{c.limit, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
                return f + "no file-size limit; ";
            if (out.commit()) {
                f += c.path + " was written past the limit; ";
                continue;
            }
            std::string kept;
            for (const std::string& name : names_in(tmp))
                if (name.rfind("limited.ked.", 0) == 0)
                    kept = tmp + name;
            if (kept.empty() || bytes_in(kept) != content)
                f += c.path + ": the content was not kept; ";
            else if (out.reason() != std::string(std::strerror(EFBIG)) + "; the content is kept in " + kept)
                f += c.path + ": \"" + out.reason() + "\"; ";
        }
        return f;
    });
    EXPECT_EQ(faults, "");
    for (const Case& c : cases) {
        if (c.limit == 0)
            EXPECT_TRUE(bytes_in(c.path) == numbers_text(c.size, 2)) << c.path << " was not written whole";
        else
            EXPECT_EQ(holds_other_than(c.path, before), "");
        struct stat st {};
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << c.path;
        EXPECT_EQ(st.st_mode & 07777, 0666u) << c.path;
    }
    EXPECT_EQ(names_in(shared), (std::vector<std::string>{"longer.ked", "shorter.ked"}));
    EXPECT_EQ(names_in(closed), (std::vector<std::string>{"limited.ked", "longer.ked", "shorter.ked"}));
    EXPECT_EQ(names_in(tmp).size(), 1u) << "the copy kept of closed/limited.ked";
    EXPECT_EQ(own.unmount(), "");
    std::filesystem::remove_all(dir);
}
