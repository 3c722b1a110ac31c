/*
 * Runs one request for a colour or a polyhedral style at a time, from a dialog's question to the
 * delivery of the answer. Opening a pick window notes the target or receiver and ties the window
 * to the asking dialog's slot; the timer functions later fetch the pick, clear the request and
 * call the receiver. If the owner closes first, the drop functions close the window and forget the
 * request. A registered receiver goes before the built-in ones for 101, 102 and 106.
 */
#include "pick_windows.h"

#include "atoms_dialog.h"
#include "display_lists.h"
#include "general_dialog.h"
#include "lattice_plane_dialog.h"
#include "palette_window.h"
#include "polyhedral_style_window.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "toka_shell.h"

namespace {

constexpr int kFirstTarget = 101, kTargets = 7;
// Index 0 is target 101; an empty entry falls back to the built-in receiver, or to none.
void (*colour_receivers[kTargets])(float *rgb) = {};
int pending_target = 0;
void (*style_receiver)(int style) = nullptr;

// Run after a normal pick. An entry left behind would make the old owner, when it closes, shut a
// pick window that another dialog has opened since.
void forget_owner(void (*close)())
{
    for (OwnedWindow &w : owned_window)
        if (w.owner_slot >= 0 && w.close == close) {
            w.owner_slot = -1;
            w.close = nullptr;
        }
}

// The colour targets whose dialogs register no receiver of their own.
void background_picked(float *rgb)
{
    if (general_prop_dialog_ID == 0) return;
    set_bkg_colors(rgb);
    get_background_rendering(BKCL[0], BKCL[1], BKCL[2]);
    create_Axis_List();
}

void atom_colour_picked(float *rgb)
{
    if (atoms_prop_dialog_ID == 0) return;
    set_atom_colors(rgb);
    apply_atom_types();
    CreatAtomList();
}

void plane_colour_picked(float *rgb)
{
    if (hkl_prop_dialog_ID == 0) return;
    set_hkl_colors(rgb);
    get_hkl_prop_colors(hkl_rgb[0], hkl_rgb[1], hkl_rgb[2], hkl_trans);
    create_HKL_list();
}

void (*receiver_of(int target))(float *)
{
    // Target 106 is index 5. The caller must have checked the range 101 to 107.
    if (void (*r)(float *) = colour_receivers[target - kFirstTarget]) return r;
    switch (target) {
    case 101: return background_picked;
    case 102: return atom_colour_picked;
    case 106: return plane_colour_picked;
    default: return nullptr;
    }
}

// The owner went away: the palette goes too, and nothing is delivered.
void drop_palette()
{
    close_palette_window();
    color_dialog_ID = 0;
    pending_target = 0;
}

void drop_style_window()
{
    close_polygon_window();
    poly_type_dialog_ID = 0;
    style_receiver = nullptr;
}

}  // namespace

bool pick_window_open()
{
    return color_dialog_ID != 0 || poly_type_dialog_ID != 0 || palette_window_open() || polygon_window_open();
}

void set_colour_receiver(int target, void (*deliver)(float *rgb))
{
    if (target >= kFirstTarget && target < kFirstTarget + kTargets) colour_receivers[target - kFirstTarget] = deliver;
}

bool open_palette_for(int target, int slot, const float rgb[3])
{
    // Refusing here leaves the state unchanged, so a window already open keeps its target.
    if (target < kFirstTarget || target >= kFirstTarget + kTargets || slot < 0 || slot >= NUM_DIALOG_SLOTS ||
        pick_window_open())
        return false;
    float seed[3] = {rgb[0], rgb[1], rgb[2]};
    color_dialog_ID = target;
    pending_target = target;
    InitPaletteDialog(seed);
    glutSetWindow(main_window);
    OpenPaletteWindow(main_window, dwp[slot], dwp[NUM_DIALOG_SLOTS + slot]);
    own_window(slot, drop_palette);
    return true;
}

bool open_style_window_for(int slot, int style, void (*deliver)(int style))
{
    if (slot < 0 || slot >= NUM_DIALOG_SLOTS || pick_window_open()) return false;
    poly_type_dialog_ID = 100;
    style_receiver = deliver;
    InitPolygonDialog(style);
    glutSetWindow(main_window);
    OpenPolygonWindow(main_window, dwp[slot], dwp[NUM_DIALOG_SLOTS + slot]);
    own_window(slot, drop_style_window);
    return true;
}

bool style_window_idle()
{
    if (poly_type_dialog_ID == 0 || get_Polygon_ID() != 1) return false;
    // The request is cleared before delivery, so the receiver runs with no pick pending.
    void (*deliver)(int) = style_receiver;
    style_receiver = nullptr;
    poly_type_dialog_ID = 0;
    forget_owner(drop_style_window);
    glutSetWindow(main_window);
    if (deliver) deliver(GetPolygonType());
    return true;
}

bool palette_idle()
{
    if (color_dialog_ID == 0) return false;
    if (get_palette_ID() != 0) return false;  // still waiting for a pick
    float rgb[3];
    GetPaletteRGB(rgb);
    const int target = pending_target;
    pending_target = 0;
    color_dialog_ID = 0;
    void (*deliver)(float *) = nullptr;
    if (target >= kFirstTarget && target < kFirstTarget + kTargets) deliver = receiver_of(target);
    forget_owner(drop_palette);
    glutSetWindow(main_window);
    if (deliver) deliver(rgb);
    return true;
}
