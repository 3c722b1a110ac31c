// CIF export: the asymmetric unit with cell, space group, every symmetry
// operation as a coordinate triplet, the atom sites and, in anisotropic mode,
// the U_ij loop.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "export_data.h"
#include "file_writer.h"
#include "model_globals.h"
#include "shell_services.h"
#include "space_groups.h"
#include "thermal_params.h"

namespace {

constexpr double kEps = 1.1920928955078125e-07;

bool near(double a, double b) { return std::fabs(a - b) < kEps; }

// Decimals and s.u. digits of a value with standard uncertainty s > 0, as a
// crystallographer writes them: the first significant digit of s and the
// next one unless it is 0; an s.u. of 1 or more is written in whole units.
struct SuText {
    int decimals;
    std::string digits;
};

bool su_text(double s, SuText &out)
{
    if (!(s >= kEps)) return false;
    if (s >= 1.0) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", std::floor(s + 0.5));
        out.decimals = 0;
        out.digits = b;
        return true;
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", s);  // "0.dddddd"
    const char *d = std::strchr(b, '.');
    if (!d) return false;
    ++d;
    int z = 0;
    while (d[z] == '0') ++z;
    if (d[z] == '\0') return false;  // below the sixth decimal
    out.digits.assign(1, d[z]);
    out.decimals = z + 1;
    if (d[z + 1] != '\0' && d[z + 1] != '0') {
        out.digits += d[z + 1];
        out.decimals = z + 2;
    }
    return true;
}

std::string cell_value(float v, float s, bool angle)
{
    char b[64];
    SuText su;
    if (su_text(s, su)) {
        std::snprintf(b, sizeof b, "%.*f(%s)", su.decimals, static_cast<double>(v), su.digits.c_str());
    } else if (angle && near(v, 90.0)) {
        std::snprintf(b, sizeof b, "90");
    } else if (angle && near(v, 120.0)) {
        std::snprintf(b, sizeof b, "120");
    } else {
        std::snprintf(b, sizeof b, "%8.5f", static_cast<double>(v));
    }
    const char *p = b;
    while (*p == ' ') ++p;
    return p;
}

std::string coordinate_text(float v, float s)
{
    char b[64];
    SuText su;
    if (su_text(s, su)) {
        std::snprintf(b, sizeof b, "%.*f(%s) ", su.decimals, static_cast<double>(v), su.digits.c_str());
        std::string t = b;
        if (t.size() < 13) t.append(13 - t.size(), ' ');
        return t;
    }
    if (near(v, 0.0)) return " 0           ";
    std::snprintf(b, sizeof b, "%8.5f     ", static_cast<double>(v));
    return b;
}

// Half the last decimal of the translations a scene file stores ("%8.5f"),
// and the rounding of the 32-bit float that holds them.
constexpr double kScenePrecision = 0.5e-5 + 1.2e-7;

// A translation component in [0, 1) as text: within a scene's precision of
// a multiple of 1/24 (every translation of the space-group tables is one)
// the reduced fraction (2/3 for 0.66667), else its decimals (0.123457).
// Empty for a whole number.
std::string translation_text(double t)
{
    const double n = std::floor(t * 24.0 + 0.5);
    if (std::fabs(n / 24.0 - t) <= kScenePrecision) {
        const int a = static_cast<int>(n) % 24;
        if (a == 0) return std::string();
        const int g = std::gcd(a, 24);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d/%d", a / g, 24 / g);
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string expression(const int coef[3], double t)
{
    static const char axis[3] = {'x', 'y', 'z'};
    std::string e;
    for (int j = 0; j < 3; ++j) {
        if (coef[j] == 1) {
            e += '+';
            e += axis[j];
        } else if (coef[j] == -1) {
            e += '-';
            e += axis[j];
        } else if (coef[j] != 0) {
            char b[16];
            std::snprintf(b, sizeof b, "%+d%c", coef[j], axis[j]);
            e += b;
        }
    }
    const std::string tt = t > 0.0 ? translation_text(t) : std::string();
    if (!tt.empty()) e += "+" + tt;
    if (!e.empty() && e[0] == '+') e.erase(0, 1);
    if (e.empty()) e = "0";
    return e;
}

bool is_rhombohedral_group(int g)
{
    return g == 146 || g == 148 || g == 155 || g == 160 || g == 161 || g == 166 || g == 167;
}

// Symbol of the current group and setting, as the summary names it (the
// axis setting's own symbol for an orthorhombic group), with ":2" for the
// second origin choice.
std::string symbol_text()
{
    char name[32];
    setting_symbol(name, sizeof name);
    const char *p = name;
    while (*p == ' ') ++p;
    std::string sym = p;
    while (!sym.empty() && (sym.back() == ' ' || sym.back() == '\n' || sym.back() == '\r')) sym.pop_back();
    const int g = cCellX.SGnum, s = cCellX.SGset;
    const bool origin2 = (g >= 16 && g <= 74) ? s >= 7 : (g >= 75 && !is_rhombohedral_group(g) && s == 2);
    if (origin2) sym += " :2";
    return sym;
}

// The title as a CIF value: quoted with ' or ", or a text field when it holds
// both kinds of quote.
std::string quoted_title()
{
    std::string t(Title, strnlen(Title, sizeof Title));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    std::size_t b = t.find_first_not_of(' ');
    t = b == std::string::npos ? std::string() : t.substr(b);
    for (char &c : t)
        if (c == '\n' || c == '\r') c = ' ';
    if (t.find('\'') == std::string::npos) return "'" + t + "'";
    if (t.find('"') == std::string::npos) return "\"" + t + "\"";
    return "\n;\n" + t + "\n;";
}

}  // namespace

int exportCIFfile(char *path)
{
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    calc_param_for_therm();
    const int axis = export_axis_setting();
    const char U = use_iso == 1 ? 'U' : 'B';

    w.put("#======================================================================\n\n");
    w.put("# CRYSTAL DATA\n\n");
    w.put("#----------------------------------------------------------------------\n\n");
    w.put("data_TOKA_phase_1\n\n\n");
    w.out("_pd_phase_name%26c%s\n", ' ', quoted_title().c_str());
    w.out("_cell_length_a%25c%s\n", ' ', cell_value(cCellX.a, cCellX.sa, false).c_str());
    w.out("_cell_length_b%25c%s\n", ' ', cell_value(cCellX.b, cCellX.sb, false).c_str());
    w.out("_cell_length_c%25c%s\n", ' ', cell_value(cCellX.c, cCellX.sc, false).c_str());
    w.out("_cell_angle_alpha%22c%s\n", ' ', cell_value(cCellX.alpha, cCellX.salpha, true).c_str());
    w.out("_cell_angle_beta%23c%s\n", ' ', cell_value(cCellX.beta, cCellX.sbeta, true).c_str());
    w.out("_cell_angle_gamma%22c%s\n", ' ', cell_value(cCellX.gamma, cCellX.sgamma, true).c_str());
    w.out("_symmetry_space_group_name_H-M%9c'%s'\n", ' ', symbol_text().c_str());
    w.out("_symmetry_Int_Tables_number%12c%i\n", ' ', cCellX.SGnum);

    w.put("\nloop_\n_symmetry_equiv_pos_site_id\n_symmetry_equiv_pos_as_xyz\n");
    const int np = nPos < 0 ? 0 : (nPos > MAX_SYMM_POS ? MAX_SYMM_POS : nPos);
    for (int i = 0; i < np; ++i) {
        int R[3][3];
        double t[3];
        if (axis != 0) {
            operation_in_setting(i, axis, R, t);
        } else {
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) R[a][b] = sPos[i].r[3 * b + a];
                t[a] = sPos[i].t[a];
            }
        }
        w.out("%6i   %s,%s,%s\n", i + 1, expression(R[0], t[0]).c_str(), expression(R[1], t[1]).c_str(),
              expression(R[2], t[2]).c_str());
    }

