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

int readAMCfile(char *) { return not_available("AMSCD"); }
int readChem3Dfile(char *) { return not_available("Chem3D"); }
int readCMfile(char *) { return not_available("CrystalMaker text"); }
int readCRYfile(char *) { return not_available("CRYSTIN"); }
int readCSSRfile(char *) { return not_available("CSSR"); }
int readFDATfile(char *) { return not_available("FDAT/CSD"); }
int readGAM_MMPfile(char *) { return not_available("GAMESS input"); }
int readCUBEfile(char *) { return not_available("Gaussian cube"); }
int readICSDfile(char *) { return not_available("ICSD"); }
int readMDLfile(char *) { return not_available("MDL molfile"); }
int readMINCRfile(char *) { return not_available("MINCRYST"); }
int readMOLDAfile(char *) { return not_available("MOLDA"); }
int readPDBfile(char *) { return not_available("PDB"); }
int readINSfile(char *, int) { return not_available("HOLMAR instruction"); }
int readVASPfile(char *) { return not_available("VASP"); }
int readWIENfile(char *) { return not_available("WIEN2k struct"); }
int readXYZfile(char *) { return not_available("XMol xyz"); }
int readWIEN_ASSEfile(char *) { return not_available("WIEN2k asse"); }
int readSCATfile(char *) { return not_available("SCAT f01"); }
int readMXDfile(char *) { return not_available("MXDORTO"); }
int get_space_group_for_AMC(char *) { return -1; }
