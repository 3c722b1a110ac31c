// Helpers the reflection readers share.
#pragma once

#include <cstddef>
#include <string>

// Allocates the reflection arrays for n reflections, group by group with
// each group's failure message; par, neqv, ieps and isort too when
// `powder` (the *.ffo and *.hkl readers).
void allocate_reflections(size_t n, bool powder);

// Miller indices beyond this are refused: no pixel grid resolves them, and
// their images under the symmetry must stay within integers.
constexpr double kMaxIndex = 9999;

// Stops with a framed error naming the record when an index is not a
// finite number within kMaxIndex.
void check_indices(const double* hkl, size_t record);

// An index as read, rounded to the nearest whole number; counts in
// `off` the indices more than 0.01 from it.
int rounded_index(float value, int& off);

// The warning for the records whose indices were rounded.
void warn_rounded_indices(int off);

// "record N of file NAME" for the messages about one record.
std::string record_of_file(size_t record);
