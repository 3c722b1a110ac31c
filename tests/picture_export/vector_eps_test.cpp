// The vector EPS writer on synthetic feedback buffers.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vector_eps.h"

namespace {

using ::testing::HasSubstr;

constexpr float POINT = 0x0701, LINE = 0x0702, POLYGON = 0x0703;

struct Vertex {
    float x, y, z, r, g, b;
};

void put(std::vector<float> &buf, const Vertex &v)
{
    buf.insert(buf.end(), {v.x, v.y, v.z, v.r, v.g, v.b, 1.0f});
}
void polygon(std::vector<float> &buf, std::initializer_list<Vertex> vs)
{
    buf.push_back(POLYGON);
    buf.push_back(float(vs.size()));
    for (const Vertex &v : vs) put(buf, v);
}

std::string eps_of(const std::vector<float> &buf, int model, float tri_aria = 10.0f, EpsFrame frame = {{0, 0, 500, 600}, {1, 1, 1}})
{
    EPS_model = model;
    EPS_tri_aria = tri_aria;
    FILE *f = std::tmpfile();
    EXPECT_EQ(write_vector_eps(f, buf.data(), int(buf.size()), frame), 0);
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(char(c));
    std::fclose(f);
    return s;
}

std::vector<std::string> lines_ending(const std::string &eps, const std::string &suffix)
{
    std::vector<std::string> out;
    std::istringstream in(eps);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '%' && l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(l);
    return out;
}

TEST(VectorEps, BoundingBoxIsTheDrawingArea)
{
    const std::string eps = eps_of({}, 0, 10.0f, EpsFrame{{0, 30, 500, 600}, {0.2f, 0.4f, 0.6f}});
    EXPECT_THAT(eps, HasSubstr("%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 30 500 630\n%%EndComments\n"));
    EXPECT_THAT(eps, HasSubstr("0.2 0.4 0.6 setrgbcolor\n0 30 500 600 rectfill\n\n"));
    EXPECT_THAT(eps, HasSubstr("\ngrestore\nshowpage\n"));
}

// Records are written far to near: depths along the file never increase.
TEST(VectorEps, ElementsAreSortedFarToNear)
{
    std::vector<float> buf;
    const float depths[] = {0.3f, 0.9f, 0.1f, 0.5f, 0.7f};
    for (float z : depths) polygon(buf, {{0, 0, z, z, 0, 0}, {5, 0, z, z, 0, 0}, {0, 1, z, z, 0, 0}});
    buf.push_back(POINT);
    put(buf, {1, 1, 0.8f, 0.8f, 0, 0});
    const std::string eps = eps_of(buf, 0);
    std::vector<float> order;
    std::istringstream in(eps);
    for (std::string l; std::getline(in, l);) {
        if (l.size() < 2 || l[0] == '%' || (l.back() != 'T' && l.back() != 'P') || l[l.size() - 2] != ' ') continue;
        std::istringstream w(l);
        std::vector<std::string> f;
        for (std::string t; w >> t;) f.push_back(t);
        order.push_back(std::stof(f[f.size() - 4]));  // the red channel carries the depth
    }
    ASSERT_EQ(order.size(), 6u);
    for (size_t i = 1; i < order.size(); ++i) EXPECT_GE(order[i - 1], order[i]);
}

// A face of 100 px^2 in the polyhedral model with EPS_tri_aria 10: two
// rounds of splitting give 16 triangles of 6.25 px^2, all in the colour of
// the face's first vertex; in other model modes nothing is split.
TEST(VectorEps, PolyhedralModelSplitsLargeTriangles)
{
    std::vector<float> buf;
    polygon(buf, {{0, 0, 0.5f, 1, 0, 0}, {20, 0, 0.5f, 0, 1, 0}, {0, 10, 0.5f, 0, 0, 1}});
    const auto split = lines_ending(eps_of(buf, 2), " T");
    ASSERT_EQ(split.size(), 16u);
    for (const auto &l : split) EXPECT_THAT(l, ::testing::EndsWith(" 1 0 0 T"));
    EXPECT_EQ(lines_ending(eps_of(buf, 0), " T").size(), 1u);
    EXPECT_EQ(lines_ending(eps_of(buf, 3), " T").size(), 1u);
}

// A triangle size of 0 or less would split for ever; it is taken as 1 px^2.
TEST(VectorEps, TriangleSizeAtOrBelowZeroStillEnds)
{
    std::vector<float> buf;
    polygon(buf, {{0, 0, 0.5f, 1, 0, 0}, {8, 0, 0.5f, 1, 0, 0}, {0, 4, 0.5f, 1, 0, 0}});  // 16 px^2
    for (float limit : {0.0f, -5.0f, 1.0f})
        EXPECT_EQ(lines_ending(eps_of(buf, 2, limit), " T").size(), 16u) << limit;  // 16 pieces of 1 px^2
}

// A red-to-blue line of 100 px with smoothness 0.06: 6 steps, 7 strokes,
// the first and the last half a step long; a one-colour line is one "S".
TEST(VectorEps, GradedLinesAreWrittenInSteps)
{
    EPS_line_smooth = 0.06f;
    std::vector<float> buf = {LINE};
    put(buf, {0, 0, 0.5f, 1, 0, 0});
    put(buf, {100, 0, 0.5f, 0, 0, 1});
    const std::string eps = eps_of(buf, 0);
    const auto strokes = lines_ending(eps, "lineto stroke");
    ASSERT_EQ(strokes.size(), 7u);
    EXPECT_EQ(strokes.front(), "8.33333 0 lineto stroke");
    EXPECT_EQ(strokes.back(), "100 0 lineto stroke");
    std::vector<float> plain = {LINE};
    put(plain, {0, 0, 0.5f, 0, 1, 0});
    put(plain, {100, 0, 0.5f, 0, 1, 0});
    const std::string one = eps_of(plain, 0);
    EXPECT_THAT(one, HasSubstr("\n100 0 0 0 0 1 0 S\n"));
    EXPECT_TRUE(lines_ending(one, "lineto stroke").empty());
}

TEST(VectorEps, PointsAreDiscsOfHalfThePointSize)
{
    EPS_point_size = 3.0f;
    std::vector<float> buf = {POINT};
    put(buf, {10, 20, 0.5f, 0, 0, 1});
    EXPECT_THAT(eps_of(buf, 0), HasSubstr("\n10 20 1.5 0 360 0 0 1 P\n"));
    EPS_point_size = 0.5f;
}

// Feedback polygons of more than three vertices are fanned into triangles
// of the first vertex's colour (a record holds three vertices).
TEST(VectorEps, PolygonsOfMoreVerticesAreFanned)
{
    std::vector<float> buf;
    polygon(buf, {{0, 0, 0.1f, 0, 1, 0}, {4, 0, 0.2f, 1, 0, 0}, {6, 3, 0.3f, 1, 0, 0}, {3, 6, 0.4f, 1, 0, 0},
                  {0, 4, 0.5f, 1, 0, 0}});
    const auto t = lines_ending(eps_of(buf, 0), " T");
    ASSERT_EQ(t.size(), 3u);
    for (const auto &l : t) EXPECT_THAT(l, ::testing::EndsWith(" 0 0 0 1 0 T"));
    // A buffer cut inside a polygon stops the walk instead of reading past it.
    std::vector<float> cut = {POLYGON, 7.0f, 0, 0, 0.5f, 1, 0, 0, 1};
    EXPECT_TRUE(lines_ending(eps_of(cut, 0), " T").empty());
}

}  // namespace
