// RUMA's start-up settings, the scene reset before every read, and the two
// files of the installation directory: the preferences and the palette.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "density_grid.h"
#include "density_services.h"
#include "density_settings.h"
#include "file_kind.h"
#include "file_writer.h"
#include "files_read.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"
#include "view_handlers.h"
#include "window_layout.h"

float BKCL2D[3], BKCL3D[3];
int show_axis = 1;
// The def_ values are the start-up defaults; set_initital_parameters copies them to the live
// settings, so a change here shows only after the next reset.
float def_BKCL2D[3], def_BKCL3D[3];
int def_show_axis;
float def_stepw_angle;
int def_file_format_ID;
int menu_x = 10, menu_y = 30, tools_x = 10, tools_y = 90, graph_x = 210, graph_y = 90, graph_w = 500,
    graph_h = 600;
int save_pos_ID, save_dpos_ID;
short Pal[100][6];
float l_direction[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float l_position[4] = {-0.2f, -0.2f, 20.0f, 0.0f};
float l_ambient[4] = {0, 0, 0, 1};
float l_diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
float l_dir[3] = {-1, -1, -1};
float atom_ambient[4] = {1, 1, 1, 1}, atom_specular[4] = {1, 1, 1, 1}, atom_emission[4] = {0, 0, 0, 1};
float atom_shininess = 128;
float EPS_line_smooth = 0.06f, EPS_threshold = 1.05f, EPS_line_width = 1.0f, EPS_point_size = 0.5f;
float perspective = 1.0f;
unsigned char texture_image[256][4];

namespace {

const char PREFERENCES_FILE[] = "preferences_RUMA.ini";
const char PALETTE_FILE[] = "palette.ini";
const char PREFERENCES_ROLE[] = "preferences file";
const char PALETTE_ROLE[] = "palette file";

void identity(float m[16])
{
    // In a 4 x 4 matrix stored as 16 values the diagonal sits at 0, 5, 10 and 15, the multiples of
    // 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void set3(float *dst, float a, float b, float c)
{
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
}

void set_light_defaults()
{
    // These repeat the initialisers of the globals, so that a reset can bring them back after the
    // light has been changed; keep the two sets equal.
    const float pos[4] = {-0.2f, -0.2f, 20.0f, 0.0f}, amb[4] = {0, 0, 0, 1}, dif[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    std::memcpy(l_position, pos, sizeof pos);
    std::memcpy(l_ambient, amb, sizeof amb);
    std::memcpy(l_diffuse, dif, sizeof dif);
    set3(l_dir, -1, -1, -1);
}

// A colour, width or step that is not a finite number makes its line
// unreadable (it would reach the drawing as NaN).
bool finite_values(const float *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Plain joining with no separator added: progvar has to end with one. An empty progvar gives the
// bare name, which is looked up in the working directory.
std::string installation_path(const char *name) { return std::string(progvar) + name; }

}  // namespace

void set_builtin_preferences()
{
    set3(def_BKCL, 0, 0, 0);
    set3(def_BKCL2D, 1, 1, 1);
    set3(def_BKCL3D, 1, 1, 1);
    set3(def_unit_cell_color, 1, 1, 1);
    def_unit_cell_type = 0;
    def_unit_cell_width = 1.0f;
    def_show_axis = 1;
    def_stepw_angle = 5.0f;
    def_file_format_ID = 0;
    set_default_window_layout(dwp, cdwp, NUM_DIALOG_SLOTS);
}

void set_builtin_palette()
{
    // Row r: a blue - cyan - green - yellow - red ramp, then a grey ramp from
    // black to white (integer steps, so the shipped file has the same rows).
    static const int stops[5][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}};
    for (int r = 0; r < 100; ++r) {
        // The 100 rows span four segments between five stops, measured in steps of 1/99. Row 25
        // gives seg 1 and rem 1, one step from cyan towards green: (0, 255, 252).
        int seg = (4 * r) / 99;
        // Row 99 would give seg 4, which has no following stop; held at 3 it gets rem 99 and lands
        // exactly on red.
        if (seg > 3) seg = 3;
        const int rem = 4 * r - 99 * seg;
        for (int c = 0; c < 3; ++c)
            Pal[r][c] = short((stops[seg][c] * (99 - rem) + stops[seg + 1][c] * rem + 49) / 99);
        // Adding 49 before dividing by 99 rounds to the nearest integer: row 50 gives 12799 / 99 =
        // 129.
        const short grey = short((255 * r + 49) / 99);
        Pal[r][3] = Pal[r][4] = Pal[r][5] = grey;
    }
}

// The position of a line alone decides its meaning, so a blank line is not skipped: it fails to
// parse and ends the reading. Lines before it have already been stored, and the result is both
// their count and the number of the last good line.
int read_preferences_file(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    // Values of one line go to a copy first, so a line that cannot be read
    // changes nothing.
    char line[256];
    int done = 0;
    // The 23 lines are 11 fixed ones plus one for each of the 12 dialog slots. A new slot or
    // setting changes this count, the offset 11 below, the test in load_preferency and what
    // write_preferences_file puts out.
    for (int n = 0; n < 23; ++n) {
        if (std::fgets(line, sizeof line, f) == nullptr) break;
        bool ok = false;
        if (n < 4) {
            float *target[4] = {def_BKCL, def_BKCL2D, def_BKCL3D, def_unit_cell_color};
            float v[3];
            ok = std::sscanf(line, "%f %f %f", &v[0], &v[1], &v[2]) == 3 && finite_values(v, 3);
            if (ok) std::memcpy(target[n], v, sizeof v);
        } else if (n == 4) {
            int t;
            float w;
            ok = std::sscanf(line, "%i %f", &t, &w) == 2 && finite_values(&w, 1);
            if (ok) {
                def_unit_cell_type = t;
                def_unit_cell_width = w;
            }
        } else if (n == 5 || n == 7) {
            int v;
            ok = std::sscanf(line, "%i", &v) == 1;
            if (ok) (n == 5 ? def_show_axis : def_file_format_ID) = v;
        } else if (n == 6) {
            float v;
            ok = std::sscanf(line, "%f", &v) == 1 && finite_values(&v, 1);
            if (ok) def_stepw_angle = v;
        } else if (n == 8 || n == 9) {
            int x, y;
            ok = std::sscanf(line, "%i %i", &x, &y) == 2;
            if (ok) {
                (n == 8 ? menu_x : tools_x) = x;
                (n == 8 ? menu_y : tools_y) = y;
            }
        } else if (n == 10) {
            int v[4];
            ok = std::sscanf(line, "%i %i %i %i", &v[0], &v[1], &v[2], &v[3]) == 4;
            if (ok) {
                graph_x = v[0];
                graph_y = v[1];
                graph_w = v[2];
                graph_h = v[3];
            }
        } else {
            const int s = n - 11;
            int x, y;
            ok = std::sscanf(line, "%i %i", &x, &y) == 2;
            if (ok) {
                dwp[s] = cdwp[s] = x;
                dwp[NUM_DIALOG_SLOTS + s] = cdwp[NUM_DIALOG_SLOTS + s] = y;
            }
        }
        if (!ok) break;
        ++done;
    }
    std::fclose(f);
    return done;
}

// The order of the output has to match the line numbers in read_preferences_file, since nothing in
// the file names a value. Numbers with a fraction keep three decimals: a colour of 0.12345 comes
// back as 0.123.
int write_preferences_file(const char *path)
{
    SafeFileWriter w(path);
    // When the writer could not be set up, nothing is formatted and commit supplies the failure
    // result.
    if (!w.ok()) return w.commit();
    for (const float *c : {def_BKCL, def_BKCL2D, def_BKCL3D, def_unit_cell_color})
        w.out("%6.3f %6.3f %6.3f\n", c[0], c[1], c[2]);
    w.out("%2i %6.3f\n", def_unit_cell_type, def_unit_cell_width);
    w.out("%2i\n", def_show_axis);
    w.out("%6.3f\n", stepw_angle);
    w.out("%2i\n", def_file_format_ID);
    // The reader expects 15 more lines from here: the menu, tools and graphics windows, then the
    // twelve dialog slots.
    write_window_layout(w.stream(), cdwp, NUM_DIALOG_SLOTS);
    return w.commit();
}

// Rows are stored as they are read, so a line with fewer than six integers ends the reading but
// leaves the earlier rows changed.
int read_palette_file(const char *path)
{
    FILE *f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    char line[256];
    int rows = 0;
    while (rows < 100 && std::fgets(line, sizeof line, f) != nullptr) {
        int v[6];
        if (std::sscanf(line, "%i %i %i %i %i %i", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) break;
        // Limiting to 0..255 comes before the cast to short, so a huge number cannot wrap round:
        // 70000 becomes 255 and -5 becomes 0.
        for (int c = 0; c < 6; ++c) Pal[rows][c] = short(v[c] < 0 ? 0 : (v[c] > 255 ? 255 : v[c]));
        ++rows;
    }
    std::fclose(f);
    return rows;
}

void load_preferency()
{
    const std::string path = installation_path(PREFERENCES_FILE);
    // The built-in values go in first and the file is laid over them, so a missing, refused or
    // partly readable file still leaves every value it did not supply defined.
    set_builtin_preferences();
    // A named pipe or a device is only looked up: a pipe would wait for a
    // writer and a device never ends.
    const std::string kind = fortran_io::not_a_regular_file(path);
    if (!kind.empty()) {
        std::printf("The preferences file (%s) was not read: %s; RUMA starts with its built-in preferences.\n",
                    path.c_str(), kind.c_str());
        return;
    }
    const int lines = read_preferences_file(path.c_str());
    // The file is noted even when no line in it could be read, because 0 means it was opened; only
    // -1 means it was not.
    if (lines >= 0) fortran_io::note_sole_file_read(path, PREFERENCES_ROLE);
    if (lines < 0)
        std::printf("The preferences file (%s) was not found; RUMA starts with its built-in preferences.\n",
                    path.c_str());
    else if (lines < 23)
        std::printf("The preferences file (%s) could not be read past line %i; the later lines keep "
                    "their built-in values.\n",
                    path.c_str(), lines);
}

void load_palette()
{
    const std::string path = installation_path(PALETTE_FILE);
    // As with the preferences, the built-in rows come first, and a file of 40 good rows replaces
    // rows 0 to 39 only.
    set_builtin_palette();
    const std::string kind = fortran_io::not_a_regular_file(path);
    if (!kind.empty()) {
        std::printf("The palette file (%s) was not read: %s; RUMA uses its built-in palette.\n", path.c_str(),
                    kind.c_str());
        return;
    }
    const int rows = read_palette_file(path.c_str());
    if (rows >= 0) fortran_io::note_sole_file_read(path, PALETTE_ROLE);
    if (rows < 0)
        std::printf("The palette file (%s) was not found; RUMA uses its built-in palette.\n", path.c_str());
    else if (rows < 100)
        std::printf("The palette file (%s) holds %i readable rows; the later rows keep their built-in "
                    "values.\n",
                    path.c_str(), rows);
}

int save_preferency()
{
    const std::string path = installation_path(PREFERENCES_FILE);
    // "Save as default" writes over the file the preferences were read
    // from: that is what it is for.
    const fortran_io::WrittenOverByDesign saved(path, PREFERENCES_ROLE);
    // The object above is a named local, so it lives until this write has returned; an unnamed
    // temporary would be gone before the write began.
    return write_preferences_file(path.c_str());
}

void set_texture_image()
{
    // Four runs of 64 texels from blue through cyan, green and yellow; each
    // run steps one channel by 4.
    static const int start[4][3] = {{0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}};
    static const int channel[4] = {1, 2, 0, 1};
    static const int step[4] = {4, -4, 4, -4};
    for (int run = 0; run < 4; ++run)
        for (int i = 0; i < 64; ++i) {
            unsigned char *t = texture_image[64 * run + i];
            for (int c = 0; c < 3; ++c) t[c] = static_cast<unsigned char>(start[run][c]);
            // The largest change is 4 * 63 = 252, so a channel runs 0 to 252 or 255 to 3 and the
            // cast cannot wrap. Texel 100 is run 1, i = 36: blue is 255 - 144 = 111, giving (0,
            // 255, 111).
            t[channel[run]] = static_cast<unsigned char>(start[run][channel[run]] + step[run] * i);
            t[3] = 255;
        }
}

// Reads the def_ values, so the preferences must be in place before the first call. The zoom, the
// object position and the atom and bond drawing settings are not assigned here;
// init_program_setting sets them once at start-up.
void set_initital_parameters()
{
    reset_density_settings();
    std::memcpy(BKCL2D, def_BKCL2D, sizeof BKCL2D);
    std::memcpy(BKCL3D, def_BKCL3D, sizeof BKCL3D);
    stepw_angle = def_stepw_angle;
    show_axis = def_show_axis;
    identity(rotation);
    identity(l_direction);
    set_light_defaults();
    projection_type = 1;   // parallel
    perspective = 1.0f;
    hkl_mode = 0;
    range_ID = 0;
    // The 2-D map and contour settings.
    prj_plane = prj_cell = prj_pal = prj_cont_show = prj_show_2D = prj_show_3D = prj_grid = 0;
    prj_hkl[0] = 1;
    prj_hkl[1] = prj_hkl[2] = 0;
    old_hkl[0] = old_hkl[1] = old_hkl[2];
    prj_project[0] = 0.0f;
    prj_project[1] = 1.0f;
    prj_seclev_scale = prj_3Dlev_scale = 1.0f;
    set3(prj_RGB, 1, 1, 1);
    prj_width = 1.0f;
    set3(cont_RGB, 1, 1, 1);
    cont_width = 1.0f;
    cont_step = -1.0f;
    cont_NSTP[0] = 10;
    cont_NSTP[1] = -1;
    conMIN[0] = conMIN[1] = conMAX[0] = conMAX[1] = -1.0f;
    cont_stype = cont_show_only = 0;
}

// Needs progvar filled beforehand, since both installation files are looked up through it. It has
// to run before the command line is taken, because it clears fileID, OBJLEV and arg_openfile_ID,
// which would wipe the choices made there.
void init_program_setting()
{
    fileID = 0;
    FileName[0] = '\0';
    OBJLEV = 1.0f;
    run_img_export = 0;
    img_fName[0] = '\0';
    img_format = 0;
    save_pos_ID = save_dpos_ID = 0;
    // This comes before set_initital_parameters, which copies the loaded defaults into the live
    // settings; the other way round the scene would start from unset ones.
    load_preferency();
    set_initital_parameters();
    set_initital_model_parameters();
    load_palette();
    scale = 1.0f;
    for (float &p : obj_pos) p = 0;
    identity(l_direction);
    set_light_defaults();
    TOTAL_T = 0;
    window_2D_ID = window_3D_ID = -1;
    atoms_stack = atoms_slice = bonds_slice = 15;
    bonds_stack = 1;
    set3(BNCL, 0.8f, 0.8f, 0.8f);
    bRadii[0] = bRadii[1] = 0.5f;
    stepwise_active = stepw_mode = stepw_rot_axis = 0;
    set3(stepw_rot, 0, 0, 0);
    arg_openfile_ID = 0;
    // Going through pointers lets one loop clear separate variables; a new dialog flag has to be
    // added to this list to be reset.
    for (int *flag : {&about_dialog_ID, &openfile_dialog_ID, &message_dialog_ID, &info_dialog_ID,
                      &general_dialog_ID, &isosurface_dialog_ID, &slice_dialog_ID, &unitcell_dialog_ID,
                      &model_proper_dialog_ID, &preferences_dialog_ID, &image_dialog_ID, &cont_dialog_ID,
                      &proj_dialog_ID, &model_Dialog_ID, &orient_dialog_ID, &stepwise_dialog_ID,
                      &color_dialog_ID, &chk_image_ID})
        *flag = 0;
    const float amb[4] = {1, 1, 1, 1}, spe[4] = {1, 1, 1, 1}, emi[4] = {0, 0, 0, 1};
    std::memcpy(atom_ambient, amb, sizeof amb);
    std::memcpy(atom_specular, spe, sizeof spe);
    std::memcpy(atom_emission, emi, sizeof emi);
    atom_shininess = 128;
    // Fills the array in memory only and makes no OpenGL call, so it needs no current window.
    set_texture_image();
    EPS_line_smooth = 0.06f;
    EPS_threshold = 1.05f;
    EPS_line_width = 1.0f;
    EPS_point_size = 0.5f;
}
