// The preferences file: one group of values per line, read and written in a
// fixed order.
#include "preferences_file.h"


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data_files.h"
#include "file_kind.h"
#include "files_read.h"
#include "output_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "window_layout.h"

int graph_x = 210, graph_y = 90, graph_w = 500, graph_h = 600;
int menu_x = 10, menu_y = 30;
int tools_x = 10, tools_y = 90;
int dwp[2 * NUM_DIALOG_SLOTS];
int cdwp[2 * NUM_DIALOG_SLOTS];

float stepw_angle = 5.0f;
int def_file_format_ID = 0;
int save_pos_ID = 0;
int save_dpos_ID = 0;

namespace {

constexpr const char *PREFERENCES_NAME = "preferences_TOKA.ini";
constexpr int TEMPLATE_KEEP = 255;  // longest template line kept, characters

void default_template()
{
    std::snprintf(t_FileName, sizeof t_FileName, "%stemplate.ins", progvar);
}

template <class T>
void clamp(T &v, T low, T high)
{
    if (!(v >= low)) v = low;  // also catches NaN
    if (v > high) v = high;
}

void clamp_colour(float (&c)[3])
{
    for (float &x : c) clamp(x, 0.0f, 1.0f);
}

// Skips one line ended by LF, CR or CR LF.
void skip_line(FILE *f)
{
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') return;
        if (c == '\r') {
            const int next = std::fgetc(f);
            if (next != '\n' && next != EOF) std::ungetc(next, f);
            return;
        }
    }
}

// Measures the template line from the current position: the characters up
// to the line end, at most TEMPLATE_KEEP of them, plus one for the line end
// when fewer were kept. The line is consumed.
int measure_template_line(FILE *f)
{
    int kept = 0, c;
    while (kept < TEMPLATE_KEEP && (c = std::fgetc(f)) != EOF) {
        if (c == '\n') return kept + 1;
        if (c == '\r') {
            const int next = std::fgetc(f);
            if (next != '\n' && next != EOF) std::ungetc(next, f);
            return kept + 1;
        }
        ++kept;
    }
    if (kept == TEMPLATE_KEEP) skip_line(f);  // the rest of an over-long line
    return kept;
}

}  // namespace

void init_window_layout()
{
    set_default_window_layout(dwp, cdwp, NUM_DIALOG_SLOTS);
    default_template();
}

void clamp_preferences()
{
    // The limits of the dialogs that edit these values.
    for (int *stacks : {&def_atom_s_stick, &def_atom_o_stick, &def_bond_s_stick, &def_bond_o_stick})
        clamp(*stacks, 1, 50);
    for (int *slices : {&def_atom_s_slice, &def_atom_o_slice, &def_bond_s_slice, &def_bond_o_slice})
        clamp(*slices, 3, 50);
    for (float *width : {&def_ucel_line_width, &def_poly_line_width, &def_hkl_line_width, &def_bond_line_width})
        clamp(*width, 0.0f, 10.0f);
    clamp(def_ucel_type, 0, 2);
    clamp(def_poly_tran, 0.0f, 1.0f);
    clamp(def_hkl_tran, 0.0f, 1.0f);
    clamp_colour(def_bkgr_color);
    clamp_colour(def_ucel_color);
    clamp_colour(def_poly_color);
    clamp_colour(def_hkl_color);
    clamp_colour(def_bond_color);
    clamp(def_bond_rad[0], 0.0f, 10.0f);
    clamp(def_bond_rad[1], 0.0f, 10.0f);
    clamp(def_show_axis, 0, 2);
    clamp(stepw_angle, -180.0f, 180.0f);
    clamp(def_mol_bond, 0.0f, 100.0f);
    clamp(def_search_bond, 0, 1);
    clamp(def_file_format_ID, 0, 22);
    // Windows keep a usable size; positions may be anywhere on the screens.
    clamp(graph_w, 40, 16384);
    clamp(graph_h, 40, 16384);
}

bool load_default_pref()
{
    const bool read = load_default_pref_from(data_file_path(PREFERENCES_NAME).c_str());
    // The template the HOLMAR export reads, whether the file named it or
    // not: no export of this run may replace it.
    fortran_io::note_sole_file_read(t_FileName, TEMPLATE_ROLE);
    return read;
}

