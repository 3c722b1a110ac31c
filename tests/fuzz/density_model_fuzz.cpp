// Harness of the structure-model overlay of RUMA: the input becomes a TOKA
// scene file that readModelfile reads; the counts stay within their tables,
// the text fields terminated, and a model of modest size is expanded into
// instances and bonds on a fixed cell.
#include <cmath>
#include <cstring>
#include <string>

#include "density_grid.h"
#include "fuzz_input_file.h"
#include "model_overlay.h"
#include "surface_geometry.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ruma;
    const std::string path = write_fuzz_file(data, size, ".tko");
    const int r = readModelfile(path.c_str());
    std::remove(path.c_str());
    FUZZ_CHECK(r == 0 || r == -1);
    FUZZ_CHECK(nAtom >= 0 && nAtom <= MODEL_MAX_ATOMS);
    FUZZ_CHECK(mnPos >= 0 && mnPos <= MAX_SYMM_POS);
    FUZZ_CHECK(tAtom >= 0 && tAtom <= MODEL_MAX_TYPES);
    FUZZ_CHECK(bond_sNum >= 0 && bond_sNum <= MAX_BONDS_SPEC);
    for (int i = 0; i < nAtom; ++i) {
        FUZZ_CHECK(std::memchr(lAtom[i].symbol, 0, sizeof lAtom[i].symbol) != nullptr);
        FUZZ_CHECK(std::memchr(lAtom[i].label, 0, sizeof lAtom[i].label) != nullptr);
    }
    for (int i = 0; i < bond_sNum; ++i) {
        FUZZ_CHECK(std::memchr(bini[i].a1, 0, sizeof bini[i].a1) != nullptr);
        FUZZ_CHECK(std::memchr(bini[i].a2, 0, sizeof bini[i].a2) != nullptr);
    }
    if (r != 0 || static_cast<long long>(nAtom) * mnPos > 400) return 0;
    // Coordinates far outside the cell find no copy; non-finite ones none either.
    const float cell[6] = {5, 6, 7, 90, 95, 100};
    std::memcpy(cCell, cell, sizeof cell);
    for (int &n : NPIX) n = 8;
    set_orthoMatrix();
    set_Ortho_ABC();
    mcCell.a = 5;
    mcCell.b = 6;
    mcCell.c = 7;
    mcCell.alpha = 90;
    mcCell.beta = 95;
    mcCell.gamma = 100;
    make_orto_matrix();
    bool bonds_ok;
    const int n = build_model_geometry(bonds_ok);
    FUZZ_CHECK(n == 0 || n == -1);
    FUZZ_CHECK(nXYZ >= 0 && nXYZ <= MODEL_MAX_INSTANCES);
    FUZZ_CHECK(nBonds >= 0 && nBonds <= MODEL_MAX_BONDS);
    for (int i = 0; i < nBonds; ++i) FUZZ_CHECK(bAtom[i].a1 < nXYZ && bAtom[i].a2 < nXYZ);
    return 0;
}
