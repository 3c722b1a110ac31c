// RUMA's filter tables and the label checks that turn the filter current at
// confirmation into a file type.
#include <cstring>

#include "density_grid.h"
#include "file_chooser.h"
#include "image_format.h"
#include "ruma_shell.h"

selkoFilter openFilter1[] = {
    {"DELTO (*.dlt)", "*.dlt", "image/den"},
    {"MEM (*.den)", "*.den", "image/den"},
    {"Gaussian (*.cub*; *.cub)", "*.cub*", "image/den"},
    {"MacMolPlt (*.mmp)", "*.mmp", "image/den"},
    {"SCAT (*.scat; *.sca)", "*.sca*", "image/den"},
    {"VASP (*.vasp; *.vas)", "*.vas*", "image/den"},
    {"RUMA 3D (*.*ed)", kEdGridNames, "image/den"},
    {"WIEN2k (*.rho)", "*.rho", "image/den"},
    {"XCrySDen (*.xsf)", "*.xsf", "image/den"},
    {"Energy Band (*.eb)", "*.eb", "image/den"},
    {"RUMA (*.rmq)", "*.rmq", "image/den"},
};
selkoFilter openFilter2[] = {{"TOKA (*.tko)", "*.tko", "image/den"}};
selkoFilter openFilter3[] = {
    {"Gaussian (*.cub*; *.cub)", "*.cub*", "image/den"},
    {"MacMolPlt (*.mmp)", "*.mmp", "image/den"},
    {"SCAT (*.scat; *.sca)", "*.sca*", "image/den"},
    {"VASP (*.vasp; *.vas)", "*.vas*", "image/den"},
    {"XCrySDen (*.xsf)", "*.xsf", "image/den"},
    {"RUMA 3D (*.*ed)", kEdGridNames, "image/den"},
};
selkoFilter saveFilter1[] = {
    {"RUMA (*.rmq)", "*.rmq", "image/den"},
    {"RUMA 3D (*.*ed)", kEdGridNames, "image/den"},
    {"GSAS 3D (*.grd)", "*.grd", "image/den"},
};
selkoFilter saveFilter2[] = {
    {"BMP (*.bmp)", "*.bmp", "image/bmp"},
    {"EPS (*.eps)", "*.eps", "image/eps"},
    {"JPEG (*.jpg)", "*.jpg", "image/jpeg"},
    {"JPEG 2000 (*.jp2)", "*.jp2", "image/den"},
    {"PPM (*.ppm)", "*.ppm", "image/den"},
    {"RAW (*.raw)", "*.raw", "image/den"},
    {"RGB (*.rgb)", "*.rgb", "image/den"},
    {"TGA (*.tga)", "*.tga", "image/den"},
    {"TIFF (*.tif)", "*.tif", "image/tiff"},
    {"EPS [vector data] (*.eps)", "*.eps", "image/eps"},
};
namespace {

// RUMA's own saved files, by the rows of saveFilter1: the label's text, the
// type, and the extension given to a name the row does not take. A row
// takes a name as typed when the name reads back as the row's type
// (ruma_saved_type_of_name), in any case: Salt.Grd under "GSAS 3D (*.grd)".
const FilterKey own_saves[] = {
    {"RUMA (*.rmq)", 0, ".rmq", nullptr, nullptr, [](const char *p) { return ruma_saved_type_of_name(p) == 0; }},
    {"RUMA 3D (*.*ed)", 1, ".qed", nullptr, nullptr, [](const char *p) { return ruma_saved_type_of_name(p) == 1; }},
    {"GSAS 3D (*.grd)", 2, ".grd", nullptr, nullptr, [](const char *p) { return ruma_saved_type_of_name(p) == 2; }},
};

}  // namespace

const int nOpenFilterItems1 = 11, nOpenFilterItems2 = 1, nOpenFilterItems3 = 6;
const int nSaveFilterItems1 = 3, nSaveFilterItems2 = 10;

selkoFilter *viewer_open_table(int table, int &count)
{
    switch (table) {
    case 0: count = nOpenFilterItems1; return openFilter1;
    case 1: count = nOpenFilterItems2; return openFilter2;
    case 2: count = nOpenFilterItems3; return openFilter3;
    default: count = 0; return nullptr;
    }
}

selkoFilter *viewer_save_table(int kind, int &count)
{
    switch (kind) {
    case 0: count = nSaveFilterItems1; return saveFilter1;
    case 1: count = nSaveFilterItems2; return saveFilter2;
    default: count = 0; return nullptr;
    }
}

const char *viewer_default_extension(int kind, int type)
{
    // The grid's own text format is written and recognised as ".qed".
    static const char *const own[] = {".rmq", ".qed", ".grd"};
    if (kind == 0) return type >= 0 && type < 3 ? own[type] : "";
    if (kind == 1) return picture_extension(type);
    return "";
}


int check_open_filter(const char *label, char *path)
{
    static const FilterKey density[] = {
        {".dlt", 0, nullptr, nullptr}, {".den", 1, nullptr, nullptr}, {".cub", 2, nullptr, nullptr},
        {".mmp", 3, nullptr, nullptr}, {".sca", 4, nullptr, nullptr}, {".vas", 5, nullptr, nullptr},
        {" 3D ", 6, nullptr, nullptr}, {".rho", 7, nullptr, nullptr}, {".xsf", 8, nullptr, nullptr},
        {"Band", 9, nullptr, nullptr}, {".rmq", 10, nullptr, nullptr},
    };
    static const FilterKey colouring[] = {
        {".cub", 0, nullptr, nullptr}, {".mmp", 1, nullptr, nullptr}, {".sca", 2, nullptr, nullptr},
        {".vas", 3, nullptr, nullptr}, {".xsf", 4, nullptr, nullptr}, {" 3D ", 5, nullptr, nullptr},
    };
    int type = -1;
    if (chooser_kind == 0) type = filter_label_type(label, density, sizeof density / sizeof density[0], nullptr);
    else if (chooser_kind == 2) type = filter_label_type(label, colouring, sizeof colouring / sizeof colouring[0], nullptr);
    return type >= 0 ? type : check_format(path, 0, chooser_kind);
}

int check_save_filter(const char *label, char *path)
{
    int type = -1;
    if (chooser_kind == 0) {
        // A name that the chosen row's pattern takes is written as typed
        // (x.ged under "RUMA 3D (*.*ed)"); any other gets the row's extension.
        type = filter_label_type(label, own_saves, sizeof own_saves / sizeof own_saves[0], path);
    } else if (chooser_kind == 1) {
        static const FilterKey pictures[] = {
            {".bmp", 0, ".bmp", nullptr, "*.bmp"},  {".eps", 1, ".eps", nullptr, "*.eps"},
            {".jpg", 2, ".jpg", nullptr, "*.jpg;*.jpeg"}, {".jp2", 3, ".jp2", nullptr, "*.jp2"},
            {".ppm", 4, ".ppm", nullptr, "*.ppm"},  {".raw", 5, ".raw", nullptr, "*.raw"},
            {".rgb", 6, ".rgb", nullptr, "*.rgb"},  {".tga", 7, ".tga", nullptr, "*.tga"},
            {".tif", 8, ".tif", nullptr, "*.tif;*.tiff"}, {"vect", 9, ".eps", nullptr, "*.eps"},
        };
        type = filter_label_type(label, pictures, sizeof pictures / sizeof pictures[0], path);
    }
    if (type >= 0) return type;
    return check_format(path, 1, chooser_kind);
}
