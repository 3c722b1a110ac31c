// Helpers the reflection readers share.
#pragma once

#include <cstddef>
#include <string>

// Allocates the reflection arrays for n reflections, group by group with
// each group's failure message; par, neqv, ieps and isort too when
// `powder` (the *.ffo and *.hkl readers).
void allocate_reflections(size_t n, bool powder);

// An index as read, rounded to the nearest whole number; counts in
// `off` the indices more than 0.01 from it.
int rounded_index(float value, int& off);

// The warning for the records whose indices were rounded.
void warn_rounded_indices(int off);

// "record N of file NAME" for the messages about one record.
std::string record_of_file(size_t record);
