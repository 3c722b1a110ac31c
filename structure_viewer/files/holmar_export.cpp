// HOLMAR instruction-file export: the template instruction file copied line
// by line with the title, phase name, space group, cell, atom-type names and
// atoms of the current structure put in.
//
// The file gets the structure in the standard axes of its group (an
// orthorhombic axis setting is carried over), setting 2 for the second origin
// choice, B for isotropic values and the dimensionless beta_ij for tensors:
// what readINSfile reads back.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export_data.h"
#include "file_writer.h"
#include "files_read.h"
#include "format_table.h"
#include "line_reader.h"
#include "model_globals.h"
#include "preferences_file.h"
#include "shell_services.h"
#include "thermal_params.h"

namespace {

constexpr int kTemplateLineCap = 150;

bool contains(const std::string &s, const char *w) { return s.find(w) != std::string::npos; }

bool read_template(const char *path, std::vector<std::string> &lines)
{
    if (!regular_file_or_report(path)) return false;
    FILE *f = std::fopen(path, "r");
    if (!f) return false;
    fortran_io::note_sole_file_read(path, TEMPLATE_ROLE);
    char buf[kTemplateLineCap];
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF) break;
        std::ungetc(c, f);
        get_line(buf, kTemplateLineCap, f);
        lines.emplace_back(buf);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The title for a quoted field of the file: no line end, and none of the
// characters that end the field or make the line a comment for the reader.
std::string title_field()
{
    std::string t(Title, strnlen(Title, sizeof Title));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    for (char &c : t)
        if (c == '\'' || c == ':' || c == '#' || c == '\n' || c == '\r') c = ' ';
    return t;
}

// The structure in the standard axes of its group.
struct StandardFrame {
    int P[3][3];
    int axis;  // 0 when the structure is in the standard axes already
    float cell[6];

    StandardFrame()
    {
        axis = export_axis_setting();
        axis_setting_matrix(axis == 0 ? 1 : axis, P);
        const float len[3] = {cCellX.a, cCellX.b, cCellX.c};
        const float ang[3] = {cCellX.alpha, cCellX.beta, cCellX.gamma};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (P[i][j] != 0) {
                    cell[i] = len[j];
                    cell[3 + i] = ang[j];
                }
    }
    void position(const atomtypetag &at, double X[3]) const
    {
        const double x[3] = {at.x, at.y, at.z};
        for (int i = 0; i < 3; ++i) {
            X[i] = P[i][0] * x[0] + P[i][1] * x[1] + P[i][2] * x[2];
            if (axis != 0 && X[i] < 0.0) X[i] += 1.0;
        }
    }
    // beta' = P beta P^T.
    void tensor(const double b[6], double out[6]) const
    {
        const double B[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
        double T[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0.0;
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c) v += P[i][a] * B[a][c] * P[j][c];
                T[i][j] = v;
            }
        out[0] = T[0][0];
        out[1] = T[1][1];
        out[2] = T[2][2];
        out[3] = T[0][1];
        out[4] = T[0][2];
        out[5] = T[1][2];
    }
    // Setting number of the file: for the orthorhombic groups 1, or 2 for the
    // second origin choice (the model counts it 7 to 12).
    int setting() const
    {
        const int g = cCellX.SGnum, s = cCellX.SGset;
        if (g >= 16 && g <= 74) return s >= 7 ? 2 : 1;
        return s;
    }
};

void write_atoms(SafeFileWriter &w, const StandardFrame &fr)
{
    if (export_mode != 1 && export_mode != 2) return;
    const int na = nAtom < 0 ? 0 : (nAtom > MAX_ATOMS_IN_ASYMM ? MAX_ATOMS_IN_ASYMM : nAtom);
    const double iso_factor = use_iso == 1 ? static_cast<double>(kExportEightPi2) : 1.0;
    for (int i = 0; i < na; ++i) {
        const atomtypetag &at = lAtom[i];
        const int ll = static_cast<int>(strnlen(at.label, sizeof at.label));
        const int le = static_cast<int>(strnlen(at.element, sizeof at.element));
        double X[3];
        fr.position(at, X);
        if (export_mode == 1 || aniso_is_derived(i)) {
            w.out("%.*s/%.*s  %5.3f %8.5f %8.5f %8.5f %6.3f  00000\n", ll, at.label, le, at.element,
                  static_cast<double>(at.occ), X[0], X[1], X[2], at.Biso * iso_factor);
        } else {
            double b[6], s[6];
            aniso_as_beta(i, b);
            fr.tensor(b, s);
            w.out("%.*s/%.*s  %5.3f %8.5f %8.5f %8.5f %10.7f %10.7f %10.7f\n", ll, at.label, le, at.element,
                  static_cast<double>(at.occ), X[0], X[1], X[2], s[0], s[1], s[2]);
            w.out("%20.7f %10.7f %10.7f  0000000000\n", s[3], s[4], s[5]);
        }
    }
}

}  // namespace

