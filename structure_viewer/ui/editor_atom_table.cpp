// The structure editor's atom table and displacement-parameter switches.
#include "editor_atom_table.h"

#include <cstdio>
#include <cstring>

#include "editor_working_copy.h"
#include "reader_helpers.h"
#include "setting_transforms.h"

namespace {

// The two factors are reciprocals, so switching the kind and back returns a value to within float
// rounding: U 0.05 becomes B 3.947842, and that times kInvEightPi2 is 0.05 again.
constexpr float kEightPi2 = 78.95684f;        // U to B
constexpr float kInvEightPi2 = 0.012665147f;  // B to U

bool has_rows() { return edit_atom_count > 0; }

// Where the tensor in the current-atom fields came from. While it stands as
// the row the fields show holds it, it keeps that row's origin (Add from the
// fields of a row copies the row's tensor and what it is); a tensor typed
// or changed is the user's own, given as a file gives one; fields without a
// tensor give none to know (the rebuild derives one from the isotropic
// value).
char origin_of_fields()
{
    bool none = true;
    for (float v : edit_uij) none = none && v == 0.0f;
    if (none) return ANISO_UNKNOWN;
    if (has_rows() && edit_cur_atom >= 0 && edit_cur_atom < edit_atom_count) {
        const atomtypetag &shown = edit_atoms[edit_cur_atom];
        bool same = true;
        // Exact float comparison is enough here, because edit_show_current_row fills the fields by
        // plain assignment; a tensor nobody touched still equals its row in all six values.
        for (int k = 0; k < 6; ++k) same = same && shown.aniso[k] == edit_uij[k];
        if (same) return shown.aniso_origin;
    }
    return ANISO_GIVEN;
}

// The current-atom fields into row i (label and element cut to their sizes).
void store_fields(int i)
{
    // Must be taken before the memset. On Update, row i is also the row shown, and a cleared row
    // would no longer match the fields, so an unchanged tensor would lose its origin and come out
    // as ANISO_GIVEN.
    const char origin = origin_of_fields();
    atomtypetag &r = edit_atoms[i];
    std::memset(&r, 0, sizeof r);
    char label[EDIT_LABEL_CHARS + 1], element[EDIT_ELEMENT_CHARS + 1];
    copy_field(label, sizeof label, edit_label);
    copy_field(element, sizeof element, edit_symbol);
    copy_field(r.label, sizeof r.label, label);
    copy_field(r.element, sizeof r.element, element);
    r.occ = edit_occ;
    r.x = edit_xyz[0];
    r.y = edit_xyz[1];
    r.z = edit_xyz[2];
    r.sx = edit_xyz_su[0];
    r.sy = edit_xyz_su[1];
    r.sz = edit_xyz_su[2];
    r.Biso = edit_biso;
    for (int k = 0; k < 6; ++k) r.aniso[k] = edit_uij[k];
    r.aniso_origin = origin;
    // Replaces the zeros left by the memset with -1, as set_struc_param does, so typed rows and
    // rows taken from the model start alike.
    r.pcolor[0] = r.pcolor[1] = r.pcolor[2] = -1.0f;
}

}  // namespace

void update_structure_param()
{
    // Without rows the fields keep what they last showed, so the values of the last deleted atom
    // can still be added again.
    if (!has_rows()) return;
    if (edit_cur_atom < 0) edit_cur_atom = 0;
    if (edit_cur_atom >= edit_atom_count) edit_cur_atom = edit_atom_count - 1;
    const atomtypetag &r = edit_atoms[edit_cur_atom];
    copy_field(edit_label, sizeof edit_label, r.label);
    copy_field(edit_symbol, sizeof edit_symbol, r.element);
    edit_occ = r.occ;
    edit_biso = r.Biso;
    edit_show_current_row();
}

void edit_show_current_row()
{
    if (!has_rows()) return;
    // Unlike update_structure_param, this leaves an index outside the rows as it is and loads
    // nothing.
    if (edit_cur_atom < 0 || edit_cur_atom >= edit_atom_count) return;
    const atomtypetag &r = edit_atoms[edit_cur_atom];
    edit_xyz[0] = r.x;
    edit_xyz[1] = r.y;
    edit_xyz[2] = r.z;
    edit_xyz_su[0] = r.sx;
    edit_xyz_su[1] = r.sy;
    edit_xyz_su[2] = r.sz;
    for (int k = 0; k < 6; ++k) edit_uij[k] = r.aniso[k];
}

bool navigator_button_enabled(int action)
{
    if (action == NAV_ADD) return true;
    if (!has_rows()) return false;
    if (action == NAV_UPDATE || action == NAV_DELETE) return true;
    if (edit_atom_count == 1) return false;
    const bool first = edit_cur_atom <= 0, last = edit_cur_atom >= edit_atom_count - 1;
    if (action == NAV_LAST || action == NAV_NEXT) return !last;
    if (action == NAV_PREVIOUS || action == NAV_FIRST) return !first;
    return false;
}

