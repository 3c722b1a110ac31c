// Helpers of the file and model tests: whole files and their lines, and the
// cell of cCellX set by hand.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell_frame.h"
#include "file_contents.h"
#include "model_globals.h"

// The whole content of a file; empty when it cannot be read.
inline std::string slurp(const std::string &path) { return bytes_in(path); }

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Lengths and angles of cCellX, nothing else.
inline void set_cell_parameters(float a, float b, float c, float al, float be, float ga)
{
    cCellX.a = a;
    cCellX.b = b;
    cCellX.c = c;
    cCellX.alpha = al;
    cCellX.beta = be;
    cCellX.gamma = ga;
}

// Lengths and angles of cCellX, then its orthogonalisation matrix and the
// cell frame.
inline void set_framed_cell(float a, float b, float c, float al, float be, float ga)
{
    set_cell_parameters(a, b, c, al, be, ga);
    setOrthoMatrix();
    set_ortho_cell();
}
