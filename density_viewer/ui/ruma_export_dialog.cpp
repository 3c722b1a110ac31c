// RUMA's "Export Graphics" dialog: after the picture chooser has given the
// file and its type it asks for the source window and, for a raster
// picture, smoothing and scale, for vector EPS line width, line smoothness
// and point size. Save leaves the export to the timer, which applies it
// with set_image_export_properties. The dialog's place is not stored.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "density_lists.h"
#include "export_dialog_frame.h"
#include "export_result_box.h"
#include "glui.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"

namespace {

GLUI *dialog;
char file_text[512];
char format_text[16];
int picture_type;
int map_2D = -1, map_3D = -1;  // the map windows when the dialog opened
int smoothing_value = 1, scale_value = 1;
// Working copies of the vector-EPS settings.
float line_width, point_size, line_smooth, threshold;

GLUI_Spinner *smoothing_spinner, *scale_spinner;
GLUI_EditText *line_width_box, *line_smooth_box, *point_size_box;
GLUI_Checkbox *source_box[3];

const char *format_name(int type)
{
    static const char *const names[10] = {"BMP", "EPS", "JPEG", "JPEG 2000", "PPM",
                                          "RAW", "RGB", "TGA", "TIF", "EPS"};
    return type >= 0 && type <= 9 ? names[type] : "";
}

void closed_by_window_manager(int) { image_export_control(2); }

void close_dialog()
{
    if (dialog) dialog->close();
    dialog = nullptr;
    smoothing_spinner = scale_spinner = nullptr;
    line_width_box = line_smooth_box = point_size_box = nullptr;
    for (GLUI_Checkbox *&b : source_box) b = nullptr;
}

void build(int gfx_window)
{
    GLUI_Panel *panel = open_export_dialog_frame(
        dialog, gfx_window, closed_by_window_manager,
        {"File name: ", file_text, sizeof file_text, " File format: ", format_text, sizeof format_text});
    if (picture_type == 9) {
        GLUI_Panel *eps = dialog->add_panel_to_panel(panel, "", GLUI_PANEL_NONE);
        auto field = [eps](const char *label) {
            GLUI_EditText *e = dialog->add_edittext_to_panel(eps, label, GLUI_EDITTEXT_FLOAT);
            // The width takes in the label: the value's box is 60 pixels
            // wide or more, so a value like 0.06 shows whole.
            e->set_w(170);
            e->set_alignment(GLUI_ALIGN_RIGHT);
            return e;
        };
        line_width_box = field("Line width: ");
        line_smooth_box = field("Line smoothness: ");
        dialog->add_column_to_panel(eps, false);
        point_size_box = field("Point size: ");
    } else {
        auto spinner = [panel](const char *label) {
            GLUI_Spinner *s = dialog->add_spinner_to_panel(panel, label, GLUI_SPINNER_INT);
            s->set_int_limits(1, 10, GLUI_LIMIT_CLAMP);
            s->set_alignment(GLUI_ALIGN_LEFT);
            return s;
        };
        smoothing_spinner = spinner(" Smoothing: ");
        scale_spinner = spinner(" Scale: ");
    }
    dialog->add_separator_to_panel(panel);
    GLUI_Panel *from = dialog->add_panel_to_panel(panel, "Export from");
    from->set_alignment(GLUI_ALIGN_CENTER);
    static const char *const sources[3] = {"Graphics Window", "2D Map Window", "Bird's-Eye View Window"};
    for (int i = 0; i < 3; ++i)
        source_box[i] = dialog->add_checkbox_to_panel(from, sources[i], nullptr, 20 + i, image_export_control);
    dialog->add_separator_to_panel(panel);
    dialog->add_button_to_panel(panel, "Save", 10, image_export_control);
    dialog->add_button("Cancel", 2, image_export_control);
}

void initialise()
{
    if (picture_type == 9) {
        line_width_box->set_float_val(line_width);
        line_smooth_box->set_float_val(line_smooth);
        point_size_box->set_float_val(point_size);
    } else {
        smoothing_spinner->set_int_val(smoothing_value);
        scale_spinner->set_int_val(scale_value);
    }
    img_exp_from = 0;
    // The graphics window is the only choice while no map window is open.
    if (map_2D == -1 && map_3D == -1) source_box[0]->disable();
    else source_box[0]->enable();
    if (map_2D == -1) source_box[1]->disable();
    if (map_3D == -1) source_box[2]->disable();
    for (int i = 0; i < 3; ++i) source_box[i]->set_int_val(i == 0);
}

}  // namespace

void open_export_dialog(int gfx_window)
{
    close_dialog();
    const char *cut = std::strrchr(img_fName, '\\');
    if (!cut) cut = std::strrchr(img_fName, '/');
    std::snprintf(file_text, sizeof file_text, "%s", cut ? cut + 1 : img_fName);
    std::snprintf(format_text, sizeof format_text, "%s", format_name(img_format));
    smoothing_value = scale_value = 1;
    picture_type = img_format;
    map_2D = window_2D_ID;
    map_3D = window_3D_ID;
    line_width = EPS_line_width;
    point_size = EPS_point_size;
    line_smooth = EPS_line_smooth;
    threshold = EPS_threshold;
    image_dialog_ID = -1;
    build(gfx_window);
    initialise();
}

void image_export_control(int id)
{
    if (!dialog) return;
    switch (id) {
    case 20: case 21: case 22:
        // The three boxes act as one radio group.
        img_exp_from = id - 20;
        for (int i = 0; i < 3; ++i) source_box[i]->set_int_val(i == img_exp_from);
        return;
    case 10:
        image_dialog_ID = 10;
        if (picture_type == 9) {
            img_smoothing = img_scale = 1;
            EPS_line_width = line_width_box->get_float_val();
            EPS_point_size = point_size_box->get_float_val();
            EPS_line_smooth = line_smooth_box->get_float_val();
        } else {
            img_smoothing = smoothing_spinner->get_int_val();
            img_scale = scale_spinner->get_int_val();
            EPS_line_width = line_width;
            EPS_point_size = point_size;
            EPS_line_smooth = line_smooth;
            EPS_threshold = threshold;
        }
        break;
    case 2: image_dialog_ID = 2; break;
    default: return;
    }
    close_dialog();
}

void set_image_export_properties()
{
    switch (image_dialog_ID) {
    case 2:
        image_dialog_ID = 0;
        run_img_export = 0;
        break;
    case 10:
        image_dialog_ID = 0;
        if (img_format != 9 && img_exp_from == 1 && window_2D_ID != -1) {
            // Raster pictures of a map window are made at 400 x 400.
            glutSetWindow(window_2D_ID);
            D2D_reshape(400, 400);
            glutSetWindow(main_window);
            run_img_export = 2;
        } else if (img_format != 9 && img_exp_from == 2 && window_3D_ID != -1) {
            glutSetWindow(window_3D_ID);
            D3D_reshape(400, 400);
            glutSetWindow(main_window);
            run_img_export = 2;
        } else {
            run_img_export = 1;
        }
        break;
    default: break;
    }
}

void msg_export_dialog(int gfx_window, int source, int kind) { Msg_Export_Dialog(gfx_window, kind, source); }
