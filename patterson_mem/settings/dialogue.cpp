// The console dialogue: every setting asked on the console, a summary, the
// confirmation loop and, on request, a settings file for later runs.
#include <cmath>
#include <cstdio>
#include <functional>

#include "output_check.h"
#include "pero.h"
#include "same_file.h"
#include "text_lines.h"

namespace {

// Flushes at once, so that a prompt is visible before the program waits for its answer, even when
// standard output is buffered.
void say(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string rule(int n) { return " " + std::string(static_cast<size_t>(n), '-') + "\n"; }

// End of input stops the run here, so the loops that ask again cannot spin on a closed console.
std::string console_line()
{
    std::string line;
    if (!read_console_line(line))
        proend("The console input ended before every setting was given");
    return line;
}

// One free-format answer: as many lines as its values need.
void answer(std::initializer_list<FreeValue> values, const std::string& what)
{
    // Lines pile up, and the whole record is read again from the first one after each new line.
    // Six numbers may thus come as "5 5" and then "7 90 90 90". Too few values ask silently for
    // another line; a syntax error ends the run.
    std::vector<std::string> lines;
    for (;;) {
        lines.push_back(console_line());
        size_t cursor = 0;
        const ReadStatus s = read_record(lines, cursor, values);
        if (s == ReadStatus::ok)
            return;
        if (s == ReadStatus::syntax)
            proend("The answer is not " + what);
    }
}

// `fault` returns an empty string for a value it accepts and the reason otherwise; without it
// every whole number passes. A number out of range is asked again, while text that is not a number
// stops the run inside answer().
int ask_int(const std::string& prompt, const std::function<std::string(int)>& fault = nullptr)
{
    for (;;) {
        say(prompt);
        int v = 0;
        answer({v}, "a whole number");
        const std::string why = fault ? fault(v) : std::string();
        if (why.empty())
            return v;
        say(" " + why + ": answer again.\n");
    }
}

float ask_real(const std::string& prompt)
{
    say(prompt);
    float v = 0;
    answer({v}, "a number");
    return v;
}

// A line that must read back from a settings file as it stands.
std::string ask_line(const std::string& prompt, bool name)
{
    for (;;) {
        say(prompt);
        const std::string line = console_line();
        // The title is cut to 80 characters before the check, so the text tested is the text kept.
        // A "#" beyond the cut does no harm.
        std::string text = name ? file_name_of(line) : line.substr(0, std::min<size_t>(line.size(), 80));
        const std::string why = settings_line_fault(text);
        if (why.empty())
            return text;
        say(" The " + std::string(name ? "name" : "title") + " " + why +
            ", so a settings file could not carry it: type it again.\n");
    }
}

// Reads the shared state, not the answers themselves, so it must be called after the last
// question. The lines for WL, SCIO, DDMAX and the v, p, b parameters depend on the same FTYPE and
// NGSW tests that decide whether one_pass asks for them.
std::string summary()
{
    std::string s = "\n " + std::string(20, '*') + " Data and settings for MEP analysis " + std::string(20, '*') + "\n";
    s += check.IRAD == 0 ? "\n X-ray diffraction data.\n" : " Neutron diffraction data\n";
    s += check.INTKIND == 0 ? " The integrated intensity is defined as |F|^2.\n"
                            : " The integrated intensity is defined as multiplicity X |F|^2.\n\n";
    s += coord.NGSW == 0 ? " Reflections overlapped heavily are input by being grouped\n"
                         : " All the reflections are input independently.\n";
    s += "\n Title: " + rtrim(param::title) + "\n";
    const float* c = const_.CELL;
    s += "\n Lattice parameters:\n       a =" + fmt_f(c[0], 10, 5) + "     b =" + fmt_f(c[1], 10, 5) +
         "      c =" + fmt_f(c[2], 10, 5) + "\n   alpha =" + fmt_f(c[3], 10, 5) + "  beta =" + fmt_f(c[4], 10, 5) +
         "  gamma =" + fmt_f(c[5], 10, 5) + "\n";
    s += " Chemical species:\n";
    // The scattering value per atom is known only after the dialogue: 0.
    for (int i = 0; i < coord.NSPEC; ++i)
        s += " " + fmt_i(i + 1, 3) + "  " + param::aname2[i] + fmt_f(0.0, 8, 3) + " x " +
             fmt_i(std::llround(param::at[2 * i + 1]), 3) + "\n";
    s += " Number of pixels in the unit cell: NX =" + fmt_i(coord.NX, 3) + " NY =" + fmt_i(coord.NY, 3) +
         " NZ =" + fmt_i(coord.NZ, 3) + "\n";
    s += "\n                       Space-group number, NSG =" + fmt_i(symop.NSG, 6) + "\n";
    s += "                          Setting number, NSET =" + fmt_i(symop.NSET, 6) + "\n";
    if (check.FTYPE == 1)
        s += "                                Wavelength, WL =" + fmt_f(const_.WL, 8, 5) + "\n";
    s += "          The initial Lagrangian multiplier, L =" + fmt_f(const_.LAMBDA, 13, 8) + "\n";
    s += "                The coefficient to adjust L, t =" + fmt_f(const_.TADJ, 13, 8) + "\n";
    if (check.FTYPE == 0)
        s += "                                          SCIO =" + fmt_i(symop.SCIO, 6) + "\n";
    if (coord.NGSW == 0)
        s += " Maximum difference in the grouped reflections =" + fmt_f(regl.DDMAX, 8, 5) + "\n";
    if (check.FTYPE == 1)
        s += " Parameters (v, p, and b) to estimate standard deviations, s:\n  " + fmt_f(regl.SIGV, 9, 5) +
             fmt_f(regl.SIGP, 9, 5) + fmt_f(regl.SIGB, 9, 5) + "\n";
    return s;
}

// Asks the settings in a fixed order and stores each answer straight into the shared state. The
// order matters: the species count sizes the arrays filled next, and the file name gives FTYPE,
// which selects the later questions. A repeated pass overwrites what it asks again; a setting it
// skips keeps its earlier value.
void one_pass()
{
    param::title = ask_line("\n Title (CHARACTER*80).\n", false);
    say("\n Lattice parameters (a, b, c, alpha, beta, and gamma).\n");
    float* c = const_.CELL;
    answer({c[0], c[1], c[2], c[3], c[4], c[5]}, "six numbers");
    say("\n Space-group number and setting.\n");
    answer({symop.NSG, symop.NSET}, "two whole numbers");
    say("\n The number of pixels along the a, b, and c directions.\n");
    answer({coord.NX, coord.NY, coord.NZ}, "three whole numbers");
    check.IRAD = ask_int("\n" + rule(63) + " Integrated intensities were determined from\n" + rule(63) +
                             " 0: X-ray diffraction data. \n"
                             " 1: Neutron diffraction data of a compound containing no element\n"
                             "    with a negative coherent-scattering length.\n" + rule(63),
                         [](int v) { return v == 0 || v == 1 ? "" : std::string("The code is neither 0 nor 1"); });
    coord.NSPEC = ask_int("\n The number of chemical species.\n",
                          [](int v) { return v >= 0 ? "" : std::string("The number is negative"); });
    const size_t n = static_cast<size_t>(coord.NSPEC);
    // Assigning afresh drops the species of an earlier pass, whose number may have been different.
    // Each species has two values in `at`, and the atom count is the second.
    param::aname2.assign(n, std::string(5, ' '));
    param::at.assign(2 * n, 0.0f);
    param::aa.assign(4 * n, 0.0f);
    param::bb.assign(4 * n, 0.0f);
    param::ccc.assign(n, 0.0f);
    say("\n" + rule(59) + " Real chemical species and numbers of atoms in the unit cell.\n" + rule(60) +
        "  For example, in tge case of BaSO4,\n       Ba    4\n       S     4\n       O    16\n" + rule(48));
    for (size_t i = 0; i < n; ++i) {
        for (;;) {
            std::string rest;
            // Splits the name from the head of the line; what is left goes to the number reader.
            // The name is cut or padded to five characters, so "Ba" is stored with three blanks
            // behind it.
            const std::string name = leading_text_item(console_line(), rest);
            std::string padded = name.substr(0, 5);
            padded.resize(5, ' ');
            param::aname2[i] = padded;
            std::vector<std::string> lines{rest};
            size_t cursor = 0;
            ReadStatus s;
            // The number may stand on a later line. The cursor goes back to 0 because the record
            // is read again from its first line.
            while ((s = read_record(lines, cursor, {param::at[2 * i + 1]})) == ReadStatus::end_of_data) {
                lines.push_back(console_line());
                cursor = 0;
            }
            if (s == ReadStatus::syntax)
                proend("The number of atoms of species " + rtrim(padded) + " is not a number");
            // A name that begins with "#" could not come back from a settings file, since
            // write_to_scratch cuts each line before its first "#". A refused entry is typed again
            // whole, name and number.
            if (param::at[2 * i + 1] >= 0 && !name.empty() && name[0] != '#' && name[0] != '>')
                break;
            say(" A species needs a name and a number of atoms that is not negative: type it again.\n");
        }
    }
    for (;;) {
        param::fileffo = ask_line("\n The name of an intensity data file.\n"
                                  " (*.ffo created by HOLMAR-2000, *.hkl created by EXPO, or *.raw)\n",
                                  true);
        require_readable(param::fileffo);
        // Result names are built from this one, so a result can fall on the input itself. For
        // "data.ffi" the base is "data." and FTYPE is 0, and save_data would write "data.ffi" over
        // the data.
        const std::string clash = result_replacing_an_input(param::fileffo);
        if (clash.empty())
            break;
        say(" " + clash + ": type another name.\n");
    }
    // Must come before the questions below, which depend on it: "x.hkl" gives 1, "x.raw" gives 2
    // and "x.ffo" gives 0.
    check.FTYPE = ftype_of(param::fileffo);
    if (check.FTYPE == 1)
        const_.WL = ask_real("\n Wavelength.\n");
    check.INTKIND = ask_int("\n" + rule(63) + " Which integrated intensities will you use?\n" + rule(63) +
                                " 0: The integrated intensity is defined as |F|^2.\n"
                                " 1: The integrated intensity is defined as multiplicity X |F|^2.\n" + rule(63),
                            [](int v) { return v == 0 || v == 1 ? "" : std::string("The answer is neither 0 nor 1"); });
    const_.LAMBDA = ask_real("\n The initial Lagrangian multiplier.\n");
    const_.TADJ = ask_real("\n The coefficient, t, to adjust the Lagrangian multiplier.\n");
    // SCIO is asked for FTYPE 0 alone, where check_overlap uses it to turn a group's mean
    // intensity into a sigma.
    if (check.FTYPE == 0)
        symop.SCIO = ask_int("\n The coefficient, SCIO, to adjust estimated standard deviations.\n");
    // FTYPE 2 gets no grouping question; get_init_data sets NGSW to 1 for it after the
    // confirmation.
    if (check.FTYPE != 2) {
        coord.NGSW = ask_int("\n" + rule(52) + " Will you group overlapped reflections?\n" + rule(52) +
                                 " 0: Yes (reflections overlapped heavily are grouped).\n"
                                 " 1: No (all the reflections are independently input).\n" + rule(52),
                             [](int v) { return v == 0 || v == 1 ? "" : std::string("The answer is neither 0 nor 1"); });
        // DDMAX is the largest d difference at which two neighbouring rows still count as one peak
        // in check_overlap.
        if (coord.NGSW == 0)
            regl.DDMAX = ask_real("\n Maximum difference in d/Angstrom in the grouped reflections.\n");
        if (check.FTYPE == 1) {
            say("\n Parameters (v, p, and b) to estimate standard deviation.\n"
                "  s = v * sqrt[p*|F|^2 + (b + |F|^2)/|F|^2]\n");
            answer({regl.SIGV, regl.SIGP, regl.SIGB}, "three numbers");
        }
    }
    say(summary());
}

// The name of the settings file to save: asked again while it would replace
// a file the run reads or one of its results.
std::string ask_settings_file_name()
{
    // A name must pass three tests in turn: it replaces no input, it matches no result file of
    // this run, and it can be written as an ordinary file. Any failure says why and asks again.
    for (;;) {
        say("\n\n Input the name of an PERO input file including its absolute path.\n");
        const std::string name = file_name_of(console_line());
        std::string clash = input_replaced_by(name);
        if (!clash.empty()) {
            say(" The settings file " + name + " would replace the input file " + clash + ": type another name.\n");
            continue;
        }
        // Compares files rather than spellings, so another path to the same result file is found
        // too.
        for (const std::string& result : result_files(param::fileffo))
            if (fortran_io::same_file(name, result))
                clash = result;
        if (clash.empty()) {
            // A folder, a named pipe or a device is no settings file.
            const std::string refusal = fortran_io::output_refusal(name);
            if (refusal.empty())
                return name;
            say(" " + refusal + ": type another name.\n");
            continue;
        }
        say(" The settings file " + name + " would be replaced by the result file " + clash +
            ": type another name.\n");
    }
}

}  // namespace

// Repeats the whole dialogue until the summary is confirmed, then asks what the summary does not
// show: whether to save the settings, and the iteration limit. The settings file is written last,
// when every value is final.
void get_init_data()
{
    for (;;) {
        one_pass();
        say("\n\n Are you sure? (0 - Yes. 1 - No.)\n");
        const std::string line = console_line();
        // Only the first character counts; a blank or a letter accepts.
        if (line.empty() || line[0] != '1')
            break;
    }
    // No check is passed here, so any whole number other than 1 means that nothing is saved.
    const int save = ask_int("\n" + rule(30) + " Will you save a settings file?\n" + rule(30) + " 0: No.\n 1: Yes.\n" +
                             rule(30));
    // Only the name is settled here. Writing waits until MAXIT and NGSW below have their values.
    if (save == 1)
        param::fileinp = ask_settings_file_name();
    coord.MAXIT = ask_int("\n The maximum number of MEP iterations.\n",
                          [](int v) { return v >= 0 ? "" : std::string("The number is negative"); });
    // Has to come before the save, so that the state being saved already has grouping switched off
    // for this file type.
    if (check.FTYPE == 2)
        coord.NGSW = 1;
    if (save == 1)
        save_setting_file();
}
