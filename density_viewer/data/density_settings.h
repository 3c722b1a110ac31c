// The scene settings RUMA's scene file (*.rmq) carries beside the grid
// settings of density_grid.h, with the preferred values they start from.
// They carry no GUI code, so headless programs have them too.
#pragma once

extern int model_mode;             // surface type: 0 smooth shading, 1 wire-frame, 2 dot surface
extern float mat_ambient[4], mat_diffuse[4], mat_specular[4], mat_emission[4];
extern float mat_shininess;        // isosurface material (diffuse alpha = opacity)
extern int show_iso, show_sls;     // isosurface shown; coloured faces of the drawing range shown
extern int palette_hkl;            // palette of the slices
extern float objlev_scale, seclev_scale, opacity_hkl;
extern int num_of_hkl;             // (hkl) slices defined, at most 3
extern short index_hkl[3][3];      // Miller indices of each slice
extern float position_hkl[3];      // position of each slice
extern short index_show_hkl[3];    // slice shown
extern float BKCL[3];              // background colour
extern float unit_cell_color[3];
extern int unit_cell_show;         // 1 shown
extern int unit_cell_type;         // 0 solid, 1 dotted, 2 dashed
extern float unit_cell_width;
extern float rotation[16];         // view matrix (column-major)
extern float obj_pos[3];           // scene translation
extern float scale;                // zoom factor

// Preferred values (the preferences file sets them at start-up).
extern float def_BKCL[3];
extern float def_unit_cell_color[3];
extern int def_unit_cell_type;
extern float def_unit_cell_width;

// Resets the grid settings and the scene settings above to their defaults
// (the part of set_initital_parameters that the data core homes). OBJLEV,
// fileID, FileName, cCell, NPIX, obj_pos and scale keep their values.
void reset_density_settings();
