// RUMA's display lists under the X server: a feedback capture of the
// surface list gives the triangles of the surface in the colours of their
// signs; the face lists draw palette colours.
#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/mapped_size.h"
#include "density_grid.h"
#include "grid_fixture.h"
#include "density_lists.h"
#include "density_services.h"
#include "density_settings.h"
#include "isosurface_builder.h"
#include "ruma_window_stub.h"

namespace {

// A cubic 10 Å cell of n divisions per axis.
void cube_grid(int n, const std::function<double(double, double, double)> &f)
{
    const float cell[6] = {10, 10, 10, 90, 90, 90};
    fill_grid(n, n, n, cell, f);
}

struct Captured {
    int polygons = 0, red = 0, blue = 0, other = 0;
    double colour = 0;   // r + g + b over every vertex
};

// The polygons `list` draws in feedback mode `type` (`per_vertex` floats a
// vertex), each as its vertices' floats; with a white light and no ambient
// term, so each vertex's colour is its diffuse material times the light.
std::vector<std::vector<std::vector<float>>> feedback_polygons(int list, GLenum type, int per_vertex)
{
    std::vector<GLfloat> buf(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), type, buf.data());
    glRenderMode(GL_FEEDBACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, pos[4] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
    glTranslatef(-0.5f, -0.5f, -0.5f);
    glCallList(list);
    int n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0) << "feedback buffer overflow or nothing drawn";
    std::vector<std::vector<std::vector<float>>> polygons;
    for (int i = 0; i < n;) {
        int token = static_cast<int>(buf[i++]);
        if (token == GL_POLYGON_TOKEN) {
            int count = static_cast<int>(buf[i++]);
            polygons.emplace_back();
            for (int v = 0; v < count; ++v, i += per_vertex)
                polygons.back().emplace_back(buf.begin() + i, buf.begin() + i + per_vertex);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

// The polygons of `list` and their vertex colours.
Captured capture(int list)
{
    Captured c;
    for (const auto &polygon : feedback_polygons(list, GL_3D_COLOR, 7)) {
        ++c.polygons;
        for (const std::vector<float> &v : polygon) {
            float r = v[3], g = v[4], b = v[5];
            c.colour += r + g + b;
            if (r > 0.01f && g < 1e-4f && b < 1e-4f) ++c.red;
            else if (b > 0.01f && r < 1e-4f && g < 1e-4f) ++c.blue;
            else ++c.other;
        }
    }
    return c;
}

class ListsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (float &o : ORIGIN) o = 0;
        const float r[6] = {0, 1, 0, 1, 0, 1};
        std::copy(r, r + 6, range);
        fileID = FMT_GSAS;
        textureID = 0;
        model_mode = 0;
        const float red[4] = {1, 0, 0, 1};
        std::copy(red, red + 4, mat_diffuse);
        SECLEV = 0.5f;
        for (int i = 0; i < 100; ++i)
            for (int c = 0; c < 6; ++c) Pal[i][c] = static_cast<short>(c == 0 ? 2 * i : c == 2 ? 255 - 2 * i : 0);
    }
    void TearDown() override
    {
        std::free(DELC);
        DELC = nullptr;
    }
};

}  // namespace

TEST_F(ListsWindow, TwoSignSurfaceDrawsItsTrianglesInThePositiveAndNegativeColours)
{
    // f = 2 - r: a positive sphere inside a negative one.
    cube_grid(24, [](double x, double y, double z) {
        return 2.0 - 10 * std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5));
    });
    OBJLEV = 0.47f;
    DELC_ID = 1;
    iso_pm_parm = 0;
    load_data(1);
    ASSERT_GT(TOTAL_T, 0);
    std::size_t plus = std::count(ISO.sign.begin(), ISO.sign.end(), '+');
    std::size_t minus = ISO.triangles() - plus;
    ASSERT_GT(plus, 0u);
    ASSERT_GT(minus, 0u);
    Captured c = capture(LIST_SURFACE);
    EXPECT_EQ(c.polygons, static_cast<int>(ISO.triangles()));
    EXPECT_EQ(c.red, static_cast<int>(3 * plus));    // (R, G, B) = (1, 0, 0)
    EXPECT_EQ(c.blue, static_cast<int>(3 * minus));  // (1 - R, G, 1 - B) = (0, 0, 1)
    EXPECT_EQ(c.other, 0);

    // Sign class 2 keeps only the '-' triangles, all in the negative colour.
    iso_pm_parm = 2;
    create_3D_list();
    c = capture(LIST_SURFACE);
    EXPECT_EQ(c.polygons, static_cast<int>(minus));
    EXPECT_EQ(c.blue, static_cast<int>(3 * minus));
}

