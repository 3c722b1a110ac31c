#include "quorvil_driver.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "fullprof_listing.h"
#include "gsas_listing.h"
#include "holmar_reflections.h"
#include "listing_lines.h"
#include "output_check.h"
#include "output_file.h"
#include "parameter_file.h"
#include "quorvil_state.h"
#include "file_kind.h"
#include "reflection_writer.h"
#include "same_file.h"

namespace {

// A file the run reads is a regular file, looked up before it is opened: a
// folder reads as an empty file (its end would be the first thing met), a
// named pipe can be drained by another reader and a device never ends.
void refuse_unless_regular(const std::string& name)
{
    const std::string kind = fortran_io::not_a_regular_file(name);
    if (!kind.empty())
        throw QuorvilError(" Cannot open file: " + name + " (" + kind + ")");
}

// The reflection file must not replace what the run reads: the parameter
// file, the listing or the second FullProf file, however the name is spelt.
void refuse_output_over_inputs(const std::string& parameter_file)
{
    const RunParameters& rp = run_parameters;
    for (const std::string* input : {&parameter_file, &rp.listing_name, &rp.second_name})
        if (fortran_io::same_file(rp.output_name, *input))
            throw QuorvilError(" The output file " + rp.output_name + " would replace the input file " + *input);
    // Nor a folder, a named pipe or a device: refused before the listing is read.
    const std::string refusal = fortran_io::output_refusal(rp.output_name);
    if (!refusal.empty())
        throw QuorvilError(" " + refusal);
}

}  // namespace

void write_file_whole(const std::string& path, const std::string& text)
{
    fortran_io::OutputFile out(path);
    if (out.refused())
        throw QuorvilError(" " + out.reason());
    if (!out.put(text) || !out.commit())
        throw QuorvilError(" Cannot write file: " + path + " (" + out.reason() + ")");
}

void run_quorvil(const std::string& parameter_file)
{
    reset_run_state();
    RunParameters& rp = run_parameters;

    refuse_unless_regular(parameter_file);
    errno = 0;
    std::ifstream param_stream(parameter_file);
    if (parameter_file.empty() || !param_stream)
        cannot_open(parameter_file, errno);
    ParameterFile params(param_stream, parameter_file);

    // The names are read whole: a name cut to a field's length would name
    // another file.
    const std::string listing_line = params.readline(ParameterFile::whole_line);
    if (listing_line.find(".lst") != std::string::npos) {
        rp.listing_kind = 'G';
    } else if (listing_line.find(".out") != std::string::npos) {
        rp.listing_kind = 'F';
    } else if (listing_line.find(".fos") != std::string::npos) {
        rp.listing_kind = 'R';
        rp.phase_no = 1;
    } else {
        throw QuorvilError(" The extension of a standard output file should be lst or out");
    }
    rp.listing_name = trim_right(listing_line);
    if (rp.listing_kind == 'F')
        rp.second_name = trim_right(params.readline(ParameterFile::whole_line));
    rp.output_name = trim_right(params.readline(ParameterFile::whole_line));
    refuse_output_over_inputs(parameter_file);
    refuse_unless_regular(rp.listing_name);
    if (rp.listing_kind == 'F')
        refuse_unless_regular(rp.second_name);

    float s = 0;
    if (rp.listing_kind == 'R') {
        read_data_holmar(params);
        errno = 0;
        std::ifstream listing(rp.listing_name, std::ios::binary);
        if (!listing)
            cannot_open(rp.listing_name, errno);
        s = holmar(listing, rp.listing_name);
    } else {
        read_data_gsas_fullprof(params);
        errno = 0;
        std::ifstream listing(rp.listing_name, std::ios::binary);
        if (!listing)
            cannot_open(rp.listing_name, errno);
        ListingReader lines(listing, rp.listing_name);
        if (rp.listing_kind == 'G')
            gsas(lines, params);
        else
            fullprof(lines, params);
    }
    rp.s = s;
    const ReflectionFile file = reflection_file(s);
    write_file_whole(rp.output_name, file.text);
    std::cout << left_out_report(file.left_out, rp.output_name) << std::flush;
}
