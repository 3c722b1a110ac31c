// The appliers the shell's timer calls while a dialog's flag is not 0: each
// acts on its own codes, rebuilds what the code asks for and leaves the flag
// -1 (open) or 0 (closed).
#include <unistd.h>

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>

#include "density_grid.h"
#include "density_lists.h"
#include "density_services.h"
#include "density_settings.h"

namespace {

void palette_request(int target, float *rgb, int slot) { request_palette(target, rgb, slot); }

void recompute_surfaces()
{
    if (tstartID == 1) get_iso_tex_param(textureID, t_scale);
    load_data(1);
    // A surface that failed gave the settings of the picture shown back:
    // the dialog holds them too, so that Cancel and a scene saved now do.
    if (TOTAL_T < 0) upd_iso_surface_settings();
    if (start_TOKA == 1) create_Atom_list();
}

}  // namespace

void set_isosurface_properties()
{
    switch (isosurface_dialog_ID) {
    case 1:
        isosurface_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 2:
        isosurface_dialog_ID = 0;
        recompute_surfaces();
        break;
    case 10:
        isosurface_dialog_ID = -1;
        recompute_surfaces();
        break;
    case 61:
        isosurface_dialog_ID = -1;
        set_isosurface_origin();
        if (start_TOKA == 1) create_Atom_list();
        break;
    case 80: {
        isosurface_dialog_ID = -1;
        if (!open_file_dialog(tfileID, tex_fName, 2)) break;  // cancelled: nothing changes
        // Only looked up: the colouring grid's read refuses what is not a
        // regular file, with its reason.
        if (access(tex_fName, R_OK) != 0) {
            tstartID = 0;
            break;
        }
        tstartID = 1;
        upd_iso_tex_param(1, tfileID);
        break;
    }
    case 100: isosurface_dialog_ID = -1; break;
    case 200: {
        isosurface_dialog_ID = -1;
        float rgb[3];
        get_isosurface_colors(rgb);
        palette_request(102, rgb, 4);
        break;
    }
    default: break;
    }
}

namespace {

// What the slices shown were drawn with, as this applier sets it (the
// planes, the opacity and the palette are the dialog's).
struct SlicesShown {
    int mode, current_kind, kinds[3], polygons[3];
    short current[3];
    float current_position;
};

SlicesShown slices_shown()
{
    SlicesShown s;
    s.mode = hkl_mode;
    s.current_kind = index_c_type;
    std::copy(index_type, index_type + 3, s.kinds);
    std::copy(TOTAL_P, TOTAL_P + 3, s.polygons);
    std::copy(c_index_hkl, c_index_hkl + 3, s.current);
    s.current_position = c_position_hkl;
    return s;
}

void restore_slices(const SlicesShown &s)
{
    hkl_mode = s.mode;
    index_c_type = s.current_kind;
    std::copy(s.kinds, s.kinds + 3, index_type);
    std::copy(s.polygons, s.polygons + 3, TOTAL_P);
    std::copy(s.current, s.current + 3, c_index_hkl);
    c_position_hkl = s.current_position;
}

// One request of the dialog: the slices it builds, then their lists.
struct SliceRequest {
    SlicesShown shown = slices_shown();
    bool built[3] = {false, false, false};   // plane[s] holds a new slice (or none)
    // The polygons of the slices shown in the slots the request builds,
    // kept until it ends: a request that fails gives them back, so that a
    // later recolouring finds the slice shown.
    objVector<MSLICES> kept[3];
    bool failed = false;

    // Whether the scene has a cell of the grid to draw a slice in: not
    // after the grid's first surface failed, and then the request fails
    // (the reason in surface_failure_text and on the console).
    bool placeable()
    {
        if (frame_is_of_this_grid()) return true;
        std::snprintf(surface_failure_text, sizeof surface_failure_text,
                      "No surface of this grid is shown to place it in.");
        std::printf("The slice could not be built: %s\n", surface_failure_text);
        failed = true;
        return false;
    }

