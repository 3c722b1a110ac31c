/*
 * Lets the user edit isosurface geometry, material and grid resolution on a working copy, beside a
 * second copy taken at opening for Cancel. Opening fills both copies, builds the window and then
 * shows the values. Control events arrive at isosurface_control by number, change the working copy
 * and, for Apply, the cell counts and a previewed material, also the shared settings. They leave a
 * code in isosurface_dialog_ID for the code that applies the result. Resolution steps act on the
 * grid at once, so they are counted and Cancel undoes them by that count.
 */
#include "isosurfaces_dialog.h"

#include <cstring>

#include "control_states.h"
#include "density_grid.h"
#include "density_services.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "grid_resolution.h"
#include "model_overlay.h"
#include "percent_colour_rows.h"
#include "ruma_dialog_window.h"
#include "ruma_shell.h"
#include "surface_geometry.h"

namespace {

// What the dialog edits and Cancel gives back.
struct IsoValues {
    // Shift of the origin, used in mode 0; the spinners keep each part within 0..1.
    float origin[3];
    float level, factor;
    int mode;  // 0 shift the origin, 1 change the boundaries
    // Cells drawn along a, b and c, kept within 1..10 by the spinners.
    int cells[3];
    float bounds[6];      // x min, x max, y min, y max, z min, z max
    float material[4][4]; // ambient, diffuse, specular, emission (RGBA)
    float shininess;
};

// work follows the controls; saved is written only at opening and is what Cancel returns to.
IsoValues work, saved;

// Taken at opening for the builder and the initialiser.
struct AtOpening {
    // The data range, which bounds the level box.
    float hmin, hmax;
    // delc_id 1 enables the sign choice, tfile -1 leaves out the colouring panel, and tstart 0
    // disables its checkbox. upd_iso_tex_param can change tfile and tstart later; the other values
    // stay as taken.
    int sign, delc_id, tfile, tstart, texture;
    float tscale;
} opened;

int component = 0;            // the material component the colour rows edit
// The colour that travels to the palette and back: palette_asked fills it, get_isosurface_colors
// hands it out and set_isosurface_colors replaces it.
float palette_rgb[3] = {1, 1, 1};
// The dialog's copies of "Colorize" and "Scale: ", read by the applier also
// after the window has closed.
int colorize_copy = 0;
float scale_copy = 0.5f;

// Same order as the rows of IsoValues::material and the component radio buttons, so one index
// serves all three.
float *const material_setting[4] = {mat_ambient, mat_diffuse, mat_specular, mat_emission};

// Reset as a whole by assigning Controls{}, after which window_open is false. colorize and scale
// stay null when the colouring panel is not built, so their users test for that.
struct Controls {
    GLUI *window = nullptr;
    GLUI_Spinner *cells[3] = {};
    GLUI_EditText *level = nullptr, *factor = nullptr;
    GLUI_RadioGroup *sign = nullptr, *mode = nullptr, *component = nullptr;
    GLUI_Button *less = nullptr, *palette = nullptr, *ok = nullptr, *cancel = nullptr;
    GLUI_Panel *origin_panel = nullptr, *bounds_panel = nullptr;
    GLUI_Spinner *origin[3] = {};
    GLUI_EditText *bounds[6] = {};  // in the order of IsoValues::bounds
    GLUI_Checkbox *colorize = nullptr, *preview = nullptr;
    GLUI_EditText *scale = nullptr;
    PercentColourRows colour;
    GLUI_Spinner *opacity = nullptr;
    GLUI_EditText *shininess = nullptr;
} ui;

// The window is ours and still open (a new data set closes it through
// check_Dialog_ID, which forgets the slot's window).
bool window_open() { return ui.window != nullptr && dialog_window[SLOT_ISOSURFACE] == ui.window; }

// Also used by upd_iso_surface_settings, which takes only part of the result over into work.
void take_settings(IsoValues &v)
{
    std::memcpy(v.origin, ORIGIN, sizeof v.origin);
    v.level = OBJLEV;
    v.factor = SECLEV;
    v.mode = range_ID;
    std::memcpy(v.cells, numBox, sizeof v.cells);
    std::memcpy(v.bounds, range, sizeof v.bounds);
    for (int c = 0; c < 4; ++c) std::memcpy(v.material[c], material_setting[c], sizeof v.material[c]);
    v.shininess = mat_shininess;
}

// ORIGIN, range, numBox, range_ID, OBJLEV and SECLEV from the values.
void publish_geometry(const IsoValues &v)
{
    std::memcpy(ORIGIN, v.origin, sizeof v.origin);
    std::memcpy(range, v.bounds, sizeof v.bounds);
    std::memcpy(numBox, v.cells, sizeof v.cells);
    range_ID = v.mode;
    OBJLEV = v.level;
    SECLEV = v.factor;
}

// Separate from the geometry because the two go out at different times: the material on each
// previewed edit, the geometry on Apply or a change of the cell counts.
void publish_material(const IsoValues &v)
{
    for (int c = 0; c < 4; ++c) std::memcpy(material_setting[c], v.material[c], sizeof v.material[c]);
    mat_shininess = v.shininess;
}

// With Preview off the edit stays in work, where get_isosurface_material_param still finds it.
void copy_material_if_preview()
{
    if (ui.preview != nullptr && ui.preview->get_int_val()) publish_material(work);
}

void show_origin()
{
    for (int a = 0; a < 3; ++a) ui.origin[a]->set_float_val(work.origin[a]);
}

void show_bounds()
{
    for (int b = 0; b < 6; ++b) ui.bounds[b]->set_float_val(work.bounds[b]);
}

// One of the two panels is enabled at a time: the origin in mode 0, the boundaries otherwise.
void show_mode_panels()
{
    enable_control(ui.origin_panel, work.mode == 0);
    enable_control(ui.bounds_panel, work.mode != 0);
}

void show_component()
{
    show_percent_colour(ui.colour, work.material[component]);
}

// "Less" takes back a doubling only while one is outstanding and every
// division can still be halved without breaking the period.
void show_less_state()
{
    enable_control(ui.less, total_resolution_increase > 0 && grid_divisible_by(NPIX, 2));
}

// Origin, boundaries, level, factor and sign have no callbacks, so what was typed is collected
// here. Mode and cell counts are already in work through their own events.
void apply_step()
{
    isosurface_dialog_ID = 10;
    for (int a = 0; a < 3; ++a) work.origin[a] = ui.origin[a]->get_float_val();
    for (int b = 0; b < 6; ++b) work.bounds[b] = ui.bounds[b]->get_float_val();
    work.level = ui.level->get_float_val();
    work.factor = ui.factor->get_float_val();
    publish_geometry(work);
    iso_pm_parm = ui.sign->get_int_val();
}

// Entering one mode resets the values of the other: shifting the origin puts the boundaries back
// to 0..1, changing the boundaries puts the origin back to 0. Only work and the controls change
// here; the settings follow with the next publish_geometry.
void mode_changed()
{
    work.mode = ui.mode->get_int_val();
    if (work.mode == 0) {
        for (int a = 0; a < 3; ++a) {
            work.bounds[2 * a] = 0.0f;
            work.bounds[2 * a + 1] = 1.0f;
        }
        show_bounds();
    } else {
        for (float &o : work.origin) o = 0.0f;
        show_origin();
        for (GLUI_EditText *e : ui.bounds) enable_control(e, true);
    }
    show_mode_panels();
}

// The new counts go to the settings at once, without Apply. Origin, boundaries and level go along
// as work holds them, so numbers typed since the last Apply are not included.
void cells_changed()
{
    for (int a = 0; a < 3; ++a) work.cells[a] = ui.cells[a]->get_int_val();
    if (work.mode == 1) {
        for (GLUI_EditText *e : ui.bounds) enable_control(e, true);
        // More than one cell along an axis: the inner boundaries of that axis
        // cover the whole cell again.
        for (int a = 0; a < 3; ++a)
            if (work.cells[a] > 1) {
                // With 2 cells along a, boundaries of 0.2 and 0.8 on that axis become 0 and 1;
                // axes with one cell keep theirs.
                work.bounds[2 * a] = 0.0f;
                work.bounds[2 * a + 1] = 1.0f;
                ui.bounds[2 * a]->set_float_val(0.0f);
                ui.bounds[2 * a + 1]->set_float_val(1.0f);
            }
    }
    publish_geometry(work);
    isosurface_dialog_ID = 61;
}

void close_window()
{
    // The controls are forgotten before the window goes, so that window_open is already false and
    // nothing reaches for them during or after the close. Callers save the position first, as it
    // needs ui.window.
    ui = Controls{};
    close_isosurface_dialog();
}

// Back to the grid the dialog opened on: the doublings made since then are
// taken back (or the halvings redone). The count follows only when the
// change succeeded, so that it always says what the grid is.
void restore_resolution()
{
    // Both totals count doublings, so the factor is a power of two. With total 3 and old 1 it is 8
    // / 2 = 4, undone in one call; with total 1 and old 2 the grid is refined by 4 / 2 = 2.
    const int total = total_resolution_increase, old = old_total_resolution_increase;
    bool done = true;
    if (total > old) done = decrease_resolution((1 << total) / (1 << old));
    else if (total < old) done = increase_resolution((1 << old) / (1 << total));
    if (done) total_resolution_increase = old;
}

// Everything that needs the controls, such as the window position and show_origin, comes before
// close_window, which clears them.
void cancel_steps()
{
    work = saved;
    publish_geometry(saved);
    publish_material(saved);
    // The sign choice is not part of IsoValues, so it comes back from the values taken at opening.
    iso_pm_parm = opened.sign;
    save_dialog_pos(ui.window, SLOT_ISOSURFACE);
    restore_resolution();
    show_origin();
    // The colouring as it was at opening (the applier reads these copies
    // once the window is gone).
    colorize_copy = opened.texture;
    scale_copy = opened.tscale;
    isosurface_dialog_ID = 2;
    close_window();
}

// The component group is locked along with the buttons, so that the colour coming back lands in
// the row it was picked for. set_isosurface_colors lifts the lock.
void palette_asked()
{
    read_percent_colour(ui.colour, palette_rgb);
    enable_controls({ui.palette, ui.ok, ui.cancel, ui.component}, false);
    save_dialog_pos(ui.window, SLOT_ISOSURFACE);
    isosurface_dialog_ID = 200;
}

// A negative id means no callback: the value then stays in the box until something reads it, as
// apply_step does. Numbers outside low..high are clamped.
GLUI_EditText *add_float_edit(GLUI_Panel *panel, const char *label, float low, float high, int width,
                              int id = -1)
{
    GLUI_EditText *e = ui.window->add_edittext_to_panel(panel, label, GLUI_EDITTEXT_FLOAT, nullptr, id,
                                                        id < 0 ? nullptr : isosurface_control);
    e->set_float_limits(low, high, GLUI_LIMIT_CLAMP);
    e->set_w(width);
    return e;
}

void build_window(int gfx_window, int x, int y)
{
    ui = Controls{};  // a window closed from outside leaves its controls behind
    GLUI *w = open_dialog_window("Isosurfaces", SLOT_ISOSURFACE, gfx_window, x, y);
    ui.window = w;

    GLUI_Panel *first = w->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *cells = add_left_panel(w, first, "Number of cells");
    static const char *const axes[3] = {" a axis: ", " b axis: ", " c axis: "};
    for (int a = 0; a < 3; ++a) {
        ui.cells[a] = w->add_spinner_to_panel(cells, axes[a], GLUI_SPINNER_INT, nullptr, 61, isosurface_control);
        ui.cells[a]->set_int_limits(1, 10, GLUI_LIMIT_CLAMP);
    }
    GLUI_Panel *levels = w->add_panel_to_panel(first, "");
    ui.level = add_float_edit(levels, "Isosurface level: ", opened.hmin, opened.hmax, 60);
    ui.level->set_alignment(GLUI_ALIGN_RIGHT);
    // The lower limit keeps the factor above zero.
    ui.factor = add_float_edit(levels, "f(section): ", 1e-6f, 1.0f, 60);
    ui.factor->set_alignment(GLUI_ALIGN_RIGHT);
    w->add_separator_to_panel(levels);
    ui.sign = w->add_radiogroup_to_panel(levels);
    for (const char *s : {"Positive & negative data", "Positive data", "Negative data"})
        w->add_radiobutton_to_group(ui.sign, s);
    GLUI_Panel *smoothing = w->add_panel_to_panel(first, "Smoothing");
    w->add_button_to_panel(smoothing, "More", 900, isosurface_control);
    ui.less = w->add_button_to_panel(smoothing, "Less", 901, isosurface_control);
    w->add_button_to_panel(first, "Apply", 10, isosurface_control);
    w->add_column_to_panel(first, false);
    ui.mode = w->add_radiogroup_to_panel(first, nullptr, 60, isosurface_control);
    w->add_radiobutton_to_group(ui.mode, "Shift the origin");
    w->add_radiobutton_to_group(ui.mode, "Change boundaries");
    ui.origin_panel = add_left_panel(w, first, "Origin");
    static const char *const xyz[3] = {" x: ", " y: ", " z: "};
    for (int a = 0; a < 3; ++a) {
        ui.origin[a] = w->add_spinner_to_panel(ui.origin_panel, xyz[a], GLUI_SPINNER_FLOAT);
        ui.origin[a]->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
    }
    ui.bounds_panel = add_left_panel(w, first, "Inside boundaries");
    static const char *const lows[3] = {"x(min): ", "y(min): ", "z(min): "};
    static const char *const highs[3] = {"x(max): ", "y(max): ", "z(max): "};
    // Minima take the even places and maxima the odd ones, as in IsoValues::bounds. Two loops are
    // needed because the panel is filled column by column.
    for (int a = 0; a < 3; ++a) ui.bounds[2 * a] = add_float_edit(ui.bounds_panel, lows[a], 0.0f, 2.0f, 60);
    w->add_column_to_panel(ui.bounds_panel);
    for (int a = 0; a < 3; ++a) ui.bounds[2 * a + 1] = add_float_edit(ui.bounds_panel, highs[a], 0.0f, 2.0f, 60);
    // Without this panel ui.colorize and ui.scale stay null.
    if (opened.tfile != -1) {
        GLUI_Panel *colouring = add_left_panel(w, first, "Surface colorization");
        w->add_button_to_panel(colouring, "Load file", 80, isosurface_control);
        w->add_column_to_panel(colouring);
        ui.colorize = w->add_checkbox_to_panel(colouring, "Colorize");
        ui.scale = add_float_edit(colouring, "Scale: ", 0.0f, 10.0f, 110);
    }

    GLUI_Panel *second = w->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *colour = add_left_panel(w, second, "Color");
    ui.component = w->add_radiogroup_to_panel(colour, nullptr, 20, isosurface_control);
    // The order gives each button the number of its material row.
    for (const char *s : {"Ambient", "Diffuse", "Specular", "Emission"}) w->add_radiobutton_to_group(ui.component, s);
    w->add_column_to_panel(colour);
    ui.colour = add_percent_colour_rows_with_palette(w, colour, 30, isosurface_control, 600, isosurface_control);
    ui.palette = ui.colour.palette;
    w->add_column_to_panel(second, false);
    ui.opacity = w->add_spinner_to_panel(second, " Opacity (%): ", GLUI_SPINNER_INT, nullptr, 40, isosurface_control);
    ui.opacity->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    ui.opacity->set_alignment(GLUI_ALIGN_RIGHT);
    ui.opacity->set_w(170);
    ui.shininess = add_float_edit(second, "Shininess: ", 0.0f, 300.0f, 170, 50);
    ui.shininess->set_alignment(GLUI_ALIGN_RIGHT);
    w->add_separator_to_panel(second);
    ui.preview = w->add_checkbox_to_panel(second, "Preview");

    GLUI_Panel *buttons = w->add_panel("", GLUI_PANEL_NONE);
    ui.ok = w->add_button_to_panel(buttons, "OK", 1, isosurface_control);
    w->add_column_to_panel(buttons);
    ui.cancel = w->add_button_to_panel(buttons, "Cancel", 2, isosurface_control);
}

}  // namespace

