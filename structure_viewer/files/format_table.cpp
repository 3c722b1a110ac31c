// Format table, extension test and read dispatch.
#include "format_table.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cell_frame.h"
#include "file_kind.h"
#include "files_read.h"
#include "image_format.h"
#include "integer_fields.h"
#include "model_globals.h"
#include "reader_helpers.h"
#include "scene_settings.h"
#include "shell_services.h"

const FormatInfo input_formats[NUM_INPUT_FORMATS] = {
    {0, "scene file", {"tko", "TKO"}, false, 0, 0},
    {1, "AMSCD", {"amc", "AMC"}, false, 0, 1},
    {2, "Chem3D", {"CC1", "cc1"}, true, 1, 2},
    {3, "CIF", {"cif", "CIF"}, false, 0, 0},
    {4, "CrystalMaker text", {"cmt", "CMT"}, false, 0, 0},
    {5, "CRYSTIN", {"cry", "CRY"}, false, 0, 1},
    {6, "CSSR", {"CSSR", "cssr", "css", "CSS"}, false, 0, 0},
    {7, "FDAT/CSD", {"FDT", "fdt", "CSD", "csd"}, false, 0, 0},
    {8, "GAMESS input", {"inp", "INP"}, false, 0, 0},
    {9, "Gaussian cube", {"cube", "CUBE", "cub", "CUB"}, false, 1, 2},
    {10, "ICSD", {"ics", "ICS"}, false, 0, 1},
    {11, "MDL molfile", {"mol", "MOL"}, true, 1, 2},
    {12, "MINCRYST", {"min", "MIN"}, false, 0, 1},
    {13, "MOLDA", {"mld", "MLD"}, true, 1, 2},
    {14, "PDB", {"pdb", "PDB"}, true, 1, 2},
    {15, "HOLMAR instruction file", {"ins", "INS"}, false, 0, 0},
    {16, "VASP", {"vasp", "VASP", "vas", "VAS"}, false, 0, 0},
    {17, "WIEN2k struct", {"struct", "STRUCT", "str", "STR"}, false, 0, 0},
    {18, "XCrySDen XSF", {"xsf", "XSF"}, false, 0, 0},
    {19, "XMol xyz", {"xyz", "XYZ"}, false, 0, 0},
    {20, "WIEN2k asse", {"asse", "ASSE", "ass", "ASS"}, false, 0, 0},
    {21, "SCAT f01", {nullptr}, true, 0, 0},
    {22, "MXDORTO file07.dat", {"dat", "DAT"}, false, 0, 0},
};

namespace {
const char kNothing[] = " Nothing appropriate for your selection !!!\n";

int input_format_of(const char *ext)
{
    for (const FormatInfo &f : input_formats)
        for (const char *form : f.extensions) {
            if (form == nullptr) break;
            if (std::strstr(ext, form) != nullptr) return f.number;
        }
    return -1;
}

int export_type_of(const char *ext)
{
    static const char *forms[][2] = {{"cif", "CIF"}, {"pdb", "PDB"}, {"ins", "INS"}, {"xyz", "XYZ"}};
    for (int t = 0; t < 4; ++t)
        for (const char *form : forms[t])
            if (std::strstr(ext, form) != nullptr) return t;
    return -1;
}

int call_reader(int type, char *path, int phase)
{
    switch (type) {
    case 0: return readTOKAfile(path);
    case 1: return readAMCfile(path);
    case 2: return readChem3Dfile(path);
    case 3: return readCIFfile(path, phase);
    case 4: return readCMfile(path);
    case 5: return readCRYfile(path);
    case 6: return readCSSRfile(path);
    case 7: return readFDATfile(path);
    case 8: return readGAM_MMPfile(path);
    case 9: return readCUBEfile(path);
    case 10: return readICSDfile(path);
    case 11: return readMDLfile(path);
    case 12: return readMINCRfile(path);
    case 13: return readMOLDAfile(path);
    case 14: return readPDBfile(path);
    case 15: return readINSfile(path, phase);
    case 16: return readVASPfile(path);
    case 17: return readWIENfile(path);
    case 18: return readXSFfile(path);
    case 19: return readXYZfile(path);
    case 20: return readWIEN_ASSEfile(path);
    case 21: return readSCATfile(path);
    case 22: return readMXDfile(path);
    default: return -1;
    }
}

void print_no_symmetry_warning()
{
    const char rule[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
    std::printf("\n%s\n", rule);
    std::printf("Warning!\n");
    std::printf("Change the space group name.\n");
    std::printf("Correct space group names are given in `Std. symbol`\n");
    std::printf("in the New or Edit Data Dialog Box.\n\n");
    std::printf("%s\n", rule);
}

// The message of a file that could not be read, and why.
void report_read_error(const char *path, const char *why)
{
    std::printf("The file (%s) could not be read: %s\n", path, why);
}

// Fractional coordinates beyond this many cells are no position a file can
// mean; they would only overflow the steps that place and bond the atoms.
constexpr float kMaxFraction = 1000.0f;

// Every atom read has finite coordinates within kMaxFraction cells;
// otherwise prints the first that has not and returns false.
bool coordinates_or_report()
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < atoms; ++i) {
        const atomtypetag &a = lAtom[i];
        bool sound = true;
        for (float v : {a.x, a.y, a.z}) sound = sound && std::fabs(v) <= kMaxFraction;  // false for NaN
        if (sound) continue;
        std::printf("Atom %i (%.*s) has no position in the cell: x=%g y=%g z=%g\n", i + 1,
                    static_cast<int>(sizeof a.label), a.label, a.x, a.y, a.z);
        return false;
    }
    return true;
}

