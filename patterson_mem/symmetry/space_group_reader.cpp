// The space-group reader of spgra.dat.
#include <cstdio>

#include "pero.h"
#include "text_lines.h"

namespace {

// Centring codes of spgra.dat's second line (field 7).
enum CentringCode { kA = 4, kB = 5, kC = 6, kF = 7, kI = 8, kRObverse = 14, kRReverse = 15 };

// Indexed by the Laue-class code minus 1, so code 8 gives "Rhombohedral (-3)". Codes 2 and 3 share
// one text.
const char* const ALA[15] = {
    "Triclinic",          "Monoclinic (unique axis b)", "Monoclinic (unique axis b)", "Monoclinic (unique axis c)",
    "Orthorhombic",       "Tetragonal (4/m)",           "Tetragonal (4/mmm)",         "Rhombohedral (-3)",
    "Trigonal (-3)",      "Rhombohedral (-3m)",         "Trigonal (-3m1)",            "Hexagonal (6/m)",
    "Hexagonal (6/mmm)",  "Cubic (m3)",                 "Cubic (m3m)",
};

// Takes the 0-based index into the lines read and reports it counted from 1, as an editor shows
// it.
[[noreturn]] void bad_entry(size_t line, const std::string& why)
{
    proend("Space-group file " + param::filespg + ", line " + std::to_string(line + 1) + ": " + why);
}

// Fills ICEN with the centring translations in grid points, not fractions, so the grid sizes in
// coord must be set before the call. NSUB counts the vectors, including the zero vector in row 0.
void set_centring(int code)
{
    // Clears rows left by an earlier call, since a later entry may have fewer vectors.
    for (auto& v : symop.ICEN)
        v[0] = v[1] = v[2] = 0;
    const int nx = coord.NX, ny = coord.NY, nz = coord.NZ;
    auto put = [](int m, int x, int y, int z) {
        symop.ICEN[m][0] = x;
        symop.ICEN[m][1] = y;
        symop.ICEN[m][2] = z;
    };
    symop.NSUB = 1;
    switch (code) {
    case kA: put(1, 0, ny / 2, nz / 2), symop.NSUB = 2; break;
    case kB: put(1, nx / 2, 0, nz / 2), symop.NSUB = 2; break;
    case kC: put(1, nx / 2, ny / 2, 0), symop.NSUB = 2; break;
    case kI: put(1, nx / 2, ny / 2, nz / 2), symop.NSUB = 2; break;
    case kF:
        put(1, 0, ny / 2, nz / 2), put(2, nx / 2, 0, nz / 2), put(3, nx / 2, ny / 2, 0);
        symop.NSUB = 4;
        break;
    case kRObverse:
        // Multiplying before dividing keeps the integer division exact whenever the size is a
        // multiple of 3: a 90 x 90 x 120 grid gives (60, 30, 40) and (30, 60, 80).
        put(1, 2 * nx / 3, ny / 3, nz / 3), put(2, nx / 3, 2 * ny / 3, 2 * nz / 3);
        symop.NSUB = 3;
        break;
    case kRReverse:
        put(1, nx / 3, 2 * ny / 3, nz / 3), put(2, 2 * nx / 3, ny / 3, 2 * nz / 3);
        symop.NSUB = 3;
        break;
    // Any other code counts as primitive: NSUB stays 1 with the zero vector alone.
    default: break;
    }
}

}  // namespace

// Reads only the rotation part of a triplet; translations are skipped. Row i of rot is the i-th
// expression and column j the factor of x, y or z, so "-Y,X-Y,Z+1/3" gives (0 -1 0), (1 -1 0), (0
// 0 1). When it returns false, rot is untouched.
bool parse_operator(const std::string& line, int rot[3][3])
{
    std::string text = line.substr(0, 20);
    // Padding to 20 characters lets the comma search index up to column 19 on a short line.
    text.resize(20, ' ');
    const size_t p1 = text.find(',');
    if (p1 == std::string::npos)
        return false;
    size_t p2 = std::string::npos;
    // Starting two places after the first comma requires at least one character in the middle
    // expression.
    for (size_t i = p1 + 2; i <= 18; ++i)
        if (text[i] == ',') {
            p2 = i;
            break;
        }
    if (p2 == std::string::npos)
        return false;
    std::string parts[3] = {text.substr(0, p1), text.substr(p1 + 1, p2 - p1 - 1), text.substr(p2 + 1)};
    for (int i = 0; i < 3; ++i) {
        parts[i].resize(10, ' ');
        for (int j = 0; j < 3; ++j) {
            rot[i][j] = 0;
            size_t at = parts[i].find("XYZ"[j]);
            if (at == std::string::npos)
                at = parts[i].find("xyz"[j]);
            if (at == std::string::npos)
                continue;
            // The sign is that of the nearest non-blank character before the
            // letter: only a minus gives -1.
            size_t k = at;
            while (k > 0 && parts[i][k - 1] == ' ')
                --k;
            // With k at 0 the letter leads its expression and counts as positive.
            rot[i][j] = (k > 0 && parts[i][k - 1] == '-') ? -1 : 1;
        }
    }
    return true;
}

