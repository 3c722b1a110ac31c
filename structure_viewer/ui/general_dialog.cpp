/*
 * Edits the rendering settings on working copies and hands them to the scene in two steps. GLUI
 * writes a changed control into its live variable and calls rendering_control(), which converts
 * percentages to working values and posts a code in general_prop_dialog_ID. general_dialog_idle()
 * later takes that code, copies the matching working values to the scene globals and refreshes
 * what depends on them. The working values must be loaded from the scene before the window is
 * built, which general_command() takes care of. While the palette is open, the Palette and OK
 * buttons stay disabled.
 */
#include "general_dialog.h"

#include <cstring>

#include "atom_kinds.h"
#include "dialog_support.h"
#include "model_globals.h"
#include "scene_settings.h"
#include "toka_shell.h"
#include "toka_view_calls.h"

namespace {

// Index of this dialog's saved position in dwp: x at kSlot, y at NUM_DIALOG_SLOTS + kSlot.
constexpr int kSlot = 9;

// One level stands for the three colour channels: loading reads channel 0, and material_into()
// writes the level to red, green and blue alike.
struct Material {
    float ambient, diffuse, specular, shininess;
};
Material material[4];  // atoms, bonds, polyhedra, lattice plane
float light_ambient, light_diffuse;
// A 4 x 4 rotation matrix, the form the GLUI rotation control works on.
float light_direction[16];
float background[3];

// Live values of the controls.
int object_value = 0;
// One set of percentages serves the four object classes, so it has to be reloaded whenever another
// object is selected.
int material_percent[4];  // ambient, diffuse, specular, shininess
int light_percent[2];
int background_percent[3];
// 0 is perspective and 1 parallel, following the order of the radio buttons.
int projection_value = 1;
float accentuation = 1.0f;
int compass_value = 1, labels_value = 1;
int radii_value = 0;
int depth_percent = 100;

GLUI *dialog = nullptr;
GLUI_Spinner *accent_spin;
GLUI_Checkbox *labels_box;
GLUI_Button *palette_btn, *ok_btn;
GLUI_Rotation *light_ball;
GLUI_Spinner *bkg_spin[3];

// The pointer is not cleared when the window closes, so a non-null value alone does not mean that
// the dialog is open.
bool is_open() { return dialog != nullptr && !dialog->is_closed() && general_prop_dialog_ID != 0; }

// Loads the selected object's levels into the shared percentages. During initialisation there is
// no window yet, so only the variables are filled; the controls pick them up when they are
// created.
void show_material()
{
    const Material &m = material[object_value >= 0 && object_value < 4 ? object_value : 0];
    material_percent[0] = percent_of(m.ambient);
    material_percent[1] = percent_of(m.diffuse);
    material_percent[2] = percent_of(m.specular);
    material_percent[3] = shininess_percent(m.shininess);
    if (is_open()) dialog->sync_live();
}

// The object must be 0 to 3, as it is not checked here. Only three colour components are written,
// so a fourth one in the caller's array keeps its value.
void material_into(int object, float *ambient, float *diffuse, float *specular, float &shininess)
{
    const Material &m = material[object];
    for (int c = 0; c < 3; ++c) {
        ambient[c] = m.ambient;
        diffuse[c] = m.diffuse;
        specular[c] = m.specular;
    }
    shininess = m.shininess;
}

// Labels make sense only with the compass shown. The tick is kept while the box is disabled and
// counts again when the compass returns.
void enable_labels()
{
    if (compass_value != 0)
        labels_box->enable();
    else
        labels_box->disable();
}

// The accentuation applies to the perspective projection only, value 0.
void enable_accentuation()
{
    if (projection_value == 0)
        accent_spin->enable();
    else
        accent_spin->disable();
}

// Fog in the background's colour lets distant parts fade into the background, so this must follow
// each change of BKCL. The fourth component is set after the copy, so the copy cannot overwrite
// it.
void fog_colour_from_background()
{
    std::memcpy(fog_color, BKCL, sizeof BKCL);
    fog_color[3] = 0.0f;
}

}  // namespace

// Both directions cut off fractions: 50 % stores 64 and shows as 50 again, while 33 % stores 42,
// which shows as 32 the next time it is loaded.
int shininess_percent(float shininess) { return static_cast<int>(shininess * 100.0f / 128.0f); }
float shininess_of_percent(int percent) { return static_cast<float>(percent * 128 / 100); }
// The small addend keeps float round-off from pulling a whole percentage down by one when the cast
// truncates. For example, 50 % is stored as about 1.24747, and its product may come out just under
// 50.
int fog_percent(float f) { return static_cast<int>((f - 1.0f) * 198.0f + 1.0f + 1e-3f); }
float fog_of_percent(int percent) { return 1.0f + (percent - 1) * 0.5f * (1.0f / 99.0f); }