// Every atom read has a finite occupancy and finite isotropic and
// anisotropic displacement values; otherwise prints the first value that is
// not, naming its atom and field, and returns false. The values are checked
// as stored, after the reader's conversions: a number beyond the float range
// is read as an infinity, and a B turned into U (or back) may overflow.
bool displacements_or_report()
{
    static const char *const kTensor[2][6] = {{"U11", "U22", "U33", "U12", "U13", "U23"},
                                              {"beta11", "beta22", "beta33", "beta12", "beta13", "beta23"}};
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < atoms; ++i) {
        const atomtypetag &a = lAtom[i];
        const char *what = nullptr, *field = nullptr;
        float value = 0.0f;
        if (!std::isfinite(a.occ)) {
            what = "occupancy", field = "occ", value = a.occ;
        } else if (!std::isfinite(a.Biso)) {
            what = "isotropic displacement", field = use_iso == 1 ? "Uiso" : "Biso", value = a.Biso;
        } else {
            for (int k = 0; k < 6 && what == nullptr; ++k)
                if (!std::isfinite(a.aniso[k]))
                    what = "anisotropic displacement", field = kTensor[Btype == 0 ? 0 : 1][k], value = a.aniso[k];
        }
        if (what == nullptr) continue;
        std::printf("Atom %i (%.*s) has no finite %s: %s=%g\n", i + 1, static_cast<int>(sizeof a.label), a.label,
                    what, field, value);
        return false;
    }
    return true;
}

// The number (from 1) and text of the line of `path` that ends just before
// `end`; 0 when the file has no such line.
int line_before(const char *path, long end, std::string &text)
{
    FILE *f = std::fopen(path, "rb");
    if (f == nullptr || end <= 0) {
        if (f) std::fclose(f);
        return 0;
    }
    int line = 1;
    long k = 0;
    std::string current;
    for (int c; k < end && (c = std::fgetc(f)) != EOF; ++k) {
        if (c == '\n' || c == '\r') {
            if (k + 1 == end) break;  // the end of the line asked for
            if (c == '\r') {
                const int next = std::fgetc(f);
                if (next == '\n') {
                    if (++k + 1 == end) break;
                } else if (next != EOF) {
                    std::ungetc(next, f);
                }
            }
            ++line;
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    std::fclose(f);
    text = current;
    return line;
}

// Every atom read has an element symbol (a symbol that names no element,
// such as the molfile's "*", was left out before); otherwise prints the first that
// has none, with the file's line that gave it (or failed to give its
// element) when the reader noted it, and returns false. An atom without an element has no radius, no colour and no
// bonds to show it by.
bool elements_or_report(const char *path)
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < atoms; ++i) {
        const atomtypetag &a = lAtom[i];
        const unsigned char c = static_cast<unsigned char>(a.element[0]);
        if (c > ' ' && c < 127) continue;
        std::string text;
        const int line = line_before(path, atom_line_end(i), text);
        // Labels are made from the elements: the atom is named by its number.
        if (line > 0)
            std::printf("Atom %i has no element: line %i of the file gives it none: %s\n", i + 1, line, text.c_str());
        else
            std::printf("Atom %i has no element: the file gives it none\n", i + 1);
        return false;
    }
    return true;
}

}  // namespace

