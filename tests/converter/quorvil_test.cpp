/*
 * Tests the conversion of GSAS and FullProf listings and HOLMAR binary files into reflection
 * files. Tests that need files work in a Scratch folder with copies of the fixtures, which they
 * change by text replacement or by writing new bytes. Scratch::run starts the program and gives
 * its status and console text, while Scratch::convert calls run_quorvil in this process and gives
 * the error line. After convert the global run_parameters and reflection_table hold the state of
 * that run, so they are read before the next conversion; run leaves them as they were.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fortran_io.h"
#include "oracle.h"
#include "parameter_file.h"
#include "quorvil_driver.h"
#include "quorvil_state.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path)
{
    // A file that cannot be opened gives an empty string and no error, so whether an output was
    // written has to be asked with Scratch::exists.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + '\n';
    return out;
}

// A scratch folder holding a copy of the fixtures; removed at the end.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp writes the chosen name over the XXXXXX, so the template has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/quorvil-test-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        dir_ = name;
        for (const auto& entry : fs::directory_iterator(QUORVIL_FIXTURES))
            fs::copy_file(entry.path(), dir_ / entry.path().filename());
        if (std::string(HOLMAR_FOS).size())
            fs::copy_file(HOLMAR_FOS, dir_ / "holmar.fos");
    }
    ~Scratch() { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& text) const
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the test's next read or run.
        std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
    }
    std::string read(const std::string& name) const { return read_file(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
    void remove(const std::string& name) const { fs::remove(dir_ / name); }
    const fs::path& dir() const { return dir_; }

    // Runs the conversion in this process, in the folder; returns the line the
    // run ended with, or "" after a written file.
    std::string convert(const std::string& parameter_file) const
    {
        // The current folder belongs to the whole process, and the parameter files name their
        // inputs relative to it. It is put back after a QuorvilError as after a success, because
        // the destructor removes the scratch folder.
        const fs::path back = fs::current_path();
        fs::current_path(dir_);
        std::string message;
        try {
            run_quorvil(parameter_file);
        } catch (const QuorvilError& e) {
            message = e.what();
        }
        fs::current_path(back);
        return message;
    }

    // Runs the program in the folder: exit status and standard output.
    std::pair<int, std::string> run(const std::string& args) const
    {
        // cd comes first, so names in args and in the parameter file are relative to the scratch
        // folder. Standard error is dropped, and the text returned holds what the program wrote to
        // standard output. QUORVIL_EXE has to be a string literal to be joined with its
        // neighbours.
        const std::string command = "cd '" + dir_.string() + "' && '" QUORVIL_EXE "' " + args + " 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        std::string out;
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        const int status = pclose(p);
        // A program ended by a signal gives -1, or a status above 128 where the shell reports it;
        // neither can pass for the 0 or 1 that the tests compare with.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }

private:
    fs::path dir_;
};

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Changes the first occurrence alone, so from has to be long enough to pick the intended
    // place. A text that is not found fails the test, since the case would otherwise run on an
    // unchanged fixture.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

bool have_holmar_fixture() { return std::string(HOLMAR_FOS).size() > 0; }

}  // namespace

// --- the fixtures, converted by the program ----------------------------------

TEST(Fixtures, ConvertByteForByte)
{
    struct Case {
        const char *par, *output, *expected;
        const char* console;
    };
    const Case cases[] = {
        {"gsas_pnc.par", "gsas_pnc.hkl", "gsas_pnc.expected", ""},
        {"gsas_pnt.par", "gsas_pnt.hkl", "gsas_pnt.expected", ""},
        {"fullprof_layout1.par", "fullprof_layout1.hkl", "fullprof_layout1.expected", ""},
        {"fullprof_layout2.par", "fullprof_layout2.hkl", "fullprof_layout2.expected", ""},
        // Its last reflection has Io 0.
        {"holmar.par", "holmar.hkl", "holmar.expected",
         " Reflection   2   2   0 left out: sigma(|Fo|) is not finite\n 1 reflection left out of holmar.hkl\n"},
    };
    if (!have_holmar_fixture())
        SKIP_OR_FAIL_WITHOUT("gfortran (it writes the HOLMAR fixture)");
    Scratch s;
    for (const auto& c : cases) {
        auto [status, out] = s.run(c.par);
        EXPECT_EQ(status, 0) << c.par << ": " << out;
        EXPECT_EQ(out, c.console) << c.par;
        EXPECT_EQ(s.read(c.output), s.read(c.expected)) << c.par;
    }
}

TEST(Fixtures, HolmarFileWasWrittenByGfortran)
{
    if (!have_holmar_fixture())
        SKIP_OR_FAIL_WITHOUT("gfortran (it writes the HOLMAR fixture)");
    Scratch s;
    const std::string bytes = s.read("holmar.fos");
    ASSERT_GE(bytes.size(), 8u);
    // gfortran frames a record of an unformatted sequential file with its length in four bytes,
    // here lowest first: 0x46 is 4 * 16 + 6 = 70. The explicit length 4 keeps the NUL bytes in the
    // expected string.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x46\0\0\0", 4));  // 70, the title's length
}

// --- the command line and the exit status ------------------------------------

TEST(Program, WithoutArgumentPrintsUsage)
{
    Scratch s;
    auto [status, out] = s.run("");
    EXPECT_NE(status, 0);
    EXPECT_EQ(out, "Usage: quorvil PARAMETER_FILE\n");
}

TEST(Program, ErrorsEndWithNonZeroStatusAndNoFile)
{
    Scratch s;
    // The newlines on both sides restrict the match to a line that holds nothing but 0, which is
    // the IAMP line of this fixture.
    s.write("bad.par", replaced(s.read("gsas_pnc.par"), "\n0\n", "\n2\n"));
    auto [status, out] = s.run("bad.par");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, " IAMP should be 0 or 1\n");
    EXPECT_FALSE(s.exists("gsas_pnc.hkl"));

    auto [status2, out2] = s.run("missing.par");
    EXPECT_EQ(status2, 1);
    EXPECT_EQ(out2, " Cannot open file: missing.par\n");
}

namespace {

// Every file of the folder with its bytes (links as the files they lead to).
std::map<std::string, std::string> folder_bytes(const Scratch& s)
{
    // is_regular_file follows links, so soft.hkl is listed with the bytes of the listing it points
    // to, and the folder sub is passed over. Writing through the link would show under both names.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(s.dir()))
        if (fs::is_regular_file(entry.path()))
            files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

// The names of the files that appeared, went or changed between two looks.
std::vector<std::string> changed_files(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes)
            names.push_back(name);
    }
    for (const auto& entry : after)
        if (!before.count(entry.first))
            names.push_back(entry.first);
    return names;
}

}  // namespace

// An output name that leads to one of the run's inputs, however it is spelt,
// ends the run with one line and status 1 before anything is written.
TEST(Program, OutputThatIsAnInputIsRefused)
{
    struct Case {
        const char* what;
        const char* par;     // fixture parameter file
        const char* output;  // the name put in place of its output name
        const char* input;   // the input it leads to
    };
    const Case cases[] = {
        {"the GSAS listing", "gsas_pnc.par", "gsas_two_phases.lst", "gsas_two_phases.lst"},
        {"the listing spelt with ./", "gsas_pnc.par", "./gsas_two_phases.lst", "gsas_two_phases.lst"},
        {"the listing through a directory and ..", "gsas_pnc.par", "sub/../gsas_two_phases.lst",
         "gsas_two_phases.lst"},
        {"a symbolic link to the listing", "gsas_pnc.par", "soft.hkl", "gsas_two_phases.lst"},
        {"a hard link to the listing", "gsas_pnc.par", "hard.hkl", "gsas_two_phases.lst"},
        {"the FullProf listing", "fullprof_layout2.par", "fullprof_layout2.out", "fullprof_layout2.out"},
        {"the second FullProf file", "fullprof_layout2.par", "fullprof_layout2.fou", "fullprof_layout2.fou"},
        {"the HOLMAR file", "holmar.par", "holmar.fos", "holmar.fos"},
        {"the parameter file", "gsas_pnc.par", "p.par", "p.par"},
    };
    const std::map<std::string, std::string> fixture_output = {
        {"gsas_pnc.par", "gsas_pnc.hkl"}, {"fullprof_layout2.par", "fullprof_layout2.hkl"}, {"holmar.par", "holmar.hkl"}};
    for (const auto& c : cases) {
        Scratch s;
        if (!s.exists("holmar.fos") && std::string(c.par) == "holmar.par") {
            if (running_in_ci())
                ADD_FAILURE() << "holmar.fos is missing (gfortran writes it)";
            continue;
        }
        // sub has to exist, since the system looks up each part of sub/../gsas_two_phases.lst. The
        // symbolic link stores its target as written, and it is resolved from the folder that
        // holds the link.
        fs::create_directory(s.dir() / "sub");
        fs::create_symlink("gsas_two_phases.lst", s.dir() / "soft.hkl");
        fs::create_hard_link(s.dir() / "gsas_two_phases.lst", s.dir() / "hard.hkl");
        s.write("p.par", replaced(s.read(c.par), fixture_output.at(c.par), c.output));
        const auto before = folder_bytes(s);
        auto [status, out] = s.run("p.par");
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(out, std::string(" The output file ") + c.output + " would replace the input file " + c.input + "\n")
            << c.what;
        EXPECT_EQ(changed_files(before, folder_bytes(s)), std::vector<std::string>()) << c.what;
    }
}

// The names of the parameter file are read whole: a listing or second-file
// name longer than 512 characters is read as it stands (cut, it named a
// folder or lost its extension), and one past what the system takes is
// refused with the system's reason. The output names are in the writers'
// table (tests/file_kinds/output_kinds.py).
TEST(Program, InputNamesAreReadWhole)
{
    // 300 times "./" makes 600 characters, past the 512 named above but below the 4096 that Linux
    // allows for a path. 2100 times makes 4200, which the system refuses with ENAMETOOLONG.
    std::string far;  // "./" repeated: a long name of a file beside
    for (int i = 0; i < 300; ++i)
        far += "./";
    std::string too_far;
    for (int i = 0; i < 2100; ++i)
        too_far += "./";
    struct Case {
        const char *par, *name;
        std::string long_name;
        const char *output;
        std::string message;  // "" for a written file
    };
    const Case cases[] = {
        {"gsas_pnc.par", "gsas_two_phases.lst", far + "gsas_two_phases.lst", "gsas_pnc.hkl", ""},
        {"fullprof_layout2.par", "fullprof_layout2.out", far + "fullprof_layout2.out", "fullprof_layout2.hkl", ""},
        {"fullprof_layout2.par", "fullprof_layout2.fou", far + "fullprof_layout2.fou", "fullprof_layout2.hkl", ""},
        {"gsas_pnc.par", "gsas_two_phases.lst", too_far + "gsas_two_phases.lst", "gsas_pnc.hkl",
         " Cannot open file: " + too_far + "gsas_two_phases.lst (File name too long)\n"},
        {"fullprof_layout2.par", "fullprof_layout2.fou", too_far + "fullprof_layout2.fou", "fullprof_layout2.hkl",
         " Cannot open file: " + too_far + "fullprof_layout2.fou (File name too long)\n"},
    };
    for (const auto& c : cases) {
        Scratch s;
        s.write("p.par", replaced(s.read(c.par), std::string(c.name) + "\n", c.long_name + "\n"));
        auto [status, out] = s.run("p.par");
        const std::string expected = std::string(c.par).substr(0, std::string(c.par).size() - 4) + ".expected";
        if (c.message.empty()) {
            EXPECT_EQ(status, 0) << c.name << ": " << out.substr(0, 200);
            EXPECT_EQ(s.read(c.output), s.read(expected)) << c.name;
        } else {
            EXPECT_EQ(status, 1) << c.name;
            EXPECT_EQ(out, c.message) << c.name;
            EXPECT_FALSE(s.exists(c.output)) << c.name;
        }
    }
}

// --- messages of the run settings and the parsers ------------------------------

TEST(Errors, MessagesOfTheSettingsAndListings)
{
    // edit prepares the folder and returns the text for p.par. An empty return means that a
    // listing or a second file was changed instead, and the fixture's own parameter file is run.
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* what;
        const char* par;  // parameter file to run
        std::string (*edit)(Scratch&);
        const char* message;
    };
    const Case cases[] = {
        {"upper-case extension", "p.par",
         [](Scratch& s) {
             s.write("RUN.LST", s.read("gsas_two_phases.lst"));
             return replaced(s.read("gsas_pnc.par"), "gsas_two_phases.lst", "RUN.LST");
         },
         " The extension of a standard output file should be lst or out"},
        {"IAMP 2", "p.par", [](Scratch& s) { return replaced(s.read("gsas_pnc.par"), "\n0\n", "\n2\n"); },
         " IAMP should be 0 or 1"},
        {"negative histogram", "p.par",
         [](Scratch& s) { return replaced(s.read("gsas_pnc.par"), "\n1\n2\n", "\n-1\n2\n"); },
         " Invalid histogram number:  -1"},
        {"E of zero", "p.par", [](Scratch& s) { return replaced(s.read("gsas_pnc.par"), "\n1000\n", "\n0\n"); },
         " E should be greater than 0"},
        {"bank beyond the detector angles", "p.par",
         [](Scratch& s) {
             // The histogram is moved to bank 3 while the parameter line gives angles for two
             // banks followed by zeros, so the bank has no angle.
             s.write("gsas_two_phases.lst",
                     replaced(s.read("gsas_two_phases.lst"), " Hstgm  2 PNT  2", " Hstgm  2 PNT  3"));
             return replaced(s.read("gsas_pnt.par"), "90.0  145.0", "90.0, 145.0, 0, 0");
         },
         "Invalid histogram number:   3"},
        {"unknown diffraction type", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "  1  PNC", "  1  PXE"));
             return std::string();
         },
         " Invalid diffraction type: PXE"},
        {"constant-wavelength type without intensity factor", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "  1  PNC", "  1  PEC"));
             return std::string();
         },
         " Invalid diffraction type: PEC"},
        {"wavelength of zero", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "1.5400000", "        0."));
             return std::string();
         },
         " The wavelength should be greater than 0"},
        {"multiplicity of zero", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst",
                     replaced(s.read("gsas_two_phases.lst"), "        1  1  0  12 2021", "        1  1  0   0 2021"));
             return std::string();
         },
         " Invalid multiplicity   0 of reflection   1   1   0"},
        {"sin(theta) above 1", "gsas_pnc.par",
         [](Scratch& s) {
             // With d at 0.7 and the wavelength 1.54, sin(theta) would be 1.54 / (2 * 0.7) = 1.1,
             // which no angle has.
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "2021 2.82843", "2021  0.7000"));
             return std::string();
         },
         " sin(theta) is not below 1 for reflection   1   1   0"},
        {"phase-fraction column beyond the line", "p.par",
         [](Scratch& s) {
             // The number is changed in the listing and in the parameter file, so that histogram
             // 34 is the one selected and the check on its phase-fraction column is reached.
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "  1  PNC", " 34  PNC"));
             return replaced(s.read("gsas_pnc.par"), "\n1\n2\n", "\n34\n2\n");
         },
         " Invalid histogram number:  34"},
        {"phase fraction of zero", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "  250000", "       0"));
             return std::string();
         },
         " The phase fraction of histogram   1 is zero"},
        {"unreadable reflection row", "gsas_pnc.par",
         [](Scratch& s) {
             s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "3.2E+01", "3.2X+01"));
             return std::string();
         },
         " No number in columns 33-42 of line 28 of gsas_two_phases.lst"},
        {"FullProf listing without a cycle", "fullprof_layout2.par",
         [](Scratch& s) {
             s.write("fullprof_layout2.out", replaced(s.read("fullprof_layout2.out"), " => CYCLE No.:", " => cycle No.:"));
             return std::string();
         },
         " No refinement cycle before the end of the run in fullprof_layout2.out"},
        {"missing second FullProf file", "fullprof_layout2.par",
         [](Scratch& s) {
             s.remove("fullprof_layout2.fou");
             return std::string();
         },
         " Cannot open file: fullprof_layout2.fou"},
        {"parameter file too short", "p.par",
         [](Scratch& s) {
             auto lines = split_lines(s.read("gsas_pnc.par"));
             lines.resize(lines.size() - 2);
             return join_lines(lines);
         },
         " Unexpected end of the parameter file p.par"},
    };
    for (const auto& c : cases) {
        Scratch s;
        const std::string par = c.edit(s);
        if (!par.empty())
            s.write("p.par", par);
        EXPECT_EQ(s.convert(c.par), c.message) << c.what;
        EXPECT_FALSE(s.exists("gsas_pnc.hkl") || s.exists("gsas_pnt.hkl") || s.exists("fullprof_layout2.hkl"))
            << c.what;
    }
}

// --- parameter file ------------------------------------------------------------

TEST(ParameterFile, ReadlineSkipsAndCutsComments)
{
    // Empty lines, blank lines and comment lines, indented or not, are passed over. "  value 1  #
    // trailing" loses its leading blanks and its comment and is filled with blanks to the 12
    // characters asked for. The line with the tab counts as content. After "last" the input is
    // used up, so the fourth call throws.
    std::istringstream in("\n   \n# comment\n   # indented comment\n  value 1  # trailing\n\t\nlast\n");
    ParameterFile params(in, "p");
    EXPECT_EQ(params.readline(12), "value 1     ");
    EXPECT_EQ(params.readline(3), "\t  ");  // a tab is not a blank
    EXPECT_EQ(params.readline(4), "last");
    EXPECT_THROW(params.readline(4), QuorvilError);
}

TEST(ParameterFile, SpaceGroupLines)
{
    struct Case {
        const char* line;
        char vol;
        int spg, set;
    };
    // A group without a setting gets 1, as F 225 shows, while a hyphen with nothing after it gives
    // 0. In P14 the second character is not taken into the number, so the group is 4.
    const Case cases[] = {{"P 14-2", 'P', 14, 2}, {"F 225", 'F', 225, 1}, {"P14", 'P', 4, 1}, {"I 14-", 'I', 14, 0}};
    for (const auto& c : cases) {
        // run_parameters is shared by the tests in this program; without the reset NZ could hold
        // the value of an earlier case or test, and the check for 0 below would mean nothing.
        reset_run_state();
        std::istringstream in(std::string("a title that is longer than seventy characters, so that it is cut there!!\n") +
                              c.line + "\n1000\n64 64\n0\n100\n1.5\n1\n1\n");
        ParameterFile params(in, "p");
        read_data_gsas_fullprof(params);
        EXPECT_EQ(run_parameters.VOL, c.vol) << c.line;
        EXPECT_EQ(run_parameters.SPG, c.spg) << c.line;
        EXPECT_EQ(run_parameters.SET, c.set) << c.line;
        EXPECT_EQ(run_parameters.title.size(), 70u);
        EXPECT_EQ(run_parameters.NY, 64);
        EXPECT_EQ(run_parameters.NZ, 0);  // a line of two numbers leaves NZ alone
    }
}

TEST(ParameterFile, DetectorAngles)
{
    reset_run_state();
    // Two equal lines stand ready, one for each call of det_angle. Bank 2 takes the second value,
    // 145.0; bank 3 would take a 0, which is refused as a bank without an angle.
    std::istringstream in("90.0, 145.0, 0, 0\n90.0, 145.0, 0, 0\n");
    ParameterFile params(in, "p");
    EXPECT_FLOAT_EQ(det_angle(params, 2), 145.0f);
    try {
        det_angle(params, 3);
        FAIL();
    } catch (const QuorvilError& e) {
        EXPECT_STREQ(e.what(), "Invalid histogram number:   3");
    }
}

TEST(Driver, ExtensionMayStandAnywhere)
{
    Scratch s;
    // The name holds both extensions and ends in the one the FullProf listings use, yet the file
    // is converted as a GSAS listing with the usual result.
    s.write("run.lst.out", s.read("gsas_two_phases.lst"));
    s.write("p.par", replaced(s.read("gsas_pnc.par"), "gsas_two_phases.lst", "run.lst.out"));
    EXPECT_EQ(s.convert("p.par"), "");
    EXPECT_EQ(s.read("gsas_pnc.hkl"), s.read("gsas_pnc.expected"));
}

// --- GSAS details ----------------------------------------------------------------

TEST(Gsas, PxcIntensityFactor)
{
    // Histogram 1 as X-ray with polarisation values 0.5 and 0.8; the first
    // phase-2 row: M 6, d 4, Y 12.5 (no neutron scaling), lambda 1.54.
    struct Case {
        const char* values;
        double p1, p2;
    };
    const Case cases[] = {{"0.5 0.8", 0.5, 0.8}, {"x y", 0, 0}};
    for (const auto& c : cases) {
        Scratch s;
        s.write("gsas_two_phases.lst", replaced(s.read("gsas_two_phases.lst"), "  1  PNC", "  1  PXC"));
        s.write("p.par", s.read("gsas_pnc.par") + c.values + "\n");
        ASSERT_EQ(s.convert("p.par"), "");
        // The expected value is worked out here apart from the program. sin(theta) is 0.1925 and
        // its square about 0.03706. With 0.5 and 0.8 the factor is about 11.59 and Io about 869;
        // with 0 and 0 they are about 13.75 and 1031. The tolerance is relative, 1e-5 of Io.
        const double sin_t = 0.5 * 1.54 / 4.0, s2 = sin_t * sin_t, cos_t = std::sqrt(1 - s2);
        const double factor = ((1 - c.p1) + c.p1 * c.p2 * std::pow(1 - 2 * s2, 2)) / (2 * s2 * cos_t);
        EXPECT_NEAR(reflection_table.rows[0].Io, 6 * factor * 12.5, 1e-5 * 6 * factor * 12.5) << c.values;
        EXPECT_FLOAT_EQ(reflection_table.rows[0].Fo_abs, 20.0f);
        EXPECT_EQ(reflection_table.NREF, 4);
    }
}

TEST(Gsas, PageHeadingFollowedByBlankEndsTheList)
{
    Scratch s;
    auto lines = split_lines(s.read("gsas_two_phases.lst"));
    // The continuation line after the first page heading becomes blank.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("REFLIST  page 2") != std::string::npos)
            lines[i + 2] = "";
    s.write("gsas_two_phases.lst", join_lines(lines));
    EXPECT_EQ(s.convert("gsas_pnc.par"), "");
    // The blank two lines below the page heading closes the list, so two reflections remain of the
    // four that PxcIntensityFactor counts in this listing.
    EXPECT_EQ(reflection_table.NREF, 2);
}

namespace {

std::string gsas_row(int n, int code)
{
    // h runs from 0 to 49 and k counts the fifties, so the rows have different indices: n = 1999
    // gives 49 39 1. The widths in the format put the values in the listing's columns, and the row
    // of 78 characters fits the buffer.
    char row[160];
    std::snprintf(row, sizeof row, "      %3d%3d%3d%4d%5d%8s%10s%10s%10s%10s%6s", n % 50, n / 50, 1, 2, code,
                  "200000", "1.0", "0.1", "81.0", "80.0", "0.0");
    return row;
}

std::string gsas_with_rows(const std::string& listing, int rows)
{
    auto lines = split_lines(listing);
    std::vector<std::string> out;
    for (const auto& l : lines) {
        out.push_back(l);
        // rfind with position 0 tests the start of the line. The size limit confines the insertion
        // to a heading among the first 29 lines; once 2000 rows are in, later headings fail it.
        // The blank line put after the rows closes the list, so the fixture's own rows below it
        // are not added to the count.
        if (l.rfind("      h  k  l  M code", 0) == 0 && out.size() < 30) {
            for (int i = 0; i < rows; ++i)
                out.push_back(gsas_row(i, 2021));
            out.push_back("");
        }
    }
    return join_lines(out);
}

}  // namespace

TEST(Limits, TwoThousandReflectionsConvertTheNextIsRefused)
{
    const std::string message = " The number of reflections is greater than  2000";
    for (int rows : {2000, 2001}) {
        Scratch s;
        s.write("gsas_two_phases.lst", gsas_with_rows(s.read("gsas_two_phases.lst"), rows));
        EXPECT_EQ(s.convert("gsas_pnc.par"), rows == 2000 ? "" : message) << rows;
        if (rows == 2000) {
            EXPECT_EQ(reflection_table.NREF, 2000);
        }
    }
    // FullProf: the rows of the wide layout, each with its second-file line.
    for (int rows : {2000, 2001}) {
        Scratch s;
        auto lines = split_lines(s.read("fullprof_layout1.out"));
        std::vector<std::string> out;
        size_t first = 0;
        while (first < lines.size() && lines[first].rfind("    1    1", 0) != 0)
            ++first;
        ASSERT_LT(first + 4, lines.size());
        const std::string row = lines[first];
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i == first)
                for (int r = 0; r < rows; ++r)
                    out.push_back(row);
            else if (i < first || i >= first + 4)
                out.push_back(lines[i]);
        }
        s.write("fullprof_layout1.out", join_lines(out));
        auto second = split_lines(s.read("fullprof_layout1.fou"));
        // The first three lines are kept as the heading of the second file, and then one line is
        // written for each row of the listing, so that both files have the same number of
        // reflections.
        second.resize(3);
        for (int r = 0; r < rows; ++r)
            second.push_back("           1     41.2500         1.0         0.0");
        s.write("fullprof_layout1.fou", join_lines(second));
        EXPECT_EQ(s.convert("fullprof_layout1.par"), rows == 2000 ? "" : message) << rows;
    }
}

// --- FullProf details ----------------------------------------------------------

TEST(FullProf, TimeOfFlightColumns)
{
    Scratch s;
    auto lines = split_lines(s.read("fullprof_layout2.out"));
    lines.at(5) = "            Time-Of-Flight data";
    // A reflection row is cut or filled to 109 characters, so that the ten added ones fall in the
    // columns named below. The length test leaves out short lines that have the same start.
    for (auto& l : lines)
        if (l.size() > 24 && l.substr(0, 10) == "    1    1") {
            l.resize(109, ' ');
            l += "   2000000";  // d = 2.0 from columns 110-119
        }
    s.write("fullprof_layout2.out", join_lines(lines));
    s.write("p.par", s.read("fullprof_layout2.par") + "150.0\n");
    ASSERT_EQ(s.convert("p.par"), "");
    EXPECT_EQ(run_parameters.tof_flag, 1);
    EXPECT_EQ(run_parameters.nbank, 1);
    EXPECT_FLOAT_EQ(run_parameters.two_theta, 150.0f);
    ASSERT_EQ(reflection_table.NREF, 2);
    // The wavelength is 2 d sin(theta), with theta half of the 150 degrees added to p.par: 2 * 2.0
    // * sin(75) = 3.8637, which is also the last field of the first reflection line checked below.
    EXPECT_NEAR(reflection_table.rows[0].wavelength, 2 * 2.0 * std::sin(75.0 * M_PI / 180), 1e-5);
    EXPECT_FLOAT_EQ(reflection_table.rows[0].Io, 250.0f);
    const auto out = split_lines(s.read("fullprof_layout2.hkl"));
    EXPECT_EQ(out.at(10), "# E = 1.000000E-03,  histogram =  1,  nbank =  1, Phase No. =  1, 2theta = 150.00");
    EXPECT_EQ(out.at(14).substr(out.at(14).size() - 12), "      3.8637");
}

// --- HOLMAR files ----------------------------------------------------------------

namespace {

struct Bytes {
    std::string data;
    // The value is taken apart by shifts, lowest byte first, whatever the byte order of the
    // machine; the conversion to unsigned makes the shift of a negative value well defined. -5
    // gives fb ff ff ff. Returning *this lets the calls be chained.
    Bytes& i32(std::int32_t v)
    {
        for (int b = 0; b < 4; ++b)
            data += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * b)) & 0xff);
        return *this;
    }
    Bytes& f32(float v)
    {
        std::int32_t bits;
        std::memcpy(&bits, &v, 4);
        return i32(bits);
    }
    Bytes& text(const std::string& t)
    {
        data += t;
        return *this;
    }
};

std::string record(const Bytes& body)
{
    // The length stands before and after the body, as gfortran writes it. Three integers give 4 +
    // 12 + 4 = 20 bytes, with 12 in both markers.
    Bytes r;
    r.i32(static_cast<std::int32_t>(body.data.size()));
    r.data += body.data;
    r.i32(static_cast<std::int32_t>(body.data.size()));
    return r.data;
}

// The records of a HOLMAR file up to the count; m and the group record may be changed.
std::string holmar_head(std::int32_t count, float m = 20.0f, const std::string& group_tail = "F")
{
    // Seven records stand before the reflections, so the first reflection is record 8; the record
    // numbers in the expected messages follow from this. count is written as given, true or not,
    // and group_tail can be empty to make record 4 too short.
    std::string f = record(Bytes().text(std::string(70, ' ')));
    f += record(Bytes().f32(4).f32(4).f32(4).f32(90).f32(90).f32(90));
    f += record(Bytes().i32(16).i32(16).i32(16));
    f += record(Bytes().i32(221).i32(1).text(group_tail));
    f += record(Bytes().f32(m).f32(1));
    f += record(Bytes().f32(10).f32(2));
    f += record(Bytes().i32(count));
    return f;
}

// A HOLMAR file with the given count and rows; m, t and the group record may be changed.
std::string holmar_file(std::int32_t count, int rows, float m = 20.0f, const std::string& group_tail = "F")
{
    // count and rows are independent, so a test can announce reflections that are not there. The
    // rows have the indices 1 0 i, |Fo| 3 and Io 100.
    std::string f = holmar_head(count, m, group_tail);
    for (int i = 0; i < rows; ++i)
        f += record(Bytes().i32(1).i32(0).i32(i).f32(3).f32(0).f32(3).f32(100));
    return f;
}

struct HolmarRow {
    std::int32_t h, k, l;
    float Fo_r, Fo_i, Fo_abs, Io;
};

// A HOLMAR file holding these reflections.
std::string holmar_file(const std::vector<HolmarRow>& rows)
{
    std::string f = holmar_head(static_cast<std::int32_t>(rows.size()));
    for (const auto& r : rows)
        f += record(Bytes().i32(r.h).i32(r.k).i32(r.l).f32(r.Fo_r).f32(r.Fo_i).f32(r.Fo_abs).f32(r.Io));
    return f;
}

}  // namespace

TEST(Holmar, CountsOfZeroAndLess)
{
    // A negative count is treated as 0: both inputs convert without an error to 14 lines, with 0
    // written as the number of reflections.
    for (int count : {0, -5}) {
        Scratch s;
        s.write("holmar.fos", holmar_file(count, 0));
        ASSERT_EQ(s.convert("holmar.par"), "");
        const auto out = split_lines(s.read("holmar.hkl"));
        ASSERT_EQ(out.size(), 14u);
        EXPECT_EQ(out[11], "# NREF1");
        EXPECT_EQ(out[12], "    0");
        EXPECT_EQ(out[7], "   16   16   16  221    1    F");
    }
}

TEST(Holmar, TermSWidensSigma)
{
    Scratch s;
    s.write("holmar.fos", holmar_file(1, 1));
    ASSERT_EQ(s.convert("holmar.par"), "");
    // s is 1 / (m * m): holmar_head writes m = 20, hence 1/400.
    EXPECT_FLOAT_EQ(run_parameters.s, 1.0f / 400.0f);
    const auto out = split_lines(s.read("holmar.hkl"));
    // 0.5 * 3 * sqrt(1 / (2000 * 100) + 1/400) = 0.07508, against 0.00335 with s = 0
    EXPECT_EQ(out.at(14).substr(45, 15), "          0.075");
}

TEST(Holmar, HostileFilesEndWithAMessage)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::string bad_end = holmar_file(0, 0);
    // The last byte is the highest of the four in the end marker of record 7. The marker goes from
    // 4 to 0x07000004, so it no longer matches the length at the front.
    bad_end[bad_end.size() - 1] = 7;
    std::string negative = record(Bytes().text(std::string(70, ' ')));
    negative.replace(0, 4, std::string("\xff\xff\xff\xff", 4));
    // 0x7fffffff is announced with two rows in the file, and the message is about the limit and
    // not about a missing record, so the count is checked before the reflections are read. With 3
    // announced and 2 written, records 8 and 9 are there and record 10 is missing.
    const Case cases[] = {
        {"short group record", holmar_file(0, 0, 20.0f, ""), " Record 4 of holmar.fos is too short"},
        {"huge count", holmar_file(0x7fffffff, 2), " The number of reflections is greater than  2000"},
        {"count above the table", holmar_file(2001, 2001), " The number of reflections is greater than  2000"},
        {"missing reflections", holmar_file(3, 2), " Unexpected end of file holmar.fos in record 10"},
        {"m of zero", holmar_file(0, 0, 0.0f), " The term s of record 5 in holmar.fos is not a number"},
        {"mismatched end marker", bad_end, " Bad end of record 7 in holmar.fos"},
        {"negative length", negative, " Bad length of record 1 in holmar.fos"},
        {"empty file", "", " Unexpected end of file holmar.fos in record 1"},
    };
    for (const auto& c : cases) {
        Scratch s;
        s.write("holmar.fos", c.bytes);
        EXPECT_EQ(s.convert("holmar.par"), c.message) << c.what;
        EXPECT_FALSE(s.exists("holmar.hkl")) << c.what;
    }
}

// --- reflections without a finite sigma(|Fo|) ---------------------------------

// A reflection whose sigma(|Fo|) is no finite number (Io 0, E x Io below what
// 1 / (E x Io) can take, Io or |Fo| not finite, Io of the wrong sign) is left
// out: the file is the one written for the same input without those rows, and
// the console names each with their count.
TEST(Writer, ReflectionsWithoutFiniteSigmaAreLeftOut)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These three have to remain. The row with Io 1e-42f below is not 0, but with the E of 2000 in
    // the sum of TermSWidensSigma E x Io is 2e-39, and its reciprocal 5e38 is above the largest
    // float, about 3.4e38.
    const HolmarRow good1{2, 0, 0, 85.5f, 0, 85.5f, 3200}, good2{1, 1, 1, -20.25f, 3.5f, 20.55f, 410},
        good3{4, 0, 0, 12, 0, 12, 55};
    struct Edit {
        const char *file, *from, *to;
    };
    // edits put the unusable rows into the input; reference takes the same rows out by means the
    // parser drops without a word: a code ending in 2, or an Io of 0.0 in the FullProf listing.
    // holmar and holmar_reference are the same pair for the binary file. console is what the first
    // run prints; the reference run has to print nothing.
    struct Case {
        const char* what;
        const char *par, *output;
        // For X-rays these are p1 and p2 of the factor in PxcIntensityFactor, whose upper part is
        // (1 - p1) + p1 * p2 * (1 - 2 s2)^2. With 2 and 1, d = 2.0 and the wavelength 1.54, s2 is
        // 0.148225 and the upper part -1 + 2 * 0.49498, about -0.010, so Io is negative. With 1
        // and 0 it is 0 at any angle.
        const char* par_tail;                // lines added to the parameter file
        std::vector<Edit> edits, reference;  // the input with the rows, and without them
        std::vector<HolmarRow> holmar, holmar_reference;
        const char* console;
    };
    const char* lst = "gsas_two_phases.lst";
    const char* out1 = "fullprof_layout1.out";
    const Case cases[] = {
        {"GSAS time of flight, d 0 gives Io 0", "gsas_pnt.par", "gsas_pnt.hkl", "",
         {{lst, "   6 1021  400000", "   6 1021       0"}},
         {{lst, "   6 1021  400000", "   6 1022  400000"}},
         {}, {},
         " Reflection   1   0   0 left out: sigma(|Fo|) is not finite\n"
         " 1 reflection left out of gsas_pnt.hkl\n"},
        {"GSAS X-ray, a polarisation term that makes Io negative", "gsas_pnc.par", "gsas_pnc.hkl", "2 1\n",
         {{lst, "  1  PNC", "  1  PXC"}},
         {{lst, "  1  PNC", "  1  PXC"}, {lst, "   6 2021  200000       1.0       0.1      81.0",
                                          "   6 2022  200000       1.0       0.1      81.0"}},
         {}, {},
         " Reflection   2   0   0 left out: sigma(|Fo|) is not finite\n"
         " 1 reflection left out of gsas_pnc.hkl\n"},
        {"GSAS X-ray, a polarisation term that makes every Io 0", "gsas_pnc.par", "gsas_pnc.hkl", "1 0\n",
         {{lst, "  1  PNC", "  1  PXC"}},
         {{lst, "  1  PNC", "  1  PXC"},
          {lst, " 2021  4", " 2022  4"},
          {lst, " 2021 2.8", " 2022 2.8"},
          {lst, " 2021  230940      7.75", " 2022  230940      7.75"},
          {lst, " 2021  200000       1.0       0.1      81.0", " 2022  200000       1.0       0.1      81.0"}},
         {}, {},
         " Reflection   1   0   0 left out: sigma(|Fo|) is not finite\n"
         " Reflection   1   1   0 left out: sigma(|Fo|) is not finite\n"
         " Reflection   1   1   1 left out: sigma(|Fo|) is not finite\n"
         " Reflection   2   0   0 left out: sigma(|Fo|) is not finite\n"
         " 4 reflections left out of gsas_pnc.hkl\n"},
        {"FullProf, a negative Io and one too small for 1 / (E x Io)", "fullprof_layout1.par",
         "fullprof_layout1.hkl", "",
         {{out1, "     1520.5", "    1.0E-44"}, {out1, "     412.25", "    -412.25"}},
         {{out1, "     1520.5", "        0.0"}, {out1, "     412.25", "        0.0"}},
         {}, {},
         " Reflection   1   1   1 left out: sigma(|Fo|) is not finite\n"
         " Reflection   3   1   1 left out: sigma(|Fo|) is not finite\n"
         " 2 reflections left out of fullprof_layout1.hkl\n"},
        {"HOLMAR, Io 0, Io and |Fo| not finite, Io too small", "holmar.par", "holmar.hkl", "", {}, {},
         {{1, 0, 0, 3, 0, 3, 0}, good1, {-12345, 2, 3, 1, 0, 1, nan}, good2, {3, 0, 0, inf, 0, inf, 20},
          {3, 3, 3, 5, 0, 5, 1e-42f}, good3},
         {good1, good2, good3},
         " Reflection   1   0   0 left out: sigma(|Fo|) is not finite\n"
         " Reflection -12345   2   3 left out: sigma(|Fo|) is not finite\n"
         " Reflection   3   0   0 left out: sigma(|Fo|) is not finite\n"
         " Reflection   3   3   3 left out: sigma(|Fo|) is not finite\n"
         " 4 reflections left out of holmar.hkl\n"},
    };
    for (const auto& c : cases) {
        std::string files[2];
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass has a new folder, so that the reference run starts from unchanged fixtures
            // and cannot find the first run's output.
            Scratch s;
            for (const auto& e : pass == 0 ? c.edits : c.reference)
                s.write(e.file, replaced(s.read(e.file), e.from, e.to));
            if (!c.holmar.empty())
                s.write("holmar.fos", holmar_file(pass == 0 ? c.holmar : c.holmar_reference));
            s.write("p.par", s.read(c.par) + c.par_tail);
            auto [status, console] = s.run("p.par");
            EXPECT_EQ(status, 0) << c.what << ": " << console;
            EXPECT_EQ(console, pass == 0 ? c.console : "") << c.what << (pass == 0 ? "" : " (reference)");
            files[pass] = s.read(c.output);
        }
        EXPECT_EQ(files[0], files[1]) << c.what;
        // Fortran formats fill a field with asterisks when a number does not fit; none may appear
        // in the file.
        EXPECT_EQ(files[0].find('*'), std::string::npos) << c.what;
    }
}

// --- truncated inputs -------------------------------------------------------------

TEST(Hostile, TruncatedInputsNeverCrash)
{
    struct Input {
        const char *file, *par, *output;
    };
    const Input inputs[] = {{"gsas_two_phases.lst", "gsas_pnt.par", "gsas_pnt.hkl"},
                            {"gsas_two_phases.lst", "gsas_pnc.par", "gsas_pnc.hkl"},
                            {"fullprof_layout1.out", "fullprof_layout1.par", "fullprof_layout1.hkl"},
                            {"fullprof_layout1.fou", "fullprof_layout1.par", "fullprof_layout1.hkl"},
                            {"holmar.fos", "holmar.par", "holmar.hkl"}};
    for (const auto& input : inputs) {
        Scratch s;
        if (!s.exists(input.file)) {
            if (running_in_ci())
                ADD_FAILURE() << input.file << " is missing (gfortran writes it)";
            continue;
        }
        const std::string whole = s.read(input.file);
        // Every line end, and a cut in the middle of every line.
        std::vector<size_t> cuts{0};
        // A newline at i gives a cut just behind it and one 20 bytes before it, or at i / 2 near
        // the start: 100 gives 101 and 80, 10 gives 11 and 5. The binary file has no lines, so
        // there a cut is made after every byte. A cut at the full length is passed over below, as
        // nothing would be missing.
        for (size_t i = 0; i < whole.size(); ++i)
            if (whole[i] == '\n' || std::string(input.file) == "holmar.fos") {
                cuts.push_back(i + 1);
                cuts.push_back(i > 20 ? i - 20 : i / 2);
            }
        for (size_t cut : cuts) {
            if (cut >= whole.size())
                continue;
            s.write(input.file, whole.substr(0, cut));
            // The output of the cut before would otherwise still be there and pass for this run's.
            s.remove(input.output);
            // A cut input need not be an error, since what is left may still be a complete list;
            // the test asks for either a file or a message, not both. convert runs in this
            // process, so a crash would end the test program itself.
            const std::string message = s.convert(input.par);
            EXPECT_EQ(message.find('\n'), std::string::npos);
            // A run that ends on an error writes no reflection file.
            EXPECT_EQ(s.exists(input.output), message.empty()) << input.file << " cut at " << cut << ": " << message;
        }
    }
}
