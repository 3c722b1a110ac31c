// toka-driver sg NUMBER SETTING: the operation table of one group setting
// (a number or setting that "spgra.dat" does not hold is refused, with the
// settings it holds for the group).
// toka-driver sg-all: the same for every entry of "spgra.dat", each block
// headed by "entry NUMBER SETTING".
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data_files.h"
#include "driver_commands.h"
#include "model_globals.h"
#include "space_groups.h"
#include "symmetry_ops.h"

namespace {

bool rhombohedral_group(int g)
{
    return g == 146 || g == 148 || g == 155 || g == 160 || g == 161 || g == 166 || g == 167;
}

// A cell whose angles suit the group and setting: gamma 120 for hexagonal
// axes, equal angles of 70 for rhombohedral axes, unique-c monoclinic
// settings with gamma 100.
void set_cell(int g, int s)
{
    cCellX.a = cCellX.b = cCellX.c = 10.0f;
    cCellX.alpha = cCellX.beta = cCellX.gamma = 90.0f;
    if (g >= 143 && g <= 194) cCellX.gamma = 120.0f;
    if (rhombohedral_group(g) && s == 2) cCellX.alpha = cCellX.beta = cCellX.gamma = 70.0f;
    bool mono_c = (g >= 3 && g <= 15) && ((s == 2 && (g == 3 || g == 4 || g == 6 || g == 10 || g == 11)) || s >= 4);
    if (g >= 3 && g <= 15) {
        if (mono_c) cCellX.gamma = 100.0f;
        else cCellX.beta = 100.0f;
    }
}

std::string fraction(float t)
{
    int num = static_cast<int>(std::lround(t * 24.0));
    int den = 24;
    for (int d : {2, 2, 2, 3}) {
        if (num % d == 0 && den % d == 0) {
            num /= d;
            den /= d;
        }
    }
    if (num == 0) return "";
    char buf[32];
    if (std::fabs(num / static_cast<double>(den) - t) > 1e-4) std::snprintf(buf, sizeof buf, "%+.6f", t);
    else if (den == 1) std::snprintf(buf, sizeof buf, "%+d", num);
    else std::snprintf(buf, sizeof buf, "%+d/%d", num, den);
    return buf;
}

std::string op_text(const symmpostag &s)
{
    std::string out;
    for (int k = 0; k < 3; ++k) {
        std::string c;
        for (int v = 0; v < 3; ++v) {
            int r = s.r[3 * v + k];
            if (r == 0) continue;
            if (r < 0) c += '-';
            else if (!c.empty()) c += '+';
            if (r != 1 && r != -1) c += std::to_string(std::abs(r));
            c += "xyz"[v];
        }
        std::string t = fraction(s.t[k]);
        if (c.empty() && !t.empty() && t[0] == '+') t.erase(0, 1);
        c += t;
        if (c.empty()) c = "0";
        if (k) out += ',';
        out += c;
    }
    return out;
}

void print_group(int g, int s)
{
    set_cell(g, s);
    cCellX.SGnum = g;
    cCellX.SGset = s;
    cCellX.SGname[0] = '\0';
    nPos = 0;
    int flag = get_group_name_and_XYZ();
    XYZ_to_Matrix(flag);
    Check_Lattice_Type();
    std::printf("symbol: %s\n", cCellX.SGname);
    std::printf("lattice: %c\n", cCellX.lattice ? cCellX.lattice : '?');
    std::printf("operations: %d\n", nPos);
    for (int i = 0; i < nPos; ++i) std::printf("%s\n", op_text(sPos[i]).c_str());
}

// A whole number of the command line, or false with the reason printed.
bool whole_number(const char *what, const char *text, int &out)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        std::printf("The %s \"%s\" is not a whole number from %d to %d\n", what, text, INT_MIN, INT_MAX);
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// The settings of "spgra.dat" for group g, as print_group takes them: an
// orthorhombic group's file setting 1 is asked for as 1 to 6 (its axis
// settings), file setting 2 as 7 to 12 (origin choice 2).
std::vector<int> settings_of(int g)
{
    std::vector<int> out;
    FILE *f = open_data_file("spgra.dat");
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int number = 0, setting = 0, laue = 0, flag = 0, n = 0;
        if (std::sscanf(line, "%3d%3d%3d%3d%3d", &number, &setting, &laue, &flag, &n) != 5) break;
        for (int i = 0; i <= n; ++i)
            if (!std::fgets(line, sizeof line, f)) break;
        if (number != g) continue;
        if (g >= 16 && g <= 74 && (setting == 1 || setting == 2))
            for (int k = 1; k <= 6; ++k) out.push_back(6 * (setting - 1) + k);
        else
            out.push_back(setting);
    }
    std::fclose(f);
    return out;
}

// "1", "1, 2 and 3", "1 to 6".
std::string listed(const std::vector<int> &v)
{
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::size_t j = i;
        while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
        std::string part = std::to_string(v[i]);
        if (j >= i + 2) part += " to " + std::to_string(v[j]), i = j;
        if (!out.empty()) out += i + 1 == v.size() ? " and " : ", ";
        out += part;
    }
    return out;
}

int sg(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "sg needs a group number and a setting\n");
        return 2;
    }
    int g, s;
    if (!whole_number("group number", argv[1], g) || !whole_number("setting", argv[2], s)) return 1;
    const std::vector<int> settings = settings_of(g);
    const std::string table = data_file_path("spgra.dat");
    if (settings.empty()) {
        std::printf("The file (%s) holds no group %d\n", table.c_str(), g);
        return 1;
    }
    if (std::find(settings.begin(), settings.end(), s) == settings.end()) {
        std::printf("Group %d has no setting %d in the file (%s): its settings are %s\n", g, s, table.c_str(),
                    listed(settings).c_str());
        return 1;
    }
    print_group(g, s);
    if (nPos == 0) {
        std::printf("The operations of group %d setting %d could not be read from the file (%s)\n", g, s,
                    table.c_str());
        return 1;
    }
    return 0;
}

// Every (number, setting) of "spgra.dat"; a file setting 2 of an
// orthorhombic group is asked for as setting 7 (origin choice 2).
int sg_all(int, char **)
{
    FILE *f = open_data_file("spgra.dat");
    char line[512];
    int failures = 0;
    while (std::fgets(line, sizeof line, f)) {
        int g = 0, s = 0, laue = 0, flag = 0, n = 0;
        if (std::sscanf(line, "%3d%3d%3d%3d%3d", &g, &s, &laue, &flag, &n) != 5) {
            std::fclose(f);
            std::fprintf(stderr, "unreadable header: %s", line);
            return 1;
        }
        for (int i = 0; i <= n; ++i)
            if (!std::fgets(line, sizeof line, f)) break;
        int setting = (g >= 16 && g <= 74 && s == 2) ? 7 : s;
        std::printf("entry %d %d\n", g, s);
        print_group(g, setting);
        if (nPos == 0) std::printf("The operations of this entry could not be read\n");
        if (nPos == 0 || symm_parse_errors) ++failures;
    }
    std::fclose(f);
    return failures ? 1 : 0;
}

DriverCommand reg("sg", "sg NUMBER SETTING", sg);
DriverCommand reg_all("sg-all", "sg-all", sg_all);
}  // namespace
