// Scene settings of the density viewer and their reset.
#include "density_settings.h"

#include <cstring>

#include "density_grid.h"

// Holds the process-wide drawing settings with their start values and puts them back to defaults
// on request. read_scene_file leaves these globals alone; apply_scene overwrites them and
// saveSCRIPT writes them out. The def_ variables feed the reset and are not changed by it, so they
// must be filled before it runs.
int model_mode = 0;
float mat_ambient[4] = {1, 1, 1, 1};
float mat_diffuse[4] = {1, 1, 0, 1};
float mat_specular[4] = {0, 0, 0, 0};
float mat_emission[4] = {0, 0, 0, 1};
float mat_shininess = 128;
int show_iso = 1, show_sls = 1;
int palette_hkl = 0;
float objlev_scale = 0, seclev_scale = 1, opacity_hkl = 1;
int num_of_hkl = 0;
short index_hkl[3][3];
float position_hkl[3] = {0.5f, 0.5f, 0.5f};
short index_show_hkl[3];
float BKCL[3];
float unit_cell_color[3];
int unit_cell_show = 1;
int unit_cell_type = 0;
float unit_cell_width = 0;
float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float obj_pos[3] = {0, 0, 0};
float scale = 1.0f;

// Without an initialiser these start as zero, and a reset before they are set gives black colours
// and a zero line width.
float def_BKCL[3];
float def_unit_cell_color[3];
int def_unit_cell_type;
float def_unit_cell_width;

// Also resets grid-side values such as ORIGIN, range and numBox, but leaves OBJLEV, obj_pos and
// scale as they are.
void reset_density_settings()
{
    Title[0] = '\0';
    SECLEV = 0.5f;
    for (float &o : ORIGIN) o = 0;
    NASYM = 0;
    DELC_ID = 0;
    iso_pm_parm = 0;
    HMIN = HMAX = 0;
    for (int &n : numBox) n = 1;
    const float full[6] = {0, 1, 0, 1, 0, 1};
    std::memcpy(range, full, sizeof range);

    model_mode = 0;
    const float amb[4] = {1, 1, 1, 1}, dif[4] = {1, 1, 0, 1}, spe[4] = {0, 0, 0, 0},
                emi[4] = {0, 0, 0, 1};
    std::memcpy(mat_ambient, amb, sizeof amb);
    std::memcpy(mat_diffuse, dif, sizeof dif);
    std::memcpy(mat_specular, spe, sizeof spe);
    std::memcpy(mat_emission, emi, sizeof emi);
    mat_shininess = 128;
    show_iso = show_sls = 1;
    palette_hkl = 0;
    objlev_scale = 0;
    seclev_scale = 1;
    opacity_hkl = 1;
    num_of_hkl = 0;
    std::memset(index_hkl, 0, sizeof index_hkl);
    std::memset(index_show_hkl, 0, sizeof index_show_hkl);
    for (float &p : position_hkl) p = 0.5f;
    std::memcpy(BKCL, def_BKCL, sizeof BKCL);
    std::memcpy(unit_cell_color, def_unit_cell_color, sizeof unit_cell_color);
    unit_cell_show = 1;
    unit_cell_type = def_unit_cell_type;
    unit_cell_width = def_unit_cell_width;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix, so this gives the identity.
    for (int i = 0; i < 16; ++i) rotation[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
