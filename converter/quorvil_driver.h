// The run of quorvil: parameter file, kind of input, parse, reflection file.
#pragma once

#include <string>

// Converts what the parameter file names; throws QuorvilError with the line
// to print when the run ends on an error, and writes nothing then.
void run_quorvil(const std::string& parameter_file);

// Writes text to path through a temporary file beside it, so that a failed
// write leaves no partial file; throws QuorvilError on failure.
void write_file_whole(const std::string& path, const std::string& text);
