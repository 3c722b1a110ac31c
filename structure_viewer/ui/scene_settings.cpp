// Scene settings and their reset before every read.
#include "scene_settings.h"

#include <cstdio>
#include <cstring>

#include "model_globals.h"
#include "shell_services.h"

// The counts drop to zero but the arrays they count are not cleared here, so old entries stay in
// memory.
void init_data_settings1()
{
    Title[0] = '\0';
    std::snprintf(cCellX.SGname, sizeof cCellX.SGname, "%s", "P 1");
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    cCellX.lattice = 'P';
    origID = 0;
    radii_type = 0;
    nAtom = nBonds = nPoly = num_Spin = nPos = tAtom = bond_sNum = 0;
    Btype = use_aniso = use_iso = 0;
    // Bounds are stored in pairs, one per axis: k = 1 sets range[2] = 0 and range[3] = 1.
    for (int k = 0; k < 3; ++k) {
        range[2 * k] = 0.f;
        range[2 * k + 1] = 1.f;
    }
    CSSR_ID = 0;
    export_mode = 0;
    MODL = 1;
    hydrogen_bonds_id = 0;
    spin_H = 1.f;
    spin_RGB[0] = spin_RGB[1] = spin_RGB[2] = 0.8f;
}
