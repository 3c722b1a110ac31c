// TOKA's scene file (extension "tko"): one structure with everything set up
// to show it. The density viewer reads the same files for its model overlay,
// so the block layout is fixed.
#pragma once

// Longest texts the scene file fills; longer ones are cut with a console
// block that names the limit.
constexpr int MAX_TITLE_LENGTH = 69;         // Title
constexpr int MAX_SYMBOL_LENGTH = 19;        // space-group symbol
constexpr int MAX_SYMBOL_PART_LENGTH = 7;    // each blank-separated part of it
constexpr int MAX_LABEL_LENGTH = 7;          // atom label
constexpr int MAX_ELEMENT_LENGTH = 3;        // element symbol of atoms and atom types
constexpr int MAX_BOND_A1_LENGTH = 2;        // first element of a bond specification
constexpr int MAX_BOND_A2_LENGTH = 4;        // second element of a bond specification

// Reads every block; of VECTA only its numbers, for their range (the
// rebuild reads the spin vectors after the crystal is built). Called by
// readdata after the reset of the model and the scene settings. 0 read; -1 a
// table limit was exceeded (the caller resets the model).
int readTOKAfile(char *path);

// Writes the scene file of the current model and scene settings. Beside the
// blocks of the fixed layout it writes two whose rows hold numbers only, so
// that a reader passing over the lines it does not know skips them: THERO
// after THERM (per atom its number and where its tensor came from: 1 given,
// 2 derived from the isotropic value) and, for a molecule, MOLEC FORMAT
// BONDS (the molecule format; when BONDS is 1, the neighbour pairs of its
// file's bonds, atom numbers from 1, up to a pair of zeros). The file is
// written beside `path` under a temporary name and renamed over `path` only
// when every write succeeded, so a failure leaves any earlier file intact.
// 0 written; -1 failed (reported on the console).
int save_data(char *path);