// Must run before the window is built, since the controls start from these variables.
void init_rendering_dialog()
{
    const float *amb[4] = {m_atom_ambient, m_bond_ambient, m_poly_ambient, m_plane_ambient};
    const float *dif[4] = {m_atom_diffuse, m_bond_diffuse, m_poly_diffuse, m_plane_diffuse};
    const float *spec[4] = {m_atom_specular, m_bond_specular, m_poly_specular, m_plane_specular};
    const float shin[4] = {m_atom_shininess, m_bond_shininess, m_poly_shininess, m_plane_shininess};
    for (int k = 0; k < 4; ++k) material[k] = {amb[k][0], dif[k][0], spec[k][0], shin[k]};
    light_ambient = l_ambient[0];
    light_diffuse = l_diffuse[0];
    std::memcpy(light_direction, l_direction, sizeof light_direction);
    std::memcpy(background, BKCL, sizeof background);

    // Set before show_material(), which picks the material by this index.
    object_value = 0;
    show_material();
    light_percent[0] = percent_of(light_ambient);
    light_percent[1] = percent_of(light_diffuse);
    for (int c = 0; c < 3; ++c) background_percent[c] = percent_of(background[c]);
    projection_value = projection_type == 0 ? 0 : 1;
    accentuation = perspective;
    // show_axis 1 means compass with labels and 2 compass alone; other values clear both boxes.
    compass_value = show_axis == 1 || show_axis == 2 ? 1 : 0;
    labels_value = show_axis == 1 ? 1 : 0;
    radii_value = radii_type >= 0 && radii_type <= 2 ? radii_type : 0;
    // A scene value outside 1.0 to 1.5 falls outside the spinner's range, so it is clamped: a fog
    // of 2.0 gives 199 and is shown as 100.
    depth_percent = fog_percent(fog);
    if (depth_percent < 1) depth_percent = 1;
    if (depth_percent > 100) depth_percent = 100;
}

void open_rendering_dialog(int window, int x, int y)
{
    general_prop_dialog_ID = -1;
    dialog = create_dialog_window("General", kSlot, window, x, y);
    GLUI_Panel *raised = dialog->add_panel("", GLUI_PANEL_RAISED);

    GLUI_Panel *materials = dialog->add_panel_to_panel(raised, "Materials");
    GLUI_Listbox *objects = dialog->add_listbox_to_panel(materials, "Objects: ", &object_value, 10, rendering_control);
    // The item numbers 0 to 3 are the indices into material[], so the order of the names must
    // match it.
    int k = 0;
    for (const char *item : {"Atoms", "Bonds", "Polyhedra", "Lattice plane"}) objects->add_item(k++, item);
    dialog->add_separator_to_panel(materials);
    const char *mat_labels[4] = {"Ambient (%): ", "Diffuse (%): ", "Specular (%): ", "Shininess (%): "};
    for (int i = 0; i < 4; ++i) {
        // The four spinners share id 20, so a change in one stores the whole material again.
        GLUI_Spinner *s = dialog->add_spinner_to_panel(materials, mat_labels[i], GLUI_SPINNER_INT, &material_percent[i],
                                                       20, rendering_control);
        s->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
        s->set_alignment(GLUI_ALIGN_RIGHT);
    }

    GLUI_Panel *light = dialog->add_panel_to_panel(raised, "Light");
    for (int i = 0; i < 2; ++i) {
        GLUI_Spinner *s = dialog->add_spinner_to_panel(light, i == 0 ? "Ambient (%): " : "Diffuse (%): ",
                                                       GLUI_SPINNER_INT, &light_percent[i], 30, rendering_control);
        s->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
        s->set_alignment(GLUI_ALIGN_RIGHT);
    }
    dialog->add_separator_to_panel(light);
    light_ball = dialog->add_rotation_to_panel(light, "Light direction", light_direction, 30, rendering_control);

    dialog->add_column_to_panel(raised, true);
    GLUI_Panel *bkg = dialog->add_panel_to_panel(raised, "Background");
    const char *channels[3] = {"Red (%): ", "Green (%): ", "Blue (%): "};
    for (int i = 0; i < 3; ++i) {
        bkg_spin[i] = dialog->add_spinner_to_panel(bkg, channels[i], GLUI_SPINNER_INT, &background_percent[i], 40,
                                                   rendering_control);
        bkg_spin[i]->set_int_limits(0, 100, GLUI_LIMIT_CLAMP);
    }
    dialog->add_separator_to_panel(bkg);
    palette_btn = dialog->add_button_to_panel(bkg, "Palette", 70, rendering_control);

    GLUI_Panel *projection = dialog->add_panel_to_panel(raised, "Projection");
    // GLUI numbers the buttons in the order they are added, which gives projection_value its
    // meaning.
    GLUI_RadioGroup *radio = dialog->add_radiogroup_to_panel(projection, &projection_value, 60, rendering_control);
    dialog->add_radiobutton_to_group(radio, "Perspective");
    dialog->add_radiobutton_to_group(radio, "Parallel");
    accent_spin = dialog->add_spinner_to_panel(projection, "Accentuation: ", GLUI_SPINNER_FLOAT, &accentuation, 60,
                                               rendering_control);
    accent_spin->set_float_limits(0.5f, 3.0f, GLUI_LIMIT_CLAMP);
    dialog->add_separator_to_panel(raised);
    dialog->add_checkbox_to_panel(raised, "Show compass", &compass_value, 50, rendering_control);
    labels_box = dialog->add_checkbox_to_panel(raised, "Show axis labels", &labels_value, 50, rendering_control);
    dialog->add_separator_to_panel(raised);
    GLUI_Listbox *radii = dialog->add_listbox_to_panel(raised, "Radii: ", &radii_value, 80, rendering_control);
    radii->add_item(0, "Atomic");
    radii->add_item(1, "Ionic");
    radii->add_item(2, "van der Waals");
    radii->set_alignment(GLUI_ALIGN_RIGHT);
    GLUI_Spinner *depth = dialog->add_spinner_to_panel(raised, "Depth-cueing (%): ", GLUI_SPINNER_INT, &depth_percent,
                                                       90, rendering_control);
    depth->set_int_limits(1, 100, GLUI_LIMIT_CLAMP);
    depth->set_alignment(GLUI_ALIGN_RIGHT);
    ok_btn = dialog->add_button("OK", 1, rendering_control);
    // Sets the initial enabled states; both controls must exist by now.
    enable_labels();
    enable_accentuation();
}

