// The "2D Projection" dialog: the plane of the 2-D map, the number of cells,
// the range of the projection, scales, colours and what to show. It edits a
// private copy of the map settings taken when it opens; the ids that copy
// back hand the settings to the applier (set_projection_properties) through
// proj_dialog_ID.
#include <GL/freeglut.h>

#include <cstddef>
#include <cstring>

#include "control_states.h"
#include "dialog_positions.h"
#include "map_dialogs.h"
#include "percent_colour_rows.h"
#include "ruma_dialog_window.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

namespace {

// Control ids as proj_control receives them, not the codes left in proj_dialog_ID: ID_CLOSE is 0
// but leaves 1, ID_SETTINGS is 15 but leaves 30, ID_PALETTE is 600 but leaves 100. ID_PLANE is
// shared by the plane radio and the From and To spinners.
enum {
    ID_CLOSE = 0, ID_PLANE = 10, ID_SHOW_CONTOURS = 14, ID_SETTINGS = 15, ID_APPLY = 20, ID_SHOW_2D = 30,
    ID_PALETTE = 600
};

// The private copy. Plane 0, 1 and 2 are (100), (010) and (001), 3 is a general (hkl); cell is the
// index of the chosen radio button, 0 for one unit cell. The two scales are fractions, shown as
// percent in their spinners.
struct ProjectionValues {
    int plane, cell;
    float project[2];
    int hkl[3];
    float seclev_scale, lev3D_scale;
    float rgb[3] = {1, 1, 1};
    float width;
    int pal, cont_show, show_2D, show_3D, grid;
};

// Outlives the window, so the colour can still be read or set while no dialog is open; each
// opening refills it from the settings.
ProjectionValues work;

GLUI *dialog = nullptr;
GLUI_RadioGroup *plane_radio, *cell_radio, *pal_radio;
GLUI_Panel *cell_panel, *project_panel, *hkl_panel;
GLUI_Spinner *from_spin, *to_spin, *seclev_spin, *lev3D_spin;
GLUI_EditText *hkl_box[3], *width_box;
PercentColourRows colour_rows;
GLUI_Checkbox *cont_box, *show_2D_box, *show_3D_box, *grid_box;
GLUI_Button *settings_btn, *apply_btn, *close_btn;

// The pointer is not reset when the dialog closes, so a non-null value alone does not prove that
// there is a window.
bool is_open() { return dialog != nullptr && !dialog->is_closed(); }

// One list of what the dialog edits: taken into the copy when it opens,
// given back to the settings by the ids that copy back.
template <class T> void pass(T &setting, T &copy, bool back)
{
    if (back) setting = copy;
    else copy = setting;
}
// Chosen for arrays, which cannot be assigned whole; each element goes through the scalar form. T
// is deduced from both arguments, so a setting and its copy must have the same type, and arrays
// the same length, or the call does not compile.
template <class T, std::size_t N> void pass(T (&setting)[N], T (&copy)[N], bool back)
{
    for (std::size_t i = 0; i < N; ++i) pass(setting[i], copy[i], back);
}

// A new setting needs its line here once and then travels both ways. With back false it overwrites
// the whole copy, so that call belongs before the controls are filled.
void exchange(bool back)
{
    pass(prj_plane, work.plane, back);
    pass(prj_cell, work.cell, back);
    pass(prj_project, work.project, back);
    pass(prj_hkl, work.hkl, back);
    pass(prj_seclev_scale, work.seclev_scale, back);
    pass(prj_3Dlev_scale, work.lev3D_scale, back);
    pass(prj_RGB, work.rgb, back);
    pass(prj_width, work.width, back);
    pass(prj_pal, work.pal, back);
    pass(prj_cont_show, work.cont_show, back);
    pass(prj_show_2D, work.show_2D, back);
    pass(prj_show_3D, work.show_3D, back);
    pass(prj_grid, work.grid, back);
}

// The (hkl) fields and "Grid" are read afresh, then every setting is taken
// from the copy.
void copy_back()
{
    // The index boxes and the grid box have no callback, so typed or ticked values reach the copy
    // only when they are read.
    if (is_open()) {
        for (int i = 0; i < 3; ++i) work.hkl[i] = hkl_box[i]->get_int_val();
        work.grid = grid_box->get_int_val();
    }
    exchange(true);
}

// A general plane edits its indices; a face-parallel one its cells and the
// range of the projection.
void enable_by_plane()
{
    const bool general = work.plane == 3;
    enable_control(hkl_panel, general);
    enable_control(cell_panel, !general);
    enable_control(project_panel, !general);
}

void show_indices()
{
    for (int i = 0; i < 3; ++i) hkl_box[i]->set_int_val(work.hkl[i]);
}

// The unit indices of a face-parallel plane.
void unit_indices(int plane)
{
    // Plane 1 gives (0 1 0).
    for (int i = 0; i < 3; ++i) work.hkl[i] = i == plane ? 1 : 0;
}

// Indices that name a face-parallel plane (or none: (0 0 0)) select that
// plane; only two or more non-zero indices stay a general plane.
void read_indices()
{
    // For example (0 2 0) has one non-zero index and becomes plane 1 with indices (0 1 0), (0 0 0)
    // becomes plane 0 with (1 0 0), while (1 1 0) stays plane 3 as typed.
    int h[3];
    for (int i = 0; i < 3; ++i) h[i] = hkl_box[i]->get_int_val();
    const int nonzero = (h[0] != 0) + (h[1] != 0) + (h[2] != 0);
    if (nonzero >= 2) {
        std::memcpy(work.hkl, h, sizeof work.hkl);
        work.plane = 3;
    } else {
        work.plane = h[1] != 0 ? 1 : h[2] != 0 ? 2 : 0;
        unit_indices(work.plane);
    }
    // Radio, boxes and enabled panels follow the outcome, since the plane may have changed from 3
    // to a face-parallel one. The boxes must be rewritten because copy_back reads them again.
    plane_radio->set_int_val(work.plane);
    show_indices();
    enable_by_plane();
}

void read_range()
{
    work.project[0] = from_spin->get_float_val();
    work.project[1] = to_spin->get_float_val();
    // The range never runs backwards: the upper end gives way, whichever spinner was moved. From
    // 0.6 to 0.3 becomes 0.6 to 0.6.
    if (work.project[1] < work.project[0]) {
        work.project[1] = work.project[0];
        to_spin->set_float_val(work.project[1]);
    }
}

// Without the 2-D map there is no grid to draw on it.
void enable_grid()
{
    // The tick is cleared as well as disabled, and showing the map again enables the box without
    // restoring it.
    if (work.show_2D == 0) {
        work.grid = 0;
        grid_box->set_int_val(0);
        grid_box->disable();
    } else {
        grid_box->enable();
    }
}

// The flag with_palette keeps each pair of calls matched: "Settings" leaves "Palette" as it is and
// enable_proj_buttons does too, while a palette request disables all four buttons and
// set_proj_colors enables all four.
void enable_buttons(bool on, bool with_palette)
{
    enable_controls({apply_btn, close_btn, settings_btn}, on);
    if (with_palette) enable_control(colour_rows.palette, on);
}

void read_all()
{
    work.plane = plane_radio->get_int_val();
    work.cell = cell_radio->get_int_val();
    work.pal = pal_radio->get_int_val();
    read_range();
    work.cont_show = cont_box->get_int_val();
    work.show_2D = show_2D_box->get_int_val();
    work.show_3D = show_3D_box->get_int_val();
    // Whole percent to fraction: 45 becomes 0.45.
    work.seclev_scale = seclev_spin->get_int_val() * 0.01f;
    work.lev3D_scale = lev3D_spin->get_int_val() * 0.01f;
    read_percent_colour(colour_rows, work.rgb);
    work.width = width_box->get_float_val();
    // Comes last because it may replace the plane just read from the radio.
    if (work.plane == 3) read_indices();
}

// The indices are settled before copy_back hands them on, and the position is saved while the
// window still exists. Scales, width and palette are not read here; they keep what the last
// "Apply" read, or the values from opening.
void finish(int code)
{
    if (work.plane == 3) read_indices();
    save_dialog_pos(dialog, SLOT_PROJECTION);
    copy_back();
    proj_dialog_ID = code;
    dialog->close();
    dialog_window[SLOT_PROJECTION] = nullptr;
}

void proj_control(int id)
{
    // A callback that arrives after the dialog has closed is dropped, so the controls are not
    // touched and the flag is not overwritten.
    if (!is_open()) return;
    switch (id) {
    case ID_CLOSE: finish(1); break;
    // Also reached when From or To changes, hence the range is read along with the plane.
    case ID_PLANE:
        work.plane = plane_radio->get_int_val();
        read_range();
        if (work.plane == 3) {
            // A general plane is limited to one cell, and its cell panel is disabled, so the
            // choice is reset here.
            work.cell = 0;
            cell_radio->set_int_val(0);
        } else {
            unit_indices(work.plane);
            show_indices();
        }
        enable_by_plane();
        // No copy_back here: the settings keep their old values until an id that copies back.
        proj_dialog_ID = 10;
        break;
    case ID_SHOW_CONTOURS:
        copy_back();
        proj_dialog_ID = 31;
        break;
    case ID_SETTINGS:
        // The three buttons stay disabled until enable_proj_buttons is called.
        enable_buttons(false, false);
        copy_back();
        proj_dialog_ID = 30;
        break;
    case ID_APPLY:
        read_all();
        copy_back();
        proj_dialog_ID = 20;
        break;
    case ID_SHOW_2D:
        work.show_2D = show_2D_box->get_int_val();
        enable_grid();
        break;
    case ID_PALETTE:
        // Read first, so that get_proj_colors hands over the colour now in the spinners even if it
        // was never applied.
        read_percent_colour(colour_rows, work.rgb);
        enable_buttons(false, true);
        save_dialog_pos(dialog, SLOT_PROJECTION);
        proj_dialog_ID = 100;
        break;
    default: break;
    }
}

// The window manager's close ends the dialog as "Close" does, also while a
// pick or the Contour Lines dialog keeps "Close" disabled: the flag must
// not stay -1 for a window that is gone.
void proj_closed(int) { proj_control(ID_CLOSE); }

void init_proj_dialog()
{
    plane_radio->set_int_val(work.plane);
    cell_radio->set_int_val(work.cell);
    pal_radio->set_int_val(work.pal);
    show_2D_box->set_int_val(work.show_2D);
    show_3D_box->set_int_val(work.show_3D);
    grid_box->set_int_val(work.grid);
    // Must follow the two boxes above, as it may clear the grid tick just set.
    enable_grid();
    from_spin->set_float_val(work.project[0]);
    to_spin->set_float_val(work.project[1]);
    cont_box->set_int_val(work.cont_show);
    seclev_spin->set_int_val(colour_to_percent(work.seclev_scale));
    lev3D_spin->set_int_val(colour_to_percent(work.lev3D_scale));
    show_percent_colour(colour_rows, work.rgb);
    width_box->set_float_val(work.width);
    enable_by_plane();
    // For a face-parallel plane the boxes show its unit indices, whatever indices the settings
    // held.
    if (work.plane != 3) unit_indices(work.plane);
    show_indices();
}

GLUI_Panel *left_panel(GLUI_Panel *parent, const char *title)
{
    GLUI_Panel *p = dialog->add_panel_to_panel(parent, title);
    p->set_alignment(GLUI_ALIGN_LEFT);
    return p;
}

// GLUI numbers the buttons in the order they are added, so the position of a label is the value
// stored in the copy; reordering labels changes the meaning of the settings.
GLUI_RadioGroup *radio(GLUI_Panel *panel, std::initializer_list<const char *> labels, int id, GLUI_CB cb)
{
    GLUI_RadioGroup *group = dialog->add_radiogroup_to_panel(panel, nullptr, id, cb);
    for (const char *label : labels) dialog->add_radiobutton_to_group(group, label);
    return group;
}

// No live variable is bound, so the value has to be fetched from the spinner.
GLUI_Spinner *range_spinner(GLUI_Panel *panel, const char *label, int type, int id, GLUI_CB cb)
{
    GLUI_Spinner *s = dialog->add_spinner_to_panel(panel, label, type, nullptr, id, cb);
    s->set_alignment(GLUI_ALIGN_RIGHT);
    return s;
}

}  // namespace

