/*
 * Turns the run settings and the filled rows of the reflection table into the whole text of the
 * output file, held in memory. Each row is first given its sigma; a row where that is not finite
 * goes to a separate list, from which the console report is made. The header is built first, but
 * the count line has to wait until the rows are done, because only then is the number written
 * known.
 */
#include "reflection_writer.h"

#include <cmath>
#include <limits>
#include <string>

#include "fortran_io.h"
#include "listing_lines.h"
#include "quorvil_state.h"

using fortran_io::format_f;
using fortran_io::format_g;
using fortran_io::format_i;

float sigma_Fo(float Fo_abs, float Io, float E, float s)
{
    const float product = E * Io;
    // Caught before the division; the infinity makes reflection_file leave the row out.
    if (product == 0)
        return std::numeric_limits<float>::infinity();
    // With |Fo| = 10, E Io = 4 and s = 0 this is 0.5 * 10 * 0.5 = 2.5.
    return 0.5f * Fo_abs * std::sqrt(1.0f / product + s);
}

ReflectionFile reflection_file(float s)
{
    const RunParameters& rp = run_parameters;
    ReflectionFile file;
    std::string& out = file.text;
    // Both out and this helper work on file.text itself, so the order of the calls is the order of
    // the lines in the file.
    auto line = [&out](const std::string& text) { out += text + '\n'; };

    line("# Title");
    line(trim_right(rp.title));
    line("#        a         b         c     alpha      beta     gamma");
    line(format_f(rp.a, 10, 5) + format_f(rp.b, 10, 5) + format_f(rp.c, 10, 5) + format_f(rp.alpha, 10, 5) +
         format_f(rp.beta, 10, 5) + format_f(rp.gamma, 10, 5));
    line("#          POP1           POP2  IPTYP  JPH  JPK  JPL");
    line(format_f(0, 15, 7) + format_f(0, 15, 7) + format_i(-1, 7) + format_i(0, 5) + format_i(0, 5) +
         format_i(0, 5) + "      P");
    line("#  NX   NY   NZ  SPG  SET  VOL");
    line(format_i(rp.NX, 5) + format_i(rp.NY, 5) + format_i(rp.NZ, 5) + format_i(rp.SPG, 5) + format_i(rp.SET, 5) +
         "    " + std::string(1, rp.VOL));

    // Any other IAMP writes neither totals nor the E line and goes straight on to the reflections.
    if (rp.IAMP == 0 || rp.IAMP == 1) {
        if (rp.IAMP == 0) {
            line("# Total amplitudes      lambda0");
            line(format_f(rp.total_amplitudes[0], 18, 3) + format_f(rp.lambda0, 13, 7));
        } else {
            line("# Total SA b+ & b-                 lambda0");
            line(format_f(rp.total_amplitudes[0], 15, 3) + format_f(rp.total_amplitudes[1], 15, 3) +
                 format_f(rp.lambda0, 15, 7));
        }
        // Blanks at the end of the field are cut so that the comma follows the number directly.
        const std::string e_text = trim_right(format_g(rp.E, 13, 6));
        if (rp.tof_flag == 0) {
            line("# E =" + e_text + ", Phase No. =" + format_i(rp.phase_no, 3));
        } else {
            line("# E =" + e_text + ",  histogram =" + format_i(rp.histogram, 3) + ",  nbank =" +
                 format_i(rp.nbank, 3) + ", Phase No. =" + format_i(rp.phase_no, 3) +
                 (rp.IAMP == 0 ? ",  2theta =" : ", 2theta =") + format_f(rp.two_theta, 7, 2));
        }
    }

    // A reflection without a finite sigma(|Fo|) has no weight in the analysis;
    // it is left out rather than written with a field of asterisks.
    std::string rows;
    int written = 0;
    for (int i = 0; i < reflection_table.NREF; ++i) {
        const ReflectionRow& r = reflection_table.rows[static_cast<size_t>(i)];
        const float sigma = sigma_Fo(r.Fo_abs, r.Io, rp.E, s);
        // Stops the infinity of a zero product as well as the NaN of a negative root. The whole
        // row is kept, since the report needs its indices.
        if (!std::isfinite(sigma)) {
            file.left_out.push_back(r);
            continue;
        }
        rows += format_i(r.h, 5) + format_i(r.k, 5) + format_i(r.l, 5) + format_f(r.Fo_r, 15, 3) +
                format_f(r.Fo_i, 15, 3) + format_f(sigma, 15, 3) + format_f(r.Fo_abs, 15, 3) + format_g(r.Io, 12, 4);
        if (rp.tof_flag == 1)
            rows += format_f(r.wavelength, 12, 4);
        rows += '\n';
        ++written;
    }

    // The count must match the lines that follow: 100 rows with 3 left out give 97.
    line("# NREF1");
    line(format_i(written, 5));
    if (rp.tof_flag == 0)
        line("#   h    k    l          Fo(r)          Fo(i)    sigma(|Fo|)           |Fo|          Io");
    else
        line("#   h    k    l          Fo(r)          Fo(i)    sigma(|Fo|)           |Fo|          Io  Wavelength");
    out += rows;
    return file;
}

std::string left_out_report(const std::vector<ReflectionRow>& left_out, const std::string& output_name)
{
    // The driver prints this text as it is, so an empty one adds nothing to the console.
    if (left_out.empty())
        return "";
    std::string report;
    for (const ReflectionRow& r : left_out)
        report += " Reflection" + hkl_text(r.h, r.k, r.l) + " left out: sigma(|Fo|) is not finite\n";
    report += " " + std::to_string(left_out.size()) + (left_out.size() == 1 ? " reflection" : " reflections") +
              " left out of " + output_name + "\n";
    return report;
}
