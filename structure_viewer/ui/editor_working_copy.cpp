// The structure editor's working copy: opening, space group and setting,
// origin choice, and the copy into the model records.
#include "editor_working_copy.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "atom_kinds.h"
#include "data_files.h"
#include "editor_atom_table.h"
#include "files_read.h"
#include "hidden_objects.h"
#include "reader_helpers.h"
#include "rebuild_pipeline.h"
#include "setting_transforms.h"
#include "setting_uncertainties.h"
#include "shell_services.h"
#include "space_groups.h"
#include "symmetry_ops.h"

int edit_mode;
int edit_main_window;
char edit_title[EDIT_TITLE_SIZE];
int edit_group = 1;
int edit_group_index;
int edit_setting = 1;
int edit_origin;
int edit_prev_group;
int edit_prev_setting;
int edit_system;
float edit_cell[6] = {5, 5, 5, 90, 90, 90};
float edit_cell_su[6];
float edit_range[6] = {0, 1, 0, 1, 0, 1};
char edit_data_dir[260];
const char *const edit_system_names[8] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                          "Trigonal",  "Hexagonal",  "Cubic",        "Rhombohedral"};
spgrtag (&edit_spgr_table)[MAX_SPGR_TABLE] = spgr_table;
int &edit_spgr_count = spgr_count;

int edit_update_params = 1;
int edit_use_b;
int edit_cell_on[6] = {1, 1, 1, 1, 1, 1};
int edit_origin_button;
int edit_tables_ok;
int edit_group_locked;

atomtypetag edit_atoms[MAX_ATOMS_IN_ASYMM];
int edit_atom_count;
int edit_cur_atom;
int edit_btype[2];
int edit_aniso;
int edit_use_iso;
float edit_ubeta[6];
char edit_label[EDIT_FIELD_SIZE];
char edit_symbol[EDIT_FIELD_SIZE];
float edit_occ = 1.0f;
float edit_xyz[3];
float edit_xyz_su[3];
float edit_biso = 1.0f;
float edit_uij[6];