bool load_default_pref_from(const char *path)
{
    // A named pipe or a device is only looked up (a pipe would wait for a
    // writer, a device never ends): the built-in values stand, as they do
    // without the file.
    const std::string kind = fortran_io::not_a_regular_file(path);
    if (!kind.empty()) {
        std::printf("The preferences file (%s) was not read: %s; TOKA starts with its built-in preferences\n", path,
                    kind.c_str());
        return false;
    }
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    fortran_io::note_sole_file_read(path, PREFERENCES_ROLE);

    // Lines 1 to 15; white space (line ends of any kind, blank lines)
    // between the numbers is skipped.
    (void)std::fscanf(f, "%i %i %i %i", &def_atom_s_stick, &def_atom_s_slice, &def_atom_o_stick, &def_atom_o_slice);
    (void)std::fscanf(f, "%i %i %i %i", &def_bond_s_stick, &def_bond_s_slice, &def_bond_o_stick, &def_bond_o_slice);
    (void)std::fscanf(f, "%f %f %f %f\n", &def_ucel_line_width, &def_poly_line_width, &def_hkl_line_width,
                      &def_bond_line_width);
    (void)std::fscanf(f, "%i\n", &def_ucel_type);
    (void)std::fscanf(f, "%f %f\n", &def_poly_tran, &def_hkl_tran);
    for (float *c : {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color})
        (void)std::fscanf(f, "%f %f %f\n", &c[0], &c[1], &c[2]);
    (void)std::fscanf(f, "%f %f\n", &def_bond_rad[0], &def_bond_rad[1]);
    (void)std::fscanf(f, "%i\n", &def_show_axis);
    (void)std::fscanf(f, "%f\n", &stepw_angle);
    (void)std::fscanf(f, "%f %i\n", &def_mol_bond, &def_search_bond);
    (void)std::fscanf(f, "%i\n", &def_file_format_ID);

    // Line 16, the template path, is measured here and copied below.
    const int template_count = measure_template_line(f);

    (void)std::fscanf(f, "%i %i\n", &menu_x, &menu_y);
    (void)std::fscanf(f, "%i %i\n", &tools_x, &tools_y);
    (void)std::fscanf(f, "%i %i %i %i\n", &graph_x, &graph_y, &graph_w, &graph_h);
    for (int s = 0; s < NUM_DIALOG_SLOTS; ++s) {
        int x = cdwp[s], y = cdwp[NUM_DIALOG_SLOTS + s];
        if (std::fscanf(f, "%i %i\n", &x, &y) != 2) break;
        cdwp[s] = dwp[s] = x;
        cdwp[NUM_DIALOG_SLOTS + s] = dwp[NUM_DIALOG_SLOTS + s] = y;
    }

    std::rewind(f);
    for (int i = 0; i < 15; ++i) skip_line(f);
    int keep = template_count - 1;
    if (keep > static_cast<int>(sizeof t_FileName) - 1) keep = static_cast<int>(sizeof t_FileName) - 1;
    int n = 0;
    while (n < keep) {
        const int c = std::fgetc(f);
        if (c == EOF || c == '\n' || c == '\r') break;
        t_FileName[n++] = static_cast<char>(c);
    }
    if (keep >= 0) t_FileName[n] = '\0';
    std::fclose(f);

    // The template is only looked up: a folder, a pipe or a device is none.
    FILE *t = fortran_io::not_a_regular_file(t_FileName).empty() ? std::fopen(t_FileName, "r") : nullptr;
    if (t != nullptr)
        std::fclose(t);
    else
        default_template();
    clamp_preferences();
    return true;
}

bool save_default_pref() { return save_default_pref_to(data_file_path(PREFERENCES_NAME).c_str()); }

bool save_default_pref_to(const char *path)
{
    // Saving the preferences as the default writes over the file they were
    // read from: that is what it is for.
    const fortran_io::WrittenOverByDesign saved(path, PREFERENCES_ROLE);
    // Written beside the file the name leads to and renamed onto it only
    // when complete, so a failed write leaves the previous file.
    fortran_io::OutputFile out(path);
    FILE *f = out.stream();
    if (f == nullptr) {
        if (out.refused())
            std::printf("%s\n", out.reason().c_str());
        else
            std::printf("The file (%s) was not opened: %s\n", path, out.reason().c_str());
        return false;
    }
    std::fprintf(f, "%2i %2i %2i %2i\n", def_atom_s_stick, def_atom_s_slice, def_atom_o_stick, def_atom_o_slice);
    std::fprintf(f, "%2i %2i %2i %2i\n", def_bond_s_stick, def_bond_s_slice, def_bond_o_stick, def_bond_o_slice);
    std::fprintf(f, "%6.3f %6.3f %6.3f %6.3f\n", def_ucel_line_width, def_poly_line_width, def_hkl_line_width,
                 def_bond_line_width);
    std::fprintf(f, "%2i\n", def_ucel_type);
    std::fprintf(f, "%6.3f %6.3f\n", def_poly_tran, def_hkl_tran);
    for (const float *c : {def_bkgr_color, def_ucel_color, def_poly_color, def_hkl_color, def_bond_color})
        std::fprintf(f, "%6.3f %6.3f %6.3f\n", c[0], c[1], c[2]);
    std::fprintf(f, "%6.3f %6.3f\n", def_bond_rad[0], def_bond_rad[1]);
    std::fprintf(f, "%2i\n", def_show_axis);
    std::fprintf(f, "%6.3f\n", stepw_angle);
    std::fprintf(f, "%6.3f %i\n", def_mol_bond, def_search_bond);
    std::fprintf(f, "%2i\n", def_file_format_ID);
    std::fprintf(f, "%s\n", t_FileName);
    write_window_layout(f, cdwp, NUM_DIALOG_SLOTS);
    if (!out.commit()) {
        std::printf("The file (%s) was not written: %s\n", path, out.reason().c_str());
        return false;
    }
    return true;
}
