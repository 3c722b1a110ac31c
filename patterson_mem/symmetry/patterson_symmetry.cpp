// The Patterson group of the crystal's space group.
#include "pero.h"
#include "text_lines.h"

namespace {

// Entries are addressed by a 1-based row, so row 10 is PAS[9], "P m m m". The row arithmetic for
// the monoclinic and rhombohedral groups depends on this order, with settings of one group in
// adjacent rows; an insertion in the middle would shift every later row.
const char* const PAS[30] = {
    "P -1",      "P 1 2/m 1", "P 1 1 2/m", "C 1 2/m 1", "A 1 2/m 1", "I 1 2/m 1", "A 1 1 2/m", "B 1 1 2/m",
    "I 1 1 2/m", "P m m m",   "C m m m",   "F m m m",   "I m m m",   "P 4/m",     "I 4/m",     "P 4/m m m",
    "I 4/m m m", "P -3",      "P -3m 1",   "R -3",      "R -3m",     "P 6/m",     "P 6/m m m", "P m -3",
    "F m -3",    "I m -3",    "P m -3 m",  "F m -3 m",  "I m -3 m",  "P -3 1 m",
};

// Both ends of a range count as inside. Either list may be empty, so a call can give singles alone
// or ranges alone.
bool in(int n, std::initializer_list<int> singles, std::initializer_list<std::pair<int, int>> ranges = {})
{
    for (int s : singles)
        if (n == s)
            return true;
    for (auto r : ranges)
        if (n >= r.first && n <= r.second)
            return true;
    return false;
}

}  // namespace

// Maps the group and setting in symop to the Patterson group's number and setting (NSGP, NSETP),
// which rdspg later uses as its search key when its mode is not 0.
void get_psg()
{
    const int g = symop.NSG, s = symop.NSET;
    int group = 0, setting = 1, row = 0;
    // The first matching branch wins, and the lists do not overlap. Where the setting matters, it
    // also moves the row: group 15 in setting 2 gives group 12, setting 2, row 5, "A 1 2/m 1".
    // Group 14 in setting 5 folds to setting 2, row 3, "P 1 1 2/m".
    if (in(g, {1, 2}))
        group = 2, row = 1;
    else if (in(g, {3, 4, 6, 10, 11}))
        group = 10, setting = s, row = s + 1;
    else if (in(g, {7, 13, 14}))
        group = 10, setting = s <= 3 ? 1 : 2, row = setting + 1;
    else if (in(g, {5, 8, 9, 12, 15}))
        group = 12, setting = s, row = s + 3;
    else if (in(g, {}, {{16, 19}, {25, 34}, {47, 62}}))
        group = 47, row = 10;
    else if (in(g, {20, 21}, {{35, 41}, {63, 68}}))
        group = 65, row = 11;
    else if (in(g, {22, 42, 43, 69, 70}))
        group = 69, row = 12;
    else if (in(g, {23, 24}, {{44, 46}, {71, 74}}))
        group = 71, row = 13;
    else if (in(g, {81}, {{75, 78}, {83, 86}}))
        group = 83, row = 14;
    else if (in(g, {79, 80, 82, 87, 88}))
        group = 87, row = 15;
    else if (in(g, {}, {{89, 96}, {99, 106}, {111, 118}, {123, 138}}))
        group = 123, row = 16;
    else if (in(g, {97, 98}, {{107, 110}, {119, 122}, {139, 142}}))
        group = 139, row = 17;
    else if (in(g, {147}, {{143, 145}}))
        group = 147, row = 18;
    else if (in(g, {146, 148}))
        group = 148, setting = s, row = 20;
    // The -3 1 m groups (mirror normal to a) and the -3 m 1 groups (mirror
    // normal to a + 2b) have different Laue groups.
    else if (in(g, {149, 151, 153, 157, 159, 162, 163}))
        group = 162, row = 30;
    else if (in(g, {150, 152, 154, 156, 158, 164, 165}))
        group = 164, row = 19;
    else if (in(g, {155, 160, 161, 166, 167}))
        group = 166, setting = s, row = 21;
    else if (in(g, {}, {{168, 176}}))
        group = 175, row = 22;
    else if (in(g, {}, {{177, 194}}))
        group = 191, row = 23;
    else if (in(g, {195, 198, 200, 201, 205}))
        group = 200, row = 24;
    else if (in(g, {196, 202, 203}))
        group = 202, row = 25;
    else if (in(g, {197, 199, 204, 206}))
        group = 204, row = 26;
    else if (in(g, {207, 208, 212, 213, 215, 218}, {{221, 224}}))
        group = 221, row = 27;
    else if (in(g, {209, 210, 216, 219}, {{225, 228}}))
        group = 225, row = 28;
    else if (in(g, {211, 214, 217, 220, 229, 230}))
        group = 229, row = 29;
    // Stored before the test below, so a number outside 1 to 230 leaves NSGP at 0, with NSETP
    // unchanged and nothing printed.
    symop.NSGP = group;
    if (group == 0)
        return;
    // Rows built from the setting can run past the table: group 3 with setting 30 would give row
    // 31.
    if (row < 1 || row > 30)
        proend("Can not find your space group selection.");
    symop.NSETP = setting;
    // These groups share number 65 with the C-centred ones, but the listing names the A-centred
    // form; rdspg makes the matching change to the centring vector.
    if (g >= 38 && g <= 41) {
        both("   Patterson symmetry: A m m m (C m m m)\n\n");
        return;
    }
    std::string symbol = PAS[row - 1];
    symbol.resize(10, ' ');
    both("   Patterson symmetry: " + symbol + "\n\n");
}
