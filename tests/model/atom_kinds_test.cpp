// Atom kinds, the element table, labels, the console summary and the cell
// volume.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "atom_kinds.h"
#include "model_globals.h"
#include "shell_services.h"
#include "test_env.h"

namespace {

// Finds the table row by exact, case-sensitive symbol, or returns -1. Callers that index dPar
// directly with the result must pass a symbol that the table holds.
int row_of(const char *symbol)
{
    for (int k = 0; k < NUM_ELEMENTS; ++k)
        if (std::strcmp(dPar[k].symbol, symbol) == 0) return k;
    return -1;
}

// Replaces the model's atoms with one per symbol, fully occupied and otherwise zeroed, so labels
// and coordinates have to be set after this call. The type table is left alone.
void set_atoms(const std::vector<const char *> &elements)
{
    nAtom = static_cast<int>(elements.size());
    for (int i = 0; i < nAtom; ++i) {
        atomtypetag &a = lAtom[i];
        std::memset(&a, 0, sizeof a);
        std::snprintf(a.element, sizeof a.element, "%s", elements[i]);
        a.occ = 1.0f;
        // A negative polyhedron colour marks one that has not been given; the tests look for
        // whether this marker was replaced.
        for (float &c : a.pcolor) c = -1.0f;
    }
}

// Appends a type without checking for duplicates or capacity. The polyhedron colour is fixed at
// 0.25, so a test can tell that an atom took it from its type.
void add_type(const char *element, float radius, float r, float g, float b)
{
    atomkindtag &t = AtomT[tAtom++];
    std::snprintf(t.element, sizeof t.element, "%s", element);
    t.radius = radius;
    t.color[0] = r;
    t.color[1] = g;
    t.color[2] = b;
    t.pcolor[0] = t.pcolor[1] = t.pcolor[2] = 0.25f;
}

std::vector<std::string> type_symbols()
{
    std::vector<std::string> s;
    for (int k = 0; k < tAtom; ++k) s.emplace_back(AtomT[k].element);
    return s;
}

// The model lives in globals that outlast a test, so both counts and the radius set are reset each
// time. Set 0 selects the atomic radii. The cell and the title are not reset here.
class AtomKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_bundled_data();
        radii_type = 0;
        tAtom = 0;
        nAtom = 0;
    }
};

TEST_F(AtomKinds, BundledTableIsLoadedInZOrder)
{
    EXPECT_EQ(dPar[0].Z, 1);
    EXPECT_STREQ(dPar[0].symbol, "H");
    EXPECT_EQ(dPar[7].Z, 8);
    EXPECT_STREQ(dPar[7].symbol, "O");
    // Row k holds atomic number k + 1, which lets other tests use dPar[5] for carbon.
    EXPECT_EQ(dPar[94].Z, 95);
    EXPECT_EQ(dPar[95].Z, 96);
    // The last row also serves as the default for unknown symbols, so it needs a radius above zero
    // and a colour that is not close to black.
    EXPECT_GT(dPar[95].R_atomic, 0.0f);
    EXPECT_GT(dPar[95].color[0] + dPar[95].color[1] + dPar[95].color[2], 0.5f);
}

TEST_F(AtomKinds, UnknownElementTakesDefaultRow)
{
    set_atoms({"Q", "D", "C"});
    get_atom_R_and_colors();
    const elementtag &def = dPar[NUM_ELEMENTS - 1];
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(lAtom[i].radius, def.R_atomic) << lAtom[i].element;
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(lAtom[i].color[c], def.color[c]);
        // No row gives a polyhedron colour, so the read's marker stays.
        EXPECT_FLOAT_EQ(lAtom[i].pcolor[0], -1.0f);
    }
    EXPECT_FLOAT_EQ(lAtom[2].radius, dPar[5].R_atomic);
    // Carbon has a row and no type yet, so its polyhedron colour is filled from the row's atom
    // colour, unlike the two unknown symbols above.
    EXPECT_FLOAT_EQ(lAtom[2].pcolor[1], dPar[5].color[1]);
    // Unknown symbols get types of their own; they are not merged into one default type.
    EXPECT_EQ(type_symbols(), (std::vector<std::string>{"Q", "D", "C"}));
}

