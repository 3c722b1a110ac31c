/*
 * Rebuilds the displayed model from global structure records such as cCellX, lAtom and m.
 * load_data drives the work: a cell without volume empties the display; otherwise a molecule keeps
 * its atoms in m, while a crystal is generated anew into m with matching spins carried over. Bonds
 * come next, because CalcPolyNum picks polyhedron centres by neighbour counts, and
 * set_display_List runs last. The steps pass data through globals, so their order matters.
 * Capacity overruns are gathered along the way and kept for load_data_passed_limits.
 */
#include "rebuild_pipeline.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "atom_kinds.h"
#include "bond_search.h"
#include "cell_frame.h"
#include "crystal_builder.h"
#include "hidden_objects.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "polyhedra.h"
#include "shell_services.h"
#include "thermal_params.h"
#include "view_services.h"

namespace {

// Raised by CalcPolyNum and cleared at the start of load_data. g_passed_limits is a snapshot taken
// at the end of a rebuild, so a separate CalcPolyNum call does not change it.
bool g_polyhedra_full = false;
bool g_passed_limits = false;

// Bounds an atom count before it limits a loop over m: -3 becomes 0, and a count above
// MAX_NUM_OF_ATOMS becomes that maximum.
int clamp_atoms(int v) { return v < 0 ? 0 : (v > MAX_NUM_OF_ATOMS ? MAX_NUM_OF_ATOMS : v); }

// A cell without volume gets no frame: the displayed crystal is left empty.
void clear_displayed_crystal()
{
    // Zeroing the counts is enough to empty the lists; m and poly_list keep their old records, so
    // read them only up to their counts.
    nXYZ = 0;
    nBonds = 0;
    nPoly = 0;
    num_Spin = 0;
    tp.clear();
    std::memset(uCell, 0, sizeof uCell);
    std::memset(uAxis, 0, sizeof uAxis);
    std::memset(origin, 0, sizeof origin);
    std::memset(o_range, 0, sizeof o_range);
    std::memset(o_center, 0, sizeof o_center);
}

// Molecules keep m between rebuilds; sanitise what the reader left and
// show every atom again before the bond search decides.
void prepare_molecule_atoms()
{
    nXYZ = clamp_atoms(nXYZ);
    for (int i = 0; i < nXYZ; ++i) {
        atomtag &a = m[i];
        // nnb later bounds the walk over nb in CalcPolyNum, so it has to lie in 0..MAX_NEIGHBOURS.
        if (a.nnb < 0) a.nnb = 0;
        if (a.nnb > MAX_NEIGHBOURS) a.nnb = MAX_NEIGHBOURS;
        a.state = 'y';
    }
    if (rebuild_format() == 21) {
        // Format 21 takes its coordinates from lAtom at every rebuild, record i going to atom i.
        // The two limits keep i inside both m and lAtom.
        const int na = nAtom < MAX_NUM_OF_ATOMS ? nAtom : MAX_NUM_OF_ATOMS;
        for (int i = 0; i < na && i < MAX_ATOMS_IN_ASYMM; ++i) {
            m[i].x = lAtom[i].x;
            m[i].y = lAtom[i].y;
            m[i].z = lAtom[i].z;
        }
    }
}

// Reads one line of at most cap-1 characters; a line ends at LF, CR or CR LF.
// Returns false at the end of the file with nothing read.
bool read_line(FILE *f, char *buf, int cap)
{
    int len = 0, c;
    // Tells an empty line (true, with an empty buf) from the end of the file (false).
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // After a CR one character is looked at: an LF belongs to the same line end and is
            // swallowed, anything else starts the next line and is pushed back.
            const int next = std::fgetc(f);
            if (next != '\n' && next != EOF) std::ungetc(next, f);
            break;
        }
        // Characters that do not fit are read and dropped, so the tail of a long line is not
        // returned as a line of its own.
        if (len < cap - 1) buf[len++] = static_cast<char>(c);
    }
    buf[len] = '\0';
    return any;
}

// Spin vectors of the atoms shown before a crystal rebuild. The builder
// starts every atom without a spin; an atom that keeps its place, site,
// operation and cell shift keeps its spin.
struct SpinMark {
    int index, site, sym, trans[3];
    float spin[3];
};

