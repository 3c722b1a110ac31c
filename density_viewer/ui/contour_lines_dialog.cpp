// The "Contour Lines" dialog: how the contour levels of the 2-D map are
// chosen ("Normal": maximum, minimum and a step or a count; "Exponent": C, X
// and a count) and how the lines look. It keeps a working copy of the values
// for the whole run, one slot per mode, and hands them to the contour
// settings on OK; cont_dialog_ID tells the applier (set_contour_properties).
#include <GL/freeglut.h>

#include <cmath>
#include <cstring>

#include "control_states.h"
#include "dialog_positions.h"
#include "map_dialogs.h"
#include "palette_window.h"
#include "percent_colour_rows.h"
#include "ruma_dialog_window.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

namespace {

// The numbers the controls pass to contour_control. ID_OK also comes from contour_closed, so
// closing the window takes the same path as the button.
enum { ID_OK = 1, ID_MODE = 10, ID_LIMITS = 20, ID_COUNT = 21, ID_STEP = 22, ID_PALETTE = 600 };

// Slot 0 of the arrays belongs to normal mode and slot 1 to exponent mode, where max[1] holds C
// and min[1] holds X. There is one step, as only normal mode uses it.
struct ContourValues {
    float max[2], min[2];
    float step;
    int count[2];
    float rgb[3];
    float width;
};

// Outlives the window: the get functions read it and set_contour_colors writes it whether the
// dialog is open or not.
ContourValues work;

// Not cleared on closing, so a non-null pointer does not mean an open window; is_open also asks
// is_closed. The control pointers below are for use only while is_open holds.
GLUI *dialog = nullptr;
GLUI_RadioGroup *mode_radio;
GLUI_EditText *max_box, *min_box, *step_box, *count_box, *width_box;
PercentColourRows colour_rows;
GLUI_Checkbox *only_box;
GLUI_Button *ok_btn;

bool is_open() { return dialog != nullptr && !dialog->is_closed(); }

// Exponent mode names its two parameters C and X and takes a count; normal
// mode takes a maximum, a minimum and a step (the count follows the step).
void mode_layout()
{
    // The layout follows cont_stype and not the radio group, so cont_stype has to be set before
    // the call.
    const bool exponent = cont_stype == 1;
    max_box->set_name(exponent ? "C: " : "Max.: ");
    min_box->set_name(exponent ? "X: " : "Min.: ");
    enable_control(step_box, !exponent);
    enable_control(count_box, exponent);
}

// Overwrites the boxes with the slot of mode m; the single step is shown in both modes.
void show_mode_values(int m)
{
    max_box->set_float_val(work.max[m]);
    min_box->set_float_val(work.min[m]);
    step_box->set_float_val(work.step);
    count_box->set_int_val(work.count[m]);
}

void read_limits(int m)
{
    work.max[m] = max_box->get_float_val();
    work.min[m] = min_box->get_float_val();
}

// A step must be above 0 to give levels: another one is refused and the
// field shows the step kept.
bool read_step()
{
    const float step = step_box->get_float_val();
    // Written as a negated test so that a NaN is refused along with zero and negative steps;
    // isfinite then refuses infinity.
    if (!(step > 0) || !std::isfinite(step)) {
        step_box->set_float_val(work.step);
        return false;
    }
    work.step = step;
    return true;
}

// The box clamps its number to 0..100, so no further range check is made here.
void read_count(int m) { work.count[m] = count_box->get_int_val(); }

// Copies both slots, so the values of the mode not chosen are kept too. It reads the radio group
// and therefore has to run before the window closes. cont_show_only is missing here because
// contour_control writes it directly.
void take_working_copy()
{
    cont_stype = mode_radio->get_int_val();
    std::memcpy(conMAX, work.max, sizeof conMAX);
    std::memcpy(conMIN, work.min, sizeof conMIN);
    std::memcpy(cont_NSTP, work.count, sizeof cont_NSTP);
    cont_step = work.step;
    std::memcpy(cont_RGB, work.rgb, sizeof cont_RGB);
    cont_width = work.width;
}

// The window manager's close ends the dialog as "OK" does, also while a
// pick keeps "OK" disabled: the 2D Projection dialog waits for it.
void contour_closed(int) { contour_control(ID_OK); }

}  // namespace