    // The slice into plane[s] and its polygon count in TOTAL_P[s]; the
    // request has failed when it could not be built (past the polygon limit
    // or out of memory, the reason in surface_failure_text). (A plane
    // (0 0 0), which has no slice, gives an empty one.)
    void build(int s, const short *hkl, float position, int kind)
    {
        float level = objlev_scale * OBJLEV, factor = seclev_scale * SECLEV;
        if (!placeable()) return;
        if (!built[s]) plane[s].swap(kept[s]);
        built[s] = true;
        int n = kind < 3 ? make_shortcut_plane(s, kind, DELC, ORIGIN, level, factor, position, NPIX, HMIN, HMAX)
                         : make_plane(s, hkl, DELC, level, factor, position, NPIX, HMIN, HMAX);
        TOTAL_P[s] = n < 0 ? 0 : n;
        failed = n < 0 && surface_failure_text[0] != '\0';
    }

    // Compiles lists 9 + first .. 9 + last when every slice was built and
    // the GL library has the room for them. Else the request fails whole,
    // as a surface does: nothing of its slices is kept, the lists keep the
    // picture shown, its polygons, counts and the settings it was drawn
    // with go back, and the message box says why.
    void show(int first, int last)
    {
        if (last < first) return;
        if (!failed && display_lists_fit(LIST_PLANE0 + first, LIST_PLANE0 + last)) {
            for (int s = first; s <= last; ++s) create_plane_list(s);
            return;
        }
        restore_slices(shown);
        for (int s = 0; s < 3; ++s)
            if (built[s]) {
                plane[s].clear();
                plane[s].swap(kept[s]);
            }
        open_message_dialog(main_window, 5, surface_failure_text);
    }
};

}  // namespace

void set_slice_properties()
{
    int code = slice_dialog_ID;
    int mode = get_slice_mode_id();
    SliceRequest request;
    switch (code) {
    case 1: {
        slice_dialog_ID = 0;
        glutSetWindow(main_window);
        hkl_mode = mode;
        // Planes ticked in the list that have no cell to be drawn in are
        // refused with the reason, not left out without a word.
        bool ticked = false;
        for (int j = 0; j < num_of_hkl && j < 3; ++j) ticked = ticked || index_show_hkl[j] == 1;
        if (ticked && !request.placeable()) open_message_dialog(main_window, 5, surface_failure_text);
        return;
    }
    case 10:
        hkl_mode = mode;
        if (mode == 0) {
            int kind = plane_axis_kind(c_index_hkl);
            index_c_type = kind;
            request.build(0, c_index_hkl, c_position_hkl, kind);
            request.show(0, 0);
        }
        break;
    case 12: {
        hkl_mode = mode;
        const int listed = num_of_hkl < 3 ? num_of_hkl : 3;
        for (int j = 0; j < listed && !request.failed; ++j) {
            TOTAL_P[j] = 0;
            int kind = plane_axis_kind(index_hkl[j]);
            index_type[j] = kind == 3 ? 0 : kind + 1;
            if (index_show_hkl[j] != 1) continue;
            if (kind == 3) {
                for (int i = 0; i < 3; ++i) c_index_hkl[i] = index_hkl[j][i];
                c_position_hkl = position_hkl[j];
            }
            request.build(j, index_hkl[j], position_hkl[j], kind);
        }
        request.show(0, listed - 1);
        break;
    }
    case 13:
        for (int s = 0; s < 3; ++s) {
            TOTAL_P[s] = 0;
            create_plane_list(s);
        }
        break;
    case 20:
    case 21:
    case 22:
        hkl_mode = mode;
        index_c_type = code - 20;
        request.build(0, c_index_hkl, c_position_hkl, code - 20);
        request.show(0, 0);
        break;
    case 30:
    case 40:
        if (get_slice_preview_id()) {
            hkl_mode = mode;
            request.show(0, mode != 0 ? (num_of_hkl < 3 ? num_of_hkl : 3) - 1 : 0);
        }
        break;
    default: return;
    }
    slice_dialog_ID = -1;
}

