// Symmetry-equivalent reflections: multiplicity and epsilon factor.
#include "pero.h"

namespace {

// Number of distinct images h R (and -h R with the inversion) of h k l
// under the rotations in symop.
int orbit_size(int h, int k, int l, bool with_inversion)
{
    int seen[96][3];
    int m = 0;
    for (int pass = 0; pass < (with_inversion ? 2 : 1); ++pass)
        for (int s = 0; s < symop.NSYM; ++s) {
            const auto& R = symop.IROT[s];
            // The row vector (h k l) times R.
            int e[3];
            for (int j = 0; j < 3; ++j)
                e[j] = h * R[0][j] + k * R[1][j] + l * R[2][j];
            if (pass == 1)
                e[0] = -e[0], e[1] = -e[1], e[2] = -e[2];
            bool known = false;
            for (int q = 0; q < m && !known; ++q)
                known = seen[q][0] == e[0] && seen[q][1] == e[1] && seen[q][2] == e[2];
            if (!known && m < 96) {
                seen[m][0] = e[0], seen[m][1] = e[1], seen[m][2] = e[2];
                ++m;
            }
        }
    return m < 1 ? 1 : m;
}

}  // namespace

void mkeqv(int n, int h, int k, int l)
{
    // A powder line holds h and -h whatever the crystal's group: the
    // multiplicity is that of the Laue group. The epsilon factor, which the
    // Wilson statistics need, is the crystal's own: its point group's order
    // over its own orbit.
    const int laue = orbit_size(h, k, l, true);
    const int own = orbit_size(h, k, l, symop.NCEN == 1);
    param::neqv[n] = laue;
    param::ieps[n] = ((symop.NCEN + 1) * symop.NSYM) / own;
    if (check.INTKIND == 1)
        param::f2o[n] = param::f2o[n] / static_cast<float>(laue);
}
