// The header line of a "spgra.dat" entry: group number, setting, Laue class,
// centrosymmetric flag and operator count in columns of three, then the
// symbol's words.
#pragma once

struct SpaceGroupHeader {
    int number = 0;
    int setting = 0;
    int laue = 0;
    int flag = 0;
    int count = 0;        // a negative count reads as 0
    char tok[4][8] = {};  // lattice word (3 characters kept) and three parts (7 each)
    bool ok = false;      // all five numbers were read
};

// Reads a header line as sscanf's "%3i%3i%3i%3i%3i%79s %79s %79s %79s" does,
// the fields a failed conversion leaves at 0. Plain lines (blanks, decimal
// columns, printable words) are read directly; any other line goes through
// sscanf itself.
SpaceGroupHeader parse_space_group_header(const char *line);
