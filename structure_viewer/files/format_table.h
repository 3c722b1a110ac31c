// The structure-file formats TOKA reads, their detection by extension and
// the read dispatch into the model records.
#pragma once

constexpr int NUM_INPUT_FORMATS = 23;

// One input format: its number is the Open filter row, the readdata case and
// the result of check_format kind 0.
struct FormatInfo {
    int number;
    const char *name;
    const char *extensions[4];   // substring forms tried in this order
    bool molecule;               // the reader fills the displayed atoms itself
    int bonds_type;              // bond style readdata sets before the reader
    int radii_type;              // radius set readdata sets before the reader
};

extern const FormatInfo input_formats[NUM_INPUT_FORMATS];

// Format number of a file name by its extension. kind 0: input format 0..22;
// kind 1, sub 1: export type 0..3; kind 1, sub 2: picture type 0..8; kind 1,
// sub 0: 0 for any name. -1 when nothing matches (with a console note when
// the name has an extension).
int check_format(char *name, int kind, int sub);

// Reads a structure file of format `type` into the model records.
// 0 read; -2 read with a notice (ICSD: standard setting of the group
// number); -1 failed. A failed read leaves an empty, consistent model.
int readdata(int type, char *path, int phase);

// True when path names a regular file or nothing that exists (the opener
// reports a missing file); otherwise prints "The file (PATH) could not be
// read: it is a folder" (a named pipe, a device) and returns false. The
// name is only looked up, never opened.
bool regular_file_or_report(const char *path);

// The same for a file a reader opens beside its input (a GAMESS input's
// grid file): when it passes and the file is there, it is noted as a
// companion of the structure read, in `role`, so that no output replaces it.
bool companion_file_or_report(const char *path, const char *role);

// Leaves out every atom whose symbol names no element (names_element: a
// dummy atom Du, a residual peak Q, the points X of an XSF vector field),
// which marks a place and is no atom of the structure, with one console
// line for each such symbol: the number of its atoms and, where the reader
// noted it, the file's line of the first. With `neighbours` the displayed
// atoms m[0 .. nAtom) hold the reader's connection lists, which lose the
// atoms left out and name the others by their new places. An atom without
// a symbol is kept (the read refuses it). Returns the number left out.
int leave_out_atoms_naming_no_element(const char *path, bool neighbours);

// The readers, one per format (0 is the scene file).
int readTOKAfile(char *path);
int readAMCfile(char *path);
int readChem3Dfile(char *path);
int readCIFfile(char *path, int phase);
int readCMfile(char *path);
int readCRYfile(char *path);
int readCSSRfile(char *path);
int readFDATfile(char *path);
int readGAM_MMPfile(char *path);
int readCUBEfile(char *path);
int readICSDfile(char *path);
int readMDLfile(char *path);
int readMINCRfile(char *path);
int readMOLDAfile(char *path);
int readPDBfile(char *path);
int readINSfile(char *path, int phase);
int readVASPfile(char *path);
int readWIENfile(char *path);
int readXSFfile(char *path);
int readXYZfile(char *path);
int readWIEN_ASSEfile(char *path);
int readSCATfile(char *path);
int readMXDfile(char *path);
