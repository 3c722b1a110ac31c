// Object reports, polyhedron measures and the bond-valence sum.
#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "measure_model.h"
#include "structure_reports.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Returns what report_polyhedron prints for polyhedron k. gtest allows one stdout capture at a
// time, so this must not be called while another capture is open.
std::string polyhedron_report(int k)
{
    testing::internal::CaptureStdout();
    report_polyhedron(k);
    return testing::internal::GetCapturedStdout();
}

TEST(PolyhedronReport, RegularOctahedron)
{
    reset_measure_model();
    const int k = add_octahedron(2.0, 2.0, 2.0);
    EXPECT_NEAR(_calc_Poly_Vol(k), 4.0 / 3.0 * 8.0, 1e-4);  // 4/3 r^3
    // Elongation compares the mean squared bond length with that of a regular shape of equal
    // volume, so the volume is computed first and handed in as a float.
    EXPECT_NEAR(_calc_Poly_elong(k, float(_calc_Poly_Vol(k))), 1.0, 1e-5);
    EXPECT_NEAR(_calc_Poly_var(k, 0.0f), 0.0, 1e-6);
    const std::string out = polyhedron_report(k);
    // The centre is listed above the rule and the ligands below it. Coordinates are fractions of
    // the cell: a ligand 2.0 Å out prints as 0.20000, which means a 10 Å edge.
    EXPECT_THAT(out, HasSubstr("\nPolyhedron\n\n   1      M1 Fe  0.00000  0.00000  0.00000  ( 0, 0, 0)+ x,y,z\n"
                               "----------------------------------------------------------------------------\n"
                               "   2      O1  O  0.20000  0.00000  0.00000  ( 0, 0, 0)+ x,y,z\n"));
    EXPECT_THAT(out, HasSubstr("l(M1-O6) =  2.00000(0) Angstrom\n---------------------------------------\n"));
    EXPECT_THAT(out, HasSubstr("Average bond length =  2.0000 Angstrom\n\n"));
    EXPECT_THAT(out, HasSubstr("Polyhedral volume = 10.6667 Angstrom^3\n"));
    EXPECT_THAT(out, HasSubstr("Distortion index (bond length) = 0.00000\n"));
    EXPECT_THAT(out, HasSubstr("Quadratic elongation =  1.0000\n"));
    // All edge angles are 90 degrees here, and a variance of zero leaves its line out, while an
    // elongation of exactly 1 is still printed.
    EXPECT_THAT(out, Not(HasSubstr("Bond angle variance")));
}

// Four bonds of 2.0 Å and two of 2.2 Å: mean 2.0667, distortion index
// (4 * 0.0667 + 2 * 0.1333) / (6 * 2.0667) = 0.04301.
TEST(PolyhedronReport, ElongatedOctahedron)
{
    reset_measure_model();
    const int k = add_octahedron(2.0, 2.0, 2.2);
    const std::string out = polyhedron_report(k);
    EXPECT_THAT(out, HasSubstr("Average bond length =  2.0667 Angstrom\n"));
    EXPECT_THAT(out, HasSubstr("Distortion index (bond length) = 0.04301\n"));
    // Volume 4/3 * 2 * 2 * 2.2; the regular octahedron of that volume has
    // l0^2 = 4.2624, and the mean l^2 is 4.28. The edges stay at 90 degrees.
    EXPECT_THAT(out, HasSubstr("Polyhedral volume = 11.7333 Angstrom^3\n"));
    // From V = 4/3 l0^3, l0 is the cube root of 8.8 = 2.0646. The mean l^2 is (4 * 4 + 2 * 4.84) /
    // 6 = 4.28, and 4.28 / 4.2624 = 1.0041.
    EXPECT_THAT(out, HasSubstr("Quadratic elongation =  1.0041\n"));
    EXPECT_THAT(out, Not(HasSubstr("Bond angle variance")));
}

