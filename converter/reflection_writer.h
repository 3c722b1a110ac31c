// The writer of the reflection file for maximum-entropy analysis.
#pragma once

#include <string>

// The whole reflection file for the run settings and rows 1 to NREF of the
// reflection table; s is added under the square root of sigma(|Fo|).
std::string reflection_file_text(float s);

// sigma(|Fo|) = 0.5 |Fo| sqrt(1 / (E Io) + s), in single precision; not a
// finite number when Io or E is 0 (the writer then fills the field with
// asterisks).
float sigma_Fo(float Fo_abs, float Io, float E, float s);
