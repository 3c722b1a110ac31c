// Rebuild latency: the time from readdata to the end of load_data(1), which
// is what a user waits for after every range or bond dialog, and the crystal
// builder alone on the same structure.
//
//   rebuild_bench [fixtures-dir] [repeats]
//
// Cases:
//   framework  beta-cristobalite (F d -3 m), Si-O with polyhedra, range 0..7
//   garnet     grossular (I a -3 d), Si-O and Al-O, range -0.5..1.5
//   molecule   3000-atom molecule in a scene file (P 1 box), default bond spec
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "atom_kinds.h"
#include "crystal_builder.h"
#include "format_table.h"
#include "model_globals.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "shell_services.h"

namespace {

using Clock = std::chrono::steady_clock;

// One pair of element symbols and the longest bond between them; the lower limit isn't stored
// because set_bonds() always writes 0.
struct BondSpec {
    const char *a1, *a2;
    float max;
};

struct Case {
    const char *name;
    std::string path;
    // The reader number handed to readdata: 3 for the CIF fixtures, 0 for the scene file.
    int format;
    float range[6];
    std::vector<BondSpec> bonds;  // empty: keep what the file gave
};

// Replaces the global bond table, so it has to run after readdata and before load_data. An empty
// list returns early and leaves the table and its count alone.
void set_bonds(const std::vector<BondSpec> &bonds)
{
    if (bonds.empty()) return;
    bond_sNum = static_cast<int>(bonds.size());
    for (size_t i = 0; i < bonds.size(); ++i) {
        bondsinitag &b = bini[i];
        // Entries are reused from one case to the next; clearing first leaves nothing of the
        // former spec in the fields not set below.
        std::memset(&b, 0, sizeof b);
        std::snprintf(b.A1, sizeof b.A1, "%s", bonds[i].a1);
        std::snprintf(b.A2, sizeof b.A2, "%s", bonds[i].a2);
        b.mode = -1;
        b.min = 0.0f;
        b.max = bonds[i].max;
        b.show_poly = 1;
    }
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values (4 values: v[2]), and an empty vector is not allowed.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One rebuild as the user meets it; -1 when the file was not read.
double time_rebuild(const Case &c)
{
    // readdata takes a writable char pointer, hence the copy, made before the clock starts.
    std::vector<char> path(c.path.begin(), c.path.end());
    path.push_back('\0');
    const auto t0 = Clock::now();
    if (readdata(c.format, path.data(), 0) == -1) return -1.0;
    // Range and bonds go in after the read, so that load_data(1) works with the case's values and
    // not with those left by the file.
    std::copy(c.range, c.range + 6, range);
    set_bonds(c.bonds);
    load_data(1);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The builder alone on the model that the last read left.
double time_builder(int &atoms)
{
    const auto t0 = Clock::now();
    atoms = _build_crystal(cCellX, sPos, nPos, lAtom, nAtom, bini, bond_sNum, range, fileID);
    _get_XYZ_in_range(m);
    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
    // A negative result is no atom count; nBR is reported in its place.
    if (atoms < 0) atoms = nBR;
    return t;
}

// 100 zigzag chains of 10 carbon atoms with two hydrogen atoms each, on a
// 10 x 10 grid, written as a scene file in a P 1 box with a margin.
bool write_molecule_scene(const std::string &path)
{
    struct P {
        const char *el;
        double x, y, z;
    };
    std::vector<P> atoms;
    for (int gy = 0; gy < 10; ++gy)
        for (int gz = 0; gz < 10; ++gz)
            for (int i = 0; i < 10; ++i) {
                // Neighbouring carbons lie sqrt(1.26^2 + 0.89^2) = 1.54 apart and each hydrogen
                // sqrt(0.63^2 + 0.89^2) = 1.09 from its carbon. The sign of side follows up, so
                // the hydrogens point away from the chain.
                const double x = i * 1.26, up = (i % 2) ? 0.89 : 0.0, side = (i % 2) ? 0.63 : -0.63;
                const double y = gy * 5.0 + up, z = gz * 5.0;
                atoms.push_back({"C", x, y, z});
                atoms.push_back({"H", x, y + side, z + 0.89});
                atoms.push_back({"H", x, y + side, z - 0.89});
            }
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const P &p : atoms) {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
    // The widest extent is y, from -0.63 to 46.52, which makes the edge 47.15 * 1.5001 = 70.73.
    const double edge = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}) * 1.5001;

    // The model is written straight into the globals that save_data() stores; this call comes
    // first so that the assignments below stand.
    init_data_settings1();
    std::snprintf(Title, sizeof Title, "%s", "chains of 3000 atoms");
    cCellX.a = cCellX.b = cCellX.c = static_cast<float>(edge);
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.lattice = 'P';
    std::snprintf(cCellX.SGname, sizeof cCellX.SGname, "%s", "P 1");
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    std::memset(&sPos[0], 0, sizeof sPos[0]);
    // The identity as the only operation, in matrix and text form alike: each atom stands for
    // itself alone.
    sPos[0].r[0] = sPos[0].r[4] = sPos[0].r[8] = 1;
    std::snprintf(sOperation[0][0], sizeof sOperation[0][0], "x");
    std::snprintf(sOperation[0][1], sizeof sOperation[0][1], "y");
    std::snprintf(sOperation[0][2], sizeof sOperation[0][2], "z");
    nPos = 1;
    nAtom = static_cast<int>(atoms.size());
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        std::memset(&a, 0, sizeof a);
        std::snprintf(a.element, sizeof a.element, "%s", atoms[i].el);
        // The number wraps after 1000, so labels can repeat: atoms 1000 and 2000 are both H1.
        std::snprintf(a.label, sizeof a.label, "%s%d", atoms[i].el, i % 1000 + 1);
        a.occ = 1.0f;
        // The middle of the molecule goes to 0.5. In y the lowest atom lands at -23.575 / 70.73 +
        // 0.5 = 0.167 and the highest at 0.833, well inside the box.
        a.x = static_cast<float>((atoms[i].x - (lo[0] + hi[0]) / 2) / edge + 0.5);
        a.y = static_cast<float>((atoms[i].y - (lo[1] + hi[1]) / 2) / edge + 0.5);
        a.z = static_cast<float>((atoms[i].z - (lo[2] + hi[2]) / 2) / edge + 0.5);
        a.Biso = 0.01f;
        a.pcolor[0] = -1;
    }
    bond_sNum = 1;
    std::memset(&bini[0], 0, sizeof bini[0]);
    std::snprintf(bini[0].A1, sizeof bini[0].A1, "XX");
    std::snprintf(bini[0].A2, sizeof bini[0].A2, "XX");
    bini[0].mode = 2;
    bini[0].max = def_mol_bond;
    const float r[6] = {0, 1, 0, 1, 0, 1};
    std::copy(r, r + 6, range);
    fileID = 0;
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    return save_data(p.data()) == 0;
}

