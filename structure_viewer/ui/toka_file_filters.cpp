// TOKA's filter tables and the label checks that turn the filter current at
// confirmation into a file type.
#include "toka_file_filters.h"

#include <cstring>

#include "format_table.h"
#include "image_format.h"

// The tables give the file choosers their rows, and the two check functions go the other way, from
// the label of the chosen row to a type number. Both directions share one numbering: row 3 of
// openFilter1 is CIF, and the key .cif in check_open_filter gives 3. A new row therefore needs its
// count and its key changed with it, and a moved row its key. When no key settles the type,
// check_format is asked with the path, except for the scene file.
selkoFilter openFilter1[] = {
    {"TOKA(*.tko)", "*.tko", "image/tko"},
    {"AMSCD (*.amc)", "*.amc*", "image/amc"},
    {"Chem3D (*.cc1; *.cc2)", "*.cc*", "image/cc"},
    {"CIF (*.cif)", "*.cif", "image/cif"},
    {"CrystalMaker text file (*.cmt)", "*.cmt*", "image/cmt"},
    {"CRYSTIN (*.cry)", "*.cry", "image/cry"},
    {"CSSR (*.cssr; *.css)", "*.css*", "image/css"},
    {"FDAT & CSD (*.fdt; *.csd)", "*.[fc][ds][td]", "image/csd"},
    {"GAMESS (*.inp)", "*.inp", "image/inp"},
    {"Gaussian Cube (*.cube; *.cub)", "*.cub*", "image/cub"},
    {"ICSD (*.ics)", "*.ics", "image/ics"},
    {"MDL molfile (*.mol)", "*.mol", "image/mol"},
    {"MINCRYST (*.min)", "*.min", "image/min"},
    {"MOLDA (*.mld)", "*.mld", "image/mld"},
    {"PDB (*.pdb)", "*.pdb", "image/pdb"},
    {"HOLMAR (*.ins)", "*.ins", "image/ins"},
    {"VASP (*.vasp; *.vas)", "*.vas*", "image/vas"},
    {"WIEN2k (*.struct)", "*.struct", "image/struct"},
    {"XCrySDen (*.xsf)", "*.xsf", "image/den"},
    {"XMol xyz (*.xyz)", "*.xyz", "image/xyz"},
    {"asse (*.asse)", "*.asse", "image/asse"},
    {"SCAT f01 (f01)", "f01", "image/f01"},
    {"MXDORTO file07.dat", "file07.dat", "image/dat"},
};
// The row number is not the format number here: this single row is row 0, but its label holds
// .ins, whose key stands for format 15.
selkoFilter openFilter2[] = {{"HOLMAR (*.ins)", "*.ins", "image/ins"}};
selkoFilter saveFilter1[] = {{"TOKA (*.tko)", "*.tko", "image/tko"}};
// The order must match exports[] and the keys in check_save_filter; export_command also branches
// on these numbers, 0 and 2 being the types that may ask for displacement parameters first.
selkoFilter saveFilter2[] = {
    {"CIF (*.cif)", "*.cif", "image/cif"},
    {"PDB (*.pdb)", "*.pdb", "image/pdb"},
    {"HOLMAR (*.ins)", "*.ins", "image/ins"},
    {"XMol xyz (*.xyz)", "*.xyz", "image/xyz"},
};
// Rows 1 and 9 share the pattern *.eps, so a file name cannot tell them apart; only the label
// does.
selkoFilter saveFilter3[] = {
    {"BMP (*.bmp)", "*.bmp", "image/den"},
    {"EPS (*.eps)", "*.eps", "image/den"},
    {"JPEG (*.jpg)", "*.jpg", "image/den"},
    {"JPEG 2000 (*.jp2)", "*.jp2", "image/den"},
    {"PPM (*.ppm)", "*.ppm", "image/den"},
    {"RAW (*.raw)", "*.raw", "image/den"},
    {"RGB (*.rgb)", "*.rgb", "image/den"},
    {"TGA (*.tga)", "*.tga", "image/den"},
    {"TIFF (*.tif)", "*.tif", "image/den"},
    {"EPS [vector data] (*.eps)", "*.eps", "image/eps"},
};
// Counts are kept by hand and must equal the rows above, since a larger one would lead a loop past
// the array. The extern declarations in the header give these constants external linkage.
const int nOpenFilterItems1 = 23, nOpenFilterItems2 = 1;
const int nSaveFilterItems1 = 1, nSaveFilterItems2 = 4, nSaveFilterItems3 = 10;