TEST_F(AtomKinds, RadiusSetSwitchChangesRadiiOnly)
{
    const int o = row_of("O");
    ASSERT_GE(o, 0);
    // The sets seen here are 2 for van der Waals and 1 for ionic radii. Starting from 2 makes the
    // later switch visible in both atoms and types.
    radii_type = 2;
    set_atoms({"O", "Si"});
    update_atom_type();
    EXPECT_FLOAT_EQ(lAtom[0].radius, dPar[o].R_vdw);
    EXPECT_FLOAT_EQ(AtomT[0].radius, dPar[o].R_vdw);

    // A user colour on atom and type must survive the switch.
    lAtom[0].color[0] = AtomT[0].color[0] = 0.123f;
    radii_type = 1;
    set_atom_R();
    EXPECT_FLOAT_EQ(lAtom[0].radius, dPar[o].R_ionic);
    EXPECT_FLOAT_EQ(AtomT[0].radius, dPar[o].R_ionic);
    EXPECT_FLOAT_EQ(lAtom[1].radius, dPar[row_of("Si")].R_ionic);
    EXPECT_FLOAT_EQ(lAtom[0].color[0], 0.123f);
    EXPECT_FLOAT_EQ(AtomT[0].color[0], 0.123f);

    // A set outside 0..2: atoms fall back to the default atomic radius,
    // types keep theirs.
    radii_type = 7;
    // The two tables differ on purpose: the atom loses its ionic radius to the default row, while
    // the type still holds the ionic value from the previous call.
    set_atom_R();
    EXPECT_FLOAT_EQ(lAtom[0].radius, dPar[NUM_ELEMENTS - 1].R_atomic);
    EXPECT_FLOAT_EQ(AtomT[0].radius, dPar[o].R_ionic);
}

TEST_F(AtomKinds, UpdateRebuildsTypesInOrderOfFirstAppearanceAndKeepsTypeValues)
{
    add_type("C", 0.9f, 0.1f, 0.2f, 0.3f);
    add_type("Fe", 1.5f, 0.5f, 0.5f, 0.5f);  // no atom has it: dropped
    set_atoms({"C", "O", "C", "H"});
    update_atom_type();
    // C keeps its entry and values, Fe goes because no atom uses it, and O and H are added where
    // they first occur. The second C adds nothing.
    EXPECT_EQ(type_symbols(), (std::vector<std::string>{"C", "O", "H"}));
    // Atom 2 is a C, so it takes the type's 0.9 and not the radius in the element table. H had no
    // type and falls back to its row.
    EXPECT_FLOAT_EQ(lAtom[2].radius, 0.9f);
    EXPECT_FLOAT_EQ(lAtom[2].color[2], 0.3f);
    EXPECT_FLOAT_EQ(lAtom[2].pcolor[0], 0.25f);
    EXPECT_FLOAT_EQ(lAtom[3].radius, dPar[0].R_atomic);
    EXPECT_FLOAT_EQ(AtomT[0].radius, 0.9f);
    EXPECT_FLOAT_EQ(AtomT[2].color[0], dPar[0].color[0]);
}

// The type table may lack elements of any atom, not only of the last one;
// the atoms that have a type keep the user's values.
TEST_F(AtomKinds, GetValuesCompletesTypesWithoutOverwritingTypedAtoms)
{
    add_type("C", 0.9f, 0.1f, 0.2f, 0.3f);
    set_atoms({"O", "C", "N", "C"});
    get_atom_R_and_colors();
    // Existing types keep their place and missing ones are appended in atom order, giving C, O, N.
    // A rebuild by first appearance would have given O, C, N.
    EXPECT_EQ(type_symbols(), (std::vector<std::string>{"C", "O", "N"}));
    for (int i : {1, 3}) {
        EXPECT_FLOAT_EQ(lAtom[i].radius, 0.9f);
        EXPECT_FLOAT_EQ(lAtom[i].color[0], 0.1f);
        EXPECT_FLOAT_EQ(lAtom[i].pcolor[0], 0.25f);
    }
    EXPECT_FLOAT_EQ(lAtom[0].radius, dPar[row_of("O")].R_atomic);
    EXPECT_FLOAT_EQ(lAtom[2].color[2], dPar[row_of("N")].color[2]);
    EXPECT_FLOAT_EQ(AtomT[0].color[0], 0.1f);

    // Every atom typed: nothing changes.
    lAtom[0].radius = 3.0f;
    // AtomT[1] is the type O of atom 0. Atom and type are changed together, so a radius other than
    // 3 afterwards would mean the row's value had been written back.
    AtomT[1].radius = 3.0f;
    get_atom_R_and_colors();
    EXPECT_EQ(tAtom, 3);
    EXPECT_FLOAT_EQ(lAtom[0].radius, 3.0f);
}