// Gives the whole steps that fit between min and max: 1, 0 and 0.3 give 3.33, cut to 3. A step
// that is not positive and finite gives -1, which differs from the 0 of an empty range.
int contour_count_of_step(float max, float min, float step)
{
    if (!(step > 0) || !std::isfinite(step)) return -1;
    const float q = (max - min) / step;
    if (!(q >= 0)) return 0;   // a maximum below the minimum, or no number
    // Capped before the cast, since a huge or infinite quotient does not fit an int. 100 is also
    // the limit of the count box.
    if (q >= 100) return 100;
    return static_cast<int>(q);
}

// The pointers must lead to two floats, two floats, two ints and three floats, because the copy
// sizes come from the working copy. The controls are not touched; init_contour_dialog shows the
// values.
void set_contour_dialog(int stype, float *max, float *min, int *count, float step, float *rgb, float width,
                        int show_only)
{
    std::memcpy(work.max, max, sizeof work.max);
    std::memcpy(work.min, min, sizeof work.min);
    std::memcpy(work.count, count, sizeof work.count);
    work.step = step;
    std::memcpy(work.rgb, rgb, sizeof work.rgb);
    work.width = width;
    cont_stype = stype;
    cont_show_only = show_only;
}

// Returns the working copy, which can be ahead of the contour settings: edits reach conMAX and the
// others only on OK.
void get_contour_dialog(int &stype, float *max, float *min, int *count, float &step, float *rgb, float &width,
                        int &show_only)
{
    stype = cont_stype;
    std::memcpy(max, work.max, sizeof work.max);
    std::memcpy(min, work.min, sizeof work.min);
    std::memcpy(count, work.count, sizeof work.count);
    step = work.step;
    std::memcpy(rgb, work.rgb, sizeof work.rgb);
    width = work.width;
    show_only = cont_show_only;
}

void get_contour_colors(float *rgb) { std::memcpy(rgb, work.rgb, sizeof work.rgb); }

// Writes to the controls without asking is_open, so they must already exist; open_contour_dialog
// calls it last for that reason.
void init_contour_dialog()
{
    mode_radio->set_int_val(cont_stype);
    show_mode_values(cont_stype == 1 ? 1 : 0);
    show_percent_colour(colour_rows, work.rgb);
    width_box->set_float_val(work.width);
    only_box->set_int_val(cont_show_only);
    mode_layout();
}

void contour_control(int id)
{
    if (!is_open()) return;
    // The slot of the mode in force before this event; ID_MODE changes cont_stype further down.
    const int m = cont_stype == 1 ? 1 : 0;
    switch (id) {
    case ID_OK: {
        const int mode = mode_radio->get_int_val() == 1 ? 1 : 0;
        read_limits(mode);
        // The result is ignored on purpose of the flow: a refused step leaves the last good one in
        // the working copy, and OK goes on with that.
        read_step();
        read_count(mode);
        read_percent_colour(colour_rows, work.rgb);
        work.width = width_box->get_float_val();
        cont_show_only = only_box->get_int_val();
        // The position and the radio group are both read from the live window, so these two calls
        // stand before the close.
        save_dialog_pos(dialog, SLOT_CONTOUR);
        take_working_copy();
        cont_dialog_ID = 1;
        dialog->close();
        dialog_window[SLOT_CONTOUR] = nullptr;
        break;
    }
    case ID_MODE: {
        // cont_stype changes first, because the layout depends on it. The boxes then show what the
        // newly chosen slot held.
        cont_stype = mode_radio->get_int_val() == 1 ? 1 : 0;
        show_mode_values(cont_stype);
        mode_layout();
        cont_dialog_ID = -1;
        break;
    }
    case ID_LIMITS:
        read_limits(m);
        read_step();
        read_count(m);
        cont_dialog_ID = -1;
        break;
    case ID_COUNT:
        read_limits(m);
        read_count(m);
        cont_dialog_ID = -1;
        break;
    case ID_STEP:
        // Slot 0 is fixed here because the step box is enabled only in normal mode. With limits 2
        // and 0, a step of 0.5 sets the count to 4.
        read_limits(0);
        if (read_step()) {
            work.count[0] = contour_count_of_step(work.max[0], work.min[0], work.step);
            count_box->set_int_val(work.count[0]);
        }
        cont_dialog_ID = -1;
        break;
    case ID_PALETTE:
        read_percent_colour(colour_rows, work.rgb);
        // Both stay disabled while the colour is being picked; set_contour_colors enables them
        // again.
        enable_controls({colour_rows.palette, ok_btn}, false);
        save_dialog_pos(dialog, SLOT_CONTOUR);
        InitPaletteDialog(work.rgb);
        cont_dialog_ID = 100;
        break;
    default: break;
    }
}

