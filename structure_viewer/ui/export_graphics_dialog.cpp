// Export Graphics dialog.
#include "export_graphics_dialog.h"

#include <cstdio>
#include <cstring>

#include "export_dialog_frame.h"
#include "glui.h"
#include "picture_export.h"
#include "vector_eps.h"

namespace {

// Null while no dialog is open. image_control() sets it back to null after closing, and it uses
// that to ignore further callbacks.
GLUI *dialog;
char file_text[512];
char format_text[8];
int picture_type = -1;
int smoothing_value = 1, scale_value = 1;
// Starting values of the EPS fields and also their GLUI live variables. eps_threshold has no field
// and passes through unchanged.
float eps_line_width, eps_point_size, eps_line_smooth, eps_threshold, eps_triangle;
int model_copy;
GLUI_Spinner *smoothing_spinner, *scale_spinner;
GLUI_EditText *line_width_box, *line_smooth_box, *point_size_box, *triangle_box;

// Closing the window from its title bar takes the same path as the Cancel button, id 1.
void closed_by_window_manager(int) { image_control(1); }

}  // namespace

// Types 1 and 9 both read "EPS", but only type 9 gets the vector fields in Export_Dialog().
const char *export_format_text(int type)
{
    static const char *names[10] = {"BMP", "EPS", "JPG", "JP2", "PPM", "RAW", "RGB", "TGA", "TIF", "EPS"};
    return type >= 0 && type <= 9 ? names[type] : "";
}

// Keeps only the file name for display: "/tmp/cell.bmp" becomes "cell.bmp", and a null path
// becomes an empty text. Smoothing and scale go back to 1, so values from an earlier export do not
// carry over.
void set_Export_param(char *path, int type)
{
    const char *name = path ? path : "";
    // A slash is looked for only when the path has no backslash.
    const char *cut = std::strrchr(name, '\\');
    if (!cut) cut = std::strrchr(name, '/');
    std::snprintf(file_text, sizeof file_text, "%s", cut ? cut + 1 : name);
    std::snprintf(format_text, sizeof format_text, "%s", export_format_text(type));
    picture_type = type;
    smoothing_value = scale_value = 1;
}

void set_Export_param2(float line_width, float point_size, float line_smooth, float threshold,
                       float triangle_size, int model_mode)
{
    eps_line_width = line_width;
    eps_point_size = point_size;
    eps_line_smooth = line_smooth;
    eps_threshold = threshold;
    eps_triangle = triangle_size;
    model_copy = model_mode;
}

// Both setters have to run first, because the picture type picks the controls and the stored
// values fill them.
void Export_Dialog(int window)
{
    if (dialog) dialog->close();
    image_dialog_ID = -1;
    GLUI_Panel *panel = open_export_dialog_frame(
        dialog, window, closed_by_window_manager,
        {"File name:", file_text, sizeof file_text, " File format:", format_text, sizeof format_text});
    // These pointers belong to the previous window. Only one group is created below, and the
    // getters test for null to see which one exists.
    smoothing_spinner = scale_spinner = nullptr;
    line_width_box = line_smooth_box = point_size_box = triangle_box = nullptr;
    if (picture_type == 9) {
        GLUI_Panel *eps = dialog->add_panel_to_panel(panel, "", GLUI_PANEL_NONE);
        auto field = [eps](const char *label, float &value) {
            GLUI_EditText *e = dialog->add_edittext_to_panel(eps, label, GLUI_EDITTEXT_FLOAT, &value);
            e->set_w(60);
            e->set_alignment(GLUI_ALIGN_RIGHT);
            return e;
        };
        line_width_box = field("Line width: ", eps_line_width);
        line_smooth_box = field("Line smoothness: ", eps_line_smooth);
        dialog->add_column_to_panel(eps, false);
        point_size_box = field("Point size: ", eps_point_size);
        triangle_box = field("Triangle size: ", eps_triangle);
        // The triangle size can be edited only in model mode 2. In other modes the box stays
        // visible and its value is still read on Save.
        if (model_copy != 2) triangle_box->disable();
    } else {
        smoothing_spinner = dialog->add_spinner_to_panel(panel, " Smoothing:", GLUI_SPINNER_INT, &smoothing_value);
        smoothing_spinner->set_int_limits(1, 10, GLUI_LIMIT_CLAMP);
        smoothing_spinner->set_alignment(GLUI_ALIGN_LEFT);
        scale_spinner = dialog->add_spinner_to_panel(panel, " Scale:", GLUI_SPINNER_INT, &scale_value);
        scale_spinner->set_int_limits(1, 10, GLUI_LIMIT_CLAMP);
        scale_spinner->set_alignment(GLUI_ALIGN_LEFT);
    }
    dialog->add_separator_to_panel(panel);
    dialog->add_button_to_panel(panel, "Save", 10, image_control);
    dialog->add_button("Cancel", 1, image_control);
}

void get_export_param(int &smoothing, int &scale)
{
    if (picture_type == 9 || !smoothing_spinner || !scale_spinner) {
        smoothing = smoothing_value;
        scale = scale_value;
        return;
    }
    smoothing = smoothing_spinner->get_int_val();
    scale = scale_spinner->get_int_val();
}

void get_export_param2(float &line_width, float &point_size, float &line_smooth, float &threshold,
                       float &triangle_size)
{
    // The four boxes are created together, so testing one is enough.
    if (picture_type == 9 && line_width_box) {
        line_width = line_width_box->get_float_val();
        line_smooth = line_smooth_box->get_float_val();
        point_size = point_size_box->get_float_val();
        triangle_size = triangle_box->get_float_val();
    } else {
        line_width = eps_line_width;
        line_smooth = eps_line_smooth;
        point_size = eps_point_size;
        triangle_size = eps_triangle;
    }
    threshold = eps_threshold;
}

// Ids other than 1 and 10 leave the dialog open and the state untouched.
void image_control(int id)
{
    if (!dialog) return;
    if (id == 1) {
        image_dialog_ID = 1;
    } else if (id == 10) {
        image_dialog_ID = 10;
        // Values are read before close(), while the controls still exist. Both getters run for
        // either kind of picture; the one whose controls were not built returns the stored values.
        get_export_param(img_smoothing, img_scale);
        get_export_param2(EPS_line_width, EPS_point_size, EPS_line_smooth, EPS_threshold, EPS_tri_aria);
    } else {
        return;
    }
    dialog->close();
    dialog = nullptr;
}
