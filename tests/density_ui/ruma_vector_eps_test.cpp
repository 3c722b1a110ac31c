// RUMA's vector EPS pages from synthetic feedback buffers: the order of the
// elements, the commands of polygons by colour, the BoundingBox as
// ghostscript measures it and the Gouraud triangles as ghostscript draws
// them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feedback_eps.h"
#include "oracle.h"
#include "ppm_file.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"

namespace {

using ::testing::HasSubstr;

// One feedback vertex: window position x, y, depth z, then the colour. The field order must stay,
// because put() and the brace lists of the tests rely on it.
struct V {
    float x, y, z, r, g, b;
};

// Appends seven floats per vertex, the last an alpha of 1. The buffer has no separators, so one
// value more or less would shift everything after it.
void put(std::vector<float> &buf, const V &v) { buf.insert(buf.end(), {v.x, v.y, v.z, v.r, v.g, v.b, 1.0f}); }

// A polygon carries its corner count as a float after the token: a triangle takes 2 + 3 * 7 = 23
// floats.
void polygon(std::vector<float> &buf, std::initializer_list<V> vs)
{
    buf.push_back(FEEDBACK_POLYGON);
    buf.push_back(float(vs.size()));
    for (const V &v : vs) put(buf, v);
}

// A line has no count, since it always has two ends: 1 + 2 * 7 = 15 floats.
void line(std::vector<float> &buf, const V &a, const V &b)
{
    buf.push_back(FEEDBACK_LINE);
    put(buf, a);
    put(buf, b);
}

// Returns the page written for `buf` as text. The frame is x, y, width, height and then the
// background colour. EXPECT is used because ASSERT cannot return from a function with a value.
std::string page(const std::vector<float> &buf, int sorted, EpsFrame frame = {{0, 0, 100, 100}, {1, 1, 1}})
{
    FILE *f = std::tmpfile();
    EXPECT_EQ(write_ruma_eps(f, buf.data(), int(buf.size()), sorted, frame), 0);
    // A stream opened for update must be repositioned between writing and reading; this also puts
    // the reader at the first byte.
    std::rewind(f);
    std::string s;
    // `c` is an int so that a 0xFF byte is not taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(char(c));
    std::fclose(f);
    return s;
}

// The element lines of a page: what follows the background rectangle.
std::vector<std::string> elements(const std::string &eps)
{
    std::vector<std::string> out;
    // The marker is 10 characters long, hence `at + 10`. On a page without it the header lines
    // count as elements too.
    const size_t at = eps.find("rectfill\n\n");
    std::istringstream in(eps.substr(at == std::string::npos ? 0 : at + 10));
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l != "grestore" && l != "showpage") out.push_back(l);
    return out;
}

// Only standard output is captured, so callers add 2>&1 to get error text. `status` is the raw
// wait status, or -1 when no pipe opened; 0 means a normal exit with code 0.
std::string run(const std::string &cmd, int &status)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    status = pclose(p);
    return out;
}

bool have_ghostscript() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

std::string write_file(const std::string &name, const std::string &text)
{
    const std::string path = std::string(EPS_TEST_DIR) + "/" + name;
    std::system(("mkdir -p " + std::string(EPS_TEST_DIR)).c_str());
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // ghostscript is started on the path.
    std::ofstream(path) << text;
    return path;
}

TEST(RumaVectorEps, GraphicsWindowElementsComeFarthestFirst)
{
    // Mean depths: line 0.5, triangle 0.2, point 0.9, quad 0.7.
    std::vector<float> buf;
    line(buf, {0, 0, 0.4f, 1, 0, 0}, {10, 0, 0.6f, 1, 0, 0});
    polygon(buf, {{0, 0, 0.1f, 0, 1, 0}, {5, 0, 0.2f, 0, 1, 0}, {0, 5, 0.3f, 0, 1, 0}});
    // A pass-through marker is a token and one value. It draws nothing, but must be stepped over
    // by exactly two floats or the point after it is misread.
    buf.push_back(FEEDBACK_PASS_THROUGH);
    buf.push_back(1.0f);
    buf.push_back(FEEDBACK_POINT);
    put(buf, {3, 3, 0.9f, 0, 0, 1});
    polygon(buf, {{0, 0, 0.7f, 1, 1, 0}, {5, 0, 0.7f, 1, 1, 0}, {5, 5, 0.7f, 1, 1, 0}, {0, 5, 0.7f, 1, 1, 0}});
    const auto sorted = elements(page(buf, 1));
    ASSERT_EQ(sorted.size(), 10u);
    EXPECT_EQ(sorted[0], "3 3 0.25 0 360 0 0 1 P");
    EXPECT_EQ(sorted[1], "newpath");
    // The corners come out in reverse: the line's second end, 10 0, stands before its first.
    EXPECT_EQ(sorted[8], "10 0 0 0 1 0 0 S");
    EXPECT_EQ(sorted[9], "0 5 5 0 0 0 0 1 0 T");
    // The map windows keep the order of drawing.
    const auto drawn = elements(page(buf, 0));
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn[0], "10 0 0 0 1 0 0 S");
    EXPECT_EQ(drawn[1], "0 5 5 0 0 0 0 1 0 T");
    EXPECT_EQ(drawn[2], "3 3 0.25 0 360 0 0 1 P");
}

