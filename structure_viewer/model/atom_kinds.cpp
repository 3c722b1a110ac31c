// Atom kinds and the element table: every asymmetric-unit atom takes its
// drawing radius, colour and polyhedron colour from its atom type (AtomT)
// or, when it has none, from the row of its element in dPar.
#include "atom_kinds.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data_files.h"
#include "model_globals.h"
#include "space_groups.h"
#include "text_format.h"

namespace {

constexpr int DEFAULT_ROW = NUM_ELEMENTS - 1;  // stands in for any symbol the table lacks

// Element fields are char[4]; compare them as bounded texts so that a field
// filled to the brim by a careless writer cannot be read past its end.
bool same_symbol(const char *a, const char *b)
{
    return std::strncmp(a, b, sizeof(atomkindtag::element)) == 0;
}

int find_row(const char *element)
{
    for (int k = 0; k < NUM_ELEMENTS; ++k)
        if (same_symbol(dPar[k].symbol, element)) return k;
    return -1;
}

int find_type(const char *element)
{
    for (int k = 0; k < tAtom; ++k)
        if (same_symbol(AtomT[k].element, element)) return k;
    return -1;
}

// The radius of the current set from a row; false for a radii_type outside
// 0 (atomic), 1 (ionic), 2 (van der Waals).
bool row_radius(const elementtag &row, float &radius)
{
    switch (radii_type) {
    case 0: radius = row.R_atomic; return true;
    case 1: radius = row.R_ionic; return true;
    case 2: radius = row.R_vdw; return true;
    default: return false;
    }
}

void copy3(float *to, const float *from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Element-table values of atom i. with_default_pcolor: the polyhedron
// colour also starts from the default row.
void element_values(atomtypetag &a, bool with_default_pcolor)
{
    const elementtag &def = dPar[DEFAULT_ROW];
    a.radius = def.R_atomic;
    copy3(a.color, def.color);
    if (with_default_pcolor) copy3(a.pcolor, def.color);
    const int k = find_row(a.element);
    if (k < 0) return;
    copy3(a.color, dPar[k].color);
    copy3(a.pcolor, dPar[k].color);
    row_radius(dPar[k], a.radius);
}

void type_values(atomtypetag &a, const atomkindtag &t)
{
    a.radius = t.radius;
    copy3(a.color, t.color);
    copy3(a.pcolor, t.pcolor);
}

// Reports that the type table is full; printed once per operation.
void report_type_limit(int wanted)
{
    std::printf("======================================================\n");
    std::printf("Number of Atom Types out of range\n tAtom=%i\n MAX_ATOM_TYPES=%i\n", wanted, MAX_ATOM_TYPES);
    std::printf("======================================================\n");
    std::fflush(stdout);
}

// Appends a type made from atom a unless one for its element exists. A full
// table refuses the type; the atom keeps the values it has.
void append_type_for(const atomtypetag &a, bool &reported)
{
    if (find_type(a.element) >= 0) return;
    if (tAtom >= MAX_ATOM_TYPES) {
        if (!reported) report_type_limit(tAtom + 1);
        reported = true;
        return;
    }
    atomkindtag &t = AtomT[tAtom];
    std::memset(t.element, 0, sizeof t.element);
    std::memcpy(t.element, a.element, strnlen(a.element, sizeof t.element - 1));
    t.radius = a.radius;
    copy3(t.color, a.color);
    copy3(t.pcolor, a.pcolor);
    ++tAtom;
}

int atom_count()
{
    if (nAtom < 0) return 0;
    return nAtom < MAX_ATOMS_IN_ASYMM ? nAtom : MAX_ATOMS_IN_ASYMM;
}

// The second pass of get_atom_R_and_colors for the atoms marked in need
// (all atoms when need is null).
void element_values_and_types(const bool *need)
{
    bool reported = false;
    const int n = atom_count();
    for (int i = 0; i < n; ++i) {
        if (need && !need[i]) continue;
        element_values(lAtom[i], false);
        append_type_for(lAtom[i], reported);
    }
}

[[noreturn]] void element_table_failed(const std::string &path, const char *why)
{
    std::printf("The file (%s) was not read: %s\n", path.c_str(), why);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

void get_atom_R_and_colors()
{
    const int n = atom_count();
    static bool found[MAX_ATOMS_IN_ASYMM];
    bool missing = false;
    for (int i = 0; i < n; ++i) {
        const int k = find_type(lAtom[i].element);
        found[i] = k >= 0;
        if (found[i])
            type_values(lAtom[i], AtomT[k]);
        else
            missing = true;
    }
    // Atoms that found a type keep its values (user colours included); the
    // others take the element table's and their types are appended.
    if (tAtom == 0 || missing) {
        for (int i = 0; i < n; ++i) found[i] = !found[i];
        element_values_and_types(found);
    }
}

void setDefPar()
{
    element_values_and_types(nullptr);
}

void setDefPar1(int i)
{
    if (i < 0 || i >= atom_count()) return;
    element_values(lAtom[i], true);
}

void update_atom_type()
{
    const int n = atom_count();
    for (int i = 0; i < n; ++i) element_values(lAtom[i], true);
    if (tAtom != 0) {
        for (int i = 0; i < n; ++i) {
            const int k = find_type(lAtom[i].element);
            if (k >= 0)
                type_values(lAtom[i], AtomT[k]);
            else
                element_values(lAtom[i], true);
        }
    }
    setAtomT();
}

void setAtomT()
{
    tAtom = 0;
    bool reported = false;
    const int n = atom_count();
    for (int i = 0; i < n; ++i) append_type_for(lAtom[i], reported);
}

void set_atom_R()
{
    const int n = atom_count();
    for (int i = 0; i < n; ++i) {
        atomtypetag &a = lAtom[i];
        a.radius = dPar[DEFAULT_ROW].R_atomic;
        const int k = find_row(a.element);
        if (k >= 0) row_radius(dPar[k], a.radius);
    }
    for (int t = 0; t < tAtom && t < MAX_ATOM_TYPES; ++t) {
        const int k = find_row(AtomT[t].element);
        if (k >= 0) row_radius(dPar[k], AtomT[t].radius);
    }
}

void set_atom_R_and_RGB()
{
    const int n = atom_count();
    for (int i = 0; i < n; ++i) {
        atomtypetag &a = lAtom[i];
        a.radius = dPar[DEFAULT_ROW].R_atomic;
        const int k = find_row(a.element);
        if (k < 0) continue;
        copy3(a.color, dPar[k].color);
        row_radius(dPar[k], a.radius);
    }
    // The types' polyhedron colours are the user's choice and stay.
    for (int t = 0; t < tAtom && t < MAX_ATOM_TYPES; ++t) {
        const int k = find_row(AtomT[t].element);
        if (k < 0) continue;
        copy3(AtomT[t].color, dPar[k].color);
        row_radius(dPar[k], AtomT[t].radius);
    }
}

void update_atom_type1()
{
    tAtom = 0;
}

void set_atoms_name()
{
    const int n = atom_count();
    for (int i = 0; i < n; ++i) {
        char element[sizeof lAtom[i].element + 1] = {};
        std::memcpy(element, lAtom[i].element, strnlen(lAtom[i].element, sizeof lAtom[i].element));
        int number = 1;
        for (int j = i - 1; j >= 0; --j) {
            char other[sizeof lAtom[j].element + 1] = {};
            std::memcpy(other, lAtom[j].element, strnlen(lAtom[j].element, sizeof lAtom[j].element));
            // The same element: C and Cl are numbered each from 1.
            if (std::strcmp(element, other) != 0) continue;
            char label[sizeof lAtom[j].label + 1] = {};
            std::memcpy(label, lAtom[j].label, strnlen(lAtom[j].label, sizeof lAtom[j].label));
            const char *digit = std::strpbrk(label, "123456789");
            if (!digit) continue;
            // A label holds at most 7 digits, so the value fits an int.
            number = static_cast<int>(std::strtol(digit, nullptr, 10)) + 1;
            break;
        }
        // Build the label in a wide buffer, then keep what fits the field.
        char built[32];
        std::snprintf(built, sizeof built, "%s%i", element, number);
        std::snprintf(lAtom[i].label, sizeof lAtom[i].label, "%.*s", static_cast<int>(sizeof lAtom[i].label - 1), built);
    }
}

double calc_uvol()
{
    const double f = 0.0174533;
    const double ca = std::cos(cCellX.alpha * f);
    const double cb = std::cos(cCellX.beta * f);
    const double cg = std::cos(cCellX.gamma * f);
    const double s = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    // Angles that close no cell give no volume rather than NaN.
    if (!(s > 0.0)) return 0.0;
    return static_cast<double>(cCellX.a) * cCellX.b * cCellX.c * std::sqrt(s);
}

void print_out_result()
{
    static const char rule[] = "==================================================================";
    std::printf("\n%s\n", rule);
    std::printf("Title               %.*s\n", static_cast<int>(strnlen(Title, sizeof Title)), Title);
    std::printf("\n");
    std::printf("Lattice type        %c\n", cCellX.lattice);
    char symbol[32];
    setting_symbol(symbol, sizeof symbol);
    std::printf("Space group name    %s\n", symbol);
    std::printf("Space group number  %i\n", cCellX.SGnum);
    const int g = cCellX.SGnum;
    if (g == 48 || g == 50 || g == 59 || g == 68 || g == 70) {
        if (cCellX.SGset > 6)
            std::printf("Setting number      %i (origin 2)\n", cCellX.SGset - 6);
        else
            std::printf("Setting number      %i (origin 1)\n", cCellX.SGset);
    } else {
        std::printf("Setting number      %i\n", cCellX.SGset);
    }
    std::printf("\n");
    std::printf("Lattice parameters in Angstrom or degree\n");
    std::printf("\n");
    std::printf("%4s %8s %8s %11s %7s %9s\n", "a", "b", "c", "alpha", "beta", "gamma");
    std::printf("%8.5f %8.5f %8.5f %8.4f %8.4f %8.4f\n", cCellX.a, cCellX.b, cCellX.c, cCellX.alpha, cCellX.beta,
                cCellX.gamma);
    std::printf("\n");
    std::printf("Unit-cell volume = %f %1s\n", calc_uvol(), "Angstrom^3");
    std::printf("\n");
    std::printf("Structure parameters\n");
    std::printf("\n");
    std::printf("%22s %10s %10s %10s %8s\n", "x", "y", "z", "g", use_iso == 1 ? " U" : " B");
    const int n = atom_count();
    {
        // One line a site, "%4i %3.*s %6.*s %10.5f %10.5f %10.5f %8.3f %8.3f\n",
        // gathered in blocks: printf's float conversion was most of the
        // summary's time for a large asymmetric unit.
        StreamText out(stdout);
        for (int i = 0; i < n; ++i) {
            const atomtypetag &a = lAtom[i];
            out.integer(i + 1, 4);
            out.ch(' ');
            out.text(a.element, sizeof a.element, 3);
            out.ch(' ');
            out.text(a.label, sizeof a.label, 6);
            for (const float c : {a.x, a.y, a.z}) {
                out.ch(' ');
                out.fixed(c, 10, 5);
            }
            for (const float c : {a.occ, a.Biso}) {
                out.ch(' ');
                out.fixed(c, 8, 3);
            }
            out.ch('\n');
        }
    }
    std::printf("%s\n", rule);
    std::fflush(stdout);
}

namespace {

bool is_space_char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void skip_space_chars(const char *&p)
{
    while (is_space_char(*p)) ++p;
}

// One row of the element table as "%i %15s %f %f %f %f %f %f" reads it, for
// rows written plainly (see read_plain_int and read_plain_float); false for
// any other row, which sscanf then reads.
bool read_element_row(const char *line, elementtag &e, char (&symbol)[16])
{
    const char *p = line;
    skip_space_chars(p);
    if (!read_plain_int(p, e.Z)) return false;
    skip_space_chars(p);
    size_t n = 0;
    for (; p[n] && !is_space_char(p[n]); ++n)
        if (n == 15 || static_cast<unsigned char>(p[n]) >= 0x80) return false;
    if (n == 0) return false;
    std::memcpy(symbol, p, n);
    symbol[n] = '\0';
    p += n;
    for (float *v : {&e.R_atomic, &e.R_vdw, &e.R_ionic, &e.color[0], &e.color[1], &e.color[2]}) {
        skip_space_chars(p);
        if (!read_plain_float(p, *v) || (*p && !is_space_char(*p))) return false;
    }
    return true;
}

}  // namespace

void loadDefPar()
{
    const std::string path = data_file_path("elements.ini");
    FILE *f = open_data_file("elements.ini");
    // Rows go straight into the table: a row that is not sound ends the
    // program (a row left at zero would draw atoms with no radius), so a
    // partly read table is never used.
    int count = 0;
    int line_no = 0;
    char *line = nullptr;
    size_t cap = 0;
    while (count < NUM_ELEMENTS && getline(&line, &cap, f) != -1) {
        ++line_no;
        if (line[strspn(line, " \t\r\n")] == '\0') continue;  // blank line
        elementtag e{};
        char symbol[16];
        bool read = read_element_row(line, e, symbol);
        if (!read) {
            e = elementtag{};
            read = std::sscanf(line, "%i %15s %f %f %f %f %f %f", &e.Z, symbol, &e.R_atomic, &e.R_vdw,
                               &e.R_ionic, &e.color[0], &e.color[1], &e.color[2]) == 8;
        }
        if (!read || std::strlen(symbol) >= sizeof e.symbol) {
            std::free(line);
            std::fclose(f);
            char why[160];
            std::snprintf(why, sizeof why,
                          "line %i is not \"Z symbol R_atomic R_vdw R_ionic red green blue\" with a symbol of at "
                          "most 3 characters",
                          line_no);
            element_table_failed(path, why);
        }
        std::memcpy(e.symbol, symbol, std::strlen(symbol) + 1);
        dPar[count++] = e;
    }
    std::free(line);
    std::fclose(f);
    if (count < NUM_ELEMENTS) {
        char why[80];
        std::snprintf(why, sizeof why, "it holds %i element rows of %i", count, NUM_ELEMENTS);
        element_table_failed(path, why);
    }
}
