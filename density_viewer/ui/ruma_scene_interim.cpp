// The scene until the density display lists exist: the cell frame alone.
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

#include "density_grid.h"
#include "ruma_scene_calls.h"
#include "ruma_shell.h"

float origin[3];
float uTranso[3][3];
float uCello[8][3];
float max_P = 1.0f;
int hkl_mode = 0, index_c_type = -1;
int index_type[3] = {-1, -1, -1};
int show_model = 0;
int nAtom = 0, tAtom = 0;
int window_2D_ID = -1, window_3D_ID = -1;
int TOTAL_T = 0;

// The argument is ignored; the cell comes from cCell, three edge lengths followed by three angles
// in degrees. The corners must be ready before max_P, and max_P before origin, because each is
// computed from the one before.
void load_data(int)
{
    const double d2r = 3.14159265358979 / 180.0;
    const double a = cCell[0], b = cCell[1], c = cCell[2];
    const double ca = std::cos(cCell[3] * d2r), cb = std::cos(cCell[4] * d2r), cg = std::cos(cCell[5] * d2r),
                 sg = std::sin(cCell[5] * d2r);
    // Angles that close no cell, or plain rounding, can push the value under the root below zero;
    // the clamp then gives a flat cell instead of NaN corners.
    const double cz = std::sqrt(std::fmax(0.0, 1 - cb * cb - ((ca - cb * cg) / sg) * ((ca - cb * cg) / sg)));
    // The columns are the cell edges: a lies along x and b in the xy plane.
    const double M[3][3] = {{a, b * cg, c * cb}, {0, b * sg, c * (ca - cb * cg) / sg}, {0, 0, c * cz}};
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1},
                                     {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 3; ++r)
            uCello[k][r] = float(M[r][0] * corner[k][0] + M[r][1] * corner[k][1] + M[r][2] * corner[k][2]);
    for (int e = 0; e < 3; ++e)
        for (int r = 0; r < 3; ++r) uTranso[e][r] = float(M[r][e]);
    // All eight corners are compared because corner 5, the full diagonal, need not be farthest:
    // with a = b = 10 and gamma = 150 degrees, a + b is only about 5.2 long.
    double diag = 0;
    for (int k = 0; k < 8; ++k) {
        const double d = std::sqrt(double(uCello[k][0]) * uCello[k][0] + double(uCello[k][1]) * uCello[k][1] +
                                   double(uCello[k][2]) * uCello[k][2]);
        if (d > diag) diag = d;
    }
    max_P = diag > 0 ? float(diag) : 1.0f;
    // Half the diagonal, scaled by max_P: a cubic cell of edge 10 has max_P 17.32 and origin
    // -0.289 on each axis.
    for (int r = 0; r < 3; ++r) origin[r] = -0.5f * uCello[5][r] / max_P;
    clear_display_list();
    create_cell_list();
    std::printf("Total number of triangles (isosurface) generated: %i\n", TOTAL_T / 3);
}

void set_display_list() { create_cell_list(); }
void create_Atom_list() {}
void set_initital_model_parameters() {}
void set_isosurface_properties() {}
void set_slice_properties() {}
void set_unitcell_properties() {}
void set_model_properties() {}
// Setting the flag to 0, the closed code, keeps a dialog result from staying pending.
void set_model_structure_properties() { model_Dialog_ID = 0; }
void set_projection_properties() {}
void set_contour_properties() {}
const char *model_atom_symbol(int) { return ""; }
const char *model_type_symbol(int) { return ""; }
void model_take_type(int, int) {}
