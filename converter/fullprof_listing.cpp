/*
 * Collects one pattern and one phase of a FullProf listing into run_parameters and
 * reflection_table. A first pass finds the run conditions and the number of the last cycle; a
 * second pass from the top reaches that cycle's phase, profile, cell and reflection list in turn.
 * The list is then read side by side with the second file, which supplies |Fo| and the phase
 * angles. The settings histogram, phase_no and second_name must be in place before the call.
 */
#include "fullprof_listing.h"

#include <cerrno>
#include <cmath>
#include <fstream>

#include "fortran_io.h"
#include "quorvil_state.h"

namespace {

const float degree = 3.14159265f / 180.0f;

// Every marker is compared whole from column 1, blanks included, so the last column in its cols()
// call must equal its length: conditions_line has 44 characters and is compared with columns 1 to
// 44.
const char* const conditions_line = " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:";
const char* const cycle_line = " => CYCLE No.:";
const char* const finished_line = " => Run finished";
const char* const phase_line = " => Phase";
const char* const profile_line = " ==> PROFILE PARAMETERS FOR PATTERN#";
const char* const cell_line = " => Cell parameters:";
const char* const pattern_line = " Pattern#";
const char* const second_phase_line = " Phase no.:";
const char* const layout1_heading = " No.  Code     H   K   L  Mult      Hw";
const char* const layout2_heading = " No.  Code     H   K   L  Mult     Hw";

}  // namespace

void fullprof(ListingReader& in, ParameterFile& params)
{
    RunParameters& rp = run_parameters;
    std::string line;

    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 44) == conditions_line && in.int_field(line, 45, 47) == rp.histogram)
            break;
    }
    in.require_skip();
    in.require(line, 50);
    rp.tof_flag = 0;
    if (cols(line, 26, 32) == "neutron") {
        in.require(line, 50);
        if (cols(line, 13, 26) == "Time-Of-Flight") {
            rp.tof_flag = 1;
            // The pattern number doubles as the bank number. Only a time-of-flight run takes a
            // line from the parameter file here.
            rp.nbank = rp.histogram;
            rp.two_theta = det_angle(params, rp.nbank);
        }
    }

    // The last cycle is known only once the run is finished, so this pass just notes the numbers,
    // and the pass after rewind() stops at the one kept.
    bool have_cycle = false;
    int last_cycle = 0;
    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 16) == finished_line)
            break;
        if (cols(line, 1, 14) == cycle_line) {
            last_cycle = in.int_field(line, 15, 19);
            have_cycle = true;
        }
    }
    if (!have_cycle)
        throw QuorvilError(" No refinement cycle before the end of the run in " + in.name());

    in.rewind();
    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 14) == cycle_line && in.int_field(line, 15, 19) == last_cycle)
            break;
    }
    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 9) == phase_line && in.int_field(line, 10, 12) == rp.phase_no)
            break;
    }
    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 36) == profile_line && in.int_field(line, 37, 39) == rp.histogram)
            break;
    }
    do
        in.require(line, 50);
    while (cols(line, 1, 20) != cell_line);
    float* const cell[6] = {&rp.a, &rp.b, &rp.c, &rp.alpha, &rp.beta, &rp.gamma};
    for (float* value : cell) {
        in.require(line, 50);
        *value = in.real_field(line, 1, 15, 6);
    }
    for (;;) {
        in.require(line, 50);
        if (cols(line, 1, 9) == pattern_line && in.int_field(line, 10, 12) == rp.histogram &&
            in.int_field(line, 23, 26) == rp.phase_no)
            break;
    }
    in.require_skip();

    // Cleared so that a failed open cannot report an errno left by an earlier call.
    errno = 0;
    std::ifstream second_file(rp.second_name, std::ios::binary);
    if (!second_file)
        cannot_open(rp.second_name, errno);
    ListingReader second(second_file, rp.second_name);
    for (;;) {
        second.require(line, 50);
        if (cols(line, 1, 11) == second_phase_line && second.int_field(line, 12, 15) == rp.phase_no)
            break;
    }

    const float sin_half_two_theta = std::sin(rp.two_theta / 2.0f * degree);
    int row_layout = 0;
    int n = 0;
    for (;;) {
        in.require(line, 128);
        if (fortran_io::is_blank(line))
            continue;
        // The two headings differ by one blank before Hw. Without time-of-flight, the last one
        // seen tells where Io is: columns 74-84 under layout 1, 64-74 under layout 2.
        if (cols(line, 1, 38) == layout1_heading) {
            row_layout = 1;
            continue;
        }
        if (cols(line, 1, 37) == layout2_heading) {
            row_layout = 2;
            continue;
        }
        const std::string start = cols(line, 1, 20);
        if (start == "     ---------------" || start == " -------------------")
            break;

        int h = 0, k = 0, l = 0;
        float Io = 0, d = 0;
        if (rp.tof_flag == 1 || row_layout != 0) {
            h = in.int_field(line, 13, 16);
            k = in.int_field(line, 17, 20);
            l = in.int_field(line, 21, 24);
            if (rp.tof_flag == 1) {
                Io = in.real_field(line, 64, 74, 1);
                d = in.real_field(line, 110, 119, 6);
            } else if (row_layout == 1) {
                Io = in.real_field(line, 74, 84, 1);
            } else {
                Io = in.real_field(line, 64, 74, 1);
            }
        }

        std::string amplitude_line;
        float Fo_abs = 0, phase = 0;
        // One amplitude line is taken per listing row before Io is tested, so rows dropped for a
        // zero Io do not put the two files out of step. If the second file ends or has no number
        // here, the table ends with the rows so far.
        if (!second.next(amplitude_line, 128) ||
            !fortran_io::read_real_columns(amplitude_line, 13, 24, 4, Fo_abs) ||
            !fortran_io::read_real_columns(amplitude_line, 37, 48, 4, phase))
            break;
        if (Io == 0)
            continue;
        if (n == MAX_REFLECTIONS)
            too_many_reflections();
        ReflectionRow& row = reflection_table.rows[static_cast<size_t>(n)];
        row.h = h;
        row.k = k;
        row.l = l;
        row.Io = Io;
        row.Fo_abs = Fo_abs;
        row.Fo_r = Fo_abs * std::cos(phase * degree);
        row.Fo_i = Fo_abs * std::sin(phase * degree);
        // Bragg's law at the fixed detector angle: 60 degrees and d = 2 give 2 * 2 * sin(30) = 2.
        row.wavelength = rp.tof_flag == 1 ? 2.0f * d * sin_half_two_theta : 0.0f;
        ++n;
    }
    reflection_table.NREF = n;
}
