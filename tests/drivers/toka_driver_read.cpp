// toka-driver read FILE [FORMAT] [--bond A1 A2 MAX]: reads a structure file
// as the shell does (format from the argument or the extension, readdata,
// load_data(2)), prints the console summary and one line
// "atoms=N bonds=M polyhedra=P"; a structure of atoms that builds none (or
// more than the builder's limit) exits with status 1 (a scene of a cell
// alone holds no atom to build). --bond adds a bond specification before the
// rebuild (so the bonded build can be timed without printing every atom).
// toka-driver dump FILE [FORMAT] [--bond A1 A2 MAX] [--range LO HI]: the same
// steps, then one line per displayed atom "atom INDEX LABEL ELEMENT X Y Z"
// (fractional), per bond "bond I J LENGTH" (Å) and per polyhedron
// "poly CENTRE FACES". --bond adds a bond specification before the rebuild;
// --range draws LO to HI along each axis (as the Boundary dialog sets it) in
// place of the unit cell, so that molecules the cell cuts are shown whole.
// toka-driver save IN OUT [--bond A1 A2 MAX]: reads IN (with the bond
// specification added) and writes the scene file OUT.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_commands.h"
#include "format_table.h"
#include "model_globals.h"
#include "output_guard.h"
#include "reader_helpers.h"
#include "rebuild_pipeline.h"
#include "scene_file.h"
#include "shell_services.h"

namespace {
void rebuild() { load_data(2); }

// FILE [FORMAT] [--bond A1 A2 MAX] [--range LO HI] (the range only where
// `span` is given): false when the words are none of these.
bool parse_file_args(int argc, char **argv, const char *&file, const char *&format, const char *bond[3],
                     DrawingSpan *span = nullptr)
{
    file = format = nullptr;
    bond[0] = bond[1] = bond[2] = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (span && std::strcmp(argv[i], "--range") == 0) {
            if (i + 2 >= argc || !parse_drawing_span(argv[i + 1], argv[i + 2], *span)) return false;
            i += 2;
        } else if (std::strcmp(argv[i], "--bond") == 0) {
            if (i + 3 >= argc) return false;
            bond[0] = argv[i + 1];
            bond[1] = argv[i + 2];
            bond[2] = argv[i + 3];
            i += 3;
        } else if (!file) {
            file = argv[i];
        } else if (!format) {
            format = argv[i];
        } else {
            return false;
        }
    }
    return file != nullptr;
}

// Adds the bond specification of --bond, classified by the rebuild.
void add_bond_spec(const char *const bond[3])
{
    if (!bond[0] || bond_sNum >= MAX_BONDS_SPEC) return;
    bondsinitag &b = bini[bond_sNum++];
    std::memset(&b, 0, sizeof b);
    std::snprintf(b.A1, sizeof b.A1, "%s", bond[0]);
    std::snprintf(b.A2, sizeof b.A2, "%s", bond[1]);
    b.mode = -1;
    b.min = 0.0f;
    b.max = static_cast<float>(std::atof(bond[2]));
}

int read_cmd(int argc, char **argv)
{
    const char *file, *format, *bond[3];
    if (!parse_file_args(argc, argv, file, format, bond)) {
        std::fprintf(stderr, "read needs FILE [FORMAT] [--bond A1 A2 MAX]\n");
        return 2;
    }
    if (!open_structure(file, format)) return 1;
    add_bond_spec(bond);
    rebuild();
    std::printf("atoms=%d bonds=%d polyhedra=%d\n", nXYZ, nBonds, nPoly);
    return structure_built(file) ? 0 : 1;
}

// Fractional coordinates of a displayed atom from its display coordinates.
void fractional_of(const atomtag &a, double f[3])
{
    const double s = cCellX.scale;
    const double c[3] = {a.x * s, a.y * s, a.z * s};
    const double(*M)[3] = ortho_M;
    const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                       M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                       M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
    double inv[3][3];
    inverse_by_adjugate(M, det, inv);
    const double len[3] = {cCellX.a, cCellX.b, cCellX.c};
    for (int k = 0; k < 3; ++k) {
        f[k] = (inv[k][0] * c[0] + inv[k][1] * c[1] + inv[k][2] * c[2]) / len[k];
        if (std::fabs(f[k]) < 5e-7) f[k] = 0.0;  // no "-0.000000"
    }
}

int dump_cmd(int argc, char **argv)
{
    const char *file, *format, *bond[3];
    DrawingSpan span;
    if (!parse_file_args(argc, argv, file, format, bond, &span)) {
        std::fprintf(stderr, "dump needs FILE [FORMAT] [--bond A1 A2 MAX] [--range LO HI]\n");
        return 2;
    }
    if (!open_structure(file, format)) return 1;
    add_bond_spec(bond);
    apply_drawing_span(span);
    rebuild();
    for (int i = 0; i < nXYZ; ++i) {
        double f[3];
        fractional_of(m[i], f);
        const atomtypetag &s = lAtom[m[i].site];
        std::printf("atom %d %s %s %.6f %.6f %.6f\n", i, s.label, s.element, f[0], f[1], f[2]);
    }
    for (int i = 0; i < nBonds; ++i)
        std::printf("bond %d %d %.5f\n", bAtom[i].a1, bAtom[i].a2, bAtom[i].length * cCellX.scale);
    for (int i = 0; i < nPoly && i < tp.count(); ++i)
        std::printf("poly %d %d\n", poly_list[i], tp[i].nf);
    return 0;
}

int save_cmd(int argc, char **argv)
{
    const char *in, *out_name, *bond[3];
    if (!parse_file_args(argc, argv, in, out_name, bond) || !out_name) {
        std::fprintf(stderr, "save needs IN OUT [--bond A1 A2 MAX]\n");
        return 2;
    }
    if (!open_structure(in, nullptr)) return 1;
    add_bond_spec(bond);
    rebuild();
    if (output_refused(out_name)) return 1;
    std::string out = out_name;  // the whole name: the writer tells one the system refuses
    return save_data(&out[0]) == 0 ? 0 : 1;
}

DriverCommand reg_read("read", "read FILE [FORMAT] [--bond A1 A2 MAX]", read_cmd);
DriverCommand reg_dump("dump", "dump FILE [FORMAT] [--bond A1 A2 MAX] [--range LO HI]", dump_cmd);
DriverCommand reg_save("save", "save IN OUT [--bond A1 A2 MAX]", save_cmd);
}  // namespace