// One ligand tilted: O5 at (0.5, 0, 2) bends the four edges that meet it;
// the sum of the squared deviations of the twelve edge angles over 11.
TEST(PolyhedronReport, BondAngleVariance)
{
    reset_measure_model();
    const int k = add_octahedron_at({{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0.5, 0, 2}, {0, 0, -2}});
    // Only the angles from O5 to the two ligands on x leave 90 degrees: they become 75.964 and
    // 104.036, each off by 14.036. That gives 2 * 197.016 / 11 = 35.821.
    EXPECT_NEAR(_calc_Poly_var(k, 0.0f), 35.8211, 1e-3);
    EXPECT_THAT(polyhedron_report(k), HasSubstr("Bond angle variance =  35.8211 deg^2\n"));
}

TEST(PolyhedronReport, UnsupportedShapesOmitElongationAndVariance)
{
    reset_measure_model();
    // Square plane: four ligands, no faces.
    const int c = add_measure_atom("Pt1", "Pt", 0, 0, 0);
    std::vector<int> lig = {add_measure_atom("Cl1", "Cl", 2.3, 0, 0), add_measure_atom("Cl2", "Cl", -2.3, 0, 0),
                            add_measure_atom("Cl3", "Cl", 0, 2.3, 0), add_measure_atom("Cl4", "Cl", 0, -2.3, 0)};
    add_measure_polyhedron(c, lig, {});
    // -1 marks a shape the measure does not cover. It is returned as a constant, so an exact
    // comparison is right.
    EXPECT_EQ(_calc_Poly_elong(0, 0.0f), -1.0);
    EXPECT_EQ(_calc_Poly_var(0, 0.0f), -1.0);
    const std::string out = polyhedron_report(0);
    // The distortion index needs bond lengths only, so it is printed even without faces. Four
    // equal bonds give zero.
    EXPECT_THAT(out, HasSubstr("Distortion index (bond length) = 0.00000\n"));
    EXPECT_THAT(out, Not(HasSubstr("volume")));
    EXPECT_THAT(out, Not(HasSubstr("elongation")));
}

TEST(PolyhedronReport, RegularTetrahedronAndCube)
{
    reset_measure_model();
    const double s = 1.2;
    int c = add_measure_atom("Si1", "Si", 0, 0, 0);
    // The ligands are alternate corners of a cube with edge 2s. Such a tetrahedron fills a third
    // of the cube, hence 8 s^3 / 3 = 4.608 for s = 1.2.
    std::vector<int> t = {add_measure_atom("O1", "O", s, s, s), add_measure_atom("O2", "O", s, -s, -s),
                          add_measure_atom("O3", "O", -s, s, -s), add_measure_atom("O4", "O", -s, -s, s)};
    add_measure_polyhedron(c, t, {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}});
    const double vt = _calc_Poly_Vol(0);
    EXPECT_NEAR(vt, 8 * s * s * s / 3, 1e-4);
    EXPECT_NEAR(_calc_Poly_elong(0, float(vt)), 1.0, 1e-5);
    EXPECT_NEAR(_calc_Poly_var(0, float(vt)), 0.0, 1e-3);  // 109.471 as a float

    // The model is not reset, so the cube becomes polyhedron 1 beside the tetrahedron. Its centre
    // at (5, 5, 5) also shows that the measures do not depend on the centre lying at the origin.
    c = add_measure_atom("Cs1", "Cs", 5, 5, 5);
    std::vector<int> q;
    // Bits 0, 1 and 2 of i choose the sign along x, y and z. Corner 5 (binary 101) is therefore
    // +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        q.push_back(add_measure_atom("Cl", "Cl", 5 + (i & 1 ? s : -s), 5 + (i & 2 ? s : -s), 5 + (i & 4 ? s : -s)));
    // Face entries index the ligand list and go round the perimeter: neighbours such as 0, 1, 3, 2
    // differ in one bit. Listing 0, 1, 2, 3 would cross the square.
    add_measure_polyhedron(c, q, {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}});
    const double vc = _calc_Poly_Vol(1);
    EXPECT_NEAR(vc, 8 * s * s * s, 1e-4);
    EXPECT_NEAR(_calc_Poly_elong(1, float(vc)), 1.0, 1e-5);
    EXPECT_NEAR(_calc_Poly_var(1, float(vc)), 0.0, 1e-3);
}