    w.put("\nloop_\n   _atom_site_label\n   _atom_site_occupancy\n   _atom_site_fract_x\n"
          "   _atom_site_fract_y\n   _atom_site_fract_z\n   _atom_site_thermal_displace_type\n");
    w.put(use_iso == 1 ? "   _atom_site_U_iso_or_equiv\n" : "   _atom_site_B_iso_or_equiv\n");
    w.put("   _atom_site_type_symbol\n");
    const int na = nAtom < 0 ? 0 : (nAtom > MAX_ATOMS_IN_ASYMM ? MAX_ATOMS_IN_ASYMM : nAtom);
    int n_aniso = 0;
    for (int i = 0; i < na; ++i) {
        const atomtypetag &at = lAtom[i];
        w.out("   %-9.*s", static_cast<int>(strnlen(at.label, sizeof at.label)), at.label);
        if (std::fabs(at.occ - 1.0) < kEps)
            w.put("1.0   ");
        else
            w.out("%5.3f ", static_cast<double>(at.occ));
        w.put(coordinate_text(at.x, at.sx).c_str());
        w.put(coordinate_text(at.y, at.sy).c_str());
        w.put(coordinate_text(at.z, at.sz).c_str());
        const bool own_tensor = export_mode == 2 && !aniso_is_derived(i);
        if (own_tensor) ++n_aniso;
        const bool missing = export_mode == 2 ? std::fabs(at.Biso) < kEps : !(at.Biso > 0.0f);
        if (missing)
            w.out("%c%s  ?", U, own_tensor ? "ani" : "iso");
        else
            w.out("%c%s %6.3f", U, own_tensor ? "ani" : "iso", static_cast<double>(at.Biso));
        w.out("  %.*s\n", static_cast<int>(strnlen(at.element, sizeof at.element)), at.element);
    }

    if (n_aniso > 0) {
        w.put("\nloop_\n   _atom_site_aniso_label\n   _atom_site_aniso_U_11\n   _atom_site_aniso_U_22\n"
              "   _atom_site_aniso_U_33\n   _atom_site_aniso_U_12\n   _atom_site_aniso_U_13\n"
              "   _atom_site_aniso_U_23\n");
        for (int i = 0; i < na; ++i) {
            if (aniso_is_derived(i)) continue;
            double u[6];
            aniso_as_u(i, u);
            w.out("   %.*s\t%8.5f %8.5f %8.5f %8.5f %8.5f %8.5f\n",
                  static_cast<int>(strnlen(lAtom[i].label, sizeof lAtom[i].label)), lAtom[i].label, u[0], u[1],
                  u[2], u[3], u[4], u[5]);
        }
    }
    return w.commit();
}
