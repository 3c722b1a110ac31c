/*
 * Walks a GSAS listing once from top to bottom and turns one histogram and phase into cell
 * parameters and reflection rows. The diffraction type, found first, decides what is taken from
 * the parameter file and which intensity factor applies later. The searches follow the order of
 * the listing and do not go back, so their sequence matters. Up to the cell, a listing that ends
 * early ends the run; after it, the result is just fewer reflections or none.
 */
#include "gsas_listing.h"

#include <cmath>

#include "fortran_io.h"
#include "quorvil_state.h"

namespace {

const float degree = 3.14159265f / 180.0f;

const char* const constants_heading = " Diffractometer constants for powder data:";
const char* const chi_line = " Reduced CHI**2 =";
const char* const scale_heading = " Histogram scale factors:";
const char* const fraction_heading = " Phase/element fractions for phase no.";
const char* const cell_heading = "                 a         b         c       alpha     beta      gamma";

struct Row {
    int h, k, l, M, code;
    float d, Y, F2, phase;
};

// Fields whose value is not kept are still read, because real_field() ends the run when the
// columns hold no number; this checks the format of the whole row. The loop covers columns 79-118
// in four fields of ten.
Row read_row(const ListingReader& in, const std::string& line)
{
    Row r{};
    r.h = in.int_field(line, 7, 9);
    r.k = in.int_field(line, 10, 12);
    r.l = in.int_field(line, 13, 15);
    r.M = in.int_field(line, 16, 19);
    r.code = in.int_field(line, 20, 24);
    r.d = in.real_field(line, 25, 32, 5);
    r.Y = in.real_field(line, 33, 42, 0);
    in.real_field(line, 43, 52, 0);
    r.F2 = in.real_field(line, 53, 62, 0);
    in.real_field(line, 63, 72, 0);
    r.phase = in.real_field(line, 73, 78, 0);
    for (int first = 79; first <= 109; first += 10)
        in.real_field(line, first, first + 9, 0);
    return r;
}

}  // namespace