TEST_F(AtomKinds, TypeTableStopsAtItsCapacityWithMessage)
{
    std::vector<std::string> names;
    for (int k = 0; k < MAX_ATOM_TYPES + 2; ++k) names.push_back("X" + std::to_string(k));
    // Pointers are collected only once names is complete. Taking them while it grows would leave
    // them dangling, since a reallocation moves the strings.
    std::vector<const char *> elements;
    for (const auto &n : names) elements.push_back(n.c_str());

    // Both functions that add types must respect the limit. Each pass starts from an empty table,
    // or the second would find its types already there.
    for (void (*op)() : {&update_atom_type, &get_atom_R_and_colors}) {
        tAtom = 0;
        set_atoms(elements);
        ::testing::internal::CaptureStdout();
        op();
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The count stays at 99 although the message says 100, the number that one more type would
        // have needed. The last slot, index 98, holds X98.
        EXPECT_EQ(tAtom, MAX_ATOM_TYPES);
        EXPECT_STREQ(AtomT[MAX_ATOM_TYPES - 1].element, "X98");
        const std::string rule(54, '=');
        // Comparing the whole output also proves that the message is printed once per call.
        EXPECT_EQ(out, rule + "\nNumber of Atom Types out of range\n tAtom=100\n MAX_ATOM_TYPES=99\n" + rule + "\n");
        // The refused elements still get drawing values.
        EXPECT_FLOAT_EQ(lAtom[MAX_ATOM_TYPES + 1].radius, dPar[NUM_ELEMENTS - 1].R_atomic);
    }
}

TEST_F(AtomKinds, SetRAndRgbTakesRowColourAndKeepsTypePolyhedronColour)
{
    add_type("O", 0.9f, 0.1f, 0.2f, 0.3f);
    set_atoms({"O", "Q"});
    // Q has no row, so this colour has to survive the call, while O's colour is overwritten from
    // its row.
    lAtom[1].color[0] = 0.42f;
    radii_type = 2;
    set_atom_R_and_RGB();
    const elementtag &o = dPar[row_of("O")];
    EXPECT_FLOAT_EQ(lAtom[0].radius, o.R_vdw);
    EXPECT_FLOAT_EQ(lAtom[0].color[1], o.color[1]);
    EXPECT_FLOAT_EQ(AtomT[0].radius, o.R_vdw);
    EXPECT_FLOAT_EQ(AtomT[0].color[0], o.color[0]);
    EXPECT_FLOAT_EQ(AtomT[0].pcolor[0], 0.25f);
    // The default radius is the atomic one even though the van der Waals set is selected.
    EXPECT_FLOAT_EQ(lAtom[1].radius, dPar[NUM_ELEMENTS - 1].R_atomic);
    EXPECT_FLOAT_EQ(lAtom[1].color[0], 0.42f);
}

TEST_F(AtomKinds, SetDefPar1AndEmptyingTypes)
{
    set_atoms({"Na", "Q"});
    // set_atoms left the polyhedron colours at -1, so the row colours found below can only come
    // from these calls.
    setDefPar1(0);
    setDefPar1(1);
    setDefPar1(5);  // beyond nAtom: ignored
    EXPECT_FLOAT_EQ(lAtom[0].pcolor[0], dPar[row_of("Na")].color[0]);
    EXPECT_FLOAT_EQ(lAtom[1].pcolor[2], dPar[NUM_ELEMENTS - 1].color[2]);
    add_type("Na", 1, 1, 1, 1);
    // Atom 0 is a Na with a matching type, yet the table ends empty: this function clears the
    // types without rebuilding them.
    update_atom_type1();
    EXPECT_EQ(tAtom, 0);
}

struct LabelCase {
    std::vector<const char *> elements;
    std::vector<std::string> labels;
};

