// The dialog "Export Graphics": after the picture chooser has given the
// file name and type, it asks for the options of the export (smoothing and
// scale of a raster picture, line width, line smoothness, point size and
// triangle size of vector EPS); Save asks the timer to export on the next
// frame, Cancel drops it.
#pragma once

// -1 open, 1 Cancel, 10 Save, 0 closed (defined by the shell).
extern int image_dialog_ID;

void set_Export_param(char *path, int type);
void set_Export_param2(float line_width, float point_size, float line_smooth, float threshold,
                       float triangle_size, int model_mode);
void Export_Dialog(int window);
void image_control(int id);
void get_export_param(int &smoothing, int &scale);
void get_export_param2(float &line_width, float &point_size, float &line_smooth, float &threshold,
                       float &triangle_size);

// The format text of a picture type ("BMP" ... "EPS"; empty for others).
const char *export_format_text(int type);
