/*
 * Determinant, product, inverse and transpose of small row-major matrices. Sums are formed in long
 * double and rounded when stored or returned; the inverse uses DM for its divisor.
 */
#include "matrix3.h"

namespace {
inline long double at(const matrtag &a, int r, int k) { return a.m[3 * r + k]; }
}

double DM(matrtag m)
{
    const long double d = at(m, 0, 0) * (at(m, 1, 1) * at(m, 2, 2) - at(m, 1, 2) * at(m, 2, 1)) -
                          at(m, 0, 1) * (at(m, 2, 2) * at(m, 1, 0) - at(m, 1, 2) * at(m, 2, 0)) +
                          at(m, 0, 2) * (at(m, 2, 1) * at(m, 1, 0) - at(m, 1, 1) * at(m, 2, 0));
    return static_cast<double>(d);
}

matrtag MM(matrtag a, matrtag b)
{
    matrtag c;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c.m[3 * r + k] = static_cast<float>(at(a, r, 0) * at(b, 0, k) + at(a, r, 1) * at(b, 1, k) +
                                                at(a, r, 2) * at(b, 2, k));
    return c;
}

matrtag RM(matrtag m)
{
    // Cofactors, each rounded to single precision.
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            // For r = 0, k = 1 the indices are r0 = 1, r1 = 2, k0 = 2, k1 = 0, giving m12 * m20 -
            // m10 * m22, which is already the negated minor.
            const int r0 = (r + 1) % 3, r1 = (r + 2) % 3;
            const int k0 = (k + 1) % 3, k1 = (k + 2) % 3;
            // Cyclic minors carry the (-1)^(r+k) sign by themselves.
            cof[r][k] = static_cast<float>(at(m, r0, k0) * at(m, r1, k1) - at(m, r0, k1) * at(m, r1, k0));
        }
    // The matrix must not be singular, since a zero determinant leaves no finite factor here.
    const double f = 1.0 / DM(m);
    matrtag inv;
    // Reading cof[k][r] transposes the cofactors into the adjugate.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) inv.m[3 * r + k] = static_cast<float>(f * cof[k][r]);
    return inv;
}

matrtag TM(matrtag m)
{
    matrtag t;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) t.m[3 * r + k] = m.m[3 * k + r];
    return t;
}
