// Symmetry operations from operator texts, inversion images and lattice
// centring.
#include "symmetry_ops.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model_globals.h"
#include "space_groups.h"

int symm_parse_errors = 0;

namespace {

void report_operation_limit(int wanted)
{
    std::printf("======================================================\n");
    std::printf("Number of Symmetry Operations out of range\n nPos=%i\n MAX_SYMM_POS=%i\n", wanted,
                MAX_SYMM_POS);
    std::printf("======================================================\n");
    std::fflush(stdout);
}

// Reads an unsigned decimal number (digits with an optional point) at p.
bool read_number(const char *&p, double &value)
{
    const char *start = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    // Refuses an empty number and a lone point, while "5." and ".5" both pass.
    if (p == start || (p == start + 1 && *start == '.')) return false;
    value = std::strtod(start, nullptr);
    return true;
}

int variable_index(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    default: return -1;
    }
}

void skip_blanks(const char *&p)
{
    while (*p == ' ' || *p == '\t') ++p;
}

}  // namespace

// Reads the text term by term: a sign, a number or fraction, and a variable, with at least one of
// the last two. Repeated terms add up, so x+x gives coefficient 2. Sums are kept in c and t and
// copied out only after the whole text was read, which leaves the outputs zero on failure. "1/2-x"
// gives coefficients -1, 0, 0 and translation 0.5.
bool parse_xyz_component(const char *text, int coef[3], float *translation)
{
    coef[0] = coef[1] = coef[2] = 0;
    *translation = 0.0f;
    int c[3] = {0, 0, 0};
    double t = 0.0;
    const char *p = text;
    skip_blanks(p);
    if (!*p) return false;
    bool first = true;
    while (*p) {
        int sign = 1;
        if (*p == '+' || *p == '-') {
            sign = (*p == '-') ? -1 : 1;
            ++p;
            skip_blanks(p);
        } else if (!first) {
            // Only the first term may come without a sign, so "x y" is refused.
            return false;
        }
        first = false;
        double value = 0.0;
        bool has_number = read_number(p, value);
        if (has_number && *p == '/') {
            ++p;
            double den = 0.0;
            if (!read_number(p, den) || den == 0.0) return false;
            value /= den;
        }
        skip_blanks(p);
        if (has_number && *p == '*') {
            ++p;
            skip_blanks(p);
            // A '*' must lead to a variable: "2*x" passes, "2*3" does not.
            if (variable_index(*p) < 0) return false;
        }
        int v = variable_index(*p);
        if (v >= 0) {
            double k = has_number ? value : 1.0;
            if (k != std::floor(k)) return false;  // the rotation holds whole numbers only
            c[v] += sign * static_cast<int>(k);
            ++p;
        } else if (has_number) {
            t += sign * value;
        } else {
            return false;
        }
        skip_blanks(p);
    }
    // Wraps modulo 1: -0.25 has floor -1 and becomes 0.75. A tiny negative sum can round to
    // exactly 1.0 here, which the next line turns into 0.
    t -= std::floor(t);
    if (t >= 1.0) t = 0.0;
    for (int k = 0; k < 3; ++k) coef[k] = c[k];
    *translation = static_cast<float>(t);
    return true;
}