// The copies come before the window, because build_window takes the level limits and the choice of
// the colouring panel from opened.
void open_isosurface_dialog(int gfx_window, int x, int y)
{
    take_settings(work);
    saved = work;
    // Filled by position, so the list must keep the order of the fields in AtOpening.
    opened = {HMIN, HMAX, iso_pm_parm, DELC_ID, tfileID, tstartID, textureID, t_scale};
    colorize_copy = textureID;
    scale_copy = t_scale;
    isosurface_dialog_ID = -1;
    build_window(gfx_window, x, y);
    init_isosurface_dialog();
}

void init_isosurface_dialog()
{
    if (!window_open()) return;
    show_origin();
    // Set before the value, so that the level is clamped to the present data range.
    ui.level->set_float_limits(opened.hmin, opened.hmax, GLUI_LIMIT_CLAMP);
    ui.level->set_float_val(work.level);
    ui.factor->set_float_val(work.factor);
    for (int a = 0; a < 3; ++a) ui.cells[a]->set_int_val(work.cells[a]);
    show_bounds();
    ui.mode->set_int_val(work.mode);
    show_mode_panels();
    component = 0;
    ui.component->set_int_val(0);
    show_component();
    // The mark to which Cancel returns the grid. Calling this function again with the dialog open
    // would move the mark and keep the doublings made so far.
    old_total_resolution_increase = total_resolution_increase;
    show_less_state();
    ui.opacity->set_int_val(colour_to_percent(work.material[1][3]));
    ui.shininess->set_float_val(work.shininess);
    ui.sign->set_int_val(opened.sign);
    enable_control(ui.sign, opened.delc_id == 1);
    // Preview starts switched on, so the first material edit already reaches the settings.
    ui.preview->set_int_val(1);
    if (ui.colorize != nullptr) {
        ui.colorize->set_int_val(opened.texture);
        ui.scale->set_float_val(opened.tscale);
        enable_control(ui.colorize, opened.tstart != 0);
    }
}