TEST(RumaVectorEps, PolygonsWithCornerColoursBecomeGouraudTriangles)
{
    // `gouraud` counts lines ending in the shading operator, `flat_lines` all others. A graded
    // polygon of n corners gives n - 2 triangles, so the pentagon gives 3.
    struct {
        const char *what;
        std::vector<V> corners;
        size_t gouraud, flat_lines;
    } cases[] = {
        {"one-coloured triangle", {{0, 0, 0, 1, 0, 0}, {9, 0, 0, 1, 0, 0}, {0, 9, 0, 1, 0, 0}}, 0, 1},
        {"one-coloured quadrilateral",
         {{0, 0, 0, 0, 1, 0}, {9, 0, 0, 0, 1, 0}, {9, 9, 0, 0, 1, 0}, {0, 9, 0, 0, 1, 0}}, 0, 7},
        {"graded triangle", {{0, 0, 0, 1, 0, 0}, {9, 0, 0, 0, 1, 0}, {0, 9, 0, 0, 0, 1}}, 1, 0},
        {"graded pentagon",
         {{0, 0, 0, 1, 0, 0}, {9, 0, 0, 1, 0, 0}, {12, 6, 0, 1, 0, 0}, {6, 12, 0, 1, 0, 0}, {0, 9, 0, 0.9f, 0, 0}},
         3, 0},
    };
    for (const auto &c : cases) {
        // Built by hand because polygon() takes an initializer list and the corners are in a
        // vector.
        std::vector<float> buf = {FEEDBACK_POLYGON, float(c.corners.size())};
        for (const V &v : c.corners) put(buf, v);
        size_t gouraud = 0, other = 0;
        for (const std::string &l : elements(page(buf, 1)))
            (l.size() > 15 && l.compare(l.size() - 15, 15, "gouraudtriangle") == 0 ? gouraud : other) += 1;
        EXPECT_EQ(gouraud, c.gouraud) << c.what;
        EXPECT_EQ(other, c.flat_lines) << c.what;
    }
}

// The graphics window's drawing area starts above the status bar: the
// BoundingBox names its corners, and ghostscript finds the marks there.
TEST(RumaVectorEps, BoundingBoxIsTheDrawingAreaAboveTheStatusBar)
{
    std::vector<float> buf;
    polygon(buf, {{20, 50, 0.5f, 0, 0, 1}, {120, 50, 0.5f, 0, 0, 1}, {20, 150, 0.5f, 0, 0, 1}});
    // The top edge is 27 + 200 = 227. The triangle covers only part of the area, so it is the
    // background rectangle that carries the marks to the corners.
    const std::string eps = page(buf, 1, EpsFrame{{0, 27, 300, 200}, {0.5f, 0.5f, 0.5f}});
    EXPECT_THAT(eps, HasSubstr("%%BoundingBox: 0 27 300 227\n"));
    EXPECT_THAT(eps, HasSubstr("0 27 300 200 rectfill\n"));
    // Placed after the text checks, so those run without ghostscript too.
    if (!have_ghostscript()) SKIP_OR_FAIL_WITHOUT("ghostscript (gs)");
    const std::string path = write_file("bbox.eps", eps);
    int status = 0;
    // The bbox device reports on standard error, hence the redirection.
    const std::string box = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + path + " 2>&1", status);
    ASSERT_EQ(status, 0) << box;
    double b[4] = {-1, -1, -1, -1};
    const size_t at = box.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << box;
    // In a scanf format %% matches one percent sign, so four are needed for the two in the output.
    ASSERT_EQ(std::sscanf(box.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]), 4);
    const double declared[4] = {0, 27, 300, 227};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], declared[i], 0.5) << box;
}

// Ghostscript draws a red-green-blue triangle with its corner colours when
// the threshold is small, and in one mean colour above 1.
TEST(RumaVectorEps, GouraudTrianglesShadeUnderTheThreshold)
{
    if (!have_ghostscript()) SKIP_OR_FAIL_WITHOUT("ghostscript (gs)");
    std::vector<float> buf;
    polygon(buf, {{0, 0, 0.5f, 1, 0, 0}, {100, 0, 0.5f, 0, 1, 0}, {0, 100, 0.5f, 0, 0, 1}});
    const float keep = EPS_threshold;
    struct {
        float threshold;
        unsigned char corner[3][3];  // near (0, 0), (100, 0), (0, 100)
        // The loose 40 allows for samples taken a little inside the corners. The mean colour is
        // the same everywhere: each channel is 1 at one corner of three, and 255 / 3 = 85.
        int tolerance;
    } cases[] = {
        {0.05f, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 40},
        {1.05f, {{85, 85, 85}, {85, 85, 85}, {85, 85, 85}}, 2},
    };
    for (const auto &c : cases) {
        // Set before page() is called: ghostscript is another process and learns the threshold
        // only from the page text.
        EPS_threshold = c.threshold;
        const std::string eps = write_file("gouraud.eps", page(buf, 1, EpsFrame{{0, 0, 100, 100}, {1, 1, 1}}));
        const std::string ppm = std::string(EPS_TEST_DIR) + "/gouraud.ppm";
        int status = 0;
        // At 72 dpi one point is one pixel, so the page cropped to its BoundingBox measures 100 x
        // 100.
        const std::string out = run("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile=" +
                                        ppm + " " + eps + " 2>&1",
                                    status);
        ASSERT_EQ(status, 0) << out;
        int w = 0, h = 0;
        std::vector<unsigned char> px;
        ASSERT_TRUE(read_ppm(ppm, w, h, px));
        ASSERT_EQ(w, 100);
        ASSERT_EQ(h, 100);
        // Rows run down while page y runs up: pixel (4, 95) has its centre at (4.5, 4.5), where
        // red is 1 - 0.045 - 0.045 = 0.91, about 232 of 255.
        const int at[3][2] = {{4, 95}, {90, 96}, {3, 9}};  // column, row from the top
        for (int k = 0; k < 3; ++k)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(px[3 * (at[k][1] * w + at[k][0]) + ch], c.corner[k][ch], c.tolerance)
                    << "threshold " << c.threshold << " corner " << k << " channel " << ch;
    }
    EPS_threshold = keep;
}

}  // namespace
