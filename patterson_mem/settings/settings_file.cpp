// The settings file: reader (from the scratch copy) and writer.
#include <cmath>
#include <cstdio>

#include "pero.h"
#include "text_lines.h"

// Reads the settings from the scratch lines into the shared run state and writes that state back
// as a commented settings file. read_inp_file takes the items strictly in order, with
// param::scratch_line as the cursor, so the scratch copy must be filled first. Up to the
// wavelength a missing item stops the run; after it the file may end early. save_setting_file
// writes the items in the order in which the reader takes them, so a change to one needs the same
// change in the other.
int ftype_of(const std::string& name)
{
    const std::string n = rtrim(name);
    const size_t slash = n.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = n.rfind('.');
    // The dot must lie in the last path component and have a character after it. In "/data.r1/run"
    // the last dot is at 5 but the name starts at 9, so the result is 0 and not 2.
    if (dot == std::string::npos || dot < start || dot + 1 >= n.size())
        return 0;
    // Only the first letter of the extension counts, in either case: "x.hkl" gives 1, "x.RAW"
    // gives 2 and "x.ffo" gives 0.
    const char c = n[dot + 1];
    if (c == 'h' || c == 'H')
        return 1;
    if (c == 'r' || c == 'R')
        return 2;
    return 0;
}

// Returns the end of a sentence about the line, or an empty string if the line can stand in a
// settings file. The blank test comes first because it also catches an empty text, which has no
// first character to look at.
std::string settings_line_fault(const std::string& text)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return "is blank";
    if (text[0] == '#' || text[0] == '>')
        return "begins with \"" + text.substr(0, 1) + "\"";
    if (text.find('#') != std::string::npos)
        return "holds a \"#\"";
    return std::string();
}

namespace {

// A value in its fixed field with a blank before it, so that a value that
// fills the field still reads back; one too wide for the field is written
// whole.
std::string spaced(const std::string& field, const std::string& whole)
{
    const std::string text = field.find('*') == std::string::npos ? field : whole;
    return text[0] == ' ' ? text : " " + text;
}

std::string spaced_f(double v, int w, int d)
{
    // The callers pass floats with at most 8 decimals, so the longest text is a sign, 39 digits,
    // the point and 8 decimals: 49 characters. A wider one would be cut by snprintf.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.*f", d, v);
    return spaced(fmt_f(v, w, d), whole);
}

std::string spaced_i(long long v, int w) { return spaced(fmt_i(v, w), std::to_string(v)); }

// The attribute is a promise to the compiler, so proend must not return; the callers go on as if
// the bad case were gone.
[[noreturn]] void syntax_error() { proend("I/O syntax error, file: " + rtrim(param::fileinp)); }

[[noreturn]] void bad_setting(const std::string& what)
{
    proend(what + ", file: " + rtrim(param::fileinp));
}

// Items 1 to 8 must be there: the end of the file is an error as well.
void required(std::initializer_list<FreeValue> values)
{
    if (read_record(values) != ReadStatus::ok)
        syntax_error();
}

// Items 9 to 16 may be missing from the end: false once the file has ended.
bool optional(std::initializer_list<FreeValue> values)
{
    const ReadStatus s = read_record(values);
    if (s == ReadStatus::syntax)
        syntax_error();
    return s == ReadStatus::ok;
}

std::string whole_line()
{
    std::string line;
    if (!next_scratch_line(line))
        syntax_error();
    return line;
}

// Names are held as exactly five characters: "Fe" becomes "Fe" and three blanks, and a longer name
// is cut.
std::string species_name(const std::string& text)
{
    std::string name = text.substr(0, 5);
    name.resize(5, ' ');
    return name;
}

}  // namespace

void read_inp_file()
{
    param::title = whole_line().substr(0, 80);
    required({const_.CELL[0], const_.CELL[1], const_.CELL[2], const_.CELL[3], const_.CELL[4], const_.CELL[5]});
    required({symop.NSG, symop.NSET, coord.NX, coord.NY, coord.NZ});
    required({check.IRAD});
    // The code is checked at once because later stages test only for 0 and treat any other value
    // as neutron data.
    if (check.IRAD != 0 && check.IRAD != 1)
        bad_setting("The radiation code " + std::to_string(check.IRAD) + " is neither 0 (X-ray) nor 1 (neutron)");
    required({coord.NSPEC});
    if (coord.NSPEC < 0)
        bad_setting("The number of chemical species " + std::to_string(coord.NSPEC) + " is negative");
    const size_t n = static_cast<size_t>(coord.NSPEC);
    // Every species takes a line of its own.
    if (n > param::scratch.size() - param::scratch_line)
        syntax_error();
    param::aname2.assign(n, std::string(5, ' '));
    param::at.assign(2 * n, 0.0f);
    param::aa.assign(4 * n, 0.0f);
    param::bb.assign(4 * n, 0.0f);
    param::ccc.assign(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        // Tested again for each species, since a count placed on a following line uses up more
        // lines than the check above allowed for.
        if (param::scratch_line >= param::scratch.size())
            syntax_error();
        std::string rest;
        const std::string name = leading_text_item(param::scratch[param::scratch_line], rest);
        param::aname2[i] = species_name(name);
        // The count follows the name, on the same line or the next ones.
        param::scratch[param::scratch_line] = rest;
        required({param::at[1 + 2 * i]});
        // The negated test also rejects a NaN; a count of 0 is accepted.
        if (!(param::at[1 + 2 * i] >= 0))
            bad_setting("The number of atoms of species " + rtrim(param::aname2[i]) + " is negative");
    }
    param::fileffo = file_name_of(whole_line());
    require_readable(param::fileffo);
    check.FTYPE = ftype_of(param::fileffo);
    required({const_.WL});
    int scio = symop.SCIO;
    // The && chain ends at the first record the file no longer has. The items after it are not
    // read and keep the values they had before this call, and the checks below apply to those as
    // well.
    optional({check.INTKIND}) && optional({const_.LAMBDA}) && optional({const_.TADJ}) && optional({scio}) &&
        optional({coord.NGSW}) && optional({regl.DDMAX}) && optional({regl.SIGV, regl.SIGP, regl.SIGB}) &&
        optional({coord.MAXIT});
    symop.SCIO = scio;
    if (coord.NGSW != 0 && coord.NGSW != 1)
        bad_setting("The grouping switch NGSW " + std::to_string(coord.NGSW) + " is neither 0 nor 1");
    if (coord.MAXIT < 0)
        bad_setting("The maximum number of MEP iterations " + std::to_string(coord.MAXIT) + " is negative");
    // Data of type 2 are always taken as independent reflections, whatever the file says, and a
    // later save writes the 1.
    if (check.FTYPE == 2)
        coord.NGSW = 1;
}