// GLUI has already updated the live variables when this runs. It changes working values and posts
// a code, leaving the scene globals to general_dialog_idle().
void rendering_control(int id)
{
    if (!is_open()) return;
    Material &m = material[object_value >= 0 && object_value < 4 ? object_value : 0];
    switch (id) {
    // Selecting another object only changes what the spinners show, so no scene update is
    // requested.
    case 10:
        show_material();
        general_prop_dialog_ID = -1;
        break;
    case 20:
        m.ambient = material_percent[0] * 0.01f;
        m.diffuse = material_percent[1] * 0.01f;
        m.specular = material_percent[2] * 0.01f;
        m.shininess = shininess_of_percent(material_percent[3]);
        // Gives 101 for atoms, 102 for bonds, 103 for polyhedra and 104 for the lattice plane.
        general_prop_dialog_ID = 101 + (object_value >= 0 && object_value < 4 ? object_value : 0);
        break;
    case 30:
        light_ambient = light_percent[0] * 0.01f;
        light_diffuse = light_percent[1] * 0.01f;
        light_ball->get_float_array_val(light_direction);
        general_prop_dialog_ID = 100;
        break;
    case 40:
        for (int c = 0; c < 3; ++c) background[c] = background_percent[c] * 0.01f;
        general_prop_dialog_ID = 105;
        break;
    case 50:
        enable_labels();
        general_prop_dialog_ID = 106;
        break;
    case 60:
        enable_accentuation();
        general_prop_dialog_ID = 107;
        break;
    // Both buttons stay off while the palette is open, so OK cannot end the dialog and a second
    // palette cannot be requested. set_bkg_colors() turns them on again, or the idle routine does
    // if the palette does not open.
    case 70:
        palette_btn->disable();
        ok_btn->disable();
        save_dialog_pos(dialog, kSlot);
        general_prop_dialog_ID = 108;
        break;
    case 80: general_prop_dialog_ID = 109; break;
    case 90: general_prop_dialog_ID = 110; break;
    // Earlier changes have posted their own codes, so OK has no values to hand over.
    case 1: finish_dialog(kSlot, general_prop_dialog_ID, 1); break;
    default: break;
    }
}

