// Readers of the formats that this build does not read yet. Each says so and
// fails; a format's stub goes when its reader is added.
#include <cstdio>

#include "format_table.h"
#include "reader_helpers.h"

namespace {
int not_available(const char *format)
{
    std::printf("Reading %s files is not available in this version\n", format);
    return -1;
}
}  // namespace

int readChem3Dfile(char *) { return not_available("Chem3D"); }
int readFDATfile(char *) { return not_available("FDAT/CSD"); }
int readGAM_MMPfile(char *) { return not_available("GAMESS input"); }
int readCUBEfile(char *) { return not_available("Gaussian cube"); }
int readMDLfile(char *) { return not_available("MDL molfile"); }
int readMINCRfile(char *) { return not_available("MINCRYST"); }
int readMOLDAfile(char *) { return not_available("MOLDA"); }
int readPDBfile(char *) { return not_available("PDB"); }
int readXYZfile(char *) { return not_available("XMol xyz"); }
