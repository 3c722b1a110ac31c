#include "quorvil_state.h"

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
