// Export dispatch and the helpers that the CIF, PDB, HOLMAR and xyz writers
// share (axis settings of orthorhombic groups, displacement units).
#include "export_data.h"

#include <cmath>

#include "model_globals.h"
#include "space_groups.h"
#include "thermal_params.h"

int export_data(int type, char *path)
{
    switch (type) {
    case 0: return exportCIFfile(path);
    case 1: return exportPDBfile(path);
    case 2: return exportHOLMARfile(path);
    case 3: return exportXYZfile(path);
    default: return type;
    }
}

int export_axis_setting() { return orthorhombic_axis_setting(cCellX.SGnum, cCellX.SGset); }

void operation_in_setting(int op, int k, int R[3][3], double t[3])
{
    const symmpostag o = operation_in_axis_setting(sPos[op], k);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) R[i][j] = o.r[3 * j + i];
        t[i] = o.t[i];
    }
}

namespace {
constexpr double kTiny = 1.1920928955078125e-07;
}

void aniso_as_u(int i, double u[6])
{
    const atomtypetag &at = lAtom[i];
    for (int c = 0; c < 6; ++c) {
        if (Btype == 0) {
            u[c] = at.aniso[c];
        } else {
            const double f = kExportTwoPi2 * TR[c];
            u[c] = std::fabs(f) > 0.0 ? at.aniso[c] / f : 0.0;
        }
    }
}

void aniso_as_beta(int i, double beta[6])
{
    const atomtypetag &at = lAtom[i];
    for (int c = 0; c < 6; ++c)
        beta[c] = Btype == 0 ? kExportTwoPi2 * TR[c] * at.aniso[c] : at.aniso[c];
}

double iso_as_u_value(int i)
{
    const double v = lAtom[i].Biso;
    return use_iso == 1 ? v : v / static_cast<double>(kExportEightPi2);
}

bool aniso_is_derived(int i)
{
    const atomtypetag &at = lAtom[i];
    bool all_zero = true;
    for (int c = 0; c < 6; ++c) all_zero = all_zero && std::fabs(at.aniso[c]) < kTiny;
    if (all_zero) return true;
    if (at.aniso_origin == ANISO_GIVEN) return false;
    if (at.aniso_origin == ANISO_DERIVED) return true;
    // Origin not known: a tensor that is the image of the isotropic value
    // counts as derived.
    if (std::fabs(at.Biso) < kTiny) return false;
    float t[6];
    tensor_from_u(iso_as_u_value(i), Btype, t);
    // Compared on the scale of the whole tensor, so that a term the image
    // has as zero may carry the rounding of a tensor carried to other axes.
    double scale = 0.0;
    for (int c = 0; c < 6; ++c) scale = std::fmax(scale, std::fmax(std::fabs(t[c]), std::fabs(at.aniso[c])));
    for (int c = 0; c < 6; ++c)
        if (std::fabs(t[c] - at.aniso[c]) > 1e-5 * scale + 1e-12) return false;
    return true;
}