// Mode 0 loads the crystal's own group, prints its summary and derives the Patterson group. Any
// other mode loads that Patterson group over the same operators and centring, so a mode 0 call
// must come first to set NSGP, NSETP and NSGC.
void rdspg(int mode)
{
    const int key_group = mode == 0 ? symop.NSG : symop.NSGP;
    const int key_setting = mode == 0 ? symop.NSET : symop.NSETP;
    std::vector<std::string> lines;
    read_lines_or_stop(param::filespg, lines);
    size_t at = 0;
    // Declared outside the loop because the values of the matching header are used after it.
    int laue = 0, n = 0, flag = 0;
    bool found = false;
    while (at < lines.size()) {
        const std::string& h = lines[at];
        int group = 0, setting = 0;
        if (!fortran_io::read_int_columns(h, 1, 3, group) || !fortran_io::read_int_columns(h, 4, 6, setting) ||
            !fortran_io::read_int_columns(h, 7, 9, laue) || !fortran_io::read_int_columns(h, 10, 12, flag) ||
            !fortran_io::read_int_columns(h, 13, 15, n))
            bad_entry(at, "the header does not read as numbers");
        // Checked on each header passed, not just the match, because n sets the step to the next
        // entry and how many operators are stored.
        if (n < 1 || n > 48)
            bad_entry(at, "an entry holds 1 to 48 operations, not " + std::to_string(n));
        if (group == key_group && setting == key_setting) {
            found = true;
            break;
        }
        // An entry is a header, a line with the centring code and n operators, so one with 4
        // operations spans 6 lines.
        at += static_cast<size_t>(n) + 2;
    }
    if (!found)
        proend("Can not find your space group selection.");
    if (laue < 1 || laue > 15)
        bad_entry(at, "the Laue-class code " + std::to_string(laue) + " is not 1 to 15");
    if (flag != 0 && flag != 1)
        bad_entry(at, "the centrosymmetry flag " + std::to_string(flag) + " is not 0 or 1");
    // The last operator sits at index at + 1 + n; this test lets the reads below index lines
    // without further checks.
    if (at + 1 + static_cast<size_t>(n) >= lines.size())
        bad_entry(at, "the entry is cut short");
    // The length test is needed because substr throws when its start lies beyond the end of the
    // string.
    std::string name = lines[at].size() > 18 ? lines[at].substr(18, 10) : std::string();
    name.resize(10, ' ');
    int code = 0;
    if (!fortran_io::read_int_columns(lines[at + 1], 13, 14, code))
        bad_entry(at + 1, "the centring code does not read");
    for (int k = 0; k < n; ++k)
        if (!parse_operator(lines[at + 2 + k], symop.IROT[k]))
            bad_entry(at + 2 + k, "the operation has no two commas in its first 19 columns");
    symop.NSYM = n;
    symop.NCEN = flag;
    set_centring(code);
    if (mode != 0) {
        // Groups 38 to 41 share Patterson group 65 but are centred on A, so the second vector
        // becomes (0, NY/2, NZ/2), such as (0, 40, 30) for NY = 80 and NZ = 60. NSUB stays as
        // set_centring left it.
        if (symop.NSGP == 65 && symop.NSGC >= 38 && symop.NSGC <= 41) {
            symop.ICEN[1][0] = 0;
            symop.ICEN[1][1] = coord.NY / 2;
            symop.ICEN[1][2] = coord.NZ / 2;
        }
        return;
    }
    // Keeps the crystal's group number for the centring test of a later call with another mode.
    symop.NSGC = symop.NSG;
    std::string number = fmt_i(symop.NSG, 3);
    // Pads with leading zeros, 5 becoming "005"; the range test keeps a negative number from
    // turning into "0-5".
    if (symop.NSG >= 0 && symop.NSG < 1000)
        for (char& c : number)
            if (c == ' ')
                c = '0';
    std::string system = ALA[laue - 1];
    system.resize(27, ' ');
    both("\n Symmetry:\n");
    both("     Space group name: " + name + "\n   Space group number: " + number + "\n              Setting: " +
         fmt_i(symop.NSET, 1) + "\n       Crystal system: " + system + "\n");
    // Runs last so that its Patterson line follows the summary in the output.
    get_psg();
}
