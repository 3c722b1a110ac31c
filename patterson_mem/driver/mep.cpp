// PERO's main routine: one analysis from start-up to clean-up.
#include <cstdio>
#include <cstdlib>

#include "output_check.h"
#include "pero.h"
#include "same_file.h"
#include "text_lines.h"

bool write_to_scratch(const std::string& path, std::string* fault)
{
    std::vector<std::string> lines;
    if (!read_lines(path, lines, fault))
        return false;
    param::scratch.clear();
    param::scratch_line = 0;
    for (std::string& line : lines) {
        if (line.empty() || line[0] == '#' || line[0] == '>' || line.find_first_not_of(' ') == std::string::npos)
            continue;
        const size_t hash = line.find('#');
        param::scratch.push_back(hash == std::string::npos ? line : line.substr(0, hash));
    }
    return true;
}

std::string base_name(const std::string& fileffo)
{
    const std::string name = rtrim(fileffo);
    // A name with no "." anywhere names its results default.* in the
    // working folder. A "." that stands only in a folder's name is no
    // extension: the results stay beside the data (run.2/data gives
    // run.2/data.dlt, not run.dlt in the folder above).
    if (name.find('.') == std::string::npos)
        return "default.";
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= start)
        return name.substr(0, dot + 1);
    return name + ".";
}

std::vector<std::string> result_files(const std::string& fileffo)
{
    const std::string base = base_name(fileffo);
    std::vector<std::string> names;
    for (const char* ext : {"out", "wil", "dlt", "hki", "rai", "ffi", "ovr"})
        names.push_back(base + ext);
    return names;
}

std::string input_replaced_by(const std::string& name)
{
    for (const std::string* input : {&param::fileinp, &param::fileffo, &param::fileasf, &param::filespg})
        if (fortran_io::same_file(name, rtrim(*input)))
            return rtrim(*input);
    return std::string();
}

namespace {

// "The result file RESULT would replace the input file INPUT", or empty.
std::string result_replacing(const std::string& result)
{
    const std::string input = input_replaced_by(result);
    return input.empty() ? input : "The result file " + result + " would replace the input file " + input;
}

}  // namespace

std::string result_replacing_an_input(const std::string& fileffo)
{
    for (const std::string& result : result_files(fileffo)) {
        const std::string clash = result_replacing(result);
        if (!clash.empty())
            return clash;
    }
    return std::string();
}

namespace {

// Why the result files with these extensions, taken in the order they are
// written, may not be written: the first that would replace a file the run
// reads, or whose name is refused (a folder, a named pipe, a device, an
// installation file, a file this user may not write). Empty when every one
// may be written.
std::string results_refused(const std::string& base, const std::vector<std::string>& extensions)
{
    for (const std::string& extension : extensions) {
        const std::string result = base + extension;
        const std::string clash = result_replacing(result);
        if (!clash.empty())
            return clash;
        const std::string refusal = fortran_io::output_refusal(result);
        if (!refusal.empty())
            return refusal;
    }
    return std::string();
}

// The results the settings decide: the listing, the Wilson plot of X-ray
// *.ffo and *.hkl data, the 3-D data file and the calculated values in the
// layout of the input. The overlap report waits for the grouping, which
// tells whether there is one.
std::vector<std::string> results_of_the_settings()
{
    std::vector<std::string> extensions = {"out"};
    if (check.FTYPE != 2 && check.IRAD != 1)
        extensions.push_back("wil");
    extensions.push_back("dlt");
    extensions.push_back(check.FTYPE == 0 ? "ffi" : check.FTYPE == 1 ? "hki" : "rai");
    return extensions;
}

void stop_if_refused(const std::string& refusal)
{
    if (!refusal.empty())
        proend(refusal);
}

void copy_or_stop(const std::string& name)
{
    std::string fault;
    if (!write_to_scratch(name, &fault))
        proend(fault);
}

void report_before_iteration()
{
    std::fputs("\n", stdout);
    std::fputs("\n", param::listing);
    both(" " "            Total number of reflections: " + fmt_i(coord.NREF, 10) + "\n");
    if (coord.NGROUP > 0)
        both(" " "         Number of isolated reflections: " + fmt_i(coord.NISO, 10) + "\n" " " +
             "            Number of reflection groups: " + fmt_i(coord.NGROUP, 10) + "\n");
    both(" " "Number of pixels in the asymmetric unit: " + fmt_i(coord.NASYM, 10) + "\n");
    const long long cell_pixels = static_cast<long long>(coord.NX) * coord.NY * coord.NZ;
    both(" " "      Number of pixels in the unit cell: " + fmt_i(cell_pixels, 10) + " (" + fmt_i(coord.NX, 3) +
         " X " + fmt_i(coord.NY, 3) + " X " + fmt_i(coord.NZ, 3) + ")\n");
    both("\n Initial Lagrangian multiplier, lambda =" + fmt_f(const_.LAMBDA, 13, 8) + "\n");
    both(" Coefficient, t, to adjust lambda =" + fmt_f(const_.TADJ, 13, 8) + "\n");
    std::fputs("\n", stdout);
    std::fputs("\n", param::listing);
    const std::string block = "    C =" + fmt_e(const_.CON, 15, 7) + "\n  wRF =" + fmt_f(const_.WRF, 10, 6) +
                              "\n Rexp =" + fmt_f(const_.REXP, 10, 6) + "\n";
    both(block);
    std::fputs("\n", stdout);
}

}  // namespace

