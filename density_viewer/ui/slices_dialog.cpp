/*
 * Edits a private copy of the slice settings and writes it back when an action calls for it.
 * Opening loads the published planes, palette, opacity and scale factors into static state, builds
 * the controls and then fills them from that state. Later events arrive in slice_control, which
 * updates the state and publishes the current plane or the list; list_mode remembers which, so
 * that a new palette or opacity goes to the one shown last. The state outlives the window, but the
 * control pointers may be used only while window_open() holds.
 */
#include "slices_dialog.h"

#include <cstdio>

#include "control_states.h"
#include "density_services.h"
#include "density_settings.h"
#include "dialog_positions.h"
#include "percent_colour_rows.h"
#include "ruma_dialog_window.h"
#include "ruma_shell.h"
#include "surface_geometry.h"

namespace {

// The defaults, plane (1 0 0) at shift 0.5, are what the dialog offers when it opens with an empty
// list.
struct Plane {
    int h = 1, k = 0, l = 0;
    float position = 0.5f;
};

// The dialog's state, kept for the whole run.
short list_count = 0;
// Only the first list_count entries are valid. The size 3 is also the limit in add_current_plane
// and in the clamp on opening.
Plane entries[3];
Plane current;
// The ticks of the three boxes, kept apart from the controls so that they can still be asked for
// after the window has closed.
short show_flags[3] = {0, 0, 0};
float opacity = 1.0f;
int palette = 0;
float objlev_scale_at_opening = 0, seclev_scale_at_opening = 1;
int list_mode = 0;  // 0 the current plane was shown last, 1 the list
int preview_checked = 1;  // "Preview" as the last action found it
char box_label[3][320] = {"", "", ""};
char add_label[300] = "";

struct Controls {
    GLUI *window = nullptr;
    GLUI_EditText *hkl[3] = {};
    GLUI_Button *add = nullptr;
    GLUI_Spinner *shift = nullptr, *objlev = nullptr, *seclev = nullptr, *opacity = nullptr;
    GLUI_Listbox *palette = nullptr;
    GLUI_Checkbox *preview = nullptr, *boxes[3] = {};
} ui;

// The slot is compared as well because a window closed from outside leaves ui.window set. The null
// test keeps a cleared ui from matching an empty slot.
bool window_open() { return ui.window != nullptr && dialog_window[SLOT_SLICES] == ui.window; }

// Must follow each change of list_count: with 2 planes the button reads "Add to list (2)" and is
// enabled, with 3 it is greyed out.
void show_add_label()
{
    std::snprintf(add_label, sizeof add_label, "Add to list (%i)", list_count);
    ui.add->set_name(add_label);
    enable_control(ui.add, list_count < 3);
}

// Shows entry i in its box, for example "(1 1 0)  0.500", ticked as show_flags[i] says. Entry and
// flag must therefore be set before the call.
void show_listed_plane(int i)
{
    std::snprintf(box_label[i], sizeof box_label[i], "(%i %i %i)  %5.3f", entries[i].h, entries[i].k, entries[i].l,
                  entries[i].position);
    ui.boxes[i]->set_name(box_label[i]);
    ui.boxes[i]->set_int_val(show_flags[i]);
    enable_control(ui.boxes[i], true);
}

// Blanks, unticks and disables the boxes but leaves show_flags alone, so a caller either zeroes
// the flags too or shows the listed planes again from them.
void clear_boxes()
{
    for (int i = 0; i < 3; ++i) {
        box_label[i][0] = '\0';
        ui.boxes[i]->set_name(box_label[i]);
        ui.boxes[i]->set_int_val(0);
        enable_control(ui.boxes[i], false);
    }
}

void read_current_plane()
{
    current.h = ui.hkl[0]->get_int_val();
    current.k = ui.hkl[1]->get_int_val();
    current.l = ui.hkl[2]->get_int_val();
    current.position = ui.shift->get_float_val();
}

// Reads the controls directly, so the window must be open; the callers are reached only after
// slice_control has tested that.
void publish_common()
{
    opacity_hkl = percent_to_colour(ui.opacity->get_int_val());
    objlev_scale = ui.objlev->get_float_val();
    seclev_scale = ui.seclev->get_float_val();
}

// The casts to short lose nothing, because the index fields are clamped to that range in
// build_window.
void publish_current_plane()
{
    c_position_hkl = current.position;
    c_index_hkl[0] = static_cast<short>(current.h);
    c_index_hkl[1] = static_cast<short>(current.k);
    c_index_hkl[2] = static_cast<short>(current.l);
    publish_common();
    palette_hkl = palette;
}

// Entries past list_count keep their old published values and are bounded by num_of_hkl. With an
// empty list the loop does not run, so only the count and the palette are written.
void publish_list()
{
    num_of_hkl = list_count;
    for (int i = 0; i < list_count; ++i) {
        position_hkl[i] = entries[i].position;
        index_hkl[i][0] = static_cast<short>(entries[i].h);
        index_hkl[i][1] = static_cast<short>(entries[i].k);
        index_hkl[i][2] = static_cast<short>(entries[i].l);
        publish_common();
    }
    palette_hkl = palette;
}

void add_current_plane()
{
    read_current_plane();
    // Indices (0 0 0) define no plane. A plane that is already listed is not looked for, so it can
    // be added twice.
    if ((current.h == 0 && current.k == 0 && current.l == 0) || list_count >= 3) return;
    entries[list_count] = current;
    ++list_count;
    show_add_label();
    for (int i = 0; i < 3; ++i) {
        ui.boxes[i]->set_int_val(0);
        show_flags[i] = 0;
    }
    // Only the newest plane is ticked.
    show_flags[list_count - 1] = 1;
    show_listed_plane(list_count - 1);
}

// Turns the axis number into indices: axis 1 gives (0 1 0). The shift stays as the spinner has it,
// and the plane is published whether or not "Preview" is ticked.
void shortcut(int axis)
{
    list_mode = 0;
    current.h = axis == 0;
    current.k = axis == 1;
    current.l = axis == 2;
    ui.hkl[0]->set_int_val(current.h);
    ui.hkl[1]->set_int_val(current.k);
    ui.hkl[2]->set_int_val(current.l);
    current.position = ui.shift->get_float_val();
    publish_current_plane();
}

// Publishes again whichever of plane or list was shown last. With "Preview" off nothing is
// published here, and the new value waits in the control or the state for the next publishing
// action.
void preview_change()
{
    if (!preview_checked) return;
    if (list_mode == 0) publish_current_plane();
    else publish_list();
}

// Creates the controls without their values, which init_slice_dialog sets afterwards. add_label
// and box_label serve as captions here, so they must hold valid text before the call.
void build_window(int gfx_window, int x, int y)
{
    ui = Controls{};  // a window closed from outside leaves its controls behind
    GLUI *w = open_dialog_window("Slices", SLOT_SLICES, gfx_window, x, y);
    ui.window = w;

    GLUI_Panel *first = w->add_panel("", GLUI_PANEL_RAISED);
    GLUI_Panel *planes = add_left_panel(w, first, "Planes");
    GLUI_Panel *indices = add_left_panel(w, planes, "", GLUI_PANEL_NONE);
    static const char *const names[3] = {"h: ", "k: ", "l: "};
    // The indices are kept as shorts: a field keeps to their range, so that
    // an index typed beyond it is held at its end rather than wrapped round
    // to another plane.
    for (int a = 0; a < 3; ++a) {
        ui.hkl[a] = w->add_edittext_to_panel(indices, names[a], GLUI_EDITTEXT_INT);
        ui.hkl[a]->set_int_limits(-32768, 32767, GLUI_LIMIT_CLAMP);
    }
    w->add_column_to_panel(indices);
    w->add_button_to_panel(indices, "Show planes", 10, slice_control);
    ui.add = w->add_button_to_panel(indices, add_label, 11, slice_control);
    w->add_button_to_panel(indices, "Clear", 13, slice_control);
    GLUI_Panel *shortcuts = add_left_panel(w, planes, "Shortcuts");
    static const char *const axes[3] = {"(100)", "(010)", "(001)"};
    for (int a = 0; a < 3; ++a) {
        if (a > 0) w->add_column_to_panel(shortcuts);
        // The ids 20, 21 and 22 become axis 0, 1 and 2 in slice_control.
        w->add_button_to_panel(shortcuts, axes[a], 20 + a, slice_control)->set_w(78);
    }
    ui.shift = w->add_spinner_to_panel(planes, "Shift: ", GLUI_SPINNER_FLOAT);
    ui.shift->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
    ui.shift->set_alignment(GLUI_ALIGN_RIGHT);

    GLUI_Panel *settings = add_left_panel(w, first, "Settings");
    // Neither scale spinner has a callback, nor have the shift and the index fields: a changed
    // value takes effect at the next action that reads it.
    ui.objlev = w->add_spinner_to_panel(settings, "Scale factor for isosurface level: ", GLUI_SPINNER_FLOAT);
    ui.objlev->set_float_limits(0.0f, 1.0f, GLUI_LIMIT_CLAMP);
    ui.seclev = w->add_spinner_to_panel(settings, "Scale factor for f(section): ", GLUI_SPINNER_FLOAT);
    // Unlike the isosurface factor, this one stops at 0.01 and cannot reach 0.
    ui.seclev->set_float_limits(0.01f, 1.0f, GLUI_LIMIT_CLAMP);
    ui.palette = w->add_listbox_to_panel(settings, "Palette: ", nullptr, 40, slice_control);
    ui.palette->add_item(0, "Rainbow");
    ui.palette->add_item(1, "Inverse Rainbow");
    ui.palette->add_item(2, "Gray");
    for (GLUI_Control *c : {static_cast<GLUI_Control *>(ui.objlev), static_cast<GLUI_Control *>(ui.seclev),
                            static_cast<GLUI_Control *>(ui.palette)})
        c->set_alignment(GLUI_ALIGN_RIGHT);
    ui.opacity = w->add_spinner_to_panel(first, "Opacity (%): ", GLUI_SPINNER_INT, nullptr, 30, slice_control);
    ui.opacity->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    ui.preview = w->add_checkbox_to_panel(first, "Preview");
    w->add_column_to_panel(first, true);
    GLUI_Panel *select = w->add_panel_to_panel(first, "Select planes");
    for (int i = 0; i < 3; ++i) ui.boxes[i] = w->add_checkbox_to_panel(select, box_label[i], nullptr, 12, slice_control);

    w->add_button("OK", 0, slice_control);
}

}  // namespace