bool get_navigator_selection(int action)
{
    bool done = true;
    switch (action) {
    case NAV_ADD:
        // The new row is written at index edit_atom_count, so the count must still be below the
        // array size. The number reported is the count the table would have needed.
        if (edit_atom_count >= MAX_ATOMS_IN_ASYMM) {
            report_atoms_out_of_range(edit_atom_count + 1);
            std::fflush(stdout);
            done = false;
            break;
        }
        // The row is stored while edit_cur_atom still points at the row the fields came from,
        // since origin_of_fields compares against it. Moving the index or raising the count first
        // would break that comparison.
        store_fields(edit_atom_count);
        edit_cur_atom = edit_atom_count++;
        {
            const atomtypetag &r = edit_atoms[edit_cur_atom];
            std::printf("Add atom: %7s %2s %5.f %10.5f %10.5f %10.5f\n", r.label, r.element, r.occ, r.x, r.y, r.z);
            std::printf("%37.5f %10.5f %10.5f\n", r.sx, r.sy, r.sz);
            std::fflush(stdout);
        }
        break;
    case NAV_LAST:
        if (has_rows()) edit_cur_atom = edit_atom_count - 1;
        break;
    case NAV_NEXT:
        // With no rows the bound is -1, so the index stays at 0 and the action still counts as
        // done.
        if (edit_cur_atom < edit_atom_count - 1) ++edit_cur_atom;
        break;
    case NAV_PREVIOUS:
        if (edit_cur_atom > 0) --edit_cur_atom;
        break;
    case NAV_FIRST:
        edit_cur_atom = 0;
        break;
    case NAV_UPDATE:
        if (has_rows())
            store_fields(edit_cur_atom);
        else
            done = false;
        break;
    case NAV_DELETE:
        if (!has_rows()) {
            done = false;
            break;
        }
        // Closes the gap by moving later rows down. Deleting index 1 of 4 copies 2 to 1 and 3 to
        // 2; the count becomes 3 and the current row becomes index 2, the new last row, not the
        // neighbour of the deleted one.
        for (int i = edit_cur_atom; i + 1 < edit_atom_count; ++i) edit_atoms[i] = edit_atoms[i + 1];
        --edit_atom_count;
        edit_cur_atom = edit_atom_count > 0 ? edit_atom_count - 1 : 0;
        break;
    default:
        done = false;
        break;
    }
    // Runs after refused actions too, so whenever there are rows the fields end up showing the
    // current one.
    update_structure_param();
    return done;
}

void edit_select_atom(int number)
{
    if (!has_rows()) return;
    // The number counts from 1: with 5 rows, 0 selects the first row and 9 the last.
    edit_cur_atom = number - 1;
    if (edit_cur_atom < 0) edit_cur_atom = 0;
    if (edit_cur_atom >= edit_atom_count) edit_cur_atom = edit_atom_count - 1;
    update_structure_param();
}

bool update_thermal_mode()
{
    // Equal entries mean the rows already hold the chosen kind; going on would apply the factors a
    // second time.
    if (edit_btype[0] == edit_btype[1]) return true;
    if (!has_rows()) {
        edit_btype[1] = edit_btype[0];
        return true;
    }
    // The factors of the cell the rows are expressed in now.
    double f[6];
    if (!ubeta_factors(edit_cell, f)) {
        std::printf("U and beta cannot be converted: the cell has no volume\n");
        std::fflush(stdout);
        edit_btype[0] = edit_btype[1];
        return false;
    }
    for (int k = 0; k < 6; ++k) edit_ubeta[k] = float(f[k]);
    const bool to_beta = edit_btype[0] == 1;
    for (int i = 0; i < edit_atom_count; ++i)
        for (int k = 0; k < 6; ++k) {
            const double v = edit_atoms[i].aniso[k];
            // The same factors serve both directions: U times f gives beta, beta divided by f
            // gives U. They depend on the cell, so edit_cell must be the cell the rows are
            // expressed in.
            edit_atoms[i].aniso[k] = float(to_beta ? v * f[k] : v * (1.0 / f[k]));
        }
    // Reloads the shown tensor from its converted row, which replaces values typed but not yet
    // stored with Update.
    for (int k = 0; k < 6; ++k) edit_uij[k] = edit_atoms[edit_cur_atom].aniso[k];
    // Recorded only after every row is converted, so that entry 1 describes the rows as they are.
    edit_btype[1] = edit_btype[0];
    return true;
}

void switch_iso_kind(int use_b)
{
    edit_use_b = use_b ? 1 : 0;
    // The check box and the stored kind run opposite ways: checked (1) means kind 0, B. Rows are
    // scaled only if the kind differs from edit_use_iso, so a repeated call changes no value.
    const int kind = use_b ? 0 : 1;
    if (kind != edit_use_iso) {
        const float factor = kind == 0 ? kEightPi2 : kInvEightPi2;
        for (int i = 0; i < edit_atom_count; ++i) edit_atoms[i].Biso *= factor;
        edit_use_iso = kind;
    }
    if (has_rows()) edit_biso = edit_atoms[edit_cur_atom].Biso;
}