void XYZ_to_Matrix(int flag)
{
    symm_parse_errors = 0;
    if (nPos < 0) nPos = 0;
    if (nPos > MAX_SYMM_POS) nPos = MAX_SYMM_POS;
    for (int i = 0; i < nPos; ++i) {
        symmpostag &s = sPos[i];
        for (int &r : s.r) r = 0;
        for (float &t : s.t) t = 0.0f;
        for (int k = 0; k < 3; ++k) {
            int coef[3];
            float t = 0.0f;
            if (!parse_xyz_component(sOperation[i][k], coef, &t)) {
                ++symm_parse_errors;
                std::printf("The symmetry operator component (%s) was not recognised\n", sOperation[i][k]);
                std::fflush(stdout);
                // The row was zeroed above, so a bad component leaves zeros while the others are
                // still read.
                continue;
            }
            // Component k of the operator fills the elements k, k + 3 and k + 6, one for each
            // variable. A first component of -y (v = 1, k = 0) puts -1 into r[3].
            for (int v = 0; v < 3; ++v) s.r[3 * v + k] = coef[v];
            s.t[k] = t;
        }
    }
    if (flag != 1) return;
    const int n = nPos;
    // Tested before anything is appended, so a refusal changes neither nPos nor the rows.
    if (2 * n > MAX_SYMM_POS) {
        report_operation_limit(2 * n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        symmpostag &inv = sPos[n + i];
        for (int e = 0; e < 9; ++e) inv.r[e] = -sPos[i].r[e];
        for (int k = 0; k < 3; ++k) {
            float t = sPos[i].t[k];
            // The negated translation modulo 1: 0.25 becomes 0.75. Zero is kept apart because 1 -
            // 0 would give a full cell shift.
            inv.t[k] = (std::fabs(t) >= FLT_EPSILON) ? 1.0f - t : t;
        }
    }
    nPos = 2 * n;
}

// Appends whole blocks: block b repeats the first n rows shifted by vec[b - 1]. With F and n = 4,
// rows 0 to 3 are the originals, rows 4 to 15 the copies, and nPos becomes 16. Inversion images
// must already be in sPos, or they get no centring copies. A second call on the same rows would
// add the copies again.
void Check_Lattice_Type()
{
    static const float half = 0.5f, third = 0.33333334f, two_thirds = 0.6666667f;
    static const float A[1][3] = {{0, half, half}};
    static const float B[1][3] = {{half, 0, half}};
    static const float C[1][3] = {{half, half, 0}};
    static const float I[1][3] = {{half, half, half}};
    static const float F[3][3] = {{0, half, half}, {half, 0, half}, {half, half, 0}};
    static const float R[2][3] = {{two_thirds, third, third}, {third, two_thirds, two_thirds}};

    if (nPos < 0) nPos = 0;
    if (nPos > MAX_SYMM_POS) nPos = MAX_SYMM_POS;
    const float(*vec)[3] = nullptr;
    int copies = 0;
    switch (cCellX.lattice) {
    case 'A': vec = A; copies = 1; break;
    case 'B': vec = B; copies = 1; break;
    case 'C': vec = C; copies = 1; break;
    case 'I': vec = I; copies = 1; break;
    case 'F': vec = F; copies = 3; break;
    case 'R':
        // The two extra lattice points belong to the hexagonal axes. On rhombohedral axes the R
        // cell is primitive and needs no copies.
        if (std::fabs(cCellX.gamma - 120.0f) < FLT_EPSILON) {
            vec = R;
            copies = 2;
        }
        break;
    default: break;
    }
    const int n = nPos;
    if (copies > 0 && n > 0) {
        if ((copies + 1) * n > MAX_SYMM_POS) {
            report_operation_limit((copies + 1) * n);
        } else {
            for (int b = 1; b <= copies; ++b) {
                for (int i = 0; i < n; ++i) {
                    symmpostag &s = sPos[b * n + i];
                    s = sPos[i];
                    for (int k = 0; k < 3; ++k)
                        if (vec[b - 1][k] != 0.0f) s.t[k] = sPos[i].t[k] + vec[b - 1][k];
                }
            }
            nPos = (copies + 1) * n;
        }
    }
    // One subtraction is enough, since two translations below 1 add up to less than 2: 0.75 + 0.5
    // = 1.25 becomes 0.25. The limit lies just under 1 to catch sums of thirds that rounding left
    // short of it.
    for (int i = 0; i < nPos; ++i)
        for (float &t : sPos[i].t)
            if (t > 0.999999f) t -= 1.0f;
}

// The order matters: the lookup supplies the operator texts and the inversion flag, the parser
// builds the rows and their images, and the centring then copies them all.
void update_symmetry()
{
    nPos = 0;
    int flag = get_group_name_and_XYZ();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
}