// A level above the data (or at its largest value) gives no triangles; the
// cell box and the axes are drawn all the same, the other lists are empty.
TEST_F(ListsWindow, LevelAboveTheDataDrawsTheCellAndTheAxesAlone)
{
    cube_grid(8, [](double x, double, double) { return x; });
    OBJLEV = 0.3f;
    DELC_ID = 0;
    iso_pm_parm = 1;
    load_data(1);
    ASSERT_GT(TOTAL_T, 0);
    OBJLEV = 5;
    const int cell_lists = stub.cell_lists;
    load_data(1);
    EXPECT_EQ(TOTAL_T, 0);
    // (The cell box's list is the shell's to compile.)
    EXPECT_EQ(stub.cell_lists, cell_lists + 1) << "the cell box is not compiled";
    std::vector<GLfloat> buf(1 << 16);
    for (int l = LIST_SURFACE; l <= LIST_AXES; ++l) {
        glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
        glRenderMode(GL_FEEDBACK);
        glCallList(l);
        const int values = glRenderMode(GL_RENDER);
        if (l == LIST_AXES) EXPECT_GT(values, 0) << "list " << l;
        else EXPECT_EQ(values, 0) << "list " << l;
    }
}

TEST_F(ListsWindow, SurfaceThatCannotBeBuiltKeepsThePictureAndSaysWhy)
{
    // A surface shown, then a rebuild at another level in another cell (as
    // a newly read grid) that fails: memory runs out, or the vertices pass
    // their limit. The lists keep the picture shown before, the frame it
    // was drawn in stays, the message box gives the reason, and nothing of
    // the failed surface is kept. With memory again the new surface shows.
    struct Case {
        bool memory;          // else the vertex limit
        const char *reason;
    };
    const Case cases[] = {
        {true, "Insufficient memory for the isosurface"},
        {false, "Number of triangle vertices out of range"},
    };
    // The rebuild's standard output.
    auto load = [] {
        testing::internal::CaptureStdout();
        load_data(1);
        return testing::internal::GetCapturedStdout();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // (Surfaces that reach every face of the cell.)
        cube_grid(24, [](double x, double y, double z) {
            const double k = 2 * 3.14159265358979;
            return std::cos(k * x) + std::cos(k * y) + std::cos(k * z);
        });
        OBJLEV = 1.0f;
        DELC_ID = 0;
        iso_pm_parm = 1;
        load();
        ASSERT_GT(TOTAL_T, 0);
        const int shown = capture(LIST_SURFACE).polygons;
        std::vector<int> faces;
        for (int f = 0; f < 6; ++f) faces.push_back(capture(LIST_FACE0 + f).polygons);
        ASSERT_EQ(shown, static_cast<int>(ISO.triangles()));
        const float frame_scale = max_P, frame_origin[3] = {origin[0], origin[1], origin[2]};

        const float other[6] = {14, 14, 14, 90, 90, 90};
        std::copy(other, other + 6, cCell);
        OBJLEV = 0.5f;
        // (The new mesh must map memory: the last one's is given back.)
        ISO.clear();
        stub.message_code = 0;
        if (c.memory) surface_memory_limit = surface_memory_mapped + 1;
        else surface_vertex_limit = 3;
        const std::string out = load();
        surface_memory_limit = 0;
        surface_vertex_limit = MAX_SURFACE_ITEMS;
        EXPECT_EQ(TOTAL_T, -1);
        EXPECT_EQ(stub.message_code, 4);
        EXPECT_STREQ(surface_failure_text, c.reason);
        EXPECT_NE(out.find(std::string("==================================================\n") + c.reason +
                           "\nIncrease initial isosurface level.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(ISO.triangles(), 0u);
        EXPECT_EQ(ISO.xyz.capacity(), 0u);
        for (int f = 0; f < 6; ++f) EXPECT_EQ(slice[f].size(), 0) << f;
        EXPECT_EQ(capture(LIST_SURFACE).polygons, shown);
        for (int f = 0; f < 6; ++f) EXPECT_EQ(capture(LIST_FACE0 + f).polygons, faces[f]) << f;
        EXPECT_EQ(max_P, frame_scale);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(origin[a], frame_origin[a]) << a;

        stub.message_code = 0;
        const std::string again = load();
        ASSERT_GT(TOTAL_T, 0) << again;
        EXPECT_EQ(stub.message_code, 0);
        EXPECT_STREQ(surface_failure_text, "");
        EXPECT_EQ(capture(LIST_SURFACE).polygons, static_cast<int>(ISO.triangles()));
        EXPECT_NE(max_P, frame_scale);
        std::free(DELC);
        DELC = nullptr;
    }
}

TEST_F(ListsWindow, FaceListsUsePaletteRowsOfTheirVertices)
{
    // A linear density along x: on the face z = 0 the filled part x >= 0.5
    // shows rows from the level's (49 for 0.5 of the range) up to 99.
    cube_grid(10, [](double x, double, double) { return x; });
    OBJLEV = 0.5f;
    DELC_ID = 0;
    iso_pm_parm = 1;
    SECLEV = 1.0f;
    load_data(1);
    ASSERT_GT(TOTAL_S[2], 0);
    std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(LIST_FACE0 + 2);
    int n = glRenderMode(GL_RENDER);
    ASSERT_GT(n, 0);
    int polygons = 0;
    float rmin = 2, rmax = -1;
    for (int i = 0; i < n;) {
        int token = static_cast<int>(buf[i++]);
        ASSERT_EQ(token, GL_POLYGON_TOKEN);
        int count = static_cast<int>(buf[i++]);
        ++polygons;
        for (int v = 0; v < count; ++v, i += 7) {
            rmin = std::min(rmin, buf[i + 3]);
            rmax = std::max(rmax, buf[i + 3]);
            EXPECT_NEAR(buf[i + 3] + buf[i + 5], 1.0f, 1e-3);   // rows (2r, 0, 255 - 2r)
        }
    }
    // The renderer may hand polygons back as their triangles.
    int triangles = 0;
    for (int k = 0; k < TOTAL_S[2]; ++k) triangles += slice[2][k].vertex_count - 2;
    EXPECT_GE(polygons, TOTAL_S[2]);
    EXPECT_LE(polygons, triangles);
    EXPECT_NEAR(rmin, 2 * 49 / 255.0f, 1e-3);
    EXPECT_NEAR(rmax, 2 * 99 / 255.0f, 1e-3);
}

TEST_F(ListsWindow, PictureOfATwoSignScene)
{
    // A positive blob beside a negative one, cut by the box: the window shows
    // the red and the blue surface and the palette-coloured faces. The
    // picture stays in the build tree (lists_two_sign.ppm).
    cube_grid(32, [](double x, double y, double z) {
        auto g = [](double dx, double dy, double dz) { return std::exp(-30 * (dx * dx + dy * dy + dz * dz)); };
        return g(x - 0.3, y - 0.5, z - 0.5) - g(x - 0.75, y - 0.5, z - 0.5) + 0.6 * g(x - 0.5, y - 0.5, z - 1.0);
    });
    OBJLEV = 0.3f;
    DELC_ID = 1;
    iso_pm_parm = 0;
    SECLEV = 1.0f;
    load_data(1);
    ASSERT_GT(TOTAL_T, 0);
    const int W = 200, H = 200;
    glViewport(0, 0, W, H);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.9, 0.9, -0.9, 0.9, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glRotatef(-60, 1, 0, 0);
    glRotatef(-30, 0, 0, 1);
    glTranslatef(origin[0], origin[1], origin[2]);
    for (int l = LIST_BOX; l <= LIST_AXES; ++l) glCallList(l);
    glFinish();
    std::vector<unsigned char> px(W * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int red = 0, blue = 0;
    for (int i = 0; i < W * H; ++i) {
        int r = px[3 * i], g = px[3 * i + 1], b = px[3 * i + 2];
        if (r > 60 && g < 20 && b < 20) ++red;
        if (b > 60 && r < 20 && g < 20) ++blue;
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);
    FILE *f = std::fopen(LISTS_SHOT_DIR "/lists_two_sign.ppm", "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n%d %d\n255\n", W, H);
    for (int y = H - 1; y >= 0; --y) std::fwrite(&px[3 * W * y], 1, 3 * W, f);
    EXPECT_EQ(std::fclose(f), 0);
}

namespace {

// A TOKA scene of `atoms` atoms in P 1 on the cell a x a x a.
std::string write_model(const char *name, float a, int atoms)
{
    std::string p = std::string(LISTS_SHOT_DIR) + "/" + name;
    std::ofstream o(p);
    o << "GROUP\n  1 1 P 1\nSYMOP\n 0.0 0.0 0.0  1 0 0  0 1 0  0 0 1\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
      << "CELLP\n " << a << " " << a << " " << a << " 90 90 90\n 0 0 0 0 0 0\nSTRUC\n";
    for (int i = 0; i < atoms; ++i)
        o << "  " << i + 1 << " Na Na" << i + 1 << " 1.0 " << 0.1 + 0.8 * ((i * 37) % 101) / 101.0 << " "
          << 0.1 + 0.8 * ((i * 53) % 97) / 97.0 << " " << 0.1 + 0.8 * ((i * 71) % 89) / 89.0 << "\n 0 0 0\n";
    o << "  0 0 0 0 0 0 0\nATOMT\n  1 Na 1.0 1.0 1.0 0.0\n  0 0 0 0 0 0\nMODEL 1\nSBOND\n  1 Na Na 2.0\n  0 0 0 0\n";
    return p;
}

}  // namespace

TEST_F(ListsWindow, ModelChooserCancelMismatchAcceptAndOverflow)
{
    cube_grid(8, [](double x, double, double) { return x; });
    OBJLEV = 0.5f;
    DELC_ID = 0;
    iso_pm_parm = 1;
    load_data(1);
    testing::internal::CaptureStdout();
    // Accepted: controls enabled, the model loaded.
    std::snprintf(stub.chosen, sizeof stub.chosen, "%s", write_model("fit.tko", 10, 3).c_str());
    model_Dialog_ID = -1;
    set_model_structure_properties();
    EXPECT_EQ(start_TOKA, 1);
    EXPECT_EQ(stub.model_controls, 1);
    EXPECT_EQ(show_model, 0);
    EXPECT_EQ(ruma::nXYZ, 3);
    // A cancelled chooser changes nothing (F39).
    stub.chosen[0] = 0;
    model_Dialog_ID = -1;
    set_model_structure_properties();
    EXPECT_EQ(start_TOKA, 1);
    EXPECT_EQ(ruma::nAtom, 3);
    EXPECT_EQ(model_Dialog_ID, 0);
    // A cell that does not match: message code 1, controls disabled.
    std::snprintf(stub.chosen, sizeof stub.chosen, "%s", write_model("other.tko", 10.5f, 3).c_str());
    model_Dialog_ID = -1;
    stub.message_code = 0;
    set_model_structure_properties();
    EXPECT_EQ(stub.message_code, 1);
    EXPECT_EQ(start_TOKA, 0);
    EXPECT_EQ(stub.model_controls, 0);
    // More instances than the table holds keep the overlay unavailable (F42).
    for (int &n : numBox) n = 3;
    std::snprintf(stub.chosen, sizeof stub.chosen, "%s", write_model("many.tko", 10, 350).c_str());
    model_Dialog_ID = -1;
    set_model_structure_properties();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(start_TOKA, 0);
    EXPECT_EQ(stub.model_controls, 0);
    EXPECT_NE(out.find("Total Number of Atoms out of range\n nXYZ=9001\n MAX_NUM_OF_ATOMS=9000\n"), std::string::npos);
    for (int &n : numBox) n = 1;
}

TEST_F(ListsWindow, ColouringGridReadByItsReaderAndRefusedWhenItDoesNotFit)
{
    cube_grid(8, [](double x, double y, double z) {
        return 2.0 - 10 * std::sqrt((x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) + (z - 0.5) * (z - 0.5));
    });
    OBJLEV = 0.5f;
    DELC_ID = 0;
    iso_pm_parm = 1;
    // An *ed text grid of 9 points per axis holding z.
    auto write_ed = [](const char *name, int points, bool constant) {
        std::string p = std::string(LISTS_SHOT_DIR) + "/" + name;
        std::ofstream o(p);
        o << "colour\n 10.0 10.0 10.0 90.0 90.0 90.0\n" << points << " " << points << " " << points << "\n";
        for (int i = 0; i < points; ++i)
            for (int j = 0; j < points; ++j)
                for (int k = 0; k < points; ++k) o << (constant ? 1.0 : double(k) / (points - 1)) << " ";
        return p;
    };
    testing::internal::CaptureStdout();
    std::snprintf(tex_fName, sizeof tex_fName, "%s", write_ed("fits.ked", 9, false).c_str());
    tfileID = 5;
    textureID = 1;
    t_scale = 1;
    load_data(1);
    const std::string loaded = testing::internal::GetCapturedStdout();
    ASSERT_GT(TOTAL_T, 0) << loaded;
    EXPECT_EQ(textureID, 1);
    // Colour values follow z: the triangles of the lowest vertex 0, those of
    // the highest 1.
    ASSERT_EQ(ISO.t.size(), ISO.triangles());
    float zlo = 1e9f, zhi = -1e9f, tlo = 0, thi = 0;
    for (std::size_t t = 0; t < ISO.triangles(); ++t) {
        EXPECT_GE(ISO.t[t], 0);
        EXPECT_LE(ISO.t[t], 1);
        for (int j = 0; j < 3; ++j) {
            const float z = ISO.xyz[3 * ISO.tri[3 * t + j] + 2];
            if (z < zlo) zlo = z, tlo = ISO.t[t];
            if (z > zhi) zhi = z, thi = ISO.t[t];
        }
    }
    EXPECT_EQ(tlo, 0.0f);
    EXPECT_EQ(thi, 1.0f);
    // The list draws every triangle in its own colour at all three corners.
    {
        // (x y z, r g b a, then the texture coordinate s t r q)
        const auto drawn = feedback_polygons(LIST_SURFACE, GL_3D_COLOR_TEXTURE, 11);
        ASSERT_EQ(drawn.size(), ISO.triangles());
        std::size_t wrong = 0;
        for (std::size_t t = 0; t < drawn.size(); ++t) {
            ASSERT_EQ(drawn[t].size(), 3u);
            for (const std::vector<float> &v : drawn[t]) wrong += std::fabs(v[7] - ISO.t[t] * 0.999999f) > 1e-6f;
        }
        EXPECT_EQ(wrong, 0u) << "corners drawn in another colour than their triangle's";
    }
    testing::internal::CaptureStdout();
    // A constant colouring grid (a zero colour range, F29) gives 0, not NaN.
    std::snprintf(tex_fName, sizeof tex_fName, "%s", write_ed("flat.ked", 9, true).c_str());
    load_data(1);
    ASSERT_GT(TOTAL_T, 0);
    for (float t : ISO.t) EXPECT_EQ(t, 0.0f);
    // Other divisions (F28) or a file that cannot be read (F31): the plain
    // surface, with the reason on the console.
    textureID = 0;
    load_data(1);
    const std::size_t plain = ISO.triangles();
    for (const std::string &bad : {write_ed("small.ked", 7, false), std::string(LISTS_SHOT_DIR) + "/missing.ked"}) {
        std::snprintf(tex_fName, sizeof tex_fName, "%s", bad.c_str());
        textureID = 1;
        load_data(1);
        EXPECT_EQ(textureID, 0) << bad;
        EXPECT_EQ(ISO.triangles(), plain) << bad;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("has 6 x 6 x 6 divisions, the density 8 x 8 x 8: not used"), std::string::npos);
    EXPECT_NE(out.find("missing.ked) could not be read"), std::string::npos);
}

namespace {

// Vertex colours of a list of the current window (feedback, no lighting).
std::vector<std::array<float, 3>> list_colours(int list)
{
    std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(list);
    int n = glRenderMode(GL_RENDER);
    std::vector<std::array<float, 3>> out;
    for (int i = 0; i < n;) {
        int token = static_cast<int>(buf[i++]);
        int count = token == GL_POLYGON_TOKEN ? static_cast<int>(buf[i++])
                    : token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN ? 2
                    : token == GL_PASS_THROUGH_TOKEN ? 0 : 1;
        if (token == GL_PASS_THROUGH_TOKEN) ++i;
        for (int v = 0; v < count; ++v, i += 7) out.push_back({buf[i + 3], buf[i + 4], buf[i + 5]});
    }
    return out;
}

}  // namespace

TEST_F(ListsWindow, ConstantMapsDrawPaletteRowZeroInBothMapWindows)
{
    // F51, F52: a map of one value has no range; its fill and its height
    // field use row 0 and stay finite.
    cube_grid(8, [](double, double, double) { return 0.0; });
    set_orthoMatrix();
    set_Ortho_ABC();
    prj_plane = 2;
    prj_project[0] = 0;
    prj_project[1] = 1;
    prj_cont_show = 0;
    set_2D_projection_properties(1);
    ASSERT_NE(window_2D_ID, -1);
    auto fill = list_colours(3);
    ASSERT_GE(fill.size(), 8u * 8u * 4u);   // 64 cells (perhaps handed back as triangles)
    for (const auto &c : fill) {
        EXPECT_NEAR(c[0], Pal[0][0] / 255.0f, 1e-5);
        EXPECT_NEAR(c[2], Pal[0][2] / 255.0f, 1e-5);
    }
    set_3D_projection_properties(1);
    ASSERT_NE(window_3D_ID, -1);
    for (const auto &c : list_colours(1))
        for (float v : c) EXPECT_TRUE(std::isfinite(v));
    set_2D_projection_properties(0);
    set_3D_projection_properties(0);
    EXPECT_EQ(window_2D_ID, -1);
    EXPECT_EQ(window_3D_ID, -1);
    glutSetWindow(main_window);
}

namespace {

// The extent in x and z of the vertices of list 1 of the bird's-eye window,
// in the list's own units (a view from above: z turned onto the screen's y).
void surface_extent(float lo[2], float hi[2])
{
    std::vector<GLfloat> buf(1 << 21);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    const double R = 2;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-R, R, -R, R, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90, 1, 0, 0);
    glCallList(1);
    const int n = glRenderMode(GL_RENDER);
    EXPECT_GT(n, 0) << "feedback buffer overflow or nothing drawn";
    lo[0] = lo[1] = 1e9f;
    hi[0] = hi[1] = -1e9f;
    auto take = [&](const GLfloat *v) {
        const float p[2] = {static_cast<float>(v[0] * 2 * R / vp[2] - R), static_cast<float>(v[1] * 2 * R / vp[3] - R)};
        for (int a = 0; a < 2; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    };
    for (int i = 0; i < n;) {
        const int token = static_cast<int>(buf[i++]);
        const int count = token == GL_POLYGON_TOKEN ? static_cast<int>(buf[i++])
                          : token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN ? 2
                          : token == GL_PASS_THROUGH_TOKEN ? 0 : 1;
        if (token == GL_PASS_THROUGH_TOKEN) ++i;
        for (int v = 0; v < count; ++v, i += 3) take(&buf[i]);
    }
}

}  // namespace

TEST_F(ListsWindow, BirdsEyeSurfaceTurnsAboutTheMiddleOfItsSamples)
{
    // The display turns the surface about bird_centre: the middle of the
    // drawn samples, for face-parallel planes (whose points reach both ends
    // of the sides) and general ones (whose n samples span (n-1)/n of them).
    struct Case {
        const char *name;
        float cell[6];
        int plane, hkl[3];
    } cases[] = {
        {"hexagonal (001)", {8, 8, 5, 90, 90, 120}, 2, {0, 0, 1}},
        {"hexagonal (110)", {8, 8, 5, 90, 90, 120}, 3, {1, 1, 0}},
        {"triclinic (111)", {6, 7, 8, 80, 95, 105}, 3, {1, 1, 1}},
        {"orthorhombic (101)", {5, 6, 7, 90, 90, 90}, 3, {1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill_grid(8, 8, 8, c.cell, [](double x, double y, double z) { return 1 + x + 2 * y + 3 * z; });
        prj_plane = c.plane;
        for (int i = 0; i < 3; ++i) prj_hkl[i] = c.hkl[i];
        prj_project[0] = 0;
        prj_project[1] = 1;
        set_3D_projection_properties(1);
        ASSERT_NE(window_3D_ID, -1);
        float lo[2], hi[2];
        surface_extent(lo, hi);
        EXPECT_NEAR(bird_centre[0] / bird_scale, 0.5 * (lo[0] + hi[0]), 1e-3);
        EXPECT_NEAR(bird_centre[2] / bird_scale, 0.5 * (lo[1] + hi[1]), 1e-3);
        // All values are positive: the surface's middle height is half the
        // height scale.
        EXPECT_FLOAT_EQ(bird_centre[1], 0.5f * prj_3Dlev_scale);
    }
    set_3D_projection_properties(0);
    glutSetWindow(main_window);
}

namespace {

// The surface of x + y + z on n^3 points at 0.5 shown, and slices that fill
// every cell they cut (their level 0).
void sloped_surface_shown(int n)
{
    cube_grid(n, [](double x, double y, double z) { return x + y + z; });
    OBJLEV = 0.5f;
    DELC_ID = 0;
    iso_pm_parm = 1;
    load_data(1);
    objlev_scale = 0;
}

}  // namespace

TEST_F(ListsWindow, SliceApplierShowsRefusesAndClearsPlanes)
{
    sloped_surface_shown(8);
    stub.slice_mode = 0;
    testing::internal::CaptureStdout();
    const short planes[3][3] = {{1, 1, 1}, {0, 0, 0}, {2, 0, 0}};
    const int kinds[3] = {3, 3, 0};
    int polygons[3];
    for (int p = 0; p < 3; ++p) {
        std::copy(planes[p], planes[p] + 3, c_index_hkl);
        slice_dialog_ID = 10;
        set_slice_properties();
        EXPECT_EQ(slice_dialog_ID, -1);
        EXPECT_EQ(index_c_type, kinds[p]);
        polygons[p] = TOTAL_P[0];
    }
    EXPECT_GT(polygons[0], 0);
    EXPECT_EQ(polygons[1], 0);   // (0 0 0) is refused, nothing drawn
    EXPECT_EQ(polygons[2], 64);  // the grid plane x = 0.5: 8 x 8 squares
    slice_dialog_ID = 13;
    set_slice_properties();
    testing::internal::GetCapturedStdout();
    for (int n : TOTAL_P) EXPECT_EQ(n, 0);
    slice_dialog_ID = 1;
    set_slice_properties();
    EXPECT_EQ(slice_dialog_ID, 0);
}

TEST_F(ListsWindow, SliceListsThatFindNoMemoryKeepThePictureAndTheSettingsShown)
{
    // A slice shown, then a request of the Slices dialog whose lists the GL
    // library cannot have: the lists keep the picture shown, the settings
    // the renderer places them by are those it was drawn with, nothing of
    // the new slices is kept (the polygons are the slice shown's, which a
    // recolouring draws again), and the message box names memory. With the
    // memory there the same request shows its slices.
    sloped_surface_shown(16);
    ASSERT_GT(TOTAL_T, 0);
    stub.slice_preview = 1;
    auto current = [](short h, short k, short l, int code) {
        return [=] {
            stub.slice_mode = 0;
            c_index_hkl[0] = h;
            c_index_hkl[1] = k;
            c_index_hkl[2] = l;
            c_position_hkl = 0.5f;
            slice_dialog_ID = code;
        };
    };
    auto listed = [](std::vector<std::array<short, 3>> planes, int code) {
        return [=] {
            stub.slice_mode = 1;
            num_of_hkl = static_cast<int>(planes.size());
            for (int j = 0; j < num_of_hkl; ++j) {
                std::copy(planes[j].begin(), planes[j].end(), index_hkl[j]);
                position_hkl[j] = 0.25f;
                index_show_hkl[j] = 1;
            }
            slice_dialog_ID = code;
        };
    };
    auto recoloured = [](int palette) {
        return [=] {
            palette_hkl = palette;
            slice_dialog_ID = 40;
        };
    };
    struct Row {
        const char *what;
        std::function<void()> shown, asked;
        int slot;      // the list compared
    };
    const Row rows[] = {
        {"(1 1 1) after (1 0 0)", current(1, 0, 0, 10), current(1, 1, 1, 10), 0},
        {"the shortcut (010) after (1 1 1)", current(1, 1, 1, 10), current(0, 1, 0, 21), 0},
        {"a list of (1 1 1) and (0 0 1) after (1 0 0)", current(1, 0, 0, 10), listed({{1, 1, 1}, {0, 0, 1}}, 12), 0},
        {"a list of (0 1 0) and (1 1 0) after one of (1 1 1) and (0 0 1)", listed({{1, 1, 1}, {0, 0, 1}}, 12),
         listed({{0, 1, 0}, {1, 1, 0}}, 12), 1},
        {"the slice in another palette", current(1, 1, 1, 10), recoloured(2), 0},
    };
    // The applier, its console lines (counts, the memory block) kept aside.
    auto apply = [] {
        testing::internal::CaptureStdout();
        set_slice_properties();
        testing::internal::GetCapturedStdout();
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        palette_hkl = 0;
        row.shown();
        apply();
        ASSERT_GT(TOTAL_P[row.slot], 0);
        const Captured before = capture(LIST_PLANE0 + row.slot);
        const int mode = hkl_mode, kind = index_c_type, kinds[3] = {index_type[0], index_type[1], index_type[2]};
        const int polygons = TOTAL_P[row.slot];

        stub.message_code = 0;
        display_list_memory_limit = 1;
        row.asked();
        apply();
        display_list_memory_limit = 0;
        EXPECT_EQ(slice_dialog_ID, -1);
        EXPECT_EQ(stub.message_code, 5);
        EXPECT_STREQ(surface_failure_text, "Insufficient memory for the display lists of the slice");
        const Captured after = capture(LIST_PLANE0 + row.slot);
        EXPECT_EQ(after.polygons, before.polygons) << "the slice shown is gone";
        EXPECT_DOUBLE_EQ(after.colour, before.colour) << "the slice shown is recoloured";
        EXPECT_EQ(hkl_mode, mode);
        EXPECT_EQ(index_c_type, kind);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(index_type[j], kinds[j]) << j;
        // The polygons of the slice shown, not the new slice's, are there
        // for a later recolouring.
        EXPECT_EQ(TOTAL_P[row.slot], polygons);
        EXPECT_EQ(plane[row.slot].size(), polygons) << "the slice shown is not kept";
        palette_hkl = 1;
        recoloured(1)();
        apply();
        const Captured recolour = capture(LIST_PLANE0 + row.slot);
        EXPECT_EQ(recolour.polygons, before.polygons) << "the slice shown is gone after a recolouring";
        palette_hkl = 0;
        recoloured(0)();
        apply();

        stub.message_code = 0;
        row.asked();
        apply();
        EXPECT_EQ(stub.message_code, 0);
        const Captured again = capture(LIST_PLANE0 + row.slot);
        EXPECT_TRUE(again.polygons != before.polygons || again.colour != before.colour) << "the request is not shown";
    }
    num_of_hkl = 0;
    palette_hkl = 0;
}

TEST_F(ListsWindow, TheAddressProbeMeetsTheLimitOfTheProcessWithNoLimitOfItsOwn)
{
    // No limit set for the tests: in a child whose address space is capped
    // half the lists' estimate above what it maps, the lists do not fit; in
    // one capped well above the estimate they do.
    sloped_surface_shown(40);
    ASSERT_GT(TOTAL_T, 0);
    ASSERT_EQ(display_list_memory_limit, 0u);
    const std::size_t estimate = display_lists_bytes();
    struct Row {
        std::size_t headroom;
        bool fits;
    } rows[] = {{estimate / 2, false}, {estimate + (std::size_t(64) << 20), true}};
    for (const Row &row : rows) {
        std::fflush(stdout);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!limit_address_space(row.headroom)) _exit(3);
            _exit(display_lists_fit() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.fits ? 1 : 0)
            << "headroom " << row.headroom << " for an estimate of " << estimate << " (3: no limit set)";
    }
}

TEST_F(ListsWindow, DisplayListEstimateIsTheVertexDataWithFourByteIndicesAndRoomBeside)
{
    // A surface of TOTAL_T vertices (three per triangle) takes their attributes (position and
    // normal, and a texture coordinate when coloured by the second grid) and
    // an index of 4 bytes each, and 24 MB beside; a record per primitive
    // may come on top (well under the 1% allowed).
    sloped_surface_shown(40);
    ASSERT_GT(TOTAL_T, 1000);
    ASSERT_EQ(static_cast<std::size_t>(TOTAL_T), 3 * ISO.triangles());
    const std::size_t room = std::size_t(24) << 20;
    for (int texture : {0, 1}) {
        textureID = texture;
        const std::size_t vertices = static_cast<std::size_t>(TOTAL_T);
        const std::size_t data = vertices * ((texture == 1 ? 7 : 6) * sizeof(float) + 4);
        const std::size_t bytes = display_lists_bytes(LIST_SURFACE, LIST_SURFACE);
        ASSERT_GE(bytes, data + room) << "texture " << texture;
        EXPECT_LE(bytes - data - room, data / 100) << "texture " << texture;
    }
    textureID = 0;
}

TEST_F(ListsWindow, DisplayListEstimateCountsTheSliceOfTheLatticePlane)
{
    // A slice of n triangles (seven values per vertex, an index of 4 bytes,
    // a record of at most 64 bytes per polygon) adds its own bytes to the
    // estimate of the lists; the cut faces' alone stay as they were.
    sloped_surface_shown(8);
    const std::size_t without = display_lists_bytes(LIST_SURFACE, LIST_FACE0 + 5);
    EXPECT_EQ(display_lists_bytes(), without) << "no slice shown";
    const int n = 20000;
    plane[1].clear();
    for (int k = 0; k < n; ++k) add_polygon_record(plane[1]).vertex_count = 3;
    TOTAL_P[1] = n;
    const std::size_t data = 3 * std::size_t(n) * (7 * sizeof(float) + 4);
    const std::size_t with = display_lists_bytes(), slice_only = display_lists_bytes(LIST_PLANE0, LIST_PLANE0 + 2);
    ASSERT_GE(with - without, data);
    EXPECT_LE(with - without - data, std::size_t(64) * n);
    EXPECT_EQ(slice_only - (std::size_t(24) << 20), with - without) << "the slice's lists alone";
    EXPECT_EQ(display_lists_bytes(LIST_SURFACE, LIST_FACE0 + 5), without);
    plane[1].clear();
    TOTAL_P[1] = 0;
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(200, 200);
    main_window = glutCreateWindow("Graphics");
    return RUN_ALL_TESTS();
}
