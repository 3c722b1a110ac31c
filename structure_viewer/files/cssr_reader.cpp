// CSSR structure files: two cell lines, an atom-count line with the
// coordinate-system flag, a title line and one line per atom. A cell of
// edges 1, 1, 1 marks a molecule in Å, which is given a cubic box cell and
// kept as the displayed atoms; otherwise the atoms are the asymmetric unit of
// the cell, in fractions (flag 0) or in orthogonal Å (flag 1).
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "format_table.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "shell_services.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

constexpr int kLineCap = 90;

// Reads "%f %f %f" from column `col` of a line when the line reaches it.
void floats_at(const char *line, std::size_t col, float *a, float *b, float *c)
{
    if (std::strlen(line) <= col) return;
    std::sscanf(line + col, "%f %f %f", a, b, c);
}

// Orthogonal Å (a along x, b in the xy plane) to fractions of the cell.
void to_fractional(double p[3])
{
    const double d = 3.14159265358979 / 180.0;
    const double ca = std::cos(cCellX.alpha * d), cb = std::cos(cCellX.beta * d);
    const double cg = std::cos(cCellX.gamma * d), sg = std::sin(cCellX.gamma * d);
    const double v = std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
    const double a = cCellX.a, b = cCellX.b, c = cCellX.c;
    // x = a fx + b cg fy + c cb fz; y = b sg fy + c (ca - cb cg)/sg fz; z = c v/sg fz
    const double fz = p[2] / (c * v / sg);
    const double fy = (p[1] - c * (ca - cb * cg) / sg * fz) / (b * sg);
    const double fx = (p[0] - b * cg * fy - c * cb * fz) / a;
    p[0] = fx;
    p[1] = fy;
    p[2] = fz;
}

}  // namespace

