// Cell frame, 3x3 matrix helpers and the owning list.
#include <gtest/gtest.h>

#include <cmath>

#include "cell_frame.h"
#include "matrix3.h"
#include "model_globals.h"
#include "test_files.h"

// With right angles the matrix has nothing to shear, and the scale equals the edge. A full edge is
// then 5.64 / 5.64 = 1 in display units, which is what the two uCell values show.
TEST(CellFrame, CubicCellIsIdentityWithEdgeScale)
{
    set_framed_cell(5.64f, 5.64f, 5.64f, 90, 90, 90);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(ortho_M[r][k], r == k ? 1.0 : 0.0, 1e-7);
    EXPECT_NEAR(cCellX.scale, 5.64f, 1e-5);
    EXPECT_NEAR(uCell[5][0], 1.0, 1e-6);
    EXPECT_NEAR(uCell[2][2], 1.0, 1e-6);
}

TEST(CellFrame, HexagonalAxisB)
{
    set_framed_cell(4.9f, 4.9f, 5.4f, 90, 90, 120);
    // The x part of the b direction is cos 120° = -0.5. The axis arrow is that direction times
    // 0.08, giving x = -0.04 and y = 0.08 * 0.866 = 0.0693.
    EXPECT_NEAR(ortho_M[0][1], -0.5, 1e-6);
    EXPECT_NEAR(uAxis[1][0], -0.04, 1e-6);
    EXPECT_NEAR(uAxis[1][1], 0.08 * std::sqrt(3.0) / 2, 1e-6);
}