int mep(int argc, char** argv)
{
    fileid = {11, 12, 13, 14, 15, 16};
    // PERO_THREADS fixes the number of threads of the sweeps (the results
    // are the same for any number).
    if (const char* threads = std::getenv("PERO_THREADS"))
        set_thread_count(std::atoi(threads));
    init_prog(argc, argv);
    if (param::i_arg_id <= 0) {
        get_init_data();
    } else {
        copy_or_stop(param::fileinp);
        read_inp_file();
        param::scratch.clear();
    }

    const std::string base = base_name(param::fileffo);
    // Before the first file of the run is written: each result the run will
    // write. A name the run never writes is not looked at.
    stop_if_refused(results_refused(base, results_of_the_settings()));
    param::fileout = base + "out";
    open_listing(param::fileout);
    precalc();
    writedoc1();
    rdspg(0);

    copy_or_stop(param::fileffo);
    if (check.FTYPE == 0) {
        read_ffo_file();
    } else if (check.FTYPE == 1) {
        read_extra_file();
        hkl_weights();
    } else {
        read_raw_file();
    }
    param::scratch.clear();
    if (coord.NREF == 0)
        proend("No usable reflections in file " + param::fileffo);
    rdspg(1);

    if (check.FTYPE == 2) {
        // Raw data: absolute scale, no Wilson plot, no grouping.
        regl.SCALE = 1.0f;
        coord.NGSW = 1;
        coord.NGROUP = 0;
    } else {
        if (check.IRAD == 1) {
            regl.SCALE = 1.0f;
        } else {
            param::filedoc = base + "wil";
            wilson(param::filedoc);
        }
        if (coord.NGSW != 1)
            check_overlap();
        // The overlap report is written when reflections were grouped: its
        // name is looked at now, before the long iteration.
        if (coord.NGROUP >= 1)
            stop_if_refused(results_refused(base, {"ovr"}));
    }

    std::fputs("\n Calculate coordinates of pixels in the asymmetric unit.\n", stdout);
    float t0 = cpu_seconds();
    mkasymu();
    param::alltime += cpu_seconds() - t0;
    std::fputs(" Make array W_jk.\n", stdout);
    t0 = cpu_seconds();
    mkphase();
    param::alltime += cpu_seconds() - t0;
    std::fputs(" Setup prior information for MEP analysis.\n", stdout);
    std::fflush(stdout);
    t0 = cpu_seconds();
    double wsum = 0;
    for (int i = 0; i < coord.NISO; ++i)
        wsum += static_cast<double>(param::f2o[i]) / param::sigf[i];
    const_.WSUMISO = static_cast<float>(wsum);
    // The groups' share of the weighted sum of the observations, on the
    // footing of the isolated ones: amplitude squared over its variance.
    double wgrp = 0;
    if (coord.NGSW <= 0)
        for (int g = 0; g < coord.NGROUP; ++g)
            wgrp += static_cast<double>(param::g2o[g]) * param::g2o[g] / param::sigg[g];
    const_.WSUMGRP = static_cast<float>(wgrp);
    calc_con();
    const_.CONPREV = const_.CON;
    if (coord.NGSW != 1)
        coord.NGSW = -1;
    param::alltime += cpu_seconds() - t0;
    const float tprep = param::alltime;

    report_before_iteration();
    std::fflush(stdout);
    t0 = cpu_seconds();
    maxent();
    const float tmep = cpu_seconds() - t0;
    param::alltime += tmep;

    std::fputs(("\n The total CPU time is " + fmt_f(param::alltime, 12, 3) + " s.\n\n").c_str(), stdout);
    std::fputs(("\n The total CPU time is:\n     preparation for MEP analysis =" + fmt_f(tprep, 10, 3) +
                " s\n                     MEP analysis =" + fmt_f(tmep, 10, 3) +
                " s\n                   Total CPU time =" + fmt_f(param::alltime, 10, 3) + " s\n\n")
                   .c_str(),
               param::listing);

    save_data();
    close_listing();
    deallocate_all();
    return param::diverged ? 2 : 0;
}
