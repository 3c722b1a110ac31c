// Stand-in for the services of RUMA's shell that the display lists and the
// appliers call, for tests that run them under an X server without the
// shell's windows and dialogs. Tests steer it through ruma_window_stub.h.
#include <cstdio>
#include <cstring>

#include "density_services.h"
#include "ruma_window_stub.h"

// Answers the shell calls of the display lists and appliers out of one global, `stub`, and records
// there what they ask for. A test sets the answer fields before it runs the code and reads the
// counters and last values afterwards. Nothing here sets `stub` back, so counts add up over the
// tests of one program unless a test clears them. The services with empty bodies leave no trace.
int main_window = 0;
short Pal[100][6];
int dwp[24];
int show_axis = 1;
int color_dialog_ID = 0;
int isosurface_dialog_ID = 0, slice_dialog_ID = 0, unitcell_dialog_ID = 0, model_proper_dialog_ID = 0,
    model_Dialog_ID = 0, proj_dialog_ID = 0, cont_dialog_ID = 0, message_dialog_ID = 0;

RumaWindowStub stub;

void create_cell_list() { ++stub.cell_lists; }
void init_texture() {}
void get_iso_tex_param(int &on, float &scale)
{
    on = stub.colorize;
    scale = stub.colour_scale;
}
void upd_iso_tex_param(int, int) {}
void upd_iso_surface_settings() {}
// The colour getters here all copy the same three floats, so `rgb` needs room for three.
void get_isosurface_colors(float *rgb) { std::memcpy(rgb, stub.colour, sizeof stub.colour); }
int get_slice_mode_id() { return stub.slice_mode; }
int get_slice_preview_id() { return stub.slice_preview; }
void get_ucell_colors(float *rgb) { std::memcpy(rgb, stub.colour, sizeof stub.colour); }
// Writes none of its references: the caller's own values stand.
void get_ucell_prop(int &, float &, float &, float &, float &, int &) {}
void get_model_atom_colors(float *rgb) { std::memcpy(rgb, stub.colour, sizeof stub.colour); }
void get_model_bond_colors(float *rgb) { std::memcpy(rgb, stub.colour, sizeof stub.colour); }
void get_proj_colors(float *rgb) { std::memcpy(rgb, stub.colour, sizeof stub.colour); }
void enable_proj_buttons() {}
int open_file_dialog(int &format, char *name, int)
{
    // With no file chosen, `name` and `format` stay as they were; otherwise `name` must hold 512
    // bytes.
    if (!stub.chosen[0]) return 0;
    std::snprintf(name, 512, "%s", stub.chosen);
    format = stub.chosen_format;
    return 1;
}
void InitPaletteDialog(float *) {}
void OpenPaletteWindow(int, int, int) { ++stub.palette_windows; }
void request_palette(int target, float *, int)
{
    // Shares its counter with OpenPaletteWindow; only this call also leaves its target in
    // color_dialog_ID.
    color_dialog_ID = target;
    ++stub.palette_windows;
}
void open_contour_dialog(int, int, int) {}
void open_message_dialog(int, int code, const char *) { stub.message_code = code; }
void set_model_controls(int enabled) { stub.model_controls = enabled; }
void rebuild_menu_window() { ++stub.menu_rebuilds; }
void register_2D_window_callbacks() {}
void register_3D_window_callbacks() {}
