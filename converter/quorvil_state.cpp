/*
 * Defines the process-wide settings and tables of one run, which run_quorvil resets before it
 * reads anything, and words the errors and reflection indices that its callers share.
 */
#include "quorvil_state.h"

#include <cerrno>
#include <cstring>

#include "fortran_io.h"

RunParameters run_parameters;
ReflectionTable reflection_table;
float bank_angles[MAX_BANKS] = {};

void reset_run_state()
{
    run_parameters = RunParameters();
    reflection_table.NREF = 0;
    reflection_table.rows.fill(ReflectionRow());
    for (float& angle : bank_angles)
        angle = 0;
}

void too_many_reflections()
{
    throw QuorvilError(" The number of reflections is greater than" + fortran_io::format_i(MAX_REFLECTIONS, 6));
}

std::string hkl_text(int h, int k, int l)
{
    std::string text;
    for (int index : {h, k, l}) {
        const std::string digits = std::to_string(index);
        // 12 becomes two blanks and 12, while -123, already four characters, gets one blank in
        // front.
        text += digits.size() < 4 ? std::string(4 - digits.size(), ' ') + digits : " " + digits;
    }
    return text;
}

void cannot_open(const std::string& name, int error)
{
    // An errno of 0 gives no system reason, so the name is reported alone.
    const bool missing = error == 0 || error == ENOENT;
    throw QuorvilError(" Cannot open file: " + name + (missing ? "" : " (" + std::string(std::strerror(error)) + ")"));
}
