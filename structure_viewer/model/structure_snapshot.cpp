/*
 * Packs a fixed list of global values into one byte buffer and unpacks them again in the same
 * order. A single macro list drives both directions, so the buffer carries no names or lengths: a
 * value is known only by its place in the list. Plain values go in as raw bytes through the
 * templates, while the atom array takes its own pair of overloads. The bytes follow the memory
 * layout of the running program, so they have meaning only inside it.
 */
#include "structure_snapshot.h"

#include <cstring>
#include <type_traits>

#include "model_globals.h"
#include "preferences_file.h"
#include "scene_settings.h"
#include "shell_services.h"
#include "view_services.h"

namespace {

// Every process-wide value a read may change, in one fixed order.
#define TOKA_SNAPSHOT_VALUES(X)                                                                             \
    X(Title) X(cCellX) X(sPos) X(nPos) X(sOperation) X(origID) X(lAtom) X(nAtom) X(AtomT) X(tAtom) X(bini)   \
    X(bond_sNum) X(range) X(Btype) X(use_iso) X(use_aniso) X(radii_type) X(fileID) X(CSSR_ID) X(mol_bond)    \
    X(scene_molecule) X(hydrogen_bonds_id) X(MODL) X(num_Spin) X(spin_H) X(spin_RGB) X(m) X(nXYZ) X(del_Object)               \
    X(FileName) X(export_mode) X(model_mode) X(dot_surf_ID)                                                 \
    X(atom_type) X(bonds_type) X(poly_type) X(hbond_line_type) X(hkl) X(atoms_stack) X(atoms_slice)         \
    X(out_atoms_stack) X(out_atoms_slice) X(TEOL) X(Probability) X(TEOLw) X(bonds_stack) X(bonds_slice)     \
    X(out_bonds_stack) X(out_bonds_slice) X(bRadii) X(bonds_line_width) X(BNCL) X(poly_trans)               \
    X(poly_outline) X(poly_outline_width) X(poly_line_color) X(hkl_trans) X(show_hkl_out) X(hkl_out_width)  \
    X(hkl_rgb) X(SHCL) X(ucell_width) X(ucell_color) X(ucell_type) X(BKCL) X(fog_color) X(projection_type)   \
    X(show_axis) X(fog) X(obj_pos) X(scale) X(rotation) X(c_rotation) X(l_direction) X(l_position) X(l_dir) \
    X(l_ambient) X(l_diffuse) X(m_atom_ambient) X(m_atom_diffuse) X(m_atom_specular) X(m_atom_shininess)    \
    X(m_bond_ambient) X(m_bond_diffuse) X(m_bond_specular) X(m_bond_shininess) X(m_poly_ambient)            \
    X(m_poly_diffuse) X(m_poly_specular) X(m_poly_shininess) X(m_plane_ambient) X(m_plane_diffuse)          \
    X(m_plane_specular) X(m_plane_shininess) X(show_hkl) X(shift_hkl) X(cPNum)

// T deduces to the whole array type for an array, so every element is copied. A pointer in the
// list would save just its address, not what it points to.
template <class T>
void put(std::vector<unsigned char> &out, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const auto *p = reinterpret_cast<const unsigned char *>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

template <class T>
void get(const unsigned char *&in, T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    // A copy instead of a cast, because a value may start at an offset in the buffer that does not
    // suit its alignment.
    std::memcpy(&value, in, sizeof value);
    in += sizeof value;
}

// The displayed atoms keep the neighbours their lists hold in a store.
void put(std::vector<unsigned char> &out, const atomtag (&atoms)[MAX_NUM_OF_ATOMS])
{
    // An ordinary function is preferred to the template for an equal match, so an atomtag array of
    // this size comes here and not to the raw copy.
    append_atom_images(out, atoms, MAX_NUM_OF_ATOMS);
}

void get(const unsigned char *&in, atomtag (&atoms)[MAX_NUM_OF_ATOMS])
{
    in = read_atom_images(in, atoms, MAX_NUM_OF_ATOMS);
}

}  // namespace

StructureSnapshot take_structure_snapshot()
{
    StructureSnapshot s;
#define PUT(name) put(s.bytes, name);
    TOKA_SNAPSHOT_VALUES(PUT)
#undef PUT
    return s;
}

void restore_structure_snapshot(const StructureSnapshot &s)
{
    // A snapshot that was never taken leaves the globals untouched. A buffer with content is read
    // without length checks, so it must come from take_structure_snapshot.
    if (s.bytes.empty()) return;
    const unsigned char *in = s.bytes.data();
#define GET(name) get(in, name);
    TOKA_SNAPSHOT_VALUES(GET)
#undef GET
}