// Feeds input to report_bond_valence through an in-memory stream, as if typed, and returns the
// printed text. The buffer is opened for reading only, which is why casting away const does no
// harm, and it must live until the stream is closed.
std::string bond_valence(int k, const char *input)
{
    FILE *in = fmemopen(const_cast<char *>(input), std::strlen(input), "r");
    testing::internal::CaptureStdout();
    report_bond_valence(k, in);
    std::fclose(in);
    return testing::internal::GetCapturedStdout();
}

// Six bonds of 1.95 Å with R0 = 1.95: sum 6.000; oxidation number 3 (or -3,
// counted by its magnitude) gives 1.95 - 0.37 ln 0.5 = 2.206 Å.
TEST(BondValence, SumAndExpectedLength)
{
    reset_measure_model();
    const int k = add_octahedron(1.95, 1.95, 1.95);
    for (const char *v : {"3\n", "-3\n"}) {
        // The temporary string lives until the end of this full expression, so its c_str() stays
        // valid for the whole call.
        const std::string out = bond_valence(k, (std::string("1.95\n") + v).c_str());
        // Each result follows its prompt on the same line because the typed newline comes from the
        // input stream and is not part of the captured output.
        EXPECT_THAT(out, HasSubstr("------------------------------------------\n"
                                   "Input a bond valence parameter: Bond valence sum = 6.000\n"
                                   "Input an oxidation number [0 for quit]: Expected bond length = 2.206 Angstrom\n"));
    }
    // R0 = 1.80: each bond exp(-0.15 / 0.37) = 0.6667.
    EXPECT_THAT(bond_valence(k, "1.80\n0\n"), HasSubstr("Bond valence sum = 4.000\n"));
    // Entering 0 quits after the sum, before a length is worked out from the oxidation number.
    EXPECT_THAT(bond_valence(k, "1.80\n0\n"), Not(HasSubstr("Expected")));
}

TEST(BondValence, BadOrMissingEntriesEndTheTool)
{
    reset_measure_model();
    const int k = add_octahedron(1.95, 1.95, 1.95);
    EXPECT_THAT(bond_valence(k, ""), HasSubstr("No bond valence parameter was read"));
    // The 3 on the next line is not tried as a second chance: one unreadable entry ends the run.
    EXPECT_THAT(bond_valence(k, "abc\n3\n"), HasSubstr("No bond valence parameter was read"));
    const std::string out = bond_valence(k, "1.95\nthree\n");
    // The sum is printed before the oxidation number is read, so it is still there when that
    // second entry fails.
    EXPECT_THAT(out, HasSubstr("Bond valence sum = 6.000\n"));
    EXPECT_THAT(out, HasSubstr("No oxidation number was read"));
    EXPECT_THAT(bond_valence(k, "1.95\n"), HasSubstr("No oxidation number was read"));
}

TEST(ObjectReport, PickNamesChooseTheReport)
{
    reset_measure_model();
    const int a = add_measure_atom("Na1", "Na", 1, 2, 3), b = add_measure_atom("Cl1", "Cl", 3, 2, 3);
    bAtom[0] = bondtag{a, b, 0.2, 90.0, 'y', 'n'};
    nBonds = 1;
    testing::internal::CaptureStdout();
    MeasureResult r = report_picked_object(1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\nATOM: 1 Na1 Na  0.10000  0.20000  0.30000  ( 0, 0, 0)+ x,y,z\n");
    EXPECT_EQ(r.status, "Na1 ( Na )  0.10000  0.20000  0.30000");
    testing::internal::CaptureStdout();
    // Pick names start at 1 and run through the atoms first, so nXYZ + 1 is the first bond.
    r = report_picked_object(nXYZ + 1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("\nBOND: l(Na1-Cl1) =  2.00000(0) Angstrom\n"));
    // Names beyond the polyhedra (lattice plane, compass) report nothing.
    for (int name : {nXYZ + nBonds + 1, nXYZ + nBonds + 2, 0}) {
        testing::internal::CaptureStdout();
        r = report_picked_object(name);
        // No polyhedron was added, so names past the bonds match no object, and 0 lies below the
        // first atom. Both the console and the status must stay silent.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
        EXPECT_FALSE(r.show_status);
    }
}

}  // namespace
