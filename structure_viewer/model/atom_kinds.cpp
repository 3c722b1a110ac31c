// Atom kinds and the element table.
#include "atom_kinds.h"

#include <cstdio>

#include "data_files.h"
#include "model_globals.h"

void loadDefPar()
{
    FILE *f = open_data_file("elements.ini");
    for (int i = 0; i < NUM_ELEMENTS; ++i) {
        elementtag &e = dPar[i];
        if (std::fscanf(f, "%i %3s %f %f %f %f %f %f", &e.Z, e.symbol, &e.R_atomic, &e.R_vdw, &e.R_ionic,
                        &e.color[0], &e.color[1], &e.color[2]) != 8)
            break;
    }
    std::fclose(f);
}
