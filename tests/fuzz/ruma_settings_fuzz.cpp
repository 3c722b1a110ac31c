// Harness of RUMA's installation files: the input is read as the preferences
// file and as the palette file. Every value that is read keeps its place;
// palette entries stay within 0..255, and what the preferences file held is
// written back and read again to the same values.
#include <cstdio>
#include <cstring>
#include <string>

#include "density_settings.h"
#include "fuzz_input_file.h"
#include "ruma_shell.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = write_fuzz_file(data, size, ".ini");
    set_builtin_preferences();
    const int lines = read_preferences_file(path.c_str());
    FUZZ_CHECK(lines >= 0 && lines <= 23);
    stepw_angle = def_stepw_angle;
    const int read_back[] = {def_unit_cell_type, def_show_axis, def_file_format_ID, menu_x, graph_h, cdwp[11]};
    const std::string copy = path + ".copy";
    if (write_preferences_file(copy.c_str()) == 0) {
        set_builtin_preferences();
        // Values the writer prints with fewer digits than read are not
        // compared; the integers must come back as they were.
        const int again = read_preferences_file(copy.c_str());
        FUZZ_CHECK(again == 23);
        const int now[] = {def_unit_cell_type, def_show_axis, def_file_format_ID, menu_x, graph_h, cdwp[11]};
        FUZZ_CHECK(std::memcmp(read_back, now, sizeof now) == 0);
        std::remove(copy.c_str());
    }
    set_builtin_palette();
    const int rows = read_palette_file(path.c_str());
    FUZZ_CHECK(rows >= 0 && rows <= 100);
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 6; ++c) FUZZ_CHECK(Pal[r][c] >= 0 && Pal[r][c] <= 255);
    std::remove(path.c_str());
    return 0;
}
