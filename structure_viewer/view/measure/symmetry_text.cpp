// Symmetry operations in the structure's axis setting and their text form.
#include "symmetry_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model_globals.h"

namespace {

// Applies a stored symmetry operation to fractional coordinates and writes it as text. Both
// make_symmetry and get_symmetry_string fetch the operation through symmetry_in_setting, so the
// printed operation is the one that moves the atom. That function reads sPos and cCellX anew on
// every call, so a change of setting takes effect without further preparation.
constexpr double EPS = 1.1920928955078125e-07;  // 2^-23

// Axis permutation of orthorhombic setting k: p_standard = S p.
const int kSetting[7][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // 2: (y, x, -z)
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},    // 3: (y, z, x)
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // 4: (z, y, -x)
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // 5: (z, x, y)
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // 6: (x, z, -y)
};

// Returns a row of kSetting. Groups outside 16 to 74 and settings outside the two ranges get row
// 1, the identity; setting 9 gets row 3.
int axis_setting_of_cell()
{
    const int g = cCellX.SGnum, s = cCellX.SGset;
    if (g < 16 || g > 74) return 1;
    if (s >= 2 && s <= 6) return s;
    if (s >= 8 && s <= 12) return s - 6;
    return 1;
}

}  // namespace

void symmetry_in_setting(int op, int R[3][3], float t[3])
{
    if (op < 0 || op >= nPos || op >= MAX_SYMM_POS) {  // no operation: the identity
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) R[i][j] = i == j;
            t[i] = 0.0f;
        }
        return;
    }
    const symmpostag &o = sPos[op];
    int Rs[3][3];
    // o.r holds the matrix column by column, hence the index 3 * j + i for row i.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Rs[i][j] = o.r[3 * j + i];
    // In setting 2 the stored operation -x,y,-z becomes x,-y,-z, and a stored shift of 1/2 along z
    // becomes -1/2 through the -1 in S, which is one way a negative translation arises.
    const int(&S)[3][3] = kSetting[axis_setting_of_cell()];
    // R' = S^T Rs S (S is a signed permutation, S^-1 = S^T), t' = S^T t.
    for (int i = 0; i < 3; ++i) {
        double ti = 0.0;
        for (int j = 0; j < 3; ++j) {
            int v = 0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) v += S[a][i] * Rs[a][b] * S[b][j];
            R[i][j] = v;
            ti += S[j][i] * double(o.t[j]);
        }
        t[i] = float(ti);
    }
}

// The result is not wrapped into the cell, so images outside 0 to 1 keep their place.
vectorftag make_symmetry(int op, int *trans, vectorftag xyz)
{
    int R[3][3];
    float t[3];
    symmetry_in_setting(op, R, t);
    const double p[3] = {xyz.x, xyz.y, xyz.z};
    float o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = float(R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2] + t[i] + trans[i]);
    return vectorftag{o[0], o[1], o[2]};
}

void get_symmetry_string(int op, char *text)
{
    int R[3][3];
    float t[3];
    symmetry_in_setting(op, R, t);
    static const struct {
        double v;
        const char *text;
    } fractions[] = {
        {0.25, "1/4"},     {0.5, "1/2"},      {0.75, "3/4"},     {0.333333, "1/3"},
        {0.666666, "2/3"}, {0.166666, "1/6"}, {0.833333, "5/6"}, {0.083333, "1/12"},
        {0.416666, "5/12"}, {0.583333, "7/12"}, {0.916666, "11/12"},
    };
    static const char *names[3][2] = {{"-x", "x"}, {"-y", "y"}, {"-z", "z"}};
    std::string out;
    for (int i = 0; i < 3; ++i) {
        bool written = false;
        for (int j = 0; j < 3; ++j) {
            if (R[i][j] == -1) {
                out += names[j][0];
                written = true;
            } else if (R[i][j] == 1) {
                // The negative names bring their own sign, so a plus is needed just before a
                // positive later term: x-y, but -x+y.
                if (written) out += '+';
                out += names[j][1];
                written = true;
            }
        }
        double ti = t[i];
        if (ti < 0.0) ti -= std::floor(ti);  // -1/2 is written as +1/2
        if (std::fabs(ti) >= EPS) {
            out += '+';
            if (std::fabs(ti - 1.0) < EPS) {
                out += '1';
            } else {
                // The tolerance of 0.0001 lets a float 1/3 match 0.333333; a shift that is not in
                // the table, such as 0.2, is printed as 0.200.
                const char *f = nullptr;
                for (const auto &fr : fractions)
                    if (std::fabs(ti - fr.v) <= 0.0001) {
                        f = fr.text;
                        break;
                    }
                char num[32];
                if (!f) {
                    std::snprintf(num, sizeof num, "%5.3f", ti);
                    f = num;
                }
                out += f;
            }
        }
        if (i < 2) out += ',';
    }
    // text must hold a terminated string on entry, empty or not; the operation is added behind it
    // and cut to fit SYMMETRY_TEXT_SIZE.
    const size_t used = std::strlen(text);
    if (used + 1 < size_t(SYMMETRY_TEXT_SIZE))
        std::snprintf(text + used, size_t(SYMMETRY_TEXT_SIZE) - used, "%s", out.c_str());
}
