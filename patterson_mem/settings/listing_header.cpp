// Species summary, F(000) and the head of the listing.
#include <cmath>
#include <cstdio>

#include "pero.h"
#include "text_lines.h"

namespace {

// Turns the species read from the settings into F(000) and prints the run summary, to the console
// and to the listing. precalc fills the scattering half of param::at and const_.F000, and the
// summary code only reads them, so writedoc1 has to come after precalc and needs param::listing
// open. mkasymu later squares F000 in place, so a summary made after that would print the square.
const char* const kArt[10] = {
    "PPPPPPPPPPP       EEEEEEEEEEEEE     RRRRRRRRRRR          OOOOOOO     ",
    "PPPPPPPPPPPP      EEEEEEEEEEEEE     RRRRRRRRRRRR       OOOOOOOOOOO   ",
    "PPP      PPPP     EEE               RRR      RRRR     OOOO     OOOO  ",
    "PPP       PPP     EEE               RRR       RRR    OOO         OOO ",
    "PPP      PPPP     EEEEEEEEEEE       RRR      RRRR    OOO         OOO ",
    "PPPPPPPPPPPP      EEEEEEEEEEE       RRRRRRRRRRRR     OOO         OOO ",
    "PPPPPPPPPPP       EEE               RRRRRRRRRR       OOO         OOO ",
    "PPP               EEE               RRR    RRRR       OOOO     OOOO  ",
    "PPP               EEEEEEEEEEEEE     RRR      RRRR      OOOOOOOOOOO   ",
    "PPP               EEEEEEEEEEEEE     RRR        RRRR      OOOOOOO     ",
};

// Entry 4 is never printed as text: write_banner puts a rule of dashes in its place. An entry
// added or moved above it shifts the rule onto the wrong line.
const char* const kTexts[7] = {
    "Three-dimensional Patterson function",
    "from X-ray and neutron diffraction data",
    "determined by the maximum-entropy method",
    "Version 1.0",
    "",
    "Console program of the crystallography suite",
    "written for powder and single-crystal intensity data",
};

std::string centred(const std::string& text, size_t width)
{
    // With width 69 and "Version 1.0", 11 characters, left is 58 / 2 = 29 and resize adds the
    // other 29 blanks. An odd remainder puts the extra blank on the right, and a text wider than
    // the field loses its tail.
    const size_t left = text.size() < width ? (width - text.size()) / 2 : 0;
    std::string line = std::string(left, ' ') + text;
    line.resize(width, ' ');
    return line;
}

std::string species_lines()
{
    std::string text;
    for (int i = 0; i < coord.NSPEC; ++i) {
        // param::at holds a pair for each species: the scattering value at 2i, set by precalc, and
        // the number of atoms at 2i + 1, set by read_inp_file.
        const float value = param::at[2 * i];
        const float count = param::at[1 + 2 * i];
        text += " " + fmt_i(i + 1, 3) + "  " + param::aname2[i] + fmt_f(value, 8, 3) + " x " +
                fmt_f(count, 7, 3) + "\n";
    }
    return text;
}

bool any_negative_scatterer()
{
    for (int i = 0; i < coord.NSPEC; ++i)
        if (param::at[2 * i] < 0)
            return true;
    return false;
}

std::string summary()
{
    const float* c = const_.CELL;
    std::string text = "\n Title: " + rtrim(param::title) + "\n";
    text += "\n Lattice parameters:\n   " "    a =" + fmt_f(c[0], 10, 5) + "     b =" + fmt_f(c[1], 10, 5) +
            "      c =" + fmt_f(c[2], 10, 5) + "\n   " "alpha =" + fmt_f(c[3], 10, 5) + "  beta =" + fmt_f(c[4], 10, 5) +
            "  gamma =" + fmt_f(c[5], 10, 5) + "\n";
    text += "\n Chemical species:\n";
    text += species_lines();
    if (check.IRAD == 0)
        text += "   Total number of electrons =" + fmt_f(const_.F000, 10, 3) + "\n";
    else
        text += "   Sum of positive b_c =" + fmt_f(const_.F000, 10, 3) + "\n";
    // The total line keeps its label; what the number is instead says why.
    if (any_negative_scatterer())
        text += "   A species scatters with a negative length: F(000) is the modulus of the sum of all b_c,\n"
                "   and a Patterson density of such a compound is not positive everywhere.\n";
    return text;
}

}  // namespace

void write_banner(std::FILE* to)
{
    std::string text = "\n    " + std::string(69, '*') + "\n";
    for (const char* row : kArt)
        text += "    " + centred(row, 69) + "\n";
    text += "\n";
    for (int i = 0; i < 7; ++i)
        text += "    " + (i == 4 ? std::string(69, '-') : centred(kTexts[i], 69)) + "\n";
    std::fputs(text.c_str(), to);
}

void precalc()
{
    asfdc();
    double total = 0, signed_total = 0;
    for (int i = 0; i < coord.NSPEC; ++i) {
        float v = 0;
        // At zero scattering angle each Gaussian term of the X-ray form factor equals its
        // coefficient a, so four a and the constant c add up to f(0). For neutrons the constant
        // alone is the scattering length.
        if (check.IRAD == 0)
            v = param::aa[4 * i] + param::aa[4 * i + 1] + param::aa[4 * i + 2] + param::aa[4 * i + 3] + param::ccc[i];
        else
            v = param::ccc[i];
        param::at[2 * i] = v;
        const double n = param::at[1 + 2 * i];
        // Two sums run side by side because the sign of a later species is not known yet. Two
        // atoms of -3 and three of 6 give total = 18 and signed_total = 12, and F(000) becomes 12.
        signed_total += v * n;
        if (v >= 0)
            total += v * n;
    }
    // With a negative scatterer the density total is the square of the
    // whole sum, the signed one.
    const_.F000 = static_cast<float>(any_negative_scatterer() ? std::fabs(signed_total) : total);
    std::fputs(summary().c_str(), stdout);
    // The coefficients are used up here, so a second precalc needs the arrays sized again by
    // read_inp_file.
    param::aa.clear();
    param::bb.clear();
    param::ccc.clear();
    // Written as a negated comparison so that a NaN stops the run too. With no species both sums
    // stay 0 and the run ends here, after the summary has been printed.
    if (!(const_.F000 > 0) || !std::isfinite(const_.F000))
        proend("F(000) = " + trim(fmt_f(const_.F000, 16, 3)) + " is not positive: give the species and their numbers of atoms");
}

void writedoc1()
{
    write_banner(param::listing);
    std::string text = "\n\n " + std::string(20, '*') + " Data and settings for MEP analysis " + std::string(20, '*') + "\n";
    text += summary();
    std::fputs(text.c_str(), param::listing);
}