// The case numbers are the ids given in build_window and must change together with them. Events
// that arrive once the window is gone are dropped.
void isosurface_control(int id)
{
    if (!window_open()) return;
    switch (id) {
    case 1:
        save_dialog_pos(ui.window, SLOT_ISOSURFACE);
        isosurface_dialog_ID = 1;
        close_window();
        break;
    case 2: cancel_steps(); break;
    case 10: apply_step(); break;
    case 20:
        // The row being left needs no saving, since case 30 stored its colour at each edit.
        component = ui.component->get_int_val();
        show_component();
        isosurface_dialog_ID = -1;
        break;
    case 30:
        read_percent_colour(ui.colour, work.material[component]);
        copy_material_if_preview();
        isosurface_dialog_ID = 100;
        break;
    case 40:
        // Opacity is the fourth value of the diffuse row, whichever component the colour rows
        // show.
        work.material[1][3] = percent_to_colour(ui.opacity->get_int_val());
        copy_material_if_preview();
        isosurface_dialog_ID = 100;
        break;
    case 50:
        work.shininess = ui.shininess->get_float_val();
        copy_material_if_preview();
        isosurface_dialog_ID = 100;
        break;
    case 60:
        mode_changed();
        isosurface_dialog_ID = -1;
        break;
    case 61: cells_changed(); break;
    case 80: isosurface_dialog_ID = 80; break;
    case 600: palette_asked(); break;
    case 900:
        // A refused or failed step changes nothing and does not count.
        if (increase_resolution(2)) {
            // Reached only when the grid has changed; it then does the work of the Apply button,
            // so numbers waiting in the boxes are taken over too.
            apply_step();
            ++total_resolution_increase;
            show_less_state();
        }
        break;
    case 901:
        if (decrease_resolution(2)) {
            apply_step();
            // Counts down to match the halving, so that restore_resolution finds the right factor;
            // "Less" is disabled once the total is back at 0.
            --total_resolution_increase;
            show_less_state();
        }
        break;
    default: break;
    }
}