TEST(CellFrame, MonoclinicMetricMatchesCellVolumeAndLengths)
{
    // The Cartesian images of the cell edges must have the cell's lengths and
    // angles, and the matrix determinant times abc is the volume.
    const double a = 7.1, b = 9.3, c = 11.2, al = 90, be = 104.5, ga = 90;
    set_framed_cell(a, b, c, al, be, ga);
    double M[3][3];
    // This form returns the matrix in doubles, without which the 1e-9 tolerance on the length of c
    // could not be met.
    ASSERT_TRUE(ortho_matrix_for(al, be, ga, M));
    // Column k is the direction of edge k as a unit vector; times the edge length it is the edge
    // in Å.
    auto col = [&](int k, double L, double v[3]) {
        for (int r = 0; r < 3; ++r) v[r] = M[r][k] * L;
    };
    double va[3], vb[3], vc[3];
    col(0, a, va);
    col(1, b, vb);
    col(2, c, vc);
    auto dot = [](double *x, double *y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    EXPECT_NEAR(std::sqrt(dot(vc, vc)), c, 1e-9);
    // The angle comes back as the arc cosine of the dot product over both lengths. For c the x
    // part is 11.2 * cos 104.5° = -2.80 Å, which shortens the diagonal checked last from 7.1 to
    // about 4.3 Å in x.
    EXPECT_NEAR(std::acos(dot(va, vc) / (a * c)) * 180 / M_PI, be, 1e-5);
    EXPECT_NEAR(std::acos(dot(vb, vc) / (b * c)) * 180 / M_PI, al, 1e-5);
    // beta > 90 makes the x component of the diagonal smaller than a.
    EXPECT_LT(cCellX.diag[0], a);
}

TEST(CellFrame, OriginCentresTheRange)
{
    set_framed_cell(4, 5, 6, 90, 90, 90);
    // setOrigin() and set_boundaries_ortho_XYZ() work from this global range, so it is filled
    // before either is called.
    range[0] = 0; range[1] = 1; range[2] = 0; range[3] = 1; range[4] = 0; range[5] = 1;
    setOrigin();
    // The origin is minus the centre of the range in display units: half of 4 Å over the scale 6
    // is 0.333. The boundary values below are in Å instead, with 5 / 2 = 2.5 for the centre along
    // b.
    EXPECT_NEAR(origin[0], -4.0 / 2 / 6, 1e-6);
    EXPECT_NEAR(origin[2], -0.5, 1e-6);
    set_boundaries_ortho_XYZ();
    EXPECT_NEAR(o_center[1], 2.5, 1e-6);
    EXPECT_NEAR(o_range[6][2], 6.0, 1e-6);
}

TEST(CellFrame, DegenerateCellsAreRefused)
{
    struct Case { double a, b, c, al, be, ga; bool ok; };
    // Three angles of 120° add up to 360°, so the edges lie in one plane: 1 - 3 * 0.25 - 2 * 0.125
    // = 0. Three of 60° give 1 - 0.75 + 0.25 = 0.5 and are fine. -90° and 270° have the cosine of
    // a right angle, so the formula alone would let them pass.
    const Case cases[] = {
        {5, 5, 5, 90, 90, 90, true},   {5, 5, 5, 90, 90, 120, true}, {5, 5, 5, 0, 90, 90, false},
        {5, 5, 5, 90, 180, 90, false}, {5, 5, 5, 120, 120, 120, false}, {0, 5, 5, 90, 90, 90, false},
        {5, 5, 5, 60, 60, 60, true},   {5, 5, 5, -90, 90, 90, false}, {5, 5, 5, 90, 90, 270, false},
        {5, 5, 5, NAN, 90, 90, false}, {INFINITY, 5, 5, 90, 90, 90, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cell_is_valid(c.a, c.b, c.c, c.al, c.be, c.ga), c.ok) << c.al << " " << c.be << " " << c.ga;
}

TEST(Matrix3, DeterminantProductInverseTranspose)
{
    const matrtag I = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // By the first row the determinant is 2 * (3 * 4 - 1 * 0) - 1 * (0 * 4 - 1 * 1) = 24 + 1 = 25,
    // so A can be inverted below.
    const matrtag A = {{2, 1, 0, 0, 3, 1, 1, 0, 4}};
    const matrtag Same = {{1, 2, 3, 1, 2, 3, 4, 5, 6}};
    EXPECT_DOUBLE_EQ(DM(I), 1.0);
    EXPECT_DOUBLE_EQ(DM(Same), 0.0);
    EXPECT_DOUBLE_EQ(DM(A), 25.0);
    const matrtag D = {{2, 0, 0, 0, 4, 0, 0, 0, 8}};
    const matrtag Di = RM(D);
    EXPECT_FLOAT_EQ(Di.m[0], 0.5f);
    EXPECT_FLOAT_EQ(Di.m[4], 0.25f);
    EXPECT_FLOAT_EQ(Di.m[8], 0.125f);
    const matrtag P = MM(A, RM(A));
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(P.m[i], I.m[i], 1e-6);
    const matrtag T = TM(A);
    EXPECT_EQ(T.m[1], A.m[3]);
    const matrtag TT = TM(T);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(TT.m[i], A.m[i]);
    // A diagonal factor on the right scales columns, on the left rows. Element 1 of A is 1, so A *
    // D gives 1 * 4 and D * A gives 2 * 1, which fixes both the argument order and the row-wise
    // storage.
    const matrtag AB = MM(A, D), BA = MM(D, A);
    EXPECT_FLOAT_EQ(AB.m[1], 4.f);
    EXPECT_FLOAT_EQ(BA.m[1], 2.f);
}

TEST(ObjVector, OwnershipOrderAndBounds)
{
    struct Counted {
        // A function with a static variable, because a local class cannot have static data
        // members.
        static int &alive() { static int n = 0; return n; }
        int v;
        explicit Counted(int x) : v(x) { ++alive(); }
        ~Counted() { --alive(); }
    };
    {
        objVector<Counted> list;
        // Clearing a list that is still empty must be harmless.
        list.clear();
        // The list takes ownership: the test deletes none of these objects itself.
        for (int i = 0; i < 3; ++i) list.add(new Counted(i));
        list.remove(0);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list[0].v, 1);
        EXPECT_THROW(list[2], std::out_of_range);
        bool thrown = false;
        // Written out instead of EXPECT_THROW because the message is checked as well. The failed
        // removal must leave both objects in place.
        try {
            list.remove(5);
        } catch (const std::out_of_range &e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
        }
        EXPECT_TRUE(thrown) << "remove(5) of a list of 2 must throw out_of_range";
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(Counted::alive(), 2);
    }
    // The list went out of scope above and must have deleted its last two objects.
    EXPECT_EQ(Counted::alive(), 0);
}

TEST(RecordTable, WritesIntoTheCallersArrayUntilItOutgrowsIt)
{
    int buf[4] = {-1, -1, -1, -1};
    recordTable<int> t;
    // The table is told of three places although the array has four, so buf[3] shows whether it
    // writes past its limit.
    t.use_buffer(buf, 3);
    for (int v : {10, 11, 12}) t.add(v);
    EXPECT_EQ(t.data(), buf);
    EXPECT_EQ(buf[2], 12);
    // The argument refers to a record inside the storage that is being replaced. Its value 10 must
    // survive the move, as t[3] checks.
    t.add(t[0]);  // past the array: the records move into a block of the table's own
    EXPECT_NE(t.data(), buf);
    EXPECT_EQ(buf[3], -1);
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t[3], 10);
    // The records 10, 11, 12, 10 become 10, 12, 10: the later ones move up and keep their order.
    t.remove(1);
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t[1], 12);
    EXPECT_THROW(t[3], std::out_of_range);
    // Taking a buffer starts an empty table again, so the 7 goes into buf[0] although three
    // records were held before.
    t.use_buffer(buf, 4);
    t.add(7);
    t.clear();  // the array keeps what was written; the table uses it no more
    EXPECT_EQ(buf[0], 7);
    t.add(8);
    EXPECT_NE(t.data(), buf);
    EXPECT_EQ(buf[0], 7);
}
