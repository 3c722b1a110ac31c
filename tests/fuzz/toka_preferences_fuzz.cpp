// Harness of TOKA's preferences file: the input is read as the file of the
// installation folder. Every value must come out within the range its dialog
// allows, the template path must be a string of the buffer, and what was
// read is written back and read again to the same integers.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_input_file.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "shell_services.h"

namespace {

template <class T>
bool within(T v, T low, T high)
{
    return v >= low && v <= high;
}

void check_ranges()
{
    for (int v : {def_atom_s_stick, def_atom_o_stick, def_bond_s_stick, def_bond_o_stick}) FUZZ_CHECK(within(v, 1, 50));
    for (int v : {def_atom_s_slice, def_atom_o_slice, def_bond_s_slice, def_bond_o_slice}) FUZZ_CHECK(within(v, 3, 50));
    for (float v : {def_ucel_line_width, def_poly_line_width, def_hkl_line_width, def_bond_line_width})
        FUZZ_CHECK(within(v, 0.0f, 10.0f));
    FUZZ_CHECK(within(def_ucel_type, 0, 2) && within(def_show_axis, 0, 2));
    FUZZ_CHECK(within(def_poly_tran, 0.0f, 1.0f) && within(def_hkl_tran, 0.0f, 1.0f));
    for (const float *c : {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color})
        for (int i = 0; i < 3; ++i) FUZZ_CHECK(within(c[i], 0.0f, 1.0f));
    FUZZ_CHECK(within(def_bond_rad[0], 0.0f, 10.0f) && within(def_bond_rad[1], 0.0f, 10.0f));
    FUZZ_CHECK(within(stepw_angle, -180.0f, 180.0f) && within(def_mol_bond, 0.0f, 100.0f));
    FUZZ_CHECK(within(def_search_bond, 0, 1) && within(def_file_format_ID, 0, 22));
    FUZZ_CHECK(within(graph_w, 40, 16384) && within(graph_h, 40, 16384));
    FUZZ_CHECK(std::memchr(t_FileName, '\0', sizeof t_FileName) != nullptr);
}

// The integers the file holds, in its order.
std::string integers()
{
    std::string s;
    for (int v : {def_atom_s_stick, def_atom_s_slice, def_atom_o_stick, def_atom_o_slice, def_bond_s_stick,
                  def_bond_s_slice, def_bond_o_stick, def_bond_o_slice, def_ucel_type, def_show_axis, def_search_bond,
                  def_file_format_ID, menu_x, menu_y, tools_x, tools_y, graph_x, graph_y, graph_w, graph_h})
        s += std::to_string(v) + " ";
    for (int v : cdwp) s += std::to_string(v) + " ";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *data = std::getenv("SELKO");
    std::snprintf(progvar, sizeof progvar, "%s", data && *data ? data : FUZZ_DATA_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = write_fuzz_file(data, size, ".ini");
    init_window_layout();
    FUZZ_CHECK(load_default_pref_from(path.c_str()));
    check_ranges();
    const std::string first = integers();
    const std::string copy = path + ".copy";
    FUZZ_CHECK(save_default_pref_to(copy.c_str()));
    init_window_layout();
    FUZZ_CHECK(load_default_pref_from(copy.c_str()));
    check_ranges();
    FUZZ_CHECK(integers() == first);
    std::remove(copy.c_str());
    std::remove(path.c_str());
    return 0;
}