// Copies the vectors out of m, since the builder writes its atoms into the same array.
std::vector<SpinMark> take_spins()
{
    std::vector<SpinMark> out;
    const int nx = clamp_atoms(nXYZ);
    for (int i = 0; i < nx; ++i)
        if (m[i].has_spin)
            out.push_back({i, m[i].site, m[i].sym, {m[i].trans[0], m[i].trans[1], m[i].trans[2]},
                           {m[i].spin[0], m[i].spin[1], m[i].spin[2]}});
    return out;
}

// Looks for each atom only at its former index. A mark for index 5 is dropped when m[5] now has
// another site, operation or shift, even if the old atom reappears at index 7.
void restore_spins(const std::vector<SpinMark> &marks)
{
    for (const SpinMark &s : marks) {
        if (s.index >= nXYZ) continue;
        atomtag &a = m[s.index];
        if (a.site != s.site || a.sym != s.sym || a.trans[0] != s.trans[0] || a.trans[1] != s.trans[1] ||
            a.trans[2] != s.trans[2])
            continue;
        a.has_spin = 1;
        std::memcpy(a.spin, s.spin, sizeof a.spin);
    }
}

int count_spins()
{
    int n = 0;
    for (int i = 0; i < clamp_atoms(nXYZ); ++i) n += m[i].has_spin ? 1 : 0;
    return n;
}

}  // namespace

int rebuild_format()
{
    // With fileID 0 and scene_molecule 21 the result is 21; if scene_molecule is no molecule
    // format, fileID itself is returned.
    return (fileID == 0 || fileID == 9) && is_molecule_format(scene_molecule) ? scene_molecule : fileID;
}

void CalcPolyNum()
{
    nPoly = 0;
    const int nx = clamp_atoms(nXYZ);
    // All roles are cleared before the main loop because a centre also marks its neighbours,
    // including ones with a higher index whose turn is still to come.
    for (int i = 0; i < nx; ++i) m[i].poly = -1;
    bool reported = false;
    for (int i = 0; i < nx; ++i) {
        const std::string_view e = element_of_atom(i);
        // The first bond entry whose A1 matches the element decides; an element without an entry
        // stays a candidate.
        bool candidate = true;
        for (int j = 0; j < bond_sNum && j < MAX_BONDS_SPEC; ++j)
            if (bond_symbol(bini[j].A1, sizeof bini[j].A1) == e) {
                candidate = bini[j].show_poly != 0;
                break;
            }
        if (!candidate) continue;
        const int s = m[i].site;
        if (s < 0 || s >= nAtom || s >= MAX_ATOMS_IN_ASYMM) continue;
        // A centre needs its full coordination on display and at least three neighbours: with cn
        // 6, an atom showing 4 neighbours gets no polyhedron, one showing 6 does.
        if (!(m[i].nnb == lAtom[s].cn && m[i].nnb > 2)) continue;
        if (nPoly >= MAX_POLYHEDRA) {
            g_polyhedra_full = true;
            if (!reported) {
                report_named_limit("Number of Polyhedra out of Range", "nPoly", nPoly + 1, "MAX_POLYHEDRA",
                                   MAX_POLYHEDRA);
                reported = true;
            }
            break;
        }
        m[i].poly = 1;
        poly_list[nPoly++] = i;
        for (int k = 0; k < m[i].nnb && k < MAX_NEIGHBOURS; ++k) {
            const int a = m[i].nb[k];
            if (a >= 0 && a < nx) m[a].poly = 1;
        }
    }
}

int read_spin_block(FILE *f, float &size, float (&rgb)[3],
                    const std::function<void(int index, const float (&v)[3])> &entry)
{
    int count = 0;
    if (read_int_word(f, count, "VECTA count", 0) != 1) return -1;
    // A count of 0 or less returns before size and colour are read, leaving the caller's values
    // untouched.
    if (count <= 0) return count;
    if (std::fscanf(f, "%f\n", &size) != 1) return -1;
    if (std::fscanf(f, "%f %f %f\n", &rgb[0], &rgb[1], &rgb[2]) != 3) return -1;
    for (int e = 0; e < count; ++e) {
        int k;
        float v[3];
        if (read_int_word(f, k, "VECTA atom index", 0) != 1 || std::fscanf(f, "%f %f %f", &v[0], &v[1], &v[2]) != 3)
            break;
        entry(k, v);
    }
    // This is the count stated in the file, even if the entries ended early; a caller that needs
    // the number delivered must count in `entry`.
    return count;
}

