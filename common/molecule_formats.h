// The formats whose structures are molecules, not periodic cells: TOKA's
// readers of them (Chem3D, MDL molfile, MOLDA, PDB, SCAT, and a cube whose
// grid is a molecule's box) build the molecule themselves, and a scene file
// records the format on its MOLEC line. Both viewers show such a structure's
// atoms each once, where the file puts them, never folded into the cell nor
// repeated on its faces.
#pragma once

inline bool is_molecule_format(int id) { return id == 2 || id == 14 || id == 11 || id == 13 || id == 21; }