int leave_out_atoms_naming_no_element(const char *path, bool neighbours)
{
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    struct LeftOut {
        std::string symbol;
        int count;
        int first;
    };
    std::vector<LeftOut> left;
    std::vector<int> to(static_cast<std::size_t>(atoms), -1);
    int kept = 0;
    for (int i = 0; i < atoms; ++i) {
        const atomtypetag &a = lAtom[i];
        const unsigned char c = static_cast<unsigned char>(a.element[0]);
        if (!(c > ' ' && c < 127) || names_element(a.element)) {
            to[static_cast<std::size_t>(i)] = kept++;
            continue;
        }
        const std::string symbol(a.element, strnlen(a.element, sizeof a.element));
        auto same = [&](const LeftOut &l) { return l.symbol == symbol; };
        auto it = std::find_if(left.begin(), left.end(), same);
        if (it == left.end())
            left.push_back({symbol, 1, i});
        else
            ++it->count;
    }
    if (left.empty()) return 0;
    for (const LeftOut &l : left) {
        std::string text;
        const int line = line_before(path, atom_line_end(l.first), text);
        std::printf("The symbol %s names no element: %i atom%s of that symbol %s left out", l.symbol.c_str(),
                    l.count, l.count == 1 ? "" : "s", l.count == 1 ? "is" : "are");
        if (line > 0)
            std::printf(" (the first at line %i of the file: %s)\n", line, text.c_str());
        else
            std::printf("\n");
    }
    for (int i = 0; i < atoms; ++i) {
        const int k = to[static_cast<std::size_t>(i)];
        if (k < 0 || k == i) continue;
        lAtom[k] = lAtom[i];
        set_atom_line_end(k, atom_line_end(i));
        if (neighbours) m[k] = m[i];
    }
    if (neighbours) {
        // Bonds to an atom left out go with it; the others name the atoms
        // by their new places.
        for (int i = 0; i < kept; ++i) m[i].partner = 0;
        for (int i = 0; i < kept; ++i) {
            atomtag &d = m[i];
            d.site = d.site2 = i;
            int n = 0;
            for (int k = 0; k < d.nnb && k < MAX_NEIGHBOURS; ++k) {
                const int j = d.nb[k];
                const int to_j = j >= 0 && j < atoms ? to[static_cast<std::size_t>(j)] : -1;
                if (to_j < 0) continue;
                d.nb[n++] = static_cast<int16_t>(to_j);
                m[to_j].partner = 1;
            }
            d.nnb = static_cast<int16_t>(n);
        }
        if (nXYZ == atoms) nXYZ = kept;
    }
    const int left_out = atoms - kept;
    nAtom = kept;
    // The atom kinds of the symbols left out are none of the structure.
    int kinds = 0;
    const int types = tAtom < MAX_ATOM_TYPES ? tAtom : MAX_ATOM_TYPES;
    for (int t = 0; t < types; ++t) {
        auto same = [&](const LeftOut &l) {
            return l.symbol == std::string(AtomT[t].element, strnlen(AtomT[t].element, sizeof AtomT[t].element));
        };
        if (std::find_if(left.begin(), left.end(), same) != left.end()) continue;
        if (kinds != t) AtomT[kinds] = AtomT[t];
        ++kinds;
    }
    tAtom = kinds;
    return left_out;
}

namespace {

// After a failed read the viewer goes on with an empty structure: every
// count 0, the settings at their defaults and a unit cube as the cell, so
// that a rebuild of it gives a sound frame and no atoms.
void leave_empty_model()
{
    if (WinStream != nullptr) {
        std::fclose(WinStream);
        WinStream = nullptr;
    }
    init_data_settings1();
    nAtom = 0;
    nPos = 0;
    tAtom = 0;
    bond_sNum = 0;
    nXYZ = 0;
    nBonds = 0;
    nPoly = 0;
    num_Spin = 0;
    mol_bond = 0;
    tp.clear();
    cCellX.a = cCellX.b = cCellX.c = 1.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
}
}  // namespace

bool regular_file_or_report(const char *path)
{
    const std::string kind = fortran_io::not_a_regular_file(path);
    if (kind.empty()) return true;
    report_read_error(path, kind.c_str());
    return false;
}

bool companion_file_or_report(const char *path, const char *role)
{
    if (!regular_file_or_report(path)) return false;
    // A missing companion is the reader's to report; only a file that is
    // there is read.
    if (::access(path, F_OK) == 0) fortran_io::note_companion_read(path, role);
    return true;
}

int check_format(char *name, int kind, int sub)
{
    if (kind == 1 && sub == 0) return 0;
    const char *dot = std::strrchr(name, '.');
    const char *slash = std::strrchr(name, '/');
    if (dot != nullptr && slash != nullptr && slash > dot) dot = nullptr;  // a dot of a folder name
    if (dot == nullptr) {
        // SCAT files are named by their f01 part and carry no extension.
        if (kind == 0 && (std::strstr(name, "f01") || std::strstr(name, "F01"))) return 21;
        return -1;
    }
    char ext[64];
    copy_field(ext, sizeof ext, dot + 1);
    int result = -1;
    if (kind == 0)
        result = input_format_of(ext);
    else if (kind == 1 && sub == 1)
        result = export_type_of(ext);
    else if (kind == 1 && sub == 2)
        result = check_image_file_format(ext);
    if (result == -1) std::printf("%s", kNothing);
    return result;
}