void gsas(ListingReader& in, ParameterFile& params)
{
    RunParameters& rp = run_parameters;
    std::string line;
    float wavelength_cw = 0, pxc_p1 = 0, pxc_p2 = 0, phase_fraction = 0;
    bool have_fraction = false;

    do
        in.require(line, 50);
    while (cols(line, 1, 42) != constants_heading);

    // One line is passed over before each one tested, so the candidates are the second line below
    // the heading, the fourth and so on.
    for (;;) {
        in.require_skip();
        in.require(line, 50);
        if (in.int_field(line, 1, 3) == rp.histogram)
            break;
    }

    const std::string diffraction_type = cols(line, 6, 8);
    const bool neutron = diffraction_type[1] == 'N';
    if (diffraction_type == "PXC" || diffraction_type == "PNC") {
        rp.tof_flag = 0;
        wavelength_cw = in.real_field(line, 10, 19, 7);
        if (!(wavelength_cw > 0))
            throw QuorvilError(" The wavelength should be greater than 0");
        // PXC takes its two values from the next line of the parameter file, PNT takes a line
        // through det_angle(), and PNC takes none.
        if (diffraction_type == "PXC") {
            fortran_io::FreeFormatReader values(params.readline(512));
            values.read(pxc_p1);
            values.read(pxc_p2);
        }
    } else if (diffraction_type == "PNT") {
        rp.tof_flag = 1;
        for (;;) {
            in.require(line, 50);
            if (cols(line, 1, 6) == " Hstgm" && cols(line, 11, 13) == "PNT" &&
                in.int_field(line, 8, 9) == rp.histogram)
                break;
        }
        rp.nbank = in.int_field(line, 16, 17);
        rp.two_theta = det_angle(params, rp.nbank);
    } else {
        // Other constant-wavelength types have no intensity factor.
        throw QuorvilError(" Invalid diffraction type: " + diffraction_type);
    }

    do
        in.require(line, 50);
    while (cols(line, 1, 17) != chi_line);

    for (;;) {
        in.require(line, 512);
        // Whichever heading comes first decides: the scale heading ends the search without a
        // fraction, and Y is then left undivided.
        if (cols(line, 1, 25) == scale_heading)
            break;
        if (cols(line, 1, 38) == fraction_heading) {
            in.require_skip();
            in.require_skip();
            in.require(line, 512);
            // The fields are 8 columns wide and 15 apart: histogram 1 is in columns 15-22,
            // histogram 2 in 30-37, and 33 is the last to fit into 512. The product is long long
            // so that a huge number is refused instead of overflowing.
            const long long first = 15LL * rp.histogram;
            if (rp.histogram < 1 || first + 7 > 512)
                throw QuorvilError(" Invalid histogram number:" + fortran_io::format_i(rp.histogram, 4));
            phase_fraction = in.real_field(line, static_cast<int>(first), static_cast<int>(first + 7), 6);
            have_fraction = true;
            break;
        }
    }

    do
        in.require(line, 512);
    while (cols(line, 1, 70) != cell_heading);
    in.require(line, 512);
    rp.a = in.real_field(line, 12, 21, 6);
    rp.b = in.real_field(line, 22, 31, 6);
    rp.c = in.real_field(line, 32, 41, 6);
    rp.alpha = in.real_field(line, 42, 51, 3);
    rp.beta = in.real_field(line, 52, 61, 3);
    rp.gamma = in.real_field(line, 62, 71, 3);

    // The histogram's data; a listing that ends first gives no reflections.
    reflection_table.NREF = 0;
    bool passed_other = false;
    for (;;) {
        if (!in.next(line, 50))
            return;
        if (cols(line, 1, 10) != " Histogram" || cols(line, 15, 18) != "data")
            continue;
        if (rp.tof_flag == 0) {
            if (!in.skip())
                return;
            break;
        }
        if (in.int_field(line, 12, 13) != rp.histogram) {
            passed_other = true;
            continue;
        }
        if (!passed_other && !in.skip())
            return;
        break;
    }

    // Phase 2 gives 2021; rows with another code are passed over.
    const long long wanted_code = 1000LL * rp.phase_no + 21;
    const float sin_half_two_theta = std::sin(rp.two_theta / 2.0f * degree);
    int n = 0;
    for (;;) {
        if (!in.next(line, 128))
            break;
        // A page heading interrupts the table. One line is passed over and the next one decides:
        // text in its columns 1 to 6 means that the rows go on below it, blanks there end the
        // table.
        if (line[0] == '1' && cols(line, 69, 75) == "REFLIST") {
            if (!in.skip() || !in.next(line, 128))
                break;
            if (!fortran_io::is_blank(cols(line, 1, 6)))
                continue;
            in.skip();
            break;
        }
        if (fortran_io::is_blank(line))
            break;

        Row r = read_row(in, line);
        // The negated comparisons drop a NaN as well as zero and negative values.
        if (r.code != wanted_code || !(r.Y > 0) || !(r.F2 > 0))
            continue;
        if (n == MAX_REFLECTIONS)
            too_many_reflections();
        if (r.M < 1)
            throw QuorvilError(" Invalid multiplicity" + fortran_io::format_i(r.M, 4) + " of reflection" +
                               hkl_text(r.h, r.k, r.l));
        // Fo_abs is the root of F2, so the factor 100 makes it 10 times larger: F2 = 4 becomes 400
        // and Fo_abs 20. Only Y is divided by the phase fraction.
        if (neutron) {
            r.Y *= 100.0f;
            r.F2 *= 100.0f;
            if (have_fraction) {
                if (phase_fraction == 0)
                    throw QuorvilError(" The phase fraction of histogram" + fortran_io::format_i(rp.histogram, 4) +
                                       " is zero");
                r.Y /= phase_fraction;
            }
        }

        float intensity_factor = 0;
        float wavelength = 0;
        if (rp.tof_flag == 0) {
            // Bragg's law, sin(theta) = wavelength / 2d. A d of zero or less is given 1, which the
            // next test refuses; below 1, cos_theta is above zero and can be divided by.
            const float sin_theta = r.d > 0 ? 0.5f * wavelength_cw / r.d : 1.0f;
            if (!(sin_theta < 1.0f))
                throw QuorvilError(" sin(theta) is not below 1 for reflection" + hkl_text(r.h, r.k, r.l));
            const float sin2 = sin_theta * sin_theta;
            const float cos_theta = std::sqrt(1.0f - sin2);
            if (diffraction_type == "PXC") {
                // p is cos(2 theta). With sin_theta = 0.5, sin2 is 0.25 and p is 0.5, so pxc_p1 =
                // 0.5 and pxc_p2 = 1 give 0.625 / 0.433 = 1.443. With pxc_p1 = 0 the factor equals
                // that of PNC.
                const float p = 1.0f - 2.0f * sin2;
                intensity_factor = ((1.0f - pxc_p1) + pxc_p1 * pxc_p2 * p * p) / (2.0f * sin2 * cos_theta);
            } else {
                intensity_factor = 0.5f / (sin2 * cos_theta);
            }
        } else {
            const float d2 = r.d * r.d;
            // With d = 2 and a detector angle of 60 degrees the factor is 16 * 0.5 = 8 and the
            // wavelength 2.
            intensity_factor = d2 * d2 * sin_half_two_theta;
            wavelength = 2.0f * r.d * sin_half_two_theta;
        }
        const float Fo_abs = std::sqrt(r.F2);
        const float Io = static_cast<float>(r.M) * intensity_factor * r.Y;
        if (!std::isfinite(Io) || !std::isfinite(Fo_abs))
            throw QuorvilError(" No intensity can be computed for reflection" + hkl_text(r.h, r.k, r.l));

        ReflectionRow& row = reflection_table.rows[static_cast<size_t>(n)];
        row.h = r.h;
        row.k = r.k;
        row.l = r.l;
        row.Fo_abs = Fo_abs;
        row.Fo_r = Fo_abs * std::cos(r.phase * degree);
        row.Fo_i = Fo_abs * std::sin(r.phase * degree);
        row.Io = Io;
        row.wavelength = wavelength;
        ++n;
    }
    // Set only after the loop, so an error thrown on the way leaves NREF at 0.
    reflection_table.NREF = n;
}