int exportHOLMARfile(char *path)
{
    std::vector<std::string> lines;
    const char *tpl = t_FileName;
    std::string fallback = std::string(progvar) + "template.ins";
    if (!read_template(tpl, lines)) {
        lines.clear();
        if (!read_template(fallback.c_str(), lines)) {
            std::printf("The template file (%s) was not opened\n", t_FileName);
            return -1;
        }
    }
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    calc_param_for_therm();
    const StandardFrame fr;
    const std::string title = title_field();

    bool title_done = false, cell_done = false;
    int names = 0;
    enum Kind { None, TitleComment, TitleLine, Phase, Group, Cell, Names };
    for (std::size_t idx = 0; idx < lines.size(); ++idx) {
        const std::string &L = lines[idx];
        const char first = L.empty() ? '\0' : L[0];
        Kind kind = None;
        if (contains(L, "Title")) kind = contains(L, "#") ? TitleComment : TitleLine;
        if (contains(L, "PHNAME") && first != '#') kind = Phase;
        if (contains(L, "VNS") && first != '#') kind = Group;
        if (contains(L, "CELQ") && first != '#' && !cell_done) {
            cell_done = true;
            kind = Cell;
        } else if (kind == TitleComment && title_done) {
            kind = None;
        }
        if (contains(L, "CELLQ") && first != '#' && !cell_done) {
            cell_done = true;
            kind = Cell;
        }
        if (first == ' ' && L.size() > 3 && L[3] == '\'') {
            if (names >= 2) {
                w.put(L.c_str());
                continue;
            }
            kind = Names;
            ++names;
        }
        switch (kind) {
        case None: w.put(L.c_str()); break;
        case TitleComment:
            title_done = true;
            w.put(L.c_str());
            if (idx + 1 < lines.size()) ++idx;
            w.put(title.c_str());
            w.put("\n");
            break;
        case TitleLine:
            w.put("   TITLE = '");
            w.put(title.c_str());
            w.put("'\n");
            break;
        case Phase:
            w.put("PHNAME1 = '");
            w.put(title.c_str());
            w.put("': Phase name (CHARACTER*25).\n");
            break;
        case Group:
            w.out("VNS1 = 'A-%i-%i': (Vol.No. of Int.Tables: A or I)-(Space group No)-(Setting No).\n",
                  cCellX.SGnum, fr.setting());
            break;
        case Cell: {
            // Blanks between the values keep them apart for cells over 100 Å.
            w.out("CELLQ %9.5f %9.5f %9.5f %9.3f %9.3f %9.3f %5.1f  0000000\n", fr.cell[0], fr.cell[1],
                  fr.cell[2], fr.cell[3], fr.cell[4], fr.cell[5], 0.0);
            bool closed = false;
            while (idx + 1 < lines.size()) {
                const std::string &n = lines[++idx];
                const char c = n.empty() ? '\0' : n[0];
                if (c == ' ' || c == '#') {
                    w.put(n.c_str());
                } else if (c == '}') {
                    write_atoms(w, fr);
                    w.put(n.c_str());
                    closed = true;
                    break;
                }
            }
            // A template without the closing line still gets the atoms.
            if (!closed) {
                write_atoms(w, fr);
                w.put("}\n");
            }
            break;
        }
        case Names:
            w.put("  ");
            for (int t = 0; t < tAtom && t < MAX_ATOM_TYPES; ++t) {
                const int le = static_cast<int>(strnlen(AtomT[t].element, sizeof AtomT[t].element));
                if (names == 1)
                    w.out(" '%.*s' 0.0 ", le, AtomT[t].element);
                else
                    w.out("  '%.*s' ", le, AtomT[t].element);
            }
            w.put("/\n");
            break;
        }
    }
    return w.commit();
}