int readdata(int type, char *path, int phase)
{
    // A folder, a named pipe or a device is refused before anything opens
    // it: a folder reads as an empty file, a pipe would be drained by the
    // first of the opens below and a device never ends.
    if (!regular_file_or_report(path)) {
        leave_empty_model();
        return -1;
    }
    FILE *probe = std::fopen(path, "r");
    if (probe == nullptr) {
        std::printf("The file (%s) was not opened\n", path);
        return -1;
    }
    std::fclose(probe);

    init_data_settings1();
    // A file gives its own cell or none: the cell of the structure shown
    // before (or the unit cube a refused read leaves) must not pass for it,
    // else a file without a cell is refused once and read the next time.
    cCellX.a = cCellX.b = cCellX.c = 0.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 0.0f;
    cCellX.sa = cCellX.sb = cCellX.sc = 0.0f;
    cCellX.salpha = cCellX.sbeta = cCellX.sgamma = 0.0f;
    if (type < 0 || type >= NUM_INPUT_FORMATS) {
        leave_empty_model();
        return -1;
    }
    bonds_type = input_formats[type].bonds_type;
    radii_type = input_formats[type].radii_type;

    // Every reader's result counts: a reader that gave up has read nothing
    // worth showing. A file whose reading failed part-way is not the file,
    // whatever the reader made of the lines it got.
    structure_read_error = false;
    // The reader notes the companions of the new structure in place of the
    // ones shown so far; a failed read gives those back with the structure.
    const std::vector<fortran_io::FileRead> shown_companions = fortran_io::companions_read();
    fortran_io::replace_companions_read({});
    structure_field_out_of_range = false;
    int result = call_reader(type, path, phase);
    close_structure_file(0);  // a stream the reader left open, its read error noted
    if (result != 0 && result != -2) result = -1;
    if (structure_read_error) {
        report_read_error(path, "a read failed before its end");
        result = -1;
    } else if (structure_field_out_of_range) {
        // The reader may have taken the number for none and gone on.
        report_read_error(path, "a number lies outside the range of its field");
        result = -1;
    }

    if (result != -1) {
        fog_color[0] = BKCL[0];
        fog_color[1] = BKCL[1];
        fog_color[2] = BKCL[2];
        fog_color[3] = 1.0f;
        if (type != 0) atom_type = 0;
        // The scene file is the program's own record: it keeps the atoms it
        // was saved with, as the structure editor made them.
        if (type != 0) leave_out_atoms_naming_no_element(path, nXYZ > 0 && nXYZ == nAtom);
        // A foreign file that gives no atom is no structure, whatever else
        // it gave: the shown structure stays, as after any failed read. A
        // scene file is the program's own record, and a cell without atoms
        // (typed in New Data and saved) is a structure to show.
        if (nAtom <= 0 && type != 0) {
            std::printf("The file (%s) holds no atoms: there is no structure to show\n", path);
            result = -1;
        } else if (nPos <= 0) {
            print_no_symmetry_warning();
            result = -1;
        } else if (!check_cell_or_report() || !coordinates_or_report() || !displacements_or_report() ||
                   !elements_or_report(path)) {
            result = -1;
        }
    }
    if (result == -1) {
        fortran_io::replace_companions_read(shown_companions);
        leave_empty_model();
        return -1;
    }

    if (CSSR_ID == 1) fileID = 2;
    const int atoms = nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
    for (int i = 0; i < atoms; ++i) {
        atomtypetag &a = lAtom[i];
        a.pcolor[0] = a.pcolor[1] = a.pcolor[2] = -1.0f;
        // A tensor read from a structure file is the file's own. A scene
        // file also holds the tensors the program derived for isotropic
        // atoms: it names the origin of each (a scene written without the
        // names leaves them unknown).
        bool tensor = false;
        for (float v : a.aniso) tensor = tensor || v != 0.0f;
        if (type != 0)
            a.aniso_origin = use_aniso != 0 && tensor ? ANISO_GIVEN : ANISO_UNKNOWN;
        else if (use_aniso == 0 || !tensor)
            a.aniso_origin = ANISO_UNKNOWN;
    }
    const int ops = nPos < MAX_SYMM_POS ? nPos : MAX_SYMM_POS;
    for (int i = 0; i < ops; ++i)
        for (float &t : sPos[i].t)
            if (t > 0.999999f) t -= 1.0f;
    return result;
}
