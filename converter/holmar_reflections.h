// The reader of HOLMAR's reflection file: Fortran sequential unformatted
// records, each framed by its length in bytes before and after it.
#pragma once

#include <istream>
#include <string>

// Fills the run settings and the reflection table from the file and returns
// the term s that sigma(|Fo|) adds under its square root.
float holmar(std::istream& in, const std::string& name);