// Any table number other than 1 gives the 23 structure formats. The pointer is to the shared array
// itself, not to a copy.
selkoFilter *viewer_open_table(int table, int &count)
{
    count = table == 1 ? nOpenFilterItems2 : nOpenFilterItems1;
    return table == 1 ? openFilter2 : openFilter1;
}

selkoFilter *viewer_save_table(int kind, int &count)
{
    switch (kind) {
    case 0: count = nSaveFilterItems1; return saveFilter1;
    case 1: count = nSaveFilterItems2; return saveFilter2;
    case 2: count = nSaveFilterItems3; return saveFilter3;
    // An unknown kind gives a null table with count 0, so a loop bounded by the count never
    // touches it.
    default: count = 0; return nullptr;
    }
}

const char *viewer_default_extension(int kind, int type)
{
    static const char *const exports[] = {".cif", ".pdb", ".ins", ".xyz"};
    if (kind == 0) return ".tko";
    // The range is tested before the index is used: type 2 gives .ins, while -1 or 4 gives an
    // empty string.
    if (kind == 1) return type >= 0 && type < 4 ? exports[type] : "";
    if (kind == 2) return picture_extension(type);
    return "";
}


int check_open_filter(const char *label, char *path)
{
    // Two keys may share a type, as .fdt and .csd do for 7. The labels of rows 21 and 22 contain
    // none of the dotted keys, so a piece of the name serves instead.
    static const FilterKey tokens[] = {
        {".tko", 0, nullptr, nullptr}, {".amc", 1, nullptr, nullptr}, {".cc", 2, nullptr, nullptr},
        {".cif", 3, nullptr, nullptr}, {".cmt", 4, nullptr, nullptr}, {".cry", 5, nullptr, nullptr},
        {".css", 6, nullptr, nullptr}, {".fdt", 7, nullptr, nullptr}, {".csd", 7, nullptr, nullptr},
        {".inp", 8, nullptr, nullptr}, {".cub", 9, nullptr, nullptr}, {".ics", 10, nullptr, nullptr},
        {".mol", 11, nullptr, nullptr}, {".min", 12, nullptr, nullptr}, {".mld", 13, nullptr, nullptr},
        {".pdb", 14, nullptr, nullptr}, {".ins", 15, nullptr, nullptr}, {".vas", 16, nullptr, nullptr},
        {".str", 17, nullptr, nullptr}, {".xsf", 18, nullptr, nullptr}, {".xyz", 19, nullptr, nullptr},
        {".ass", 20, nullptr, nullptr}, {"SCAT", 21, nullptr, nullptr}, {"MXD", 22, nullptr, nullptr},
    };
    const int type = filter_label_type(label, tokens, sizeof tokens / sizeof tokens[0], nullptr);
    // A negative type means that the label matched no key; the path is then the only clue left.
    return type >= 0 ? type : check_format(path, 0, 0);
}

int check_save_filter(const char *label, char *path)
{
    // The kind comes from the global save_kind, which must be set before the call. A scene file
    // has one type, so the label argument is ignored and the result is returned without the
    // check_format fallback.
    if (save_kind == 0) {
        static const FilterKey scene = {"", 0, ".tko", nullptr};
        return filter_label_type("", &scene, 1, path);
    }
    // Stays -1 for a save_kind other than 1 or 2, which leads to check_format below.
    int type = -1;
    if (save_kind == 1) {
        static const FilterKey tokens[] = {
            {"cif", 0, ".cif", nullptr}, {"pdb", 1, ".pdb", nullptr},
            {"ins", 2, ".ins", nullptr}, {"xyz", 3, ".xyz", nullptr},
        };
        type = filter_label_type(label, tokens, sizeof tokens / sizeof tokens[0], path);
    } else if (save_kind == 2) {
        // The label of the vector row contains both eps and vec, so whether it yields 1 or 9
        // depends on which match filter_label_type prefers; look there before reordering these
        // keys.
        static const FilterKey tokens[] = {
            {"bmp", 0, ".bmp", nullptr}, {"eps", 1, ".eps", nullptr},  {"jpg", 2, ".jpg", ".jpeg"},
            {"jp2", 3, ".jp2", nullptr}, {"ppm", 4, ".ppm", nullptr},  {"raw", 5, ".raw", nullptr},
            {"rgb", 6, ".rgb", nullptr}, {"tga", 7, ".tga", nullptr},  {"tif", 8, ".tif", nullptr},
            {"vec", 9, ".eps", nullptr},
        };
        type = filter_label_type(label, tokens, sizeof tokens / sizeof tokens[0], path);
    }
    if (type >= 0) return type;
    return check_format(path, 1, save_kind);
}