void save_setting_file()
{
    std::string text = "# Title (CHARACTER*80).\n" + rtrim(param::title) + "\n";
    // Each item is a blank line, its comment and then the data line, so every comment text must
    // end with a newline or the data would join the comment.
    auto block = [&text](const char* comment) { text += std::string("\n") + comment; };
    block("# Lattice parameters.\n");
    for (float c : const_.CELL)
        text += spaced_f(c, 10, 5);
    text += "\n";
    block("# Space-group number, setting and number of pixels.\n");
    for (int v : {symop.NSG, symop.NSET, coord.NX, coord.NY, coord.NZ})
        text += spaced_i(v, 5);
    text += "\n";
    block("# Integrated intensities were determined from\n"
          "# 0: X-ray diffraction data. \n"
          "# 1: Neutron diffraction data of a compound containing no element\n"
          "#    with a negative coherent-scattering length.\n");
    text += spaced_i(check.IRAD, 3) + "\n";
    block("# The number of chemical species.\n");
    text += spaced_i(coord.NSPEC, 3) + "\n";
    block("# Real chemical species and numbers of atoms in the unit cell.\n");
    for (int i = 0; i < coord.NSPEC; ++i) {
        char count[32];
        // Six significant digits without trailing zeros: 2.5 stays "2.5", 4 becomes "4" and gets a
        // point below, and 1000000 becomes "1e+06", which the search for "e" leaves alone.
        std::snprintf(count, sizeof count, "%.6g", static_cast<double>(param::at[1 + 2 * i]));
        std::string c = count;
        if (c.find_first_of(".e") == std::string::npos)
            c += ".";
        text += " " + species_name(param::aname2[i]) + " " + c + "\n";
    }
    block("# The name of an intensity data file including its absolute path.\n"
          "# (*.ffo created by HOLMAR-2000, *.hkl created by EXPO, or *.raw)\n");
    text += rtrim(param::fileffo) + "\n";
    block("# Wavelength (dummy for *.ffo and *.raw).\n");
    text += spaced_f(const_.WL, 8, 5) + "\n";
    block("# Which integrated intensities will you use?\n"
          "# 0: The integrated intensity is defined as |F|^2.\n"
          "# 1: The integrated intensity is defined as multiplicity X |F|^2.\n");
    text += spaced_i(check.INTKIND, 3) + "\n";
    block("# The initial Lagrangian multiplier.\n");
    text += spaced_f(const_.LAMBDA, 13, 8) + "\n";
    block("# The coefficient, t, to adjust the Lagrangian multiplier.\n");
    text += spaced_f(const_.TADJ, 13, 8) + "\n";
    block("# The coefficient, SCIO, to adjust estimated standard deviations.\n"
          "# (dummy for *.hkl and *.raw)\n");
    text += spaced_i(symop.SCIO, 6) + "\n";
    block("# Will you group overlapped reflections? (NGSW)\n"
          "# 0: Yes (reflections overlapped heavily are grouped).\n"
          "# 1: No (all the reflections are input independently).\n");
    text += spaced_i(coord.NGSW, 3) + "\n";
    block("# Maximum difference in d/Angstrom in the grouped reflections\n"
          "# (dummy if NGSW = 1)\n");
    text += spaced_f(regl.DDMAX, 8, 5) + "\n";
    block("# Parameters (v, p, and b) to estimate standard deviations, s.\n"
          "# s = v * sqrt[p*|F|^2 + (b + |F|^2)/|F|^2]\n"
          "# (dummy for *.ffo created by HOLMAR-2000).\n");
    text += spaced_f(regl.SIGV, 8, 4) + spaced_f(regl.SIGP, 8, 4) + spaced_f(regl.SIGB, 8, 4) + "\n";
    block("# The maximum number of MEP iterations.\n");
    text += spaced_i(coord.MAXIT, 6) + "\n";

    // The target is the file that the reader's messages name. The text is complete before it is
    // handed over for writing.
    const std::string name = rtrim(param::fileinp);
    write_file_or_stop("The settings file " + name, name, text);
}