// The copy is taken first, because init_proj_dialog fills the controls from it at the end. The
// flag value -1 stands for an open dialog with no request pending.
void open_proj_dialog(int gfx_window, int x, int y)
{
    exchange(false);
    proj_dialog_ID = -1;
    dialog = open_dialog_window("2D Projection", SLOT_PROJECTION, gfx_window, x, y);
    dialog->set_close_callback(proj_closed, ID_CLOSE);
    GLUI_Panel *main = dialog->add_panel("", GLUI_PANEL_RAISED);

    plane_radio = radio(left_panel(main, "Plane"), {"(100)", "(010)", "(001)", "(hkl)"}, ID_PLANE, proj_control);
    cell_panel = left_panel(main, "Dimension");
    cell_radio = radio(cell_panel, {"One unit cell", "2 x 2 unit cells"}, -1, nullptr);
    project_panel = left_panel(main, "Projection");
    from_spin = range_spinner(project_panel, "From: ", GLUI_SPINNER_FLOAT, ID_PLANE, proj_control);
    to_spin = range_spinner(project_panel, "To: ", GLUI_SPINNER_FLOAT, ID_PLANE, proj_control);
    for (GLUI_Spinner *s : {from_spin, to_spin}) s->set_float_limits(0, 1, GLUI_LIMIT_CLAMP);
    hkl_panel = dialog->add_panel_to_panel(main, "(hkl) plane");
    const char *index_labels[3] = {"h = ", "k = ", "l = "};
    for (int i = 0; i < 3; ++i) {
        hkl_box[i] = dialog->add_edittext_to_panel(hkl_panel, index_labels[i], GLUI_EDITTEXT_INT);
        hkl_box[i]->set_w(140);
    }

    dialog->add_column_to_panel(main);
    GLUI_Panel *scale = left_panel(main, "Scale");
    seclev_spin = range_spinner(scale, "2D map (%): ", GLUI_SPINNER_INT, -1, nullptr);
    lev3D_spin = range_spinner(scale, "Bird's-eye view (%): ", GLUI_SPINNER_INT, -1, nullptr);
    // The lower limit of 1 keeps a scale read from these spinners at 0.01 or more, never zero.
    for (GLUI_Spinner *s : {seclev_spin, lev3D_spin}) s->set_int_limits(1, 100, GLUI_LIMIT_CLAMP);
    dialog->add_separator_to_panel(main);
    colour_rows = add_percent_colour_rows_with_palette(dialog, left_panel(main, "Outlines color"), -1, nullptr,
                                                       ID_PALETTE, proj_control);
    width_box = dialog->add_edittext_to_panel(main, "Outlines width: ", GLUI_EDITTEXT_FLOAT);
    dialog->add_separator_to_panel(main);
    GLUI_Panel *palette = left_panel(main, "Palette");
    palette->set_w(200);
    pal_radio = radio(palette, {"Rainbow", "Inverse rainbow", "Gray"}, -1, nullptr);

    dialog->add_column_to_panel(main);
    GLUI_Panel *contours = left_panel(main, "Contour lines");
    cont_box = dialog->add_checkbox_to_panel(contours, "Show contour lines", nullptr, ID_SHOW_CONTOURS, proj_control);
    dialog->add_separator_to_panel(contours);
    settings_btn = dialog->add_button_to_panel(contours, "Settings", ID_SETTINGS, proj_control);
    dialog->add_separator_to_panel(main);
    show_2D_box = dialog->add_checkbox_to_panel(main, "Show 2D map", nullptr, ID_SHOW_2D, proj_control);
    show_3D_box = dialog->add_checkbox_to_panel(main, "Show bird's-eye view");
    for (GLUI_Checkbox *c : {show_2D_box, show_3D_box}) c->set_alignment(GLUI_ALIGN_LEFT);
    dialog->add_separator_to_panel(main);
    grid_box = dialog->add_checkbox_to_panel(main, "Grid");
    dialog->add_separator_to_panel(main);
    apply_btn = dialog->add_button_to_panel(main, "Apply", ID_APPLY, proj_control);
    dialog->add_separator_to_panel(main);
    close_btn = dialog->add_button_to_panel(main, "Close", ID_CLOSE, proj_control);

    // Only now do all the control pointers it writes through belong to this window.
    init_proj_dialog();
}

void get_proj_colors(float *rgb) { std::memcpy(rgb, work.rgb, sizeof work.rgb); }

// The array must hold three floats. The colour is stored before the test for an open window, as
// the controls may be gone when the pick arrives.
void set_proj_colors(float *rgb)
{
    std::memcpy(work.rgb, rgb, sizeof work.rgb);
    if (!is_open()) return;
    show_percent_colour(colour_rows, work.rgb);
    enable_buttons(true, true);
}

void enable_proj_buttons()
{
    if (is_open()) enable_buttons(true, false);
}