void open_slice_dialog(int gfx_window, int x, int y)
{
    objlev_scale_at_opening = objlev_scale;
    seclev_scale_at_opening = seclev_scale;
    // Held to 0..3 because entries has three places: 5 becomes 3, and -1 becomes 0.
    list_count = static_cast<short>(num_of_hkl < 0 ? 0 : (num_of_hkl > 3 ? 3 : num_of_hkl));
    opacity = opacity_hkl;
    palette = palette_hkl;
    if (list_count == 0) {
        current = Plane{};
        for (short &f : show_flags) f = 0;
    } else {
        for (int i = 0; i < list_count; ++i) {
            entries[i].h = index_hkl[i][0];
            entries[i].k = index_hkl[i][1];
            entries[i].l = index_hkl[i][2];
            entries[i].position = position_hkl[i];
        }
        current = entries[0];
        for (int i = 0; i < 3; ++i) show_flags[i] = index_show_hkl[i];
    }
    for (char *label : box_label) label[0] = '\0';
    // Only a caption to build the button with; init_slice_dialog replaces it with the true count.
    std::snprintf(add_label, sizeof add_label, "Add to list (0)");
    slice_dialog_ID = -1;
    build_window(gfx_window, x, y);
    init_slice_dialog();
}

void init_slice_dialog()
{
    if (!window_open()) return;
    ui.hkl[0]->set_int_val(current.h);
    ui.hkl[1]->set_int_val(current.k);
    ui.hkl[2]->set_int_val(current.l);
    ui.shift->set_float_val(current.position);
    ui.opacity->set_int_val(colour_to_percent(opacity));
    ui.objlev->set_float_val(objlev_scale_at_opening);
    ui.seclev->set_float_val(seclev_scale_at_opening);
    ui.preview->set_int_val(1);
    ui.palette->set_int_val(palette);
    show_add_label();
    // Clearing comes first, so that boxes past list_count end up blank and disabled while the
    // listed ones are filled again.
    clear_boxes();
    for (int i = 0; i < list_count; ++i) show_listed_plane(i);
}

