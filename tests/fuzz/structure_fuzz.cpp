// Harness of one TOKA structure format (FUZZ_FORMAT, its number in the format
// table): the input becomes a file with the format's extension, readdata reads
// it as the shell's Open does and load_data(2) rebuilds the crystal. A refused
// file must leave the empty model readdata promises; a read file must give a
// model whose counts, indices and coordinates are sound.
#include <cmath>
#include <cstdio>
#include <string>

#include "format_table.h"
#include "fuzz_input_file.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "atom_kinds.h"

#ifndef FUZZ_FORMAT
#error "FUZZ_FORMAT names the format number"
#endif

namespace {

bool finite3(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

void check_empty_model()
{
    FUZZ_CHECK(nAtom == 0);
    FUZZ_CHECK(nPos == 0);
    FUZZ_CHECK(tAtom == 0);
    FUZZ_CHECK(bond_sNum == 0);
    FUZZ_CHECK(nXYZ == 0);
    FUZZ_CHECK(nBonds == 0);
    FUZZ_CHECK(nPoly == 0);
    FUZZ_CHECK(tp.count() == 0);
    FUZZ_CHECK(cCellX.a == 1.0f && cCellX.b == 1.0f && cCellX.c == 1.0f);
    FUZZ_CHECK(cCellX.alpha == 90.0f && cCellX.beta == 90.0f && cCellX.gamma == 90.0f);
}

void check_read_model()
{
    FUZZ_CHECK(nPos > 0 && nPos <= MAX_SYMM_POS);
    FUZZ_CHECK(nAtom >= 0 && nAtom <= MAX_ATOMS_IN_ASYMM);
    FUZZ_CHECK(bond_sNum >= 0 && bond_sNum <= MAX_BONDS_SPEC);
    for (float v : {cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma})
        FUZZ_CHECK(std::isfinite(v) && v > 0.0f);
    for (int i = 0; i < nAtom; ++i) FUZZ_CHECK(finite3(lAtom[i].x, lAtom[i].y, lAtom[i].z));
}

void check_rebuilt_model()
{
    FUZZ_CHECK(nXYZ >= 0 && nXYZ <= MAX_NUM_OF_ATOMS);
    FUZZ_CHECK(nBonds >= 0 && nBonds <= MAX_NUM_OF_BONDS);
    FUZZ_CHECK(nPoly >= 0 && nPoly <= MAX_POLYHEDRA);
    for (int i = 0; i < nXYZ; ++i) FUZZ_CHECK(finite3(m[i].x, m[i].y, m[i].z));
    for (int i = 0; i < nBonds; ++i) {
        FUZZ_CHECK(bAtom[i].a1 >= 0 && bAtom[i].a1 < nXYZ);
        FUZZ_CHECK(bAtom[i].a2 >= 0 && bAtom[i].a2 < nXYZ);
    }
}

// What a read and its rebuild gave. The same bytes read again must give the
// same: libFuzzer reads an input a second time when it looks for leaks and
// the replay reads each input twice, so a reader that lets something of the
// previous read stand in for what the file lacks shows here.
struct Outcome {
    int result, atoms, operations, built, bonds;
    bool operator==(const Outcome &o) const
    {
        return result == o.result && atoms == o.atoms && operations == o.operations && built == o.built &&
               bonds == o.bonds;
    }
};

void check_same_as_last_read(const uint8_t *data, size_t size, const Outcome &now)
{
    static bool read_before = false;  // the first input may be empty too
    static std::string last_input;
    static Outcome last{};
    const std::string input(reinterpret_cast<const char *>(data), size);
    if (read_before && input == last_input) FUZZ_CHECK(now == last);
    read_before = true;
    last_input = input;
    last = now;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *data = std::getenv("SELKO");
    std::snprintf(progvar, sizeof progvar, "%s", data && *data ? data : FUZZ_DATA_DIR);
    loadDefPar();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FormatInfo &format = input_formats[FUZZ_FORMAT];
    const std::string suffix = format.extensions[0] ? std::string(".") + format.extensions[0] : ".f01";
    const std::string path = write_fuzz_file(data, size, suffix);
    std::snprintf(FileName, sizeof FileName, "%s", path.c_str());
    fileID = FUZZ_FORMAT;
    const int r = readdata(FUZZ_FORMAT, FileName, 0);
    FUZZ_CHECK(r == 0 || r == -1 || r == -2);
    const int atoms_read = nAtom, operations_read = nPos;
    if (r == -1) {
        check_empty_model();
        load_data(2);
        FUZZ_CHECK(nXYZ == 0 && nBonds == 0 && nPoly == 0);
    } else {
        check_read_model();
        load_data(2);
        check_rebuilt_model();
    }
    check_same_as_last_read(data, size, Outcome{r, atoms_read, operations_read, nXYZ, nBonds});
    std::remove(path.c_str());
    return 0;
}
