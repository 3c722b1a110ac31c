// 3x3 single-precision matrices passed by value, row by row.
#pragma once

struct matrtag {
    float m[9];  // element (r, k) at 3*r + k
};

double DM(matrtag m);            // determinant
matrtag MM(matrtag a, matrtag b);  // product a*b
matrtag RM(matrtag m);           // inverse (adjugate / determinant)
matrtag TM(matrtag m);           // transpose