int get_spin_from_file(char *path)
{
    FILE *f = std::fopen(path, "r");
    if (!f) {
        std::printf("The file (%s) was not opened\n", path);
        return 0;
    }
    // The file's indices address m directly, so the atoms must already be built when this runs.
    const int natoms = clamp_atoms(nXYZ);
    int result = 0, skipped = 0;
    char line[256];
    while (read_line(f, line, sizeof line)) {
        if (!std::strstr(line, "VECTA")) continue;
        int applied = 0;
        const int cnt = read_spin_block(f, spin_H, spin_RGB, [&](int k, const float (&v)[3]) {
            if (k < 0 || k >= natoms) {
                ++skipped;
                return;
            }
            m[k].has_spin = 1;
            m[k].spin[0] = v[0];
            m[k].spin[1] = v[1];
            m[k].spin[2] = v[2];
            ++applied;
        });
        if (cnt < 0) break;
        // Each block replaces the result: blocks applying 4 and then 2 vectors return 2, though
        // the vectors of both are in m.
        result = cnt > 0 ? applied : 0;
    }
    std::fclose(f);
    if (skipped > 0)
        std::printf("%i spin vector(s) of (%s) name atoms beyond the %i displayed atoms and were skipped\n", skipped,
                    path, natoms);
    return result;
}

bool load_data_passed_limits() { return g_passed_limits; }

int load_data(int mode)
{
    get_atom_R_and_colors();
    g_polyhedra_full = false;
    // The bond table's count is compared before and after the rebuild, so only a change during
    // this run counts as a passed limit.
    const int bond_table_full_before = bond_table_full_count();
    bool atoms_full = false;

    const bool cell_ok = cell_is_valid(cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma);
    if (!cell_ok) {
        std::printf("The cell a=%g b=%g c=%g alpha=%g beta=%g gamma=%g has no volume: the crystal is not built\n",
                    cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta, cCellX.gamma);
        get_bond_search_mode();
        clear_displayed_crystal();
    } else {
        setOrthoMatrix();
        get_bond_search_mode();
        set_ortho_cell();

        const int format = rebuild_format();
        const bool molecule = is_molecule_format(format);
        if (molecule) {
            prepare_molecule_atoms();
        } else {
            const std::vector<SpinMark> spins = take_spins();
            // The spins are taken: the builder may now write into m.
            crystal_builder_result_into(m, MAX_NUM_OF_ATOMS);
            nXYZ = _build_crystal(cCellX, sPos, nPos, lAtom, nAtom, bini, bond_sNum, range, fileID);
            atoms_full = crystal_builder_overflowed();
            _get_XYZ_in_range(m);
            nXYZ = clamp_atoms(nXYZ);
            // Matching goes by index, so it waits until the builder and the range step have both
            // finished with m.
            restore_spins(spins);
        }
        num_Spin = count_spins();
        CalcCN();
        setOrthoXYZ();
        setOrigin();
        if (molecule && mol_bond != 0)
            bonds_for_molecule(format == 2 || format == 14 ? 1 : 0);
        else
            searchBonds();

        calc_param_for_therm();
        check_iso_uniso_parameters();
        if (hydrogen_bonds_id == 1) search_hydr_bond();
        // Needs the nnb and nb left by the bond search above.
        CalcPolyNum();
        makePoly1();
        check_deleted_atoms();
        set_boundaries_ortho_XYZ();
    }
    g_passed_limits = atoms_full || g_polyhedra_full || bond_table_full_count() != bond_table_full_before;

    if (mode != 1) print_out_result();
    // MODL counts from 1 and model_mode from 0, so MODL 1 becomes 0; it is set before
    // update_model_controls shows it.
    model_mode = MODL - 1;
    update_model_controls();
    show_hkl = 0;
    shift_hkl[0] = shift_hkl[1] = shift_hkl[2] = 0.0f;

    // Runs after the rebuild because the vectors are written into the finished m; the number read
    // replaces the one from count_spins.
    if (mode == 2 && fileID == 0) num_Spin = get_spin_from_file(FileName);
    return set_display_List();
}
