// toka-driver measure FILE I J [K [L]] [--range LO HI]: reads FILE as the
// shell does and prints what the distance (two atoms), angle (three) or
// torsion tool (four) prints on the console for those displayed atoms (the
// indices of `dump` with the same --range).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_commands.h"
#include "measurements.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"

namespace {

bool atom_index(const char *text, int &out)
{
    char *end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v >= nXYZ) return false;
    out = int(v);
    return true;
}

int measure_cmd(int argc, char **argv)
{
    DrawingSpan span;
    if (argc >= 4 && std::strcmp(argv[argc - 3], "--range") == 0) {
        if (!parse_drawing_span(argv[argc - 2], argv[argc - 1], span)) return 2;
        argc -= 3;
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "measure needs FILE I J [K [L]] [--range LO HI]\n");
        return 2;
    }
    if (!open_structure(argv[1], nullptr)) return 1;
    apply_drawing_span(span);
    load_data(2);
    const int n = argc - 2;
    int a[4];
    for (int k = 0; k < n; ++k) {
        if (!atom_index(argv[k + 2], a[k])) {
            std::fprintf(stderr, "no displayed atom %s (0 to %d)\n", argv[k + 2], nXYZ - 1);
            return 2;
        }
        for (int q = 0; q < k; ++q)
            if (a[q] == a[k]) {
                std::fprintf(stderr, "atom %d is given twice\n", a[k]);
                return 2;
            }
    }
    if (n == 2) measure_distance(a[0], a[1], DISTANCE_PAIR);
    if (n == 3) measure_angle(a[0], a[1], a[2]);
    if (n == 4) measure_torsion(a[0], a[1], a[2], a[3]);
    return 0;
}

DriverCommand reg_measure("measure", "measure FILE I J [K [L]] [--range LO HI]", measure_cmd);
}  // namespace