TEST_F(AtomKinds, LabelsNumberWithinElement)
{
    // The sets mix symbols that begin alike, such as C with Cl or O with Os. A prefix match would
    // share one counter and give Cl2 in place of Cl1.
    const LabelCase cases[] = {
        {{"C", "C", "O", "C"}, {"C1", "C2", "O1", "C3"}},
        {{"C", "Cl", "C", "Cl"}, {"C1", "Cl1", "C2", "Cl2"}},
        {{"S", "Si", "Os", "O"}, {"S1", "Si1", "Os1", "O1"}},
        {{"O", "H", "H", "O"}, {"O1", "H1", "H2", "O2"}},
    };
    for (const LabelCase &c : cases) {
        set_atoms(c.elements);
        set_atoms_name();
        for (size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(std::string(lAtom[i].label), c.labels[i]) << i;
    }
}

// An element field filled to its last byte (no terminator) and a number of
// four digits would need 9 bytes; the label is cut to its 8-byte field.
TEST_F(AtomKinds, LabelIsCutToItsField)
{
    std::vector<const char *> elements(1000, "");
    set_atoms(elements);
    // set_atoms would always leave a terminator, so the four bytes are copied over it. Reading the
    // field as an ordinary string would then run on into the next member.
    for (int i = 0; i < nAtom; ++i) std::memcpy(lAtom[i].element, "Abcd", 4);
    set_atoms_name();
    EXPECT_STREQ(lAtom[0].label, "Abcd1");
    EXPECT_STREQ(lAtom[998].label, "Abcd999");
    // Abcd1000 has eight characters and the terminator needs the last byte, so the final 0 is
    // lost. The result equals the label of atom 99, so labels cut this way are not unique.
    EXPECT_STREQ(lAtom[999].label, "Abcd100");
}

TEST_F(AtomKinds, CellVolume)
{
    struct Case {
        float a, b, c, al, be, ga;
        double volume;
    };
    // In the last case gamma exceeds alpha + beta (179 against 120), so the term under the square
    // root, about -1.0, is negative. The volume must then be 0 and not NaN.
    const Case cases[] = {
        {5.64f, 5.64f, 5.64f, 90, 90, 90, 179.406144},
        // monoclinic: V = a b c sin(beta)
        {7.12f, 9.45f, 5.36f, 90, 104.5f, 90, 7.12 * 9.45 * 5.36 * std::sin(104.5 * M_PI / 180)},
        // hexagonal: V = a^2 c sqrt(3)/2
        {4.913f, 4.913f, 5.405f, 90, 90, 120, 4.913 * 4.913 * 5.405 * std::sqrt(3.0) / 2},
        // angles that close no cell
        {5, 5, 5, 60, 60, 179, 0.0},
    };
    for (const Case &c : cases) {
        cCellX.a = c.a;
        cCellX.b = c.b;
        cCellX.c = c.c;
        cCellX.alpha = c.al;
        cCellX.beta = c.be;
        cCellX.gamma = c.ga;
        // The tolerance grows with the volume, to about 0.0056 for 179.4, because the cell is
        // stored in floats. For the impossible cell it is 0.002.
        EXPECT_NEAR(calc_uvol(), c.volume, 2e-3 * (1 + c.volume / 100)) << c.a << " " << c.be;
    }
}

// Fills the title, cell and two atoms, then returns what print_out_result writes. The fixture does
// not reset the cell, so every field used is set here. Right angles make the volume simply 10 * 5
// * 4 = 200.
std::string summary_for(int group, int setting, int iso)
{
    std::snprintf(Title, sizeof Title, "%s", "Test title");
    cCellX.lattice = 'C';
    std::snprintf(cCellX.SGname, sizeof cCellX.SGname, "%s", "C 1 2/c 1");
    cCellX.SGnum = group;
    cCellX.SGset = setting;
    cCellX.a = 10.0f;
    cCellX.b = 5.0f;
    cCellX.c = 4.0f;
    cCellX.alpha = 90.0f;
    cCellX.beta = 90.0f;
    cCellX.gamma = 90.0f;
    use_iso = iso;
    // This zeroes both atoms, so it has to come before the labels and coordinates. Atom 0 then
    // keeps zero coordinates and full occupancy.
    set_atoms({"Si", "O"});
    std::snprintf(lAtom[0].label, sizeof lAtom[0].label, "Si1");
    std::snprintf(lAtom[1].label, sizeof lAtom[1].label, "O1");
    lAtom[1].x = 0.25f;
    lAtom[1].y = 0.5f;
    lAtom[1].z = -0.125f;
    lAtom[1].occ = 0.5f;
    lAtom[1].Biso = 0.012f;
    ::testing::internal::CaptureStdout();
    print_out_result();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(AtomKinds, SummaryExactText)
{
    const std::string rule(66, '=');
    const std::string expected = "\n" + rule +
                                 "\n"
                                 "Title               Test title\n"
                                 "\n"
                                 "Lattice type        C\n"
                                 "Space group name    C 1 2/c 1\n"
                                 "Space group number  15\n"
                                 "Setting number      1\n"
                                 "\n"
                                 "Lattice parameters in Angstrom or degree\n"
                                 "\n"
                                 "   a        b        c       alpha    beta     gamma\n"
                                 "10.00000  5.00000  4.00000  90.0000  90.0000  90.0000\n"
                                 "\n"
                                 "Unit-cell volume = 200.000000 Angstrom^3\n"
                                 "\n"
                                 "Structure parameters\n"
                                 "\n"
                                 "                     x          y          z          g        U\n"
                                 "   1  Si    Si1    0.00000    0.00000    0.00000    1.000    0.000\n"
                                 "   2   O     O1    0.25000    0.50000   -0.12500    0.500    0.012\n" +
                                 rule + "\n";
    // The full text is compared, so column widths, blank lines and the room for a minus sign are
    // all fixed by this test.
    EXPECT_EQ(summary_for(15, 1, 1), expected);
}

TEST_F(AtomKinds, SummarySettingLineAndThermalHeader)
{
    struct Case {
        int group, setting, iso;
        const char *line;
    };
    // In groups 70 and 48, settings 8 and 7 print as 2 and 1 with origin 2, which is the number
    // less 6, while setting 2 stays 2 with origin 1. Group 62 has no such split and prints 8
    // unchanged.
    const Case cases[] = {
        {70, 8, 1, "Setting number      2 (origin 2)\n"},
        {70, 2, 1, "Setting number      2 (origin 1)\n"},
        {48, 7, 0, "Setting number      1 (origin 2)\n"},
        {62, 8, 0, "Setting number      8\n"},
    };
    for (const Case &c : cases) {
        const std::string out = summary_for(c.group, c.setting, c.iso);
        EXPECT_NE(out.find(c.line), std::string::npos) << c.group << "/" << c.setting;
        const char *header = c.iso == 1 ? " g        U\n" : " g        B\n";
        EXPECT_NE(out.find(header), std::string::npos) << c.iso;
    }
}

// ---- reading elements.ini ----

class ElementFile : public ::testing::Test {
protected:
    // Gives each test an empty directory of its own and points progvar at it. The trailing slash
    // matters because the file name is appended directly.
    void SetUp() override
    {
        // This style runs the program again for each death test instead of only forking, so the
        // child passes through SetUp itself.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // mkdtemp writes the chosen name over the six X's, so the template must be a writable
        // array, not a string literal.
        char tmpl[] = "/tmp/elements-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::snprintf(progvar, sizeof progvar, "%s/", dir_.c_str());
    }
    // rmdir removes only empty directories, so the file goes first. progvar is restored, but dPar
    // is not reloaded: a test that calls loadDefPar in this process must reload the bundled table
    // itself.
    void TearDown() override
    {
        std::remove((dir_ + "/elements.ini").c_str());
        rmdir(dir_.c_str());
        std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    }
    // Writes the bundled table with line `replace_at` (0-based) replaced,
    // or dropped when `replacement` is null, and nothing past `rows` lines.
    void write_table(int rows, int replace_at = -1, const char *replacement = nullptr)
    {
        std::ifstream in(std::string(TEST_DATA_DIR) + "elements.ini");
        std::ofstream out(dir_ + "/elements.ini");
        std::string line;
        // A replaced or dropped line still counts towards rows, so dropping one out of 96 leaves
        // 95 in the file. The default of -1 matches no line.
        for (int k = 0; k < rows && std::getline(in, line); ++k) {
            if (k == replace_at) {
                if (replacement) out << replacement << "\n";
                continue;
            }
            out << line << "\n";
        }
    }
    std::string dir_;
};

// The death tests run in a fresh copy of the program, which makes its own
// directory, so the full path is matched by its pattern.
const std::string kTempPath = "/tmp/elements-test-[A-Za-z0-9]+/elements.ini";

// EXPECT_EXIT matches its pattern against stderr only, so stdout is redirected there before
// loading. If loadDefPar returns, the exit code is 0 and a test expecting 1 fails.
void load_with_stdout_on_stderr()
{
    dup2(2, 1);
    loadDefPar();
    std::exit(0);
}

TEST_F(ElementFile, AcceptsFullTableAndThreeLetterSymbol)
{
    // Index 95 is the last row. Its fields are atomic number, symbol, the atomic, van der Waals
    // and ionic radii, then three colour parts, so R_vdw must read 2.5.
    write_table(NUM_ELEMENTS, 95, "96 Uuu 1.5 2.5 1.0 0.5 0.5 0.5");
    loadDefPar();
    EXPECT_STREQ(dPar[95].symbol, "Uuu");
    EXPECT_FLOAT_EQ(dPar[95].R_vdw, 2.5f);
    // Restore the bundled table for the other tests of this program.
    std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    loadDefPar();
    EXPECT_STREQ(dPar[95].symbol, "Cm");
}

TEST_F(ElementFile, MissingFileNamesFullPathAndFails)
{
    // No table was written, so the directory is empty. The parentheses are escaped because the
    // message is matched as a regular expression.
    EXPECT_EXIT(load_with_stdout_on_stderr(), ::testing::ExitedWithCode(1),
                "The file \\(" + kTempPath + "\\) was not opened");
}

TEST_F(ElementFile, ShortOrMalformedTableFails)
{
    struct Case {
        int rows, at;
        const char *replacement;
        const char *message;
    };
    const Case cases[] = {
        {NUM_ELEMENTS - 1, -1, nullptr, "holds 95 element rows of 96"},
        {NUM_ELEMENTS, 3, nullptr, "holds 95 element rows of 96"},
        {NUM_ELEMENTS, 10, "11 Natrium 1.6 2.3 1.0 0.7 0.4 0.9", "line 11 is not"},
        {NUM_ELEMENTS, 20, "21 Sc 1.7 2.1", "line 21 is not"},
    };
    for (const Case &c : cases) {
        // Each table overwrites the previous one. A re-run child repeats these writes in its own
        // directory, so it loads the table that belongs to its case.
        write_table(c.rows, c.at, c.replacement);
        EXPECT_EXIT(load_with_stdout_on_stderr(), ::testing::ExitedWithCode(1),
                    "The file \\(" + kTempPath + "\\) was not read: .*" + c.message)
            << c.rows << " " << c.at;
    }
}

// Compares representations rather than values: == would accept 0.0 for the -0.0 in one of the rows
// below, and a tolerance would hide a different rounding.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every row, the bundled ones and a last row in forms only sscanf reads
// (hexadecimal and octal numbers, exponents, signs, words after the row), is
// kept as sscanf reads it.
TEST_F(ElementFile, RowsKeptAsSscanfReadsThem)
{
    // 0x60 and 0140 are both 96, since %i takes the base from the prefix. 16777217 is 2^24 + 1,
    // which a float cannot hold, so it tests rounding. The null entry checks the bundled table
    // unchanged.
    const char *last_rows[] = {
        nullptr,
        "0x60 Cm 1.5e0 +2.5 .5 1. 0.5 0.50000001",
        "  0140\tCm\t1.69 2.45 0.97 0.471 0.361 0.890 trailing words",
        "96 Cm 16777217 -0.0 1e-3 0.333333333333 2.5E+0 0.1",
    };
    for (const char *last : last_rows) {
        write_table(NUM_ELEMENTS, last ? NUM_ELEMENTS - 1 : -1, last);
        loadDefPar();
        // The same file is read a second time, independently of loadDefPar, so the expected values
        // come straight from sscanf.
        std::ifstream in(dir_ + "/elements.ini");
        std::string row;
        for (int i = 0; i < NUM_ELEMENTS && std::getline(in, row); ++i) {
            elementtag e{};
            char symbol[16] = "";
            // Eight conversions must succeed or the expected values would be incomplete. Words
            // after the eighth field do not affect the count. %15s leaves room for the terminator
            // in symbol.
            ASSERT_EQ(std::sscanf(row.c_str(), "%i %15s %f %f %f %f %f %f", &e.Z, symbol, &e.R_atomic, &e.R_vdw,
                                  &e.R_ionic, &e.color[0], &e.color[1], &e.color[2]),
                      8)
                << row;
            SCOPED_TRACE(row);
            EXPECT_EQ(dPar[i].Z, e.Z);
            EXPECT_STREQ(dPar[i].symbol, symbol);
            EXPECT_TRUE(same_bits(dPar[i].R_atomic, e.R_atomic));
            EXPECT_TRUE(same_bits(dPar[i].R_vdw, e.R_vdw));
            EXPECT_TRUE(same_bits(dPar[i].R_ionic, e.R_ionic));
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_bits(dPar[i].color[k], e.color[k])) << k;
        }
    }
    // Restore the bundled table for the other tests of this program.
    std::snprintf(progvar, sizeof progvar, "%s", TEST_DATA_DIR);
    loadDefPar();
}

}  // namespace