// Handles every control that has a callback. "Preview" has none, so its box is read here at the
// start of each action, before preview_change relies on it.
void slice_control(int id)
{
    if (!window_open()) return;
    preview_checked = ui.preview->get_int_val();
    switch (id) {
    case 0:
        // The position, the list and the ticks are all taken while the controls still exist. ui is
        // cleared before the window is closed, so that window_open() is false from then on.
        save_dialog_pos(ui.window, SLOT_SLICES);
        publish_list();
        get_slice_show_param(index_show_hkl);
        slice_dialog_ID = 1;
        ui = Controls{};
        close_slice_dialog();
        break;
    case 10:
        list_mode = 0;
        read_current_plane();
        publish_current_plane();
        slice_dialog_ID = 10;
        break;
    case 11:
        // Adding only changes the dialog's own list; it is published by a tick in "Select planes",
        // by "OK", or by a previewed change in list mode.
        add_current_plane();
        slice_dialog_ID = -1;
        break;
    case 12:
        list_mode = 1;
        publish_list();
        get_slice_show_param(index_show_hkl);
        slice_dialog_ID = 12;
        break;
    case 13:
        // The entries are not erased, since a count of 0 makes them invalid. num_of_hkl is not
        // touched here.
        list_count = 0;
        show_add_label();
        clear_boxes();
        for (short &f : show_flags) f = 0;
        slice_dialog_ID = 13;
        break;
    case 20: case 21: case 22:
        shortcut(id - 20);
        slice_dialog_ID = id;
        break;
    case 30:
    case 40:
        if (id == 30) opacity = percent_to_colour(ui.opacity->get_int_val());
        palette = ui.palette->get_int_val();
        preview_change();
        slice_dialog_ID = id;
        break;
    default: break;
    }
}

void get_slice_show_param(short *flags)
{
    for (int i = 0; i < 3; ++i) {
        // The window is tested before a box is read, because the pointers are null or stale once
        // it has closed.
        if (window_open()) show_flags[i] = static_cast<short>(ui.boxes[i]->get_int_val());
        flags[i] = show_flags[i];
    }
}

int get_slice_mode_id() { return list_mode; }

// The value as slice_control last read it; ticking the box alone does not change it.
int get_slice_preview_id() { return preview_checked; }
