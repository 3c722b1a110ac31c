// Harness of one PERO input (FUZZ_PERO): the settings file, a structure-
// factor file (*.ffo), a reflection file (*.hkl) or a raw file of h k l
// |Fo| sigma records. The input goes through
// the comment filter and the reader as in a run; a fatal stop of the reader
// throws here instead of ending the process. A read that ends well must
// leave consistent reflection arrays: finite positive variances, a
// multiplicity of at least 1, the counts of the used and unused records.
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fuzz_input_file.h"
#include "pero.h"

#define KIND_SETTINGS 0
#define KIND_FFO 1
#define KIND_HKL 2
#define KIND_RAW 3

#ifndef FUZZ_PERO
#error "FUZZ_PERO names the input kind"
#endif

namespace {

struct Stop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void stop(const std::string& text) { throw Stop(text); }

// P 2/m (unique axis b): the crystal's group the readers' multiplicities use.
void monoclinic_group()
{
    symop.NSYM = 2;
    symop.NCEN = 1;
    symop.NSUB = 1;
    for (int i = 0; i < 3; ++i)
        symop.IROT[0][i][i] = 1;
    symop.IROT[1][0][0] = -1, symop.IROT[1][1][1] = 1, symop.IROT[1][2][2] = -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_fatal_handler(stop);
    // Settings files name their intensity file: one of the folder's.
    FUZZ_CHECK(chdir(fuzz_folder().c_str()) == 0);
    std::ofstream("run.raw") << "1 0 0 10 1\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = write_fuzz_file(data, size, FUZZ_PERO == KIND_SETTINGS ? ".inp" : ".dat");
    reset_run_state();
    param::fileinp = path;
    param::fileffo = FUZZ_PERO == KIND_HKL ? "fuzz.hkl" : FUZZ_PERO == KIND_RAW ? "fuzz.raw" : "fuzz.ffo";
    const float cell[6] = {5.1f, 6.2f, 7.3f, 90, 97, 90};
    for (int i = 0; i < 6; ++i)
        const_.CELL[i] = cell[i];
    const_.WL = 1.54f;
    symop.SCIO = 1000;
    coord.NGSW = 1;
    monoclinic_group();
    FUZZ_CHECK(write_to_scratch(path));
    try {
#if FUZZ_PERO == KIND_SETTINGS
        read_inp_file();
        FUZZ_CHECK(coord.NSPEC >= 0 && param::aname2.size() == static_cast<size_t>(coord.NSPEC));
        FUZZ_CHECK(check.IRAD == 0 || check.IRAD == 1);
        FUZZ_CHECK(coord.NGSW == 0 || coord.NGSW == 1);
        FUZZ_CHECK(coord.MAXIT >= 0 && param::title.size() <= 80);
#elif FUZZ_PERO == KIND_RAW
        read_raw_file();
        const size_t n = static_cast<size_t>(coord.NREF);
        FUZZ_CHECK(param::f2o.size() == n && param::sigf.size() == n && param::rdx.size() == 3 * n);
        FUZZ_CHECK(coord.NISO == coord.NREF && const_.NOBS == static_cast<float>(n));
        for (size_t i = 0; i < n; ++i) {
            FUZZ_CHECK(std::isfinite(param::f2o[i]) && param::f2o[i] >= 0);
            FUZZ_CHECK(std::isfinite(param::sigf[i]) && param::sigf[i] > 0);
            for (int a = 0; a < 3; ++a) FUZZ_CHECK(std::fabs(param::rdx[3 * i + a]) <= 9999);
        }
        if (n > 0)
            FUZZ_CHECK(std::isfinite(const_.REXP) && const_.REXP > 0);
#else
#if FUZZ_PERO == KIND_FFO
        read_ffo_file();
        FUZZ_CHECK(param::unused_records.size() == 10 * static_cast<size_t>(coord.NSKIP));
#else
        read_extra_file();
        hkl_weights();
#endif
        const size_t n = static_cast<size_t>(coord.NREF);
        FUZZ_CHECK(param::f2o.size() == n && param::neqv.size() == n && param::par.size() == 6 * n);
        FUZZ_CHECK(coord.NISO == coord.NREF);
        for (size_t i = 0; i < n; ++i) {
            FUZZ_CHECK(param::sigf[i] > 0 && std::isfinite(param::sigf[i]));
            FUZZ_CHECK(param::neqv[i] >= 1 && param::neqv[i] <= 4 && param::ieps[i] >= 1);
            FUZZ_CHECK(param::par[6 * i + 1] > 0);
        }
        if (n > 0)
            FUZZ_CHECK(std::isfinite(const_.REXP) && const_.REXP > 0);
#endif
    } catch (const Stop&) {
        // A framed error: the input was refused.
    }
    unlink(path.c_str());
    return 0;
}