// Reads the working copy and not the settings, so edits made with Preview off are included. Each
// array must hold four floats.
void get_isosurface_material_param(float *ambient, float *diffuse, float *specular, float *emission,
                                   float &shininess)
{
    float *const out[4] = {ambient, diffuse, specular, emission};
    for (int c = 0; c < 4; ++c) std::memcpy(out[c], work.material[c], sizeof work.material[c]);
    shininess = work.shininess;
}

void set_isosurface_colors(float *rgb)
{
    std::memcpy(palette_rgb, rgb, sizeof palette_rgb);
    // Only three floats are copied: the fourth value of the row is kept, and with it the opacity
    // when the row is the diffuse one.
    std::memcpy(work.material[component], rgb, 3 * sizeof(float));
    if (!window_open()) return;
    show_component();
    enable_controls({ui.palette, ui.ok, ui.cancel, ui.component}, true);
}

void get_isosurface_colors(float *rgb) { std::memcpy(rgb, palette_rgb, sizeof palette_rgb); }

// An open window refreshes the copies from its controls; after closing, or without the colouring
// panel, the last copies are returned.
void get_iso_tex_param(int &on, float &scale)
{
    if (window_open() && ui.colorize != nullptr) {
        colorize_copy = ui.colorize->get_int_val();
        scale_copy = ui.scale->get_float_val();
    }
    on = colorize_copy;
    scale = scale_copy;
}

// Takes over settings that changed outside the dialog. Cell counts, mode and material in work are
// left alone, so edits to them are not lost, and saved still holds the values for Cancel.
void upd_iso_surface_settings()
{
    IsoValues now;
    take_settings(now);
    std::memcpy(work.origin, now.origin, sizeof work.origin);
    std::memcpy(work.bounds, now.bounds, sizeof work.bounds);
    work.level = now.level;
    work.factor = now.factor;
    colorize_copy = textureID;
    scale_copy = t_scale;
    if (!window_open()) return;
    show_origin();
    show_bounds();
    ui.level->set_float_val(work.level);
    ui.factor->set_float_val(work.factor);
    ui.sign->set_int_val(iso_pm_parm);
    if (ui.colorize != nullptr) {
        ui.colorize->set_int_val(textureID);
        ui.scale->set_float_val(t_scale);
    }
}

// Does nothing if the dialog was opened without the colouring panel, as there is no checkbox to
// enable. Otherwise the new state is kept even when the window is closed.
void upd_iso_tex_param(int enable, int format)
{
    if (opened.tfile == -1) return;
    opened.tstart = enable;
    opened.tfile = format;
    if (window_open() && ui.colorize != nullptr) enable_control(ui.colorize, enable != 0);
}