void open_contour_dialog(int gfx_window, int x, int y)
{
    // Loads the working copy from the settings, so edits from an earlier run that were not
    // confirmed do not reappear.
    set_contour_dialog(cont_stype, conMAX, conMIN, cont_NSTP, cont_step, cont_RGB, cont_width, cont_show_only);
    cont_dialog_ID = -1;
    dialog = open_dialog_window("Contour Lines", SLOT_CONTOUR, gfx_window, x, y);
    dialog->set_close_callback(contour_closed, ID_OK);
    GLUI_Panel *main = dialog->add_panel("", GLUI_PANEL_RAISED);

    GLUI_Panel *mode = dialog->add_panel_to_panel(main, "Mode", GLUI_PANEL_EMBOSSED);
    mode->set_alignment(GLUI_ALIGN_LEFT);
    mode_radio = dialog->add_radiogroup_to_panel(mode, nullptr, ID_MODE, contour_control);
    dialog->add_radiobutton_to_group(mode_radio, "Normal");
    dialog->add_radiobutton_to_group(mode_radio, "Exponent");
    dialog->add_separator_to_panel(main);
    max_box = dialog->add_edittext_to_panel(main, "Max.: ", GLUI_EDITTEXT_FLOAT, nullptr, ID_LIMITS, contour_control);
    min_box = dialog->add_edittext_to_panel(main, "Min.: ", GLUI_EDITTEXT_FLOAT, nullptr, ID_LIMITS, contour_control);
    dialog->add_separator_to_panel(main);
    step_box = dialog->add_edittext_to_panel(main, "Step: ", GLUI_EDITTEXT_FLOAT, nullptr, ID_STEP, contour_control);
    count_box = dialog->add_edittext_to_panel(main, "N: ", GLUI_EDITTEXT_INT, nullptr, ID_COUNT, contour_control);
    count_box->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    for (GLUI_EditText *e : {max_box, min_box, step_box, count_box}) e->set_alignment(GLUI_ALIGN_RIGHT);

    dialog->add_column_to_panel(main, true);
    GLUI_Panel *colour = dialog->add_panel_to_panel(main, "Color", GLUI_PANEL_EMBOSSED);
    colour->set_alignment(GLUI_ALIGN_LEFT);
    // The colour rows get no callback of their own, and neither do the width box and the checkbox:
    // the rows are read on OK or when the palette opens, the other two on OK.
    colour_rows = add_percent_colour_rows_with_palette(dialog, colour, -1, nullptr, ID_PALETTE, contour_control);
    width_box = dialog->add_edittext_to_panel(main, "Width: ", GLUI_EDITTEXT_FLOAT);
    dialog->add_separator_to_panel(main);
    only_box = dialog->add_checkbox_to_panel(main, "Show only contour lines");
    ok_btn = dialog->add_button("OK", ID_OK, contour_control);

    init_contour_dialog();
}

// Brings back the picked colour. It is stored even with the window closed; only the display and
// the enabling need an open one.
void set_contour_colors(float *rgb)
{
    std::memcpy(work.rgb, rgb, sizeof work.rgb);
    if (!is_open()) return;
    show_percent_colour(colour_rows, work.rgb);
    enable_controls({colour_rows.palette, ok_btn}, true);
}