int readCSSRfile(char *path)
{
    FILE *f = open_structure_file(path);
    if (f == nullptr) return -1;
    std::rewind(f);
    CSSR_ID = 0;
    mol_bond = 0;
    char line1[kLineCap], line2[kLineCap], line[kLineCap];
    get_line(line1, sizeof line1, f);
    get_line(line2, sizeof line2, f);
    floats_at(line1, 40, &cCellX.a, &cCellX.b, &cCellX.c);
    floats_at(line2, 22, &cCellX.alpha, &cCellX.beta, &cCellX.gamma);
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;

    const bool molecule = std::fabs(cCellX.a - 1.0) < FLT_EPSILON && std::fabs(cCellX.b - 1.0) < FLT_EPSILON &&
                          std::fabs(cCellX.c - 1.0) < FLT_EPSILON;
    bool by_number = false;
    if (molecule) {
        CSSR_ID = 1;
        copy_field(cCellX.SGname, sizeof cCellX.SGname, "P 1");
        cCellX.SGnum = 1;
        cCellX.SGset = 1;
    } else {
        const std::size_t len = std::strlen(line2);
        for (int i = 0; i < 3; ++i) {
            const std::size_t col = 55 + 2 * i;
            if (col >= len || line2[col] == ' ') continue;
            int g = -1;
            const int got = read_int_word(line2 + 55 + i, g, "space-group number");
            if (got < 0) return close_structure_file(f, -1);
            if (got == 1 && g != -1) {
                cCellX.SGnum = g;
                cCellX.SGset = 1;
                by_number = true;
            }
            break;
        }
        if (!by_number) {
            cCellX.SGnum = 0;
            cCellX.SGset = 1;
            cCellX.SGname[0] = '\0';
            if (len > 59) {
                // The symbol runs to a double blank or the line end, on a
                // line of any length: its words ("P 21/c") are one symbol.
                // Blanks before it are passed over within its field (the
                // setting follows from column 76).
                char sym[kLineCap] = "";
                const char *p = line2 + 59;
                const char *const field_end = line2 + 76;
                while (p < field_end && *p == ' ') ++p;
                std::size_t n = 0;
                if (p < field_end)
                    while (p[n] && p[n] != '\n' && p[n] != '\r' && !(p[n] == ' ' && p[n + 1] == ' ')) ++n;
                while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
                std::memcpy(sym, p, n);
                sym[n] = '\0';
                copy_field(cCellX.SGname, sizeof cCellX.SGname, sym);
            }
        }
        if (len > 76 && read_int_word(line2 + 76, cCellX.SGset, "space-group setting") < 0)
            return close_structure_file(f, -1);
        if (std::strstr(cCellX.SGname, "P1")) copy_field(cCellX.SGname, sizeof cCellX.SGname, "P 1");
    }

    get_line(line, sizeof line, f);
    int count = 0, orthogonal = 0;
    const char *rest = line;
    const int got_count = read_int_word(line, count, "atom count", 10, &rest);
    if (got_count < 0) return close_structure_file(f, -1);
    if (got_count == 1 && read_int_word(rest, orthogonal, "coordinate-system flag") < 0)
        return close_structure_file(f, -1);
    if (got_count == 0 || count < 0) {
        std::printf("The CSSR file has no atom count on its third line\n");
        return close_structure_file(f, -1);
    }
    if (count > MAX_ATOMS_IN_ASYMM) {
        report_atoms_out_of_range(count);
        return close_structure_file(f, -1);
    }
    skipLines(f, 1);

    float lo[3] = {10000.0f, 10000.0f, 10000.0f};
    nAtom = 0;
    for (int i = 0; i < count; ++i) {
        // Writers put one or two title lines before the atoms; empty lines
        // hold no atom.
        line[0] = '\0';
        while (!lines_ended(f) && checkEmptyLine(line) == 1) get_line(line, sizeof line, f);
        if (checkEmptyLine(line) == 1) {
            std::printf("The CSSR file ended after %d of its %d atoms\n", i, count);
            return close_structure_file(f, -1);
        }
        reset_atom_record(i);
        atomtypetag &a = lAtom[i];
        int serial = 0;
        char label[32] = "";
        float x = 0, y = 0, z = 0;
        const char *rest_atom = line;
        const int got_serial = read_int_word(line, serial, "atom serial", 10, &rest_atom);
        if (got_serial < 0) return close_structure_file(f, -1);
        if (got_serial == 0 || std::sscanf(rest_atom, "%31s %f %f %f", label, &x, &y, &z) != 4) {
            std::printf("The atom line %d of the CSSR file was not read\n", i + 1);
            return close_structure_file(f, -1);
        }
        copy_field(a.label, sizeof a.label, label);
        get_atom_symbol(i, label);
        if (!molecule && orthogonal == 1) {
            double p[3] = {x, y, z};
            to_fractional(p);
            x = static_cast<float>(p[0]);
            y = static_cast<float>(p[1]);
            z = static_cast<float>(p[2]);
        }
        a.x = x;
        a.y = y;
        a.z = z;
        if (x < lo[0]) lo[0] = x;
        if (y < lo[1]) lo[1] = y;
        if (z < lo[2]) lo[2] = z;
        nAtom = i + 1;
    }
    close_structure_file(f, 0);
    copy_field(Title, sizeof Title, "CSSR File");
    Btype = 0;

    if (!molecule) {
        if (!check_cell_or_report()) return -1;
        nPos = 0;
        int flag;
        if (by_number) {
            if (cCellX.SGset <= 0) cCellX.SGset = 1;
            flag = get_group_name_and_XYZ();
        } else {
            flag = lookup_symbol_with_short_form();
        }
        XYZ_to_Matrix(flag);
        Check_Lattice_Type();
        if (cCellX.SGset == 0) cCellX.SGset = 1;
        return 0;
    }

    // A molecule in Å: shift it to positive coordinates and give it a cubic box.
    if (nAtom == 0) {
        std::printf("The CSSR file holds no atoms\n");
        return -1;
    }
    float L = 0.0f;
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        a.x += std::fabs(lo[0]);
        a.y += std::fabs(lo[1]);
        a.z += std::fabs(lo[2]);
        L = std::fmax(L, std::fmax(std::fabs(a.x), std::fmax(std::fabs(a.y), std::fabs(a.z))));
    }
    // A molecule of one atom at the origin (or all atoms in one point) still
    // needs a box with an edge.
    if (L < 1.0f) L = 1.0f;
    cCellX.a = cCellX.b = cCellX.c = L;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    set_P1_identity("P 1");

    const float s = 1.0f / L;
    float mn[3] = {10000.0f, 10000.0f, 10000.0f}, mx[3] = {-10000.0f, -10000.0f, -10000.0f};
    for (int i = 0; i < nAtom; ++i) {
        float *c[3] = {&lAtom[i].x, &lAtom[i].y, &lAtom[i].z};
        for (int k = 0; k < 3; ++k) {
            *c[k] *= s;
            mn[k] = std::fmin(mn[k], *c[k]);
            mx[k] = std::fmax(mx[k], *c[k]);
        }
    }
    for (int i = 0; i < nAtom; ++i) {
        lAtom[i].x += 0.5f - 0.5f * (mn[0] + mx[0]);
        lAtom[i].y += 0.5f - 0.5f * (mn[1] + mx[1]);
        lAtom[i].z += 0.5f - 0.5f * (mn[2] + mx[2]);
    }
    for (int i = 0; i < nAtom; ++i) {
        show_record_as_displayed_atom(i);
        atomtag &d = m[i];
        d.nnb = 0;
        if (d.partner != 1) d.partner = 0;
    }
    nXYZ = nAtom;
    range[0] = range[2] = range[4] = 0.0f;
    range[1] = range[3] = range[5] = 1.0f;
    add_default_bond_spec();
    return 0;
}
