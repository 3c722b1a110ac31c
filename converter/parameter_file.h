// The parameter file of a run: its meaningful lines and the run settings.
#pragma once

#include <istream>
#include <string>

class ParameterFile {
public:
    ParameterFile(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

    // The next meaningful line as its first `length` columns: blank lines and
    // lines whose first non-blank is "#" are passed over, leading blanks move
    // to the end and a trailing comment from "#" on becomes blanks. The end
    // of the file ends the run. With `whole_line` the line is taken whole:
    // the names of files, which are never cut.
    std::string readline(int length);
    static constexpr int whole_line = 0;

private:
    std::istream& in_;
    std::string name_;
};

// Run settings of a GSAS or FullProf conversion, from title to phase number.
void read_data_gsas_fullprof(ParameterFile& params);
// Run settings of a HOLMAR conversion: E, IAMP and lambda0.
void read_data_holmar(ParameterFile& params);
// Reads the line of detector angles and returns the angle of bank n.
float det_angle(ParameterFile& params, int n);