void get_atom_rendering(float *a, float *d, float *s, float &sh) { material_into(0, a, d, s, sh); }
void get_bond_rendering(float *a, float *d, float *s, float &sh) { material_into(1, a, d, s, sh); }
void get_poly_rendering(float *a, float *d, float *s, float &sh) { material_into(2, a, d, s, sh); }
void get_plane_rendering(float *a, float *d, float *s, float &sh) { material_into(3, a, d, s, sh); }

void get_background_rendering(float &r, float &g, float &b)
{
    r = background[0];
    g = background[1];
    b = background[2];
}

int get_compass_rendering() { return compass_value == 0 ? 0 : (labels_value != 0 ? 1 : 2); }

// Reads the spinner percentages and brings the working colour into line with them, so the palette
// starts from the colour on display.
void get_bkg_colors(float *rgb)
{
    for (int c = 0; c < 3; ++c) rgb[c] = background[c] = background_percent[c] * 0.01f;
}

// The working colour keeps the palette's exact value, while the spinners get whole percentages.
// Neither BKCL nor the dialog code is changed here.
void set_bkg_colors(const float *rgb)
{
    if (!is_open()) return;
    for (int c = 0; c < 3; ++c) {
        background[c] = rgb[c];
        background_percent[c] = percent_of(rgb[c]);
    }
    dialog->sync_live();
    palette_btn->enable();
    ok_btn->enable();
}

float get_fog_rendering() { return fog_of_percent(depth_percent); }

void get_projection_perspective(int &type, float &accent)
{
    type = projection_value;
    accent = accentuation;
}

int get_radii_rendering() { return radii_value; }

// The working values are loaded first, then the window is built from them at its saved position.
void general_command()
{
    if (!dialog_may_open(general_prop_dialog_ID)) return;
    general_prop_dialog_ID = -1;
    init_rendering_dialog();
    open_rendering_dialog(main_window, dwp[kSlot], dwp[NUM_DIALOG_SLOTS + kSlot]);
}

bool general_dialog_idle()
{
    const int code = general_prop_dialog_ID;
    if (code == 0) return false;
    // After OK the state becomes 0, which lets is_open() reject late callbacks. Returning true
    // asks for one more redraw.
    if (code == 1) {
        general_prop_dialog_ID = 0;
        glutSetWindow(main_window);
        return true;
    }
    if (code < 100 || code > 110) return false;  // open and idle, or a code left waiting
    // The code is taken before the work starts, so it is handled once.
    general_prop_dialog_ID = -1;
    // The dialog is a GLUT window of its own. The main window has to be current for the OpenGL
    // calls below to reach the scene's context.
    glutSetWindow(main_window);
    switch (code) {
    case 100:
        for (int c = 0; c < 3; ++c) {
            l_ambient[c] = light_ambient;
            l_diffuse[c] = light_diffuse;
        }
        // The length comes from l_direction here and from light_direction on loading, so the two
        // arrays must be the same size.
        std::memcpy(l_direction, light_direction, sizeof l_direction);
        set_lights();
        break;
    case 101: get_atom_rendering(m_atom_ambient, m_atom_diffuse, m_atom_specular, m_atom_shininess); set_material(0); break;
    case 102: get_bond_rendering(m_bond_ambient, m_bond_diffuse, m_bond_specular, m_bond_shininess); set_material(1); break;
    case 103: get_poly_rendering(m_poly_ambient, m_poly_diffuse, m_poly_specular, m_poly_shininess); set_material(2); break;
    case 104: get_plane_rendering(m_plane_ambient, m_plane_diffuse, m_plane_specular, m_plane_shininess); set_material(3); break;
    case 105:
        get_background_rendering(BKCL[0], BKCL[1], BKCL[2]);
        // Must come after BKCL has its new value, as the fog colour is copied from there.
        fog_colour_from_background();
        create_Axis_List();
        break;
    case 106:
        show_axis = get_compass_rendering();
        create_Axis_List();
        break;
    case 107: get_projection_perspective(projection_type, perspective); break;
    case 108: {
        float rgb[3];
        get_bkg_colors(rgb);
        // Without a palette window no colour would come back to re-enable the buttons, so it is
        // done here.
        if (!open_palette_for(101, kSlot, rgb)) {
            palette_btn->enable();
            ok_btn->enable();
        }
        break;
    }
    case 109:
        radii_type = get_radii_rendering();
        set_atom_R();
        set_display_List();
        break;
    // Only the variable changes; the redraw requested by the return value makes it visible.
    case 110: fog = get_fog_rendering(); break;
    default: break;
    }
    return true;
}
