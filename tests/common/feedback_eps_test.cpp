// The feedback walk and the PostScript commands both viewers' vector EPS
// is made of.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feedback_eps.h"

namespace {

using ::testing::HasSubstr;

// Builds OpenGL feedback buffers by hand and checks how they are walked and which PostScript text
// comes out. A vertex is seven floats, x y z and then red, green, blue and an alpha fixed at 1,
// and the tests rely on that layout when they index or cut buffers. walk() turns the elements
// found into a short string, and written() catches what a writer sends to its FILE, so both can be
// compared with literal text. No window or GL context is made here.
void vertex(std::vector<float> &b, float x, float y, float z, float r, float g, float bl)
{
    b.insert(b.end(), {x, y, z, r, g, bl, 1.0f});
}

// What the walk finds: kind and vertex count of each element, then where
// it stopped ("end").
std::string walk(const std::vector<float> &b)
{
    // A point followed by a line gives "1:1 2:2 end". The index returned by one call is the start
    // of the next, and a negative one ends the walk.
    std::string out;
    FeedbackElement e;
    for (int i = next_feedback_element(b.data(), int(b.size()), 0, e); i >= 0;
         i = next_feedback_element(b.data(), int(b.size()), i, e))
        out += std::to_string(e.kind) + ":" + std::to_string(e.count) + " ";
    return out + "end";
}

// Takes a plain function pointer, so only lambdas without captures fit. That is why the tests
// below keep their shapes in static variables.
std::string written(void (*write)(FILE *))
{
    FILE *f = std::tmpfile();
    write(f);
    std::rewind(f);
    std::string s;
    // The character is held in an int so that a byte of 255 is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(char(c));
    std::fclose(f);
    return s;
}

TEST(FeedbackWalk, ElementsMarkersAndWhereTheWalkStops)
{
    std::vector<float> point = {FEEDBACK_POINT};
    vertex(point, 1, 2, 0.5f, 1, 0, 0);
    // One token and two vertices make 15 floats; the "line cut off" case drops the last and
    // expects no element at all.
    std::vector<float> line = {FEEDBACK_LINE_RESET};
    vertex(line, 0, 0, 0, 1, 0, 0);
    vertex(line, 5, 5, 0, 1, 0, 0);
    // A polygon carries its vertex count after the token, so this one takes 2 + 3 * 7 = 23 floats.
    std::vector<float> triangle = {FEEDBACK_POLYGON, 3};
    for (int k = 0; k < 3; ++k) vertex(triangle, float(k), 1, 0, 0, 1, 0);
    std::vector<float> bitmap = {FEEDBACK_BITMAP};
    vertex(bitmap, 1793, 1794, 0, 0, 0, 0);  // a raster position that looks like tokens
    auto join = [](std::initializer_list<std::vector<float>> parts) {
        std::vector<float> b;
        for (const auto &p : parts) b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    struct {
        const char *what;
        std::vector<float> buffer;
        const char *found;
    } cases[] = {
        {"empty scene", {}, "end"},
        {"point, line, polygon", join({point, line, triangle}), "1:1 2:2 3:3 end"},
        {"markers and raster positions pass", join({{FEEDBACK_PASS_THROUGH, 7.0f}, bitmap, point}), "1:1 end"},
        {"no token", join({point, {42.0f}, point}), "1:1 end"},
        {"negative value", join({{-1.0f}, point}), "end"},
        {"polygon of no vertex", join({{FEEDBACK_POLYGON, 0.0f}, point}), "end"},
        {"polygon of a negative count", join({point, {FEEDBACK_POLYGON, -3.0f}, point}), "1:1 end"},
        {"polygon cut off", join({point, {FEEDBACK_POLYGON, 7.0f, 0, 0, 0.5f, 1, 0, 0, 1}}), "1:1 end"},
        {"polygon count beyond any buffer", join({{FEEDBACK_POLYGON, 3.0e9f}, point}), "end"},
        {"line cut off", std::vector<float>(line.begin(), line.end() - 1), "end"},
    };
    for (const auto &c : cases) EXPECT_EQ(walk(c.buffer), c.found) << c.what;
}

TEST(EpsCommands, PrologDeclaresTheCornersOfTheDrawingArea)
{
    const std::string plain = written([](FILE *f) {
        write_eps_prolog(f, EpsFrame{{10, 30, 500, 600}, {0.2f, 0.4f, 0.6f}}, 2.5f, nullptr);
    });
    // The frame holds x, y, width and height, while the bounding box wants corners: 10 + 500 = 510
    // and 30 + 600 = 630. The rectfill below takes width and height as they are.
    EXPECT_THAT(plain, HasSubstr("%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 10 30 510 630\n%%EndComments\n"));
    EXPECT_THAT(plain, HasSubstr("\n2.5 setlinewidth\n0.2 0.4 0.6 setrgbcolor\n10 30 500 600 rectfill\n\n"));
    EXPECT_THAT(plain, HasSubstr("/gouraudtriangle {"));
    // A null threshold leaves the definition out; a pointer to a value writes it, as the next case
    // shows.
    EXPECT_EQ(plain.find("/threshold"), std::string::npos);
    const std::string smooth = written([](FILE *f) {
        const float threshold = 0.25f;
        write_eps_prolog(f, EpsFrame{{0, 0, 8, 8}, {1, 1, 1}}, 1.0f, &threshold);
    });
    EXPECT_THAT(smooth, HasSubstr("\ngsave\n\n/threshold 0.25 def\n\n% RGB color command"));
    // The trailer's grestore pairs with the gsave that the prolog writes.
    EXPECT_EQ(written(write_eps_trailer), "\ngrestore\nshowpage\n");
}

TEST(EpsCommands, PolygonsByColourAndSize)
{
    std::vector<float> tri, quad, pentagon;
    for (int k = 0; k < 3; ++k) vertex(tri, float(k), float(k * k), 0, 0.5f, 0.25f, 1);
    for (int k = 0; k < 4; ++k) vertex(quad, float(k), 1, 0, 0, 1, 0);
    for (int k = 0; k < 5; ++k) vertex(pentagon, float(k), float(5 - k), 0, k * 0.2f, 0, 1);
    // All vertices of the triangle share one colour, while the pentagon's red runs from 0 to 0.8.
    EXPECT_FALSE(eps_colours_differ(tri.data(), 3));
    EXPECT_TRUE(eps_colours_differ(pentagon.data(), 5));
    static std::vector<float> *shape;
    static int n;
    auto flat = [](FILE *f) { write_eps_flat_polygon(f, shape->data(), n); };
    auto fan = [](FILE *f) { write_eps_gouraud_fan(f, shape->data(), n); };
    // shape and n must be set before written() runs, as the lambdas read them at that moment.
    shape = &tri, n = 3;
    // A flat triangle fits the short T command: vertices from last to first, (2,4) (1,1) (0,0),
    // then the one colour. Four vertices need a path of their own.
    EXPECT_EQ(written(flat), "2 4 1 1 0 0 0.5 0.25 1 T\n");
    shape = &quad, n = 4;
    EXPECT_EQ(written(flat), "newpath\n0 1 0 setrgbcolor\n0 1 moveto\n1 1 lineto\n2 1 lineto\n3 1 lineto\n"
                             "closepath fill\n\n");
    shape = &pentagon, n = 5;
    const std::string three = written(fan);
    // The first triangle of the fan lists its three x values, then its three y values, then a
    // colour for each corner. Five vertices make 5 - 2 = 3 triangles, one line of output each.
    EXPECT_EQ(three.substr(0, three.find('\n') + 1),
              "[0 1 2 5 4 3] [0 0 1] [0.2 0 1] [0.4 0 1] gouraudtriangle\n");
    EXPECT_EQ(std::count(three.begin(), three.end(), '\n'), 3);
}

// A red-to-blue line of 100 px at smoothness 0.06 goes out as 6 steps, a
// very short one as one step, a one-coloured one as one "S".
TEST(EpsCommands, GradedLinesAreWrittenInSteps)
{
    static std::vector<float> line;
    static float smooth;
    auto write = [](FILE *f) { write_eps_line(f, line.data(), line.data() + FEEDBACK_VERTEX, smooth); };
    // Counts the strokes and takes one off, because the line starts and ends on a partial step: 6
    // steps give 7 strokes. Text without such a stroke would give -1, so the one-coloured line is
    // compared as a whole instead.
    auto steps = [&](const std::string &s) {
        size_t n = 0;
        for (size_t at = 0; (at = s.find("lineto stroke", at)) != std::string::npos; ++at) ++n;
        return int(n) - 1;
    };
    line.clear();
    vertex(line, 0, 0, 0, 1, 0, 0);
    vertex(line, 100, 0, 0, 0, 0, 1);
    smooth = 0.06f;
    const std::string six = written(write);
    EXPECT_EQ(steps(six), 6);
    // The first stroke covers half a step in the first vertex's colour: 100 / 6 / 2 = 8.33333.
    EXPECT_THAT(six, HasSubstr("1 0 0 setrgbcolor\n0 0 moveto\n8.33333 0 lineto stroke\n"));
    EXPECT_THAT(six, HasSubstr("\n100 0 lineto stroke\n"));
    // Index 7 is the x of the second vertex. At this length 0.5 * 0.06 is only 0.03, yet a step
    // must still be written or the line would vanish.
    line[7] = 0.5f;  // 0.5 px long
    EXPECT_EQ(steps(written(write)), 1);
    line.clear();
    vertex(line, 0, 0, 0, 0, 1, 0);
    vertex(line, 100, 0, 0, 0, 1, 0);
    // The S command takes the second end, then the first, then the colour.
    EXPECT_EQ(written(write), "100 0 0 0 0 1 0 S\n");
    static std::vector<float> point;
    point.clear();
    vertex(point, 10, 20, 0.5f, 0, 0, 1);
    // The size 3 goes out halved, as 1.5, and the depth 0.5 is not written.
    EXPECT_EQ(written([](FILE *f) { write_eps_point(f, point.data(), 3.0f); }), "10 20 1.5 0 360 0 0 1 P\n");
}

}  // namespace
