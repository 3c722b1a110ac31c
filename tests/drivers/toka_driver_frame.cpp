// toka-driver frame A B C ALPHA BETA GAMMA: the orthogonalisation matrix, the
// display scale and the cell corners of a cell.
#include <cstdio>
#include <cstdlib>

#include "cell_frame.h"
#include "driver_commands.h"
#include "model_globals.h"

namespace {
// Returns 2 for a wrong argument count and 1 for values that give no cell; the results travel
// through the globals cCellX, ortho_M and uCell.
int frame(int argc, char **argv)
{
    // The command word counts as argv[0], so six parameters make argc 7.
    if (argc != 7) {
        std::fprintf(stderr, "frame needs six cell parameters\n");
        return 2;
    }
    float v[6];
    for (int i = 0; i < 6; ++i) {
        char *end = nullptr;
        const double d = std::strtod(argv[i + 1], &end);
        // The first test catches text with no leading number, the second trailing characters:
        // "90x" stops at the x and is refused.
        if (end == argv[i + 1] || *end != '\0') {
            std::printf("The cell parameter \"%s\" is not a number\n", argv[i + 1]);
            return 1;
        }
        v[i] = static_cast<float>(d);
    }
    // Checked before cCellX is written, so a refused cell leaves the global model unchanged.
    if (!cell_is_valid(v[0], v[1], v[2], v[3], v[4], v[5])) {
        std::printf("The cell parameters give no cell volume\n");
        return 1;
    }
    cCellX.a = v[0];
    cCellX.b = v[1];
    cCellX.c = v[2];
    cCellX.alpha = v[3];
    cCellX.beta = v[4];
    cCellX.gamma = v[5];
    // Neither call takes arguments, so the six cell fields must already be stored in cCellX.
    setOrthoMatrix();
    set_ortho_cell();
    std::printf("ortho_M\n");
    for (auto &row : ortho_M) std::printf("%12.8f %12.8f %12.8f\n", row[0], row[1], row[2]);
    std::printf("diagonal %.6f %.6f %.6f\n", cCellX.diag[0], cCellX.diag[1], cCellX.diag[2]);
    std::printf("scale %.6f\n", cCellX.scale);
    std::printf("corners\n");
    for (auto &c : uCell) std::printf("%10.6f %10.6f %10.6f\n", c[0], c[1], c[2]);
    return 0;
}
// The unnamed namespace keeps this reg apart from the one in toka_driver_sg.cpp.
DriverCommand reg("frame", "frame A B C ALPHA BETA GAMMA", frame);
}  // namespace
