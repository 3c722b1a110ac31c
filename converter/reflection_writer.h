// The writer of the reflection file for maximum-entropy analysis.
#pragma once

#include <string>
#include <vector>

#include "quorvil_state.h"

// The reflection file of a run, and the reflections it leaves out.
struct ReflectionFile {
    std::string text;
    // The rows of the reflection table whose sigma(|Fo|) is not a finite
    // number, in table order. NREF in the file counts the rows written.
    std::vector<ReflectionRow> left_out;
};

// The whole reflection file for the run settings and rows 1 to NREF of the
// reflection table; s is added under the square root of sigma(|Fo|).
ReflectionFile reflection_file(float s);

// The console lines that name each reflection left out of the file written
// to `output_name`, then their count; "" when none was left out.
std::string left_out_report(const std::vector<ReflectionRow>& left_out, const std::string& output_name);

// sigma(|Fo|) = 0.5 |Fo| sqrt(1 / (E Io) + s), in single precision; not a
// finite number when E Io is 0 or so small that its inverse overflows, when
// 1 / (E Io) + s is negative, or when |Fo| is not finite or Io is NaN.
float sigma_Fo(float Fo_abs, float Io, float E, float s);