void run(const Case &c, int repeats)
{
    std::vector<double> rebuild, builder;
    int built = 0;
    for (int r = 0; r < repeats; ++r) {
        const double t = time_rebuild(c);
        // A steady clock never runs backwards, so a negative time can only be the failure value.
        if (t < 0) {
            std::printf("%-10s  %s could not be read: skipped\n", c.name, c.path.c_str());
            return;
        }
        rebuild.push_back(t);
    }
    // Taken before the builder loop works on the same globals again, so the counts belong to the
    // last full rebuild.
    const int atoms = nXYZ, bonds = nBonds, polys = nPoly;
    for (int r = 0; r < repeats; ++r) builder.push_back(time_builder(built));
    std::printf("%-10s  atoms %5d  bonds %5d  polyhedra %4d  readdata+load_data(1) %8.1f ms (min %7.1f)"
                "  builder %7.1f ms (%d atoms)%s\n",
                c.name, atoms, bonds, polys, median(rebuild) * 1e3,
                *std::min_element(rebuild.begin(), rebuild.end()) * 1e3, median(builder) * 1e3, built,
                median(rebuild) < 0.5 ? "" : "  OVER 0.5 s");
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : BENCH_FIXTURES_DIR;
    // Text that is no number gives 0 and is raised to 1, so median() and min_element always have a
    // value.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::snprintf(progvar, sizeof progvar, "%s", BENCH_DATA_DIR);
    loadDefPar();

    // mkdtemp fills in the X's in place, so this must be a writable array; tmpdir points into it.
    char tmpl[] = "/tmp/rebuild_bench_XXXXXX";
    const char *tmpdir = mkdtemp(tmpl);
    const std::string mol = tmpdir ? std::string(tmpdir) + "/chains3000.tko" : std::string();

    std::vector<Case> cases = {
        {"framework", dir + "/cristobalite_fd3m.cif", 3, {0, 7.0f, 0, 7.0f, 0, 7.0f}, {{"Si", "O", 1.8f}}},
        {"garnet", dir + "/grossular_ia3d.cif", 3, {-0.5f, 1.5f, -0.5f, 1.5f, -0.5f, 1.5f},
         {{"Si", "O", 1.8f}, {"Al", "O", 2.1f}}},
        {"molecule", mol, 0, {0, 1, 0, 1, 0, 1}, {}},
    };
    const bool have_mol = tmpdir && write_molecule_scene(mol);
    for (const Case &c : cases) {
        // Picks out the molecule by its place in the list, which works because c is a reference;
        // keep the index in step when cases are added or moved.
        if (&c == &cases[2] && !have_mol) {
            std::printf("%-10s  the scene file could not be written: skipped\n", c.name);
            continue;
        }
        run(c, repeats);
    }
    // The file goes first, since rmdir removes only an empty directory.
    if (tmpdir) {
        std::remove(mol.c_str());
        rmdir(tmpdir);
    }
    return 0;
}
