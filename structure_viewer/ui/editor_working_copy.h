// The structure editor's working copy: the structure being typed in (New
// Data) or changed (Edit Data), kept apart from the model records until the
// user confirms. Everything here is free of GUI code: the New/Edit Data
// dialog binds its controls to these variables as live variables, calls the
// routines below from its callback and then shows the working copy again
// (values, enabled boxes, labels).
#pragma once

#include "model_globals.h"
#include "model_records.h"

constexpr int EDIT_TITLE_SIZE = 100;
constexpr int EDIT_LABEL_CHARS = 6;    // label characters kept in a row
constexpr int EDIT_ELEMENT_CHARS = 2;  // element characters kept in a row
constexpr int EDIT_FIELD_SIZE = 32;    // text of the "Label: " and "Symbol: " boxes

// ---- the space-group part ----
extern int edit_mode;          // 0 New Data, 1 Edit Data
extern int edit_main_window;   // GLUT id of the graphics window
extern char edit_title[EDIT_TITLE_SIZE];
extern int edit_group;         // 1..230, "Number: "
extern int edit_group_index;   // edit_group - 1, "Std. symbol: "
extern int edit_setting;       // "Setting: " 1..(settings of the group)
extern int edit_origin;        // 0 origin choice 1, 1 origin choice 2
extern int edit_prev_group;    // group of the working copy: at opening, then the one chosen
extern int edit_prev_setting;  // setting the cell and rows are expressed in (6 x origin + setting)
extern int edit_system;        // 0 triclinic .. 6 cubic, 7 rhombohedral
extern float edit_cell[6];     // a, b, c (Å), alpha, beta, gamma (degrees)
extern float edit_cell_su[6];
extern float edit_range[6];
extern char edit_data_dir[260];
extern const char *const edit_system_names[8];
// The editor's space-group table is the one load_spgra fills.
extern spgrtag (&edit_spgr_table)[MAX_SPGR_TABLE];
extern int &edit_spgr_count;

// ---- dialog state the routines read and set ----
extern int edit_update_params;   // "Update parameters with current settings" checked
extern int edit_use_b;           // "Use B" checked
extern int edit_cell_on[6];      // value box i enabled (its s.u. box follows)
extern int edit_origin_button;   // "Origin choice" enabled
extern int edit_tables_ok;       // 1 when "spgra.dat" and "spgro.dat" were loaded
// 1 while the group and setting controls are locked: an edited WIEN2k
// structure, or one of group 0 (its file's operations alone), keeps the
// symmetry operations of its file, so it keeps its group.
extern int edit_group_locked;

// ---- the atom table ----
extern atomtypetag edit_atoms[MAX_ATOMS_IN_ASYMM];
extern int edit_atom_count;
extern int edit_cur_atom;
extern int edit_btype[2];   // [0] kind shown (0 U, 1 beta), [1] kind of the rows
extern int edit_aniso;
extern int edit_use_iso;    // kind of the isotropic values in the rows: 0 B, 1 U
extern float edit_ubeta[6];
// current-atom fields
extern char edit_label[EDIT_FIELD_SIZE];
extern char edit_symbol[EDIT_FIELD_SIZE];
extern float edit_occ;
extern float edit_xyz[3];
extern float edit_xyz_su[3];
extern float edit_biso;
extern float edit_uij[6];

// Smallest and largest cell length and angle the boxes accept. The length
// limit is wide enough for macromolecular cells.
constexpr float EDIT_MIN_LENGTH = 0.1f;
constexpr float EDIT_MAX_LENGTH = 10000.0f;
constexpr float EDIT_MIN_ANGLE = 1.0f;
constexpr float EDIT_MAX_ANGLE = 180.0f;

// ---- opening ----
// Defaults of a new structure.
void initial_new_edit_file_settings(const char *dir);
// Fills the working copy from the model records, as Edit does.
void set_new_edit_file_dialog_param(const char *title, int number, int setting, const float *cell, const float *su,
                                    int count, int btype, int aniso, const float *range, const char *dir,
                                    int use_iso);
// Row i of the atom table; `origin` says where the tensor came from
// (ANISO_...), as the atom record keeps it. Without anisotropic values the
// row holds no tensor, so neither origin.
void set_struc_param(int i, const char *label, const char *element, float occ, float x, float y, float z, float sx,
                     float sy, float sz, const float *uij, float iso, char origin);
// initial_new_edit_file_settings then set_new_edit_file_dialog_param and
// set_struc_param from cCellX, lAtom, Title, range, Btype, use_aniso, use_iso.
void fill_working_copy_from_model();
// Reloads the space-group tables (false, with the reason on the console and
// edit_tables_ok 0, when "spgra.dat" or "spgro.dat" cannot be read or give no
// groups), then the state of the controls at opening: limits, group,
// setting, origin button, check box, layout of the cell boxes.
bool init_working_copy_for_dialog();

// ---- reading out ----
void get_new_edit_file_dialog_param(char *title, int &number, int &setting, char *symbol, float *cell, float *su,
                                    int &count, int &btype, int &aniso, float *range, int &use_iso);
// Row i of the atom table, the origin of its tensor with it.
void get_struc_param(int i, char *label, char *element, float &occ, float &x, float &y, float &z, float &sx,
                     float &sy, float &sz, float *uij, float &iso, char &origin);
void get_cur_origin(int &group, int &origin);

// ---- group, setting and system ----
bool is_two_origin_group(int group);
// Settings of the current group's table entry (at least 1).
int edit_setting_count();
// Name of setting edit_setting of the current group ("" without a table).
const char *edit_setting_name();
// edit_system from edit_group; fixes the angles of the system.
void get_symmetry_ID();
// Layout of the cell boxes and the values imposed by the crystal system.
void update_dialog_param_1();
// True when the monoclinic group has its unique axis c in edit_setting.
bool monoclinic_unique_c(int setting);
// The group changed from the spinner (from_list false) or the list box.
void edit_change_group(bool from_list);
// The setting spinner changed: converts the cell and rows when the system
// asks for it. A change the cell cannot take (no cell of that shape) is
// refused: edit_setting returns to the setting the data is in and the
// function returns false.
bool edit_change_setting();
// Clamps the twelve cell values to the box limits (lengths, angles); the
// standard uncertainties are kept non-negative.
void clamp_edit_cell();

// ---- origin choice ----
// Origin shift of the two-origin groups: adds to the rows' coordinates the
// shift that carries group `group` to origin choice `choice` (0 or 1).
// Returns false for a group that has no shift.
bool shift_rows_to_origin(int group, int choice);
// Records origin `choice` (0 or 1); shifts the rows when it differs from the
// current one and the parameters follow the settings.
void set_cur_origin(int choice);

// ---- confirming ----
// Copies the working copy into the model records (New: after resetting the
// scene settings and the model to an empty structure; Apply: the symmetry
// operations of a WIEN2k structure stay). Atom i of the model takes row i
// whole, the origin of its tensor included.
void edit_copy_into_model(bool is_new);
// The model-side build after the copy: the group's operations (kept for a
// WIEN2k structure), atom types and the rebuild. mode is load_data's mode.
void edit_build_model(int load_mode);