void set_unitcell_properties()
{
    switch (unitcell_dialog_ID) {
    case 1:
        unitcell_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 500:
        unitcell_dialog_ID = -1;
        get_ucell_prop(unit_cell_show, unit_cell_width, unit_cell_color[0], unit_cell_color[1], unit_cell_color[2],
                       unit_cell_type);
        create_cell_list();
        break;
    case 600:
        unitcell_dialog_ID = -1;
        get_ucell_colors(unit_cell_color);
        palette_request(103, unit_cell_color, 11);
        break;
    default: break;
    }
}

void set_model_properties()
{
    float rgb[3];
    switch (model_proper_dialog_ID) {
    case 1:
        model_proper_dialog_ID = 0;
        glutSetWindow(main_window);
        get_atom_R_and_colors();
        create_Atom_list();
        break;
    case 2:
        model_proper_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 15:
        model_proper_dialog_ID = -1;
        get_model_atom_colors(rgb);
        palette_request(104, rgb, 5);
        break;
    case 20:
        model_proper_dialog_ID = -1;
        get_model_bond_colors(rgb);
        palette_request(105, rgb, 5);
        break;
    default: break;
    }
}

void set_model_structure_properties()
{
    if (model_Dialog_ID == 0) return;
    model_Dialog_ID = 0;
    glutSetWindow(main_window);
    char chosen[512] = "";
    int format = 0;
    int picked = open_file_dialog(format, chosen, 1);
    rebuild_menu_window();
    // A cancelled chooser leaves the current model as it was.
    if (!picked || !chosen[0]) return;
    std::snprintf(mod_fName, sizeof mod_fName, "%s", chosen);
    mod_format = format;
    show_model = 0;
    int r = readModelfile(mod_fName);
    if (r == 0 && !model_cell_matches()) {
        message_dialog_ID = -1;
        open_message_dialog(main_window, 1, "");
        start_TOKA = 0;
        set_model_controls(0);
        return;
    }
    if (r != 0) {
        start_TOKA = 0;
        set_model_controls(0);
        return;
    }
    make_orto_matrix();
    start_TOKA = 1;
    create_Atom_list();   // disables the controls and clears start_TOKA when the instances overflow
}

void set_proj_dialog_id(int code)
{
    if (code == -2) {
        // The Contour Lines dialog is done; a 2D Projection dialog closed
        // meanwhile stays closed.
        if (proj_dialog_ID != 0) proj_dialog_ID = -1;
        enable_proj_buttons();
    } else {
        proj_dialog_ID = code;
    }
}

void set_projection_properties()
{
    switch (proj_dialog_ID) {
    case 1:
        proj_dialog_ID = 0;
        glutSetWindow(main_window);
        break;
    case 10:
        conMAX[0] = conMAX[1] = conMIN[0] = conMIN[1] = -1;
        proj_dialog_ID = -1;
        break;
    case 20:
        proj_dialog_ID = -1;
        if (prj_cont_show == 0) cont_show_only = 0;
        set_2D_projection_properties(prj_show_2D);
        set_3D_projection_properties(prj_show_3D);
        break;
    case 30:
        proj_dialog_ID = -1;
        if (compute_selected_map() == 0) {
            set_contour_levels();
            cont_dialog_ID = -1;
            open_contour_dialog(main_window, dwp[1], dwp[13]);
        } else {
            // No map, no Contour Lines dialog: the buttons "Settings" took
            // away come back.
            enable_proj_buttons();
        }
        break;
    case 31:
        proj_dialog_ID = -1;
        if (compute_selected_map() == 0) set_contour_levels();
        break;
    case 100: {
        proj_dialog_ID = -1;
        float rgb[3];
        get_proj_colors(rgb);
        palette_request(107, rgb, 8);
        break;
    }
    default: break;
    }
}

void set_contour_properties()
{
    switch (cont_dialog_ID) {
    case 1:
        cont_dialog_ID = 0;
        glutSetWindow(main_window);
        set_proj_dialog_id(-2);
        break;
    case 100:
        cont_dialog_ID = -1;
        color_dialog_ID = 106;
        glutSetWindow(main_window);
        OpenPaletteWindow(main_window, dwp[1], dwp[13]);
        break;
    default: break;
    }
}