namespace {

void set_cell_on(int a, int b, int c, int al, int be, int ga)
{
    const int v[6] = {a, b, c, al, be, ga};
    for (int k = 0; k < 6; ++k) edit_cell_on[k] = v[k];
}

// With zero_su false the standard uncertainties of the angles stay as they are; get_symmetry_ID
// uses this for hexagonal axes, and update_dialog_param_1 clears them later.
void set_angles(float al, float be, float ga, bool zero_su)
{
    edit_cell[3] = al;
    edit_cell[4] = be;
    edit_cell[5] = ga;
    if (zero_su) edit_cell_su[3] = edit_cell_su[4] = edit_cell_su[5] = 0.0f;
}

void reset_range()
{
    static const float full[6] = {0, 1, 0, 1, 0, 1};
    std::memcpy(edit_range, full, sizeof full);
}

// The origin button and the check box for the group (New keeps both).
void origin_controls_for_group(bool keep_in_new)
{
    if (is_two_origin_group(edit_group)) {
        // Only a two-origin group leaves the controls alone in New mode; for other groups they are
        // set in either mode.
        if (keep_in_new && edit_mode != 1) return;
        edit_origin_button = 1;
        // The check box starts off for these groups, so set_cur_origin records a new choice
        // without moving the rows until the box is checked.
        edit_update_params = 0;
    } else {
        edit_origin_button = 0;
        edit_update_params = 1;
    }
}

// The empty structure "P 1" that an edited structure replaces.
void reset_to_empty_structure()
{
    Title[0] = '\0';
    copy_field(cCellX.SGname, sizeof cCellX.SGname, "P 1");
    cCellX.lattice = 'P';
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    nAtom = 0;
    Btype = 0;
    // Drops the symmetry operations as well, which is why edit_copy_into_model skips this routine
    // for a locked group when applying an edit.
    nPos = 0;
}

bool data_file_readable(const char *name)
{
    FILE *f = try_open_data_file(name);
    if (!f) return false;
    std::fclose(f);
    return true;
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool is_two_origin_group(int group)
{
    // These are the groups for which shift_rows_to_origin has a shift; the two lists must stay in
    // step. All five are orthorhombic, so an origin part in a setting number matters only for
    // system 2.
    return group == 48 || group == 50 || group == 59 || group == 68 || group == 70;
}

int edit_setting_count()
{
    if (edit_group_index < 0 || edit_group_index >= edit_spgr_count) return 1;
    const int n = edit_spgr_table[edit_group_index].nset;
    // The upper limit keeps edit_setting - 1 inside the entry's name array when edit_setting_name
    // uses it.
    return n < 1 ? 1 : (n > MAX_SPGR_SETTINGS ? MAX_SPGR_SETTINGS : n);
}

const char *edit_setting_name()
{
    if (edit_group_index < 0 || edit_group_index >= edit_spgr_count) return "";
    if (edit_setting < 1 || edit_setting > edit_setting_count()) return "";
    return edit_spgr_table[edit_group_index].name[edit_setting - 1];
}

void initial_new_edit_file_settings(const char *dir)
{
    // A new working copy: no covariance of an earlier one is carried on.
    forget_carried_uncertainties();
    edit_title[0] = '\0';
    edit_group = 1;
    edit_group_index = 0;
    edit_setting = 1;
    edit_origin = 0;
    edit_system = 0;
    const float cell[6] = {5, 5, 5, 90, 90, 90};
    for (int k = 0; k < 6; ++k) {
        edit_cell[k] = cell[k];
        edit_cell_su[k] = 0.0f;
    }
    edit_aniso = 0;
    edit_btype[0] = 0;
    edit_atom_count = 0;
    edit_cur_atom = 0;
    edit_label[0] = edit_symbol[0] = '\0';
    edit_occ = 1.0f;
    edit_biso = 1.0f;
    for (int k = 0; k < 3; ++k) edit_xyz[k] = edit_xyz_su[k] = 0.0f;
    for (int k = 0; k < 6; ++k) edit_uij[k] = 0.0f;
    reset_range();
    copy_field(edit_data_dir, sizeof edit_data_dir, dir ? dir : "");
    edit_group_locked = 0;
}

void set_new_edit_file_dialog_param(const char *title, int number, int setting, const float *cell, const float *su,
                                    int count, int btype, int aniso, const float *range, const char *dir,
                                    int use_iso)
{
    copy_field(edit_title, sizeof edit_title, title);
    // A model of group 0 therefore appears as group 1 in the working copy; edit_group_locked keeps
    // that number from reaching the model.
    edit_group = number < 1 ? 1 : (number > 230 ? 230 : number);
    edit_group_index = edit_group - 1;
    // The setting number carries the origin choice as 6 x origin + setting. For example, 8 gives
    // setting 2 with edit_origin 1, and 2 gives setting 2 with edit_origin 0.
    if (setting > 6) {
        edit_setting = setting - 6;
        edit_origin = 1;
    } else {
        edit_setting = setting < 1 ? 1 : setting;
        edit_origin = 0;
    }
    // Called before the cell is copied in, so the angles it imposes are overwritten by the
    // caller's values below.
    get_symmetry_ID();
    edit_atom_count = count < 0 ? 0 : (count > MAX_ATOMS_IN_ASYMM ? MAX_ATOMS_IN_ASYMM : count);
    for (int k = 0; k < 6; ++k) {
        edit_cell[k] = cell[k];
        edit_cell_su[k] = su[k];
        edit_range[k] = range[k];
    }
    // Both entries get the same kind, so no conversion is pending when the rows are filled in.
    edit_btype[0] = edit_btype[1] = btype == 0 ? 0 : 1;
    edit_aniso = aniso > 0 ? 1 : 0;
    copy_field(edit_data_dir, sizeof edit_data_dir, dir ? dir : "");
    edit_use_iso = use_iso == 1 ? 1 : 0;
    double f[6];
    ubeta_factors(edit_cell, f);
    for (int k = 0; k < 6; ++k) edit_ubeta[k] = float(f[k]);
}

void set_struc_param(int i, const char *label, const char *element, float occ, float x, float y, float z, float sx,
                     float sy, float sz, const float *uij, float iso, char origin)
{
    if (i < 0 || i >= MAX_ATOMS_IN_ASYMM) return;
    atomtypetag &r = edit_atoms[i];
    std::memset(&r, 0, sizeof r);
    copy_field(r.label, sizeof r.label, label);
    copy_field(r.element, sizeof r.element, element);
    r.occ = occ;
    r.x = x;
    r.y = y;
    r.z = z;
    r.sx = sx;
    r.sy = sy;
    r.sz = sz;
    // Reads edit_aniso, so set_new_edit_file_dialog_param has to run before any row is filled;
    // otherwise tensors would be dropped or kept by the flag of the previous structure.
    for (int k = 0; k < 6; ++k) r.aniso[k] = edit_aniso == 1 ? uij[k] : 0.0f;
    r.aniso_origin = edit_aniso == 1 ? origin : char(ANISO_UNKNOWN);
    r.Biso = iso;
    r.pcolor[0] = r.pcolor[1] = r.pcolor[2] = -1.0f;
}

void fill_working_copy_from_model()
{
    initial_new_edit_file_settings(progvar);
    const float cell[6] = {cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma};
    const float su[6] = {cCellX.sa, cCellX.sb, cCellX.sc, cCellX.salpha, cCellX.sbeta, cCellX.sgamma};
    char title[sizeof Title + 1];
    copy_field(title, sizeof title, Title);
    // Sets edit_aniso and the limited edit_atom_count, both of which the row loop below depends
    // on.
    set_new_edit_file_dialog_param(title, cCellX.SGnum, cCellX.SGset, cell, su, nAtom, Btype, use_aniso, range,
                                   progvar, use_iso);
    for (int i = 0; i < edit_atom_count; ++i) {
        const atomtypetag &a = lAtom[i];
        set_struc_param(i, a.label, a.element, a.occ, a.x, a.y, a.z, a.sx, a.sy, a.sz, a.aniso, a.Biso,
                        a.aniso_origin);
    }
    // A WIEN2k structure, and one of group 0 (a setting the table lacks,
    // read with the operations its file lists), keep their operations: the
    // table has none to give them.
    edit_group_locked = fileID == 17 || cCellX.SGnum == 0 ? 1 : 0;
}

bool init_working_copy_for_dialog()
{
    // Cleared first, so that each early return below leaves the tables marked as not loaded.
    edit_tables_ok = 0;
    if (!data_file_readable("spgra.dat") || !data_file_readable("spgro.dat")) return false;
    load_spgra();
    if (edit_spgr_count < 1) {
        std::printf("The file (%s) holds no space group\n", data_file_path("spgra.dat").c_str());
        std::fflush(stdout);
        return false;
    }
    edit_tables_ok = 1;
    // The table may hold fewer groups than the number asked for. The group is limited first, then
    // its index, then the setting, because edit_setting_count looks up the entry at that index.
    if (edit_group > edit_spgr_count) edit_group = edit_spgr_count;
    edit_group_index = edit_group - 1;
    if (edit_setting > edit_setting_count()) edit_setting = edit_setting_count();
    edit_prev_group = edit_group;
    // Must be set before get_symmetry_ID, which reads it to decide whether a trigonal, hexagonal
    // or rhombohedral cell gets the angles 90, 90, 120.
    edit_prev_setting = 6 * edit_origin + edit_setting;
    get_symmetry_ID();
    origin_controls_for_group(false);
    edit_use_b = edit_use_iso == 1 ? 0 : 1;
    // Applies the constraints of the crystal system to the cell, so values that break them change
    // on opening: a tetragonal cell with b unlike a gets b = a.
    update_dialog_param_1();
    update_structure_param();
    return true;
}

void get_new_edit_file_dialog_param(char *title, int &number, int &setting, char *symbol, float *cell, float *su,
                                    int &count, int &btype, int &aniso, float *range, int &use_iso)
{
    // The caller's title buffer must hold EDIT_TITLE_SIZE characters, and the symbol buffer as
    // many as cCellX.SGname.
    copy_field(title, EDIT_TITLE_SIZE, edit_title);
    number = edit_group;
    setting = 6 * edit_origin + edit_setting;
    const char *sym = edit_group_index >= 0 && edit_group_index < edit_spgr_count
                          ? edit_spgr_table[edit_group_index].symbol
                          : "P 1";
    copy_field(symbol, sizeof cCellX.SGname, sym);
    for (int k = 0; k < 6; ++k) {
        cell[k] = edit_cell[k];
        su[k] = edit_cell_su[k];
        range[k] = edit_range[k];
    }
    count = edit_atom_count;
    // Hands out the kind the rows really hold, not the kind chosen in the list box, which may not
    // have been converted yet.
    btype = edit_btype[1];
    aniso = edit_aniso;
    // Reading out also writes edit_use_iso from the check box. The rows are not scaled here; that
    // is the work of switch_iso_kind.
    edit_use_iso = edit_use_b ? 0 : 1;
    use_iso = edit_use_iso;
}

void get_struc_param(int i, char *label, char *element, float &occ, float &x, float &y, float &z, float &sx,
                     float &sy, float &sz, float *uij, float &iso, char &origin)
{
    // The index is not checked: i must be a valid row, as in the loop of edit_copy_into_model. The
    // label and element buffers must be as large as those of an atom record.
    const atomtypetag &r = edit_atoms[i];
    copy_field(label, sizeof r.label, r.label);
    copy_field(element, sizeof r.element, r.element);
    occ = r.occ;
    x = r.x;
    y = r.y;
    z = r.z;
    sx = r.sx;
    sy = r.sy;
    sz = r.sz;
    for (int k = 0; k < 6; ++k) uij[k] = r.aniso[k];
    iso = r.Biso;
    origin = r.aniso_origin;
}

void get_cur_origin(int &group, int &origin)
{
    group = edit_prev_group;
    origin = edit_origin;
}

void get_symmetry_ID()
{
    // Tested from the highest group range down, so each branch needs only its lower bound. Group
    // 146 reaches the range from 143 and, being in the list, becomes system 7, while 147 becomes
    // 4.
    const int g = edit_group;
    if (g >= 195)
        edit_system = 6;
    else if (g >= 168)
        edit_system = 5;
    else if (g >= 143)
        edit_system = (g == 146 || g == 148 || g == 155 || g == 160 || g == 161 || g == 166 || g == 167) ? 7 : 4;
    else if (g >= 75)
        edit_system = 3;
    else if (g >= 16)
        edit_system = 2;
    else if (g >= 3)
        edit_system = 1;
    else
        edit_system = 0;
    // Systems 4, 5 and 7 get 120 degrees only when the data is in setting 1. The test uses
    // edit_prev_setting because edit_change_setting calls this before converting: a rhombohedral
    // cell held in setting 2 with angles of 60 must keep them until then. Triclinic and monoclinic
    // angles are left alone.
    if (edit_system == 2 || edit_system == 3 || edit_system == 6)
        set_angles(90, 90, 90, true);
    else if (edit_system >= 4 && edit_prev_setting == 1)
        set_angles(90, 90, 120, false);
}

bool monoclinic_unique_c(int setting)
{
    const int n = edit_setting_count();
    // Of six settings, 4 to 6 have unique axis c; of two, the second. Any other count gives true
    // whatever the setting.
    if (n == 6) return setting >= 4;
    if (n == 2) return setting == 2;
    return true;
}

void update_dialog_param_1()
{
    // The setting is limited first, since the monoclinic and rhombohedral cases choose their
    // layout by it.
    if (edit_setting < 1) edit_setting = 1;
    if (edit_setting > edit_setting_count()) edit_setting = edit_setting_count();
    float *c = edit_cell, *s = edit_cell_su;
    switch (edit_system) {
    case 0:
        set_cell_on(1, 1, 1, 1, 1, 1);
        break;
    case 1:
        if (monoclinic_unique_c(edit_setting)) {
            // Gamma is the one free angle with unique axis c, beta in the other branch. The two
            // fixed angles lose their standard uncertainties, as they are no longer measured
            // values.
            set_cell_on(1, 1, 1, 0, 0, 1);
            c[3] = c[4] = 90.0f;
            s[3] = s[4] = 0.0f;
        } else {
            set_cell_on(1, 1, 1, 0, 1, 0);
            c[3] = c[5] = 90.0f;
            s[3] = s[5] = 0.0f;
        }
        break;
    case 2:
        set_cell_on(1, 1, 1, 0, 0, 0);
        set_angles(90, 90, 90, true);
        break;
    case 3:
        set_cell_on(1, 0, 1, 0, 0, 0);
        // A disabled length follows a, and its uncertainty follows too, so that both stay
        // consistent with the one value the user can edit.
        c[1] = c[0], s[1] = s[0];
        set_angles(90, 90, 90, true);
        break;
    case 4:
    case 5:
        set_cell_on(1, 0, 1, 0, 0, 0);
        c[1] = c[0], s[1] = s[0];
        set_angles(90, 90, 120, true);
        break;
    case 6:
        set_cell_on(1, 0, 0, 0, 0, 0);
        c[1] = c[2] = c[0], s[1] = s[2] = s[0];
        set_angles(90, 90, 90, true);
        break;
    case 7:
        // Setting 1 uses hexagonal axes with a and c free. The others use rhombohedral axes, where
        // a and alpha determine everything: 5, 6, 7, 60, 70, 80 becomes 5, 5, 5, 60, 60, 60.
        if (edit_setting == 1) {
            set_cell_on(1, 0, 1, 0, 0, 0);
            c[1] = c[0], s[1] = s[0];
            set_angles(90, 90, 120, true);
        } else {
            set_cell_on(1, 0, 0, 1, 0, 0);
            c[1] = c[2] = c[0], s[1] = s[2] = s[0];
            c[4] = c[5] = c[3], s[4] = s[5] = s[3];
        }
        break;
    default:
        break;
    }
}

void edit_change_group(bool from_list)
{
    // Puts the spinner and the list box back to the group of the working copy, undoing whichever
    // one the user moved.
    if (edit_group_locked) {
        edit_group = edit_prev_group;
        edit_group_index = edit_group - 1;
        return;
    }
    // At least 1, so that an empty table still gives index 0 and group 1 rather than -1 and 0.
    const int top = edit_spgr_count < 1 ? 1 : edit_spgr_count;
    // The control that changed decides, and the other is derived from it, which keeps
    // edit_group_index equal to edit_group - 1.
    if (from_list) {
        if (edit_group_index < 0) edit_group_index = 0;
        if (edit_group_index >= top) edit_group_index = top - 1;
        edit_group = edit_group_index + 1;
    } else {
        if (edit_group < 1) edit_group = 1;
        if (edit_group > top) edit_group = top;
        edit_group_index = edit_group - 1;
    }
    // The working copy is now in the new group (setting 1, origin choice
    // 1): the Origin Choice window works on it, not on the group the
    // editor opened with, whose origin shift would be the wrong one.
    edit_prev_group = edit_group;
    edit_setting = 1;
    // Set before get_symmetry_ID, so that a change into system 4, 5 or 7 finds setting 1 and
    // receives the 120 degree angle.
    edit_prev_setting = 1;
    edit_origin = 0;
    origin_controls_for_group(true);
    get_symmetry_ID();
    // The old uncertainties are not carried to the new group. The lengths stay until the
    // constraints below tie them together.
    for (int k = 0; k < 6; ++k) edit_cell_su[k] = 0.0f;
    reset_range();
    make_lattice_constrains();
    update_dialog_param_1();
}

bool edit_change_setting()
{
    const int origin_part = 6 * edit_origin;
    // Removes the origin part to get the plain setting the data is in: 8 gives 2. The locked
    // branch uses this to undo the spinner.
    const int data_setting = edit_prev_setting > 6 ? edit_prev_setting - 6 : edit_prev_setting;
    if (edit_group_locked) {
        edit_setting = data_setting;
        return false;
    }
    if (edit_setting < 1) edit_setting = 1;
    if (edit_setting > edit_setting_count()) edit_setting = edit_setting_count();
    get_symmetry_ID();
    bool ok = true;
    switch (edit_system) {
    case 1:
        // edit_prev_setting advances only when the conversion succeeds; on refusal the spinner
        // returns to it, so the setting shown and the data agree. No origin part is needed,
        // because no monoclinic or rhombohedral group has two origins here.
        ok = update_monoclinic_param();
        if (ok)
            edit_prev_setting = edit_setting;
        else
            edit_setting = edit_prev_setting;
        break;
    case 2:
        // With the box unchecked only the spinner moves. edit_prev_setting keeps naming the
        // setting the cell and rows are in, so a later conversion starts from the right one. The
        // origin part is added back, because orthorhombic groups may carry one.
        if (edit_update_params) {
            update_orthorombic_param();
            edit_prev_setting = edit_setting + origin_part;
        }
        break;
    case 7:
        ok = update_rhombohedral_param();
        if (ok)
            edit_prev_setting = edit_setting;
        else
            edit_setting = edit_prev_setting;
        break;
    default:
        break;
    }
    return ok;
}

void clamp_edit_cell()
{
    // A length of 0 becomes 0.1 and an angle of 200 becomes 180.
    for (int k = 0; k < 3; ++k) edit_cell[k] = clamp(edit_cell[k], EDIT_MIN_LENGTH, EDIT_MAX_LENGTH);
    for (int k = 3; k < 6; ++k) edit_cell[k] = clamp(edit_cell[k], EDIT_MIN_ANGLE, EDIT_MAX_ANGLE);
    // The test is written as a negation so that a NaN, for which every comparison is false, is set
    // to 0 along with negative values.
    for (int k = 0; k < 6; ++k)
        if (!(edit_cell_su[k] >= 0.0f)) edit_cell_su[k] = 0.0f;
}

bool shift_rows_to_origin(int group, int choice)
{
    // Added when going to origin choice 2; subtracted going back to 1.
    float d[3];
    switch (group) {
    case 48: d[0] = d[1] = d[2] = 0.25f; break;
    case 50:
    case 59: d[0] = d[1] = 0.25f, d[2] = 0.0f; break;
    case 68: d[0] = 0.0f, d[1] = d[2] = 0.25f; break;
    case 70: d[0] = d[1] = d[2] = -0.125f; break;
    default: return false;
    }
    // For group 59, going to choice 1 takes x 0.1, y 0.2 to 0.35, 0.45, and going back subtracts
    // the same amounts. Coordinates are not wrapped into 0 to 1, so the way back restores them to
    // within rounding.
    const float sign = choice == 1 ? 1.0f : -1.0f;
    for (int i = 0; i < edit_atom_count; ++i) {
        edit_atoms[i].x += sign * d[0];
        edit_atoms[i].y += sign * d[1];
        edit_atoms[i].z += sign * d[2];
    }
    return true;
}

void set_cur_origin(int choice)
{
    choice = choice ? 1 : 0;
    edit_origin_button = is_two_origin_group(edit_prev_group) ? 1 : 0;
    // Shifts only on a real change of choice, as a repeated call would move the rows twice. The
    // group is edit_prev_group, the one the rows belong to.
    if (choice != edit_origin && edit_update_params) {
        shift_rows_to_origin(edit_prev_group, choice);
        edit_show_current_row();
    }
    edit_origin = choice;
    // Takes the plain setting out of the old number and rebuilds it with the new choice: 2 becomes
    // 8 for choice 1, and 8 becomes 2 again for choice 0. A number not set yet counts as setting
    // 1.
    int part = edit_prev_setting > 6 ? edit_prev_setting - 6 : edit_prev_setting;
    if (part < 1) part = 1;
    edit_prev_setting = 6 * choice + part;
}

void edit_copy_into_model(bool is_new)
{
    if (is_new) {
        init_data_settings1();
        reset_all_deleted_objects();
        reset_to_empty_structure();
        // A structure typed in is TOKA's own: nothing of the last file's
        // format (a molecule's atoms, WIEN2k operations) carries over.
        fileID = 0;
        FileName[0] = '\0';
        fortran_io::replace_companions_read({});  // nor are its companions read
    } else {
        reset_all_deleted_objects();
        if (!edit_group_locked) reset_to_empty_structure();
    }
    // Has to come before the cell is copied out below, so that the model receives values within
    // the box limits.
    clamp_edit_cell();
    // A locked group stays as the model has it, with its operations.
    if (!edit_group_locked) {
        cCellX.SGnum = edit_group;
        cCellX.SGset = 6 * edit_origin + edit_setting;
        if (edit_group_index >= 0 && edit_group_index < edit_spgr_count)
            copy_field(cCellX.SGname, sizeof cCellX.SGname, edit_spgr_table[edit_group_index].symbol);
    }
    nAtom = edit_atom_count;
    // As in the read-out routine, the model is told the kind the rows hold, since the tensors are
    // copied unconverted.
    Btype = edit_btype[1];
    use_aniso = edit_aniso;
    // The title box holds more than the model's title: keep what fits.
    copy_field(Title, sizeof Title, edit_title);
    strip_line_end(Title);
    cCellX.a = edit_cell[0];
    cCellX.b = edit_cell[1];
    cCellX.c = edit_cell[2];
    cCellX.alpha = edit_cell[3];
    cCellX.beta = edit_cell[4];
    cCellX.gamma = edit_cell[5];
    cCellX.sa = edit_cell_su[0];
    cCellX.sb = edit_cell_su[1];
    cCellX.sc = edit_cell_su[2];
    cCellX.salpha = edit_cell_su[3];
    cCellX.sbeta = edit_cell_su[4];
    cCellX.sgamma = edit_cell_su[5];
    for (int k = 0; k < 6; ++k) range[k] = edit_range[k];
    edit_use_iso = edit_use_b ? 0 : 1;
    use_iso = edit_use_iso;
    // Every field of a row the model keeps comes from the row, the origin
    // of its tensor too: a row deleted or added moves the others, so the
    // record at an index is not the atom that held it before.
    for (int i = 0; i < edit_atom_count; ++i) {
        atomtypetag &a = lAtom[i];
        get_struc_param(i, a.label, a.element, a.occ, a.x, a.y, a.z, a.sx, a.sy, a.sz, a.aniso, a.Biso,
                        a.aniso_origin);
    }
}

void edit_build_model(int load_mode)
{
    if (!edit_group_locked) {
        // Runs only for an unlocked group: clearing nPos and generating operations from the table
        // would destroy those a locked structure got from its file.
        nPos = 0;
        const int centro = get_group_name_and_XYZ();
        XYZ_to_Matrix(centro);
        Check_Lattice_Type();
    }
    // Needed for locked structures too, since their atoms may have changed even though their
    // symmetry has not.
    update_atom_type();
    load_data(load_mode);
}
