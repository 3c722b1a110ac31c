/*
 * Turns the parameter file into run settings, one meaningful line at a time. The order of the
 * readline() calls is the order of the lines in the file, so moving a call shifts every later
 * value. det_angle() reads on from wherever the stream stands, so it has to follow the settings.
 */
#include "parameter_file.h"

#include "fortran_io.h"
#include "quorvil_state.h"

using fortran_io::FreeFormatReader;

std::string ParameterFile::readline(int length)
{
    for (;;) {
        std::string raw;
        if (!std::getline(in_, raw))
            throw QuorvilError(" Unexpected end of the parameter file " + name_);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // The cut comes before the comment is looked for, and both steps below keep the length: "
        // 3 4" becomes "3 4  ".
        std::string line = length == whole_line ? raw : fortran_io::columns(raw, 1, length);
        if (fortran_io::is_blank(line))
            continue;
        const size_t lead = line.find_first_not_of(' ');
        line = line.substr(lead) + std::string(lead, ' ');
        if (line[0] == '#')
            continue;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.replace(comment, std::string::npos, line.size() - comment, ' ');
        return line;
    }
}

namespace {

float read_one_real(ParameterFile& params, float value)
{
    // The reader is handed the current setting, and the value is returned as it leaves it.
    FreeFormatReader(params.readline(512)).read(value);
    return value;
}

int read_one_int(ParameterFile& params, int value)
{
    FreeFormatReader(params.readline(512)).read(value);
    return value;
}

// E divides inside sigma(|Fo|): zero or less gives no number.
void check_E()
{
    if (!(run_parameters.E > 0))
        throw QuorvilError(" E should be greater than 0");
}

void check_IAMP()
{
    if (run_parameters.IAMP != 0 && run_parameters.IAMP != 1)
        throw QuorvilError(" IAMP should be 0 or 1");
}

}  // namespace

void read_data_gsas_fullprof(ParameterFile& params)
{
    RunParameters& rp = run_parameters;
    rp.title = params.readline(70);

    const std::string group = params.readline(512);
    rp.VOL = group[0];
    // The search starts at index 3 to pass the dash after the letter: "A-62-2" gives VOL A, SPG 62
    // and SET 2, while "A-62" gets SET 1.
    const size_t dash = group.find('-', 3);
    if (dash != std::string::npos) {
        FreeFormatReader(group.substr(2, dash - 2)).read(rp.SPG);
        FreeFormatReader(group.substr(dash + 1)).read(rp.SET);
    } else {
        FreeFormatReader(group.substr(2)).read(rp.SPG);
        rp.SET = 1;
    }

    rp.E = read_one_real(params, rp.E);
    check_E();

    FreeFormatReader grid(params.readline(512));
    grid.read(rp.NX);
    grid.read(rp.NY);
    grid.read(rp.NZ);

    rp.IAMP = read_one_int(params, rp.IAMP);
    check_IAMP();
    FreeFormatReader totals(params.readline(512));
    totals.read(rp.total_amplitudes[0]);
    // The second total is expected on the line only when IAMP is 1.
    if (rp.IAMP == 1)
        totals.read(rp.total_amplitudes[1]);

    rp.lambda0 = read_one_real(params, rp.lambda0);
    rp.histogram = read_one_int(params, rp.histogram);
    if (rp.histogram < 0)
        throw QuorvilError(" Invalid histogram number:" + fortran_io::format_i(rp.histogram, 4));
    rp.phase_no = read_one_int(params, rp.phase_no);
}

void read_data_holmar(ParameterFile& params)
{
    RunParameters& rp = run_parameters;
    rp.E = read_one_real(params, rp.E);
    check_E();
    rp.IAMP = read_one_int(params, rp.IAMP);
    check_IAMP();
    rp.lambda0 = read_one_real(params, rp.lambda0);
}

float det_angle(ParameterFile& params, int n)
{
    FreeFormatReader angles(params.readline(150));
    for (float& angle : bank_angles)
        angles.read(angle);
    int count = 0;
    // The last non-zero angle sets the number of banks: 90, 145 and then zeros make 2, so bank 3
    // is refused.
    for (int i = MAX_BANKS; i >= 1; --i)
        if (bank_angles[i - 1] != 0) {
            count = i;
            break;
        }
    if (n < 1 || n > count)
        throw QuorvilError("Invalid histogram number:" + fortran_io::format_i(n, 4));
    return bank_angles[n - 1];
}
