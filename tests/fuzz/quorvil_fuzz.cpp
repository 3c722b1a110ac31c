// Harness of one quorvil input (FUZZ_QUORVIL): the parameter file, a GSAS
// listing, a FullProf listing or its |Fo| file, or a HOLMAR reflection file.
// The run happens in a private folder holding copies of the quorvil fixtures;
// the fuzzed input replaces the file the chosen parameter file names (the
// parameter harness runs the input as the parameter file itself). A run that
// ends on an error must have written no reflection file; one that ends well
// must have written it.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "fuzz_input_file.h"
#include "parameter_file.h"
#include "quorvil_driver.h"
#include "quorvil_state.h"
#include "listing_lines.h"

#define KIND_PARAM 0
#define KIND_GSAS 1
#define KIND_FULLPROF_OUT 2
#define KIND_FULLPROF_FOU 3
#define KIND_HOLMAR 4

#ifndef FUZZ_QUORVIL
#error "FUZZ_QUORVIL names the input kind"
#endif

namespace fs = std::filesystem;

namespace {

bool exists(const std::string &name) { return fs::exists(fs::path(fuzz_folder()) / name); }

#if FUZZ_QUORVIL == KIND_PARAM
// The file names of a parameter file as run_quorvil reads them; false when a
// name reaches outside the folder (or the output is not a new .hkl file), so
// that a fuzzed parameter file reads and writes nothing but its folder.
bool names_stay_in_folder(const uint8_t *data, size_t size, std::string &output)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    ParameterFile params(in, "fuzz");
    try {
        const std::string listing = trim_right(params.readline(512));
        if (listing.find('/') != std::string::npos) return false;
        if (listing.find(".out") != std::string::npos && listing.find(".lst") == std::string::npos) {
            if (trim_right(params.readline(512)).find('/') != std::string::npos) return false;
        }
        output = trim_right(params.readline(512));
    } catch (const QuorvilError &) {
        output.clear();
        return true;  // the run ends before it names an output
    }
    const std::string suffix = ".hkl";
    return output.find('/') == std::string::npos && output.size() > suffix.size() &&
           output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0 && !exists(output);
}
#endif

void run(const std::string &parameter_file, const std::string &output)
{
    bool failed = false;
    try {
        run_quorvil(parameter_file);
    } catch (const QuorvilError &) {
        failed = true;
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    if (output.empty()) {
        FUZZ_CHECK(failed);
        return;
    }
    FUZZ_CHECK(exists(output) == !failed);
    std::remove((fuzz_folder() + "/" + output).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    for (const auto &entry : fs::directory_iterator(FUZZ_QUORVIL_FIXTURES))
        fs::copy_file(entry.path(), fs::path(fuzz_folder()) / entry.path().filename());
    fs::copy_file(FUZZ_HOLMAR_FOS, fs::path(fuzz_folder()) / "holmar.fos");
    FUZZ_CHECK(chdir(fuzz_folder().c_str()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#if FUZZ_QUORVIL == KIND_PARAM
    std::string output;
    if (!names_stay_in_folder(data, size, output)) return 0;
    run(write_named_fuzz_file("fuzz.par", data, size), output);
#else
    // Inputs of odd length go with the second parameter file of the kind, so
    // both layouts (GSAS: constant wavelength and time of flight) are reached.
    const bool second = size % 2 == 1;
#if FUZZ_QUORVIL == KIND_GSAS
    const char *par = second ? "gsas_pnt.par" : "gsas_pnc.par";
    const char *input = "gsas_two_phases.lst";
    const char *output = second ? "gsas_pnt.hkl" : "gsas_pnc.hkl";
#elif FUZZ_QUORVIL == KIND_FULLPROF_OUT || FUZZ_QUORVIL == KIND_FULLPROF_FOU
    const char *par = second ? "fullprof_layout2.par" : "fullprof_layout1.par";
    const char *output = second ? "fullprof_layout2.hkl" : "fullprof_layout1.hkl";
#if FUZZ_QUORVIL == KIND_FULLPROF_OUT
    const char *input = second ? "fullprof_layout2.out" : "fullprof_layout1.out";
#else
    const char *input = second ? "fullprof_layout2.fou" : "fullprof_layout1.fou";
#endif
#elif FUZZ_QUORVIL == KIND_HOLMAR
    (void)second;
    const char *par = "holmar.par";
    const char *input = "holmar.fos";
    const char *output = "holmar.hkl";
#endif
    write_named_fuzz_file(input, data, size);
    run(par, output);
#endif
    return 0;
}
