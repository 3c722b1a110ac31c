// RUMA's Isosurfaces and Slices dialogs under the X server, operated through
// the toolkit's test interface: each opens, applies and closes; Cancel after
// Apply and "More" gives back the level, the sign class and the grid exactly;
// "Less" follows the refinement count across loads; the applier's Cancel
// reads the dialog's stored colouring values, not its closed controls; the
// Slices list, shortcuts and preview; a surface that fails leaves the
// dialog, a saved scene and Cancel at the level and origin of the picture
// shown, and the first surface of a new grid that fails at the level asked;
// a slice that runs out of memory, for its polygons or its display list,
// keeps the slice shown with its message, and a plane of no indices after a
// failed surface opens none. Pictures of both windows are kept in the build
// tree. Each test starts its own RUMA.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_lists.h"
#include "density_scene_file.h"
#include "density_services.h"
#include "density_settings.h"
#include "glui_test.h"
#include "grid_resolution.h"
#include "isosurfaces_dialog.h"
#include "model_overlay.h"
#include "ruma_window_support.h"
#include "ruma_shell.h"
#include "surface_geometry.h"
#include "window_picture.h"

using namespace glui_test;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

std::vector<float> grid_copy()
{
    const std::size_t n = std::size_t(NPIX[0] + 1) * (NPIX[1] + 1) * (NPIX[2] + 1);
    return std::vector<float>(DELC, DELC + n);
}

// Opens a property dialog from the "Properties" rollout of "Dialog".
GLUI *open_dialog(const char *button, const char *title)
{
    GLUI_Rollout *r = rollout_prop;
    if (r != nullptr && !r->is_open()) click(r);
    EXPECT_TRUE(click(control(glui, button))) << button;
    EXPECT_TRUE(pump_until([title] { return window(title) != nullptr; }, 5000)) << title;
    return window(title);
}

void keep_picture(GLUI *w, const char *name)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = screenshot(w, &width, &height);
    ASSERT_GT(width, 100);
    ASSERT_GT(height, 100);
    EXPECT_TRUE(write_ppm(kShots + "/" + name, rgb, width, height));
}

// Runs the loop until the applier has dealt with the code the dialog left.
bool applied(int &flag) { return pump_until([&flag] { return flag == -1 || flag == 0; }, 20000); }

bool is_open(const char *title) { return window(title) != nullptr && !window(title)->is_closed(); }

}  // namespace

TEST(RumaIsosurfaces, CancelAfterApplyAndMoreRestoresLevelSignAndGrid)
{
    start({example(true), "-l2"});
    ASSERT_EQ(start_RUMA, 1);
    ASSERT_EQ(DELC_ID, 1);
    const float level = OBJLEV;
    const int sign = iso_pm_parm;
    const int npix[3] = {NPIX[0], NPIX[1], NPIX[2]};
    const std::vector<float> grid = grid_copy();

    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    keep_picture(w, "isosurfaces_dialog.ppm");
    EXPECT_EQ(isosurface_dialog_ID, -1);
    // Two signs: the sign buttons are live; nothing refined: "Less" is off.
    EXPECT_TRUE(control(w, "Positive data")->enabled());
    EXPECT_FALSE(control(w, "Less")->enabled());

    ASSERT_TRUE(type_text(control(w, "Isosurface level: "), "3.5"));
    ASSERT_TRUE(click(control(w, "Positive data")));
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_FLOAT_EQ(OBJLEV, 3.5f);
    EXPECT_EQ(iso_pm_parm, 1);
    EXPECT_GT(TOTAL_T, 0);
    const int coarse_vertices = TOTAL_T;
    EXPECT_TRUE(write_window_png(main_window, RUMA_Display, (kShots + "/isosurface_coarse.png").c_str()));

    ASSERT_TRUE(click(control(w, "More")));
    EXPECT_EQ(NPIX[0], 2 * npix[0]);
    EXPECT_EQ(total_resolution_increase, 1);
    EXPECT_TRUE(control(w, "Less")->enabled());
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    // The same surface from about four times as many triangles.
    EXPECT_GT(TOTAL_T, 3 * coarse_vertices);
    EXPECT_TRUE(write_window_png(main_window, RUMA_Display, (kShots + "/isosurface_refined.png").c_str()));

    ASSERT_TRUE(click(control(w, "Cancel")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_EQ(isosurface_dialog_ID, 0);
    EXPECT_FALSE(is_open("Isosurfaces"));
    EXPECT_EQ(OBJLEV, level);
    EXPECT_EQ(iso_pm_parm, sign);
    EXPECT_EQ(NPIX[0], npix[0]);
    EXPECT_EQ(NPIX[1], npix[1]);
    EXPECT_EQ(NPIX[2], npix[2]);
    EXPECT_EQ(grid_copy(), grid);
    EXPECT_EQ(total_resolution_increase, 0);
}

TEST(RumaIsosurfaces, LessFollowsTheRefinementCountAndANewLoadResetsIt)
{
    const std::string file = example(false);
    start({file});
    ASSERT_EQ(start_RUMA, 1);
    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    // One sign only: the sign buttons are shown but off.
    EXPECT_FALSE(control(w, "Positive & negative data")->enabled());
    ASSERT_TRUE(click(control(w, "More")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_EQ(NPIX[0], 40);  // OK keeps the refined grid

    w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_TRUE(control(w, "Less")->enabled());
    ASSERT_TRUE(click(control(w, "Less")));
    EXPECT_EQ(NPIX[0], 20);
    EXPECT_EQ(total_resolution_increase, 0);
    EXPECT_FALSE(control(w, "Less")->enabled());
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    ASSERT_TRUE(click(control(w, "More")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    ASSERT_EQ(total_resolution_increase, 1);

    // The same file again: a fresh grid with nothing to take back.
    std::snprintf(FileName, sizeof FileName, "%s", file.c_str());
    fileID = 0;
    open_file();
    EXPECT_EQ(NPIX[0], 20);
    EXPECT_EQ(total_resolution_increase, 0);
    w = open_dialog("Isosurfaces", "Isosurfaces");
    EXPECT_FALSE(control(w, "Less")->enabled());
    ASSERT_TRUE(click(control(w, "Cancel")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_EQ(NPIX[0], 20);
}

TEST(RumaIsosurfaces, CancelTakesTheColouringFromTheDialogsCopiesAndRestoresTheMaterial)
{
    start({example(false)});
    ASSERT_EQ(start_RUMA, 1);
    // As after "Load file" found a colouring grid (it cannot be used here,
    // so the rebuild falls back to the plain surface).
    tstartID = 1;
    std::snprintf(tex_fName, sizeof tex_fName, "%s", "/nonexistent/colouring.cube");
    const float diffuse = mat_diffuse[0];
    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(control(w, "Colorize")->enabled());
    ASSERT_TRUE(click(control(w, "Colorize")));
    ASSERT_TRUE(type_text(control(w, "Scale: "), "2.5"));
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_FLOAT_EQ(t_scale, 2.5f);
    EXPECT_GT(TOTAL_T, 0);

    // The diffuse red with "Preview" on is drawn at once.
    ASSERT_TRUE(click(control(w, "Diffuse")));
    ASSERT_TRUE(type_text(control(w, "Red (%): "), "37"));
    EXPECT_FLOAT_EQ(mat_diffuse[0], 0.37f);
    // With "Preview" off a change stays in the dialog.
    ASSERT_TRUE(click(control(w, "Preview")));
    ASSERT_TRUE(type_text(control(w, "Red (%): "), "80"));
    EXPECT_FLOAT_EQ(mat_diffuse[0], 0.37f);
    float ambient[4], diffuse_now[4], specular[4], emission[4], shininess = 0;
    get_isosurface_material_param(ambient, diffuse_now, specular, emission, shininess);
    EXPECT_FLOAT_EQ(diffuse_now[0], 0.8f);

    // The applier's Cancel runs after the window has gone: the colouring
    // comes from the copies the dialog took at opening.
    ASSERT_TRUE(click(control(w, "Cancel")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_FALSE(is_open("Isosurfaces"));
    EXPECT_FLOAT_EQ(t_scale, 0.5f);
    EXPECT_EQ(textureID, 0);
    EXPECT_EQ(mat_diffuse[0], diffuse);
    EXPECT_GT(TOTAL_T, 0);
}

TEST(RumaIsosurfaces, BoundariesModeAndCellsApplyAsTheyChange)
{
    start({example(false)});
    ASSERT_EQ(start_RUMA, 1);
    ORIGIN[0] = 0.25f;
    const float level = OBJLEV;
    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(control(w, " x: ")->enabled());
    EXPECT_FALSE(control(w, "x(min): ")->enabled());
    ASSERT_TRUE(click(control(w, "Change boundaries")));
    EXPECT_FLOAT_EQ(control(w, " x: ")->get_float_val(), 0.0f);
    EXPECT_FALSE(control(w, " x: ")->enabled());
    EXPECT_TRUE(control(w, "x(min): ")->enabled());
    EXPECT_FLOAT_EQ(ORIGIN[0], 0.25f);  // the settings follow at the next Apply
    ASSERT_TRUE(type_text(control(w, "x(max): "), "0.5"));
    // Two cells along a: that axis covers the whole cell again, at once.
    ASSERT_TRUE(click_arrow(control(w, " a axis: "), true));
    EXPECT_EQ(numBox[0], 2);
    EXPECT_EQ(range_ID, 1);
    EXPECT_FLOAT_EQ(control(w, "x(max): ")->get_float_val(), 1.0f);
    EXPECT_FLOAT_EQ(ORIGIN[0], 0.0f);
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_FLOAT_EQ(origin[0], -2 * ortho_cCell[0] / (2 * max_P));
    // A level beyond the data is held at the largest value.
    ASSERT_TRUE(type_text(control(w, "Isosurface level: "), "1e9"));
    EXPECT_FLOAT_EQ(control(w, "Isosurface level: ")->get_float_val(), HMAX);
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_EQ(isosurface_dialog_ID, 0);
    EXPECT_EQ(numBox[0], 2);  // applied through the spinner; OK keeps it
    EXPECT_EQ(OBJLEV, level);  // typed after the last Apply: not taken
}

TEST(RumaSlices, ListShortcutsPreviewAndOk)
{
    start({example(false)});
    ASSERT_EQ(start_RUMA, 1);
    const float opacity = opacity_hkl;
    GLUI *w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(control(w, "h: ")->get_int_val(), 1);
    EXPECT_EQ(control(w, "k: ")->get_int_val(), 0);
    EXPECT_FLOAT_EQ(control(w, "Shift: ")->get_float_val(), 0.5f);
    GLUI_Control *add = control(w, "Add to list (0)");
    ASSERT_NE(add, nullptr);
    GLUI_Control *first_box = find_id(w, 12, 0);
    ASSERT_NE(first_box, nullptr);
    EXPECT_FALSE(first_box->enabled());
    EXPECT_STREQ(first_box->get_name(), "");

    ASSERT_TRUE(type_text(control(w, "k: "), "1"));
    ASSERT_TRUE(click(add));
    EXPECT_STREQ(add->get_name(), "Add to list (1)");
    EXPECT_STREQ(first_box->get_name(), "(1 1 0)  0.500");
    EXPECT_EQ(first_box->get_int_val(), 1);
    EXPECT_TRUE(first_box->enabled());
    // An all-zero plane is not added.
    for (const char *e : {"h: ", "k: ", "l: "}) ASSERT_TRUE(type_text(control(w, e), "0"));
    ASSERT_TRUE(click(add));
    EXPECT_STREQ(add->get_name(), "Add to list (1)");
    ASSERT_TRUE(type_text(control(w, "l: "), "1"));
    ASSERT_TRUE(click(add));
    ASSERT_TRUE(type_text(control(w, "h: "), "1"));
    ASSERT_TRUE(click(add));
    EXPECT_STREQ(add->get_name(), "Add to list (3)");
    EXPECT_FALSE(add->enabled());
    EXPECT_EQ(first_box->get_int_val(), 0);  // only the newest is ticked
    EXPECT_EQ(find_id(w, 12, 2)->get_int_val(), 1);
    keep_picture(w, "slices_dialog.ppm");

    // A box publishes the list and the applier draws the ticked plane.
    ASSERT_TRUE(click(first_box));
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_EQ(num_of_hkl, 3);
    EXPECT_EQ(index_hkl[2][0], 1);
    EXPECT_EQ(index_hkl[2][2], 1);
    EXPECT_EQ(index_show_hkl[0], 1);
    EXPECT_EQ(get_slice_mode_id(), 1);
    EXPECT_GT(TOTAL_P[0], 0);

    // A shortcut shows its plane as the current one.
    ASSERT_TRUE(click(control(w, "(010)")));
    EXPECT_EQ(control(w, "k: ")->get_int_val(), 1);
    EXPECT_EQ(c_index_hkl[0], 0);
    EXPECT_EQ(c_index_hkl[1], 1);
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_EQ(get_slice_mode_id(), 0);
    EXPECT_GT(TOTAL_P[0], 0);

    // An index beyond the range of the stored plane is held at its end, not
    // wrapped round to another plane.
    ASSERT_TRUE(type_text(control(w, "h: "), "100000"));
    ASSERT_TRUE(type_text(control(w, "l: "), "-100000"));
    ASSERT_TRUE(click(control(w, "Show planes")));
    EXPECT_EQ(control(w, "h: ")->get_int_val(), 32767);
    EXPECT_EQ(c_index_hkl[0], 32767);
    EXPECT_EQ(c_index_hkl[2], -32768);
    ASSERT_TRUE(applied(slice_dialog_ID));

    // "Preview" off: the opacity stays in the dialog.
    ASSERT_TRUE(click(control(w, "Preview")));
    ASSERT_TRUE(type_text(control(w, "Opacity (%): "), "40"));
    EXPECT_EQ(opacity_hkl, opacity);
    ASSERT_TRUE(applied(slice_dialog_ID));

    ASSERT_TRUE(click(control(w, "Clear")));
    EXPECT_STREQ(add->get_name(), "Add to list (0)");
    EXPECT_TRUE(add->enabled());
    EXPECT_FALSE(first_box->enabled());
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_EQ(TOTAL_P[0], 0);

    // OK with an empty list: no planes, the opacity as it was.
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_EQ(slice_dialog_ID, 0);
    EXPECT_FALSE(is_open("Slices"));
    EXPECT_EQ(num_of_hkl, 0);
    EXPECT_EQ(opacity_hkl, opacity);
}

namespace {

bool message_shown() { return is_open("RUMA message"); }

bool confirm_message()
{
    return click(control(window("RUMA message"), "OK")) && pump_until([] { return message_dialog_ID == 0; }, 5000);
}

}  // namespace

TEST(RumaIsosurfaces, ASurfaceThatFailsLeavesTheDialogTheSceneAndCancelAtTheLevelAndOriginShown)
{
    start({example(false), "-l0.5"});
    ASSERT_EQ(start_RUMA, 1);
    ASSERT_EQ(ORIGIN[0], 0.0f);
    // Memory for the lists of the surface shown and no more: the larger
    // surface of a lower level does not fit, the one shown does.
    display_list_memory_limit = display_lists_bytes();
    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(type_text(control(w, "Isosurface level: "), "0.3"));
    ASSERT_TRUE(type_text(control(w, " x: "), "0.25"));
    ASSERT_TRUE(click(control(w, "Apply")));
    ASSERT_TRUE(pump_until(message_shown, 5000)) << "no message box";
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    EXPECT_EQ(TOTAL_T, -1);
    EXPECT_FLOAT_EQ(OBJLEV, 0.5f);
    EXPECT_FLOAT_EQ(ORIGIN[0], 0.0f);
    EXPECT_FLOAT_EQ(control(w, "Isosurface level: ")->get_float_val(), 0.5f);
    EXPECT_FLOAT_EQ(control(w, " x: ")->get_float_val(), 0.0f);
    const std::string scene = work_dir() + "after_failure.rmq";
    ASSERT_EQ(saveSCRIPT(scene.c_str()), 0);
    DensityScene saved;
    std::string error;
    ASSERT_EQ(read_scene_file(scene.c_str(), saved, error), 0) << error;
    EXPECT_FLOAT_EQ(saved.objlev, 0.5f);
    EXPECT_FLOAT_EQ(saved.origin[0], 0.0f);
    ASSERT_TRUE(confirm_message());

    // Closed, opened again and cancelled: the level and origin shown are
    // built again, without a second message.
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(control(w, "Isosurface level: ")->get_float_val(), 0.5f);
    EXPECT_FLOAT_EQ(control(w, " x: ")->get_float_val(), 0.0f);
    ASSERT_TRUE(click(control(w, "Cancel")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    pump(100);
    EXPECT_FALSE(message_shown());
    EXPECT_GT(TOTAL_T, 0);
    EXPECT_FLOAT_EQ(OBJLEV, 0.5f);
    EXPECT_FLOAT_EQ(ORIGIN[0], 0.0f);
    display_list_memory_limit = 0;
}

TEST(RumaIsosurfaces, AFirstSurfaceOfANewGridThatFailsKeepsTheLevelAsked)
{
    const std::string file = example(false);
    start({file, "-l0.5"});
    ASSERT_EQ(start_RUMA, 1);
    ASSERT_GT(TOTAL_T, 0);
    // The file read again at another level, as the Open dialog leaves it
    // for the timer, with no memory for its lists: there is no picture of
    // this grid to go back to, so the level asked stays.
    std::snprintf(FileName, sizeof FileName, "%s", file.c_str());
    fileID = 0;
    OBJLEV = 0.3f;
    display_list_memory_limit = 1;
    openfile_dialog_ID = 1;
    const bool boxed = pump_until(message_shown, 5000);
    display_list_memory_limit = 0;
    ASSERT_TRUE(boxed) << "the surface did not fail";
    EXPECT_EQ(TOTAL_T, -1);
    EXPECT_FLOAT_EQ(OBJLEV, 0.3f);
    ASSERT_TRUE(confirm_message());
    GLUI *w = open_dialog("Isosurfaces", "Isosurfaces");
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(control(w, "Isosurface level: ")->get_float_val(), 0.3f);
    ASSERT_TRUE(click(control(w, "OK")));
    ASSERT_TRUE(applied(isosurface_dialog_ID));
}

TEST(RumaSlices, ASliceThatRunsOutOfMemoryKeepsTheSliceShownWithItsMessage)
{
    start({example(false)});
    ASSERT_EQ(start_RUMA, 1);
    // So that a plane along a cell face is not seen edge-on.
    view_from_a_corner();
    GLUI *w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    struct Row {
        const char *h, *k, *l;
    } rows[] = {{"1", "0", "0"}, {"1", "1", "1"}};  // along a grid plane; through the cells
    // What runs out: the slice's polygon records (room for four), or the
    // memory its display list would take.
    struct Lack {
        std::size_t *limit, value;
        const char *reason;
    } lacks[] = {{&polygon_memory_limit, 4 * sizeof(MSLICES), "Insufficient memory for the slice"},
                 {&display_list_memory_limit, 1, "Insufficient memory for the display lists of the slice"}};
    for (const Lack &lack : lacks) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string("(") + row.h + " " + row.k + " " + row.l + ") " + lack.reason);
            int width = 0, height = 0;
            std::vector<unsigned char> without, with;
            ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, without, width, height));
            ASSERT_TRUE(type_text(control(w, "h: "), row.h));
            ASSERT_TRUE(type_text(control(w, "k: "), row.k));
            ASSERT_TRUE(type_text(control(w, "l: "), row.l));
            ASSERT_TRUE(type_text(control(w, "Shift: "), "0.5"));
            ASSERT_TRUE(click(control(w, "Show planes")));
            ASSERT_TRUE(applied(slice_dialog_ID));
            ASSERT_GT(TOTAL_P[0], 4);
            ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, with, width, height));
            ASSERT_FALSE(with == without) << "the slice is not drawn";

            // The same plane elsewhere, without the memory.
            *lack.limit = lack.value;
            ASSERT_TRUE(type_text(control(w, "Shift: "), "0.25"));
            ASSERT_TRUE(click(control(w, "Show planes")));
            const bool boxed = pump_until(message_shown, 5000);
            *lack.limit = 0;
            ASSERT_TRUE(boxed) << "no message box";
            ASSERT_TRUE(applied(slice_dialog_ID));
            GLUI *box = window("RUMA message");
            EXPECT_NE(find(box, "The slice could not be built:"), nullptr);
            EXPECT_NE(find(box, lack.reason), nullptr);
            EXPECT_NE(find(box, "The picture shown before is kept."), nullptr);
            std::vector<unsigned char> after;
            ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, after, width, height));
            EXPECT_TRUE(after == with) << "the slice shown is gone";
            write_window_png(main_window, RUMA_Display, (kShots + "/slice_without_memory.png").c_str());
            ASSERT_TRUE(confirm_message());
            ASSERT_TRUE(click(control(w, "Clear")));
            ASSERT_TRUE(applied(slice_dialog_ID));
        }
    }
}

// A refused slice leaves the polygons of the slice shown: recoloured
// afterwards, with the memory there, the slice shown is drawn again from
// them in the new palette.
TEST(RumaSlices, ARefusedSliceLeavesTheSliceShownToBeRecoloured)
{
    start({example(false)});
    ASSERT_EQ(start_RUMA, 1);
    view_from_a_corner();
    GLUI *w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    int width = 0, height = 0;
    std::vector<unsigned char> without, shown, recoloured;
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, without, width, height));
    ASSERT_TRUE(click(control(w, "(100)")));
    ASSERT_TRUE(applied(slice_dialog_ID));
    const int polygons = TOTAL_P[0];
    ASSERT_GT(polygons, 4);
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, shown, width, height));
    ASSERT_FALSE(shown == without) << "the slice is not drawn";

    // (1 1 1) without the memory for its lists: refused.
    for (const char *e : {"k: ", "l: "}) ASSERT_TRUE(type_text(control(w, e), "1"));
    display_list_memory_limit = 1;
    ASSERT_TRUE(click(control(w, "Show planes")));
    const bool boxed = pump_until(message_shown, 5000);
    display_list_memory_limit = 0;
    ASSERT_TRUE(boxed) << "no message box";
    ASSERT_TRUE(applied(slice_dialog_ID));
    ASSERT_TRUE(confirm_message());
    EXPECT_EQ(TOTAL_P[0], polygons);
    EXPECT_EQ(plane[0].size(), polygons);

    // Recoloured with the memory there (code 40).
    ASSERT_TRUE(choose_item(control(w, "Palette: "), "Gray"));
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_EQ(palette_hkl, 2);
    EXPECT_EQ(TOTAL_P[0], polygons);
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, recoloured, width, height));
    EXPECT_FALSE(recoloured == without) << "the slice shown is gone";
    EXPECT_FALSE(recoloured == shown) << "the slice is not recoloured";
    write_window_png(main_window, RUMA_Display, (kShots + "/slice_recoloured_after_refusal.png").c_str());
}

// After the first surface of a grid failed there is no cell of the grid to
// draw a slice in: a slice asked for, from the list, as the current plane
// or ticked in the list at OK, is refused with its message rather than
// built where it is not seen or left out without a word.
TEST(RumaSlices, ASliceAfterARefusedFirstSurfaceIsRefusedWithItsMessage)
{
    display_list_memory_limit = 1;
    start({example(false), "-l0.5"});
    const bool failed = pump_until(message_shown, 5000);
    display_list_memory_limit = 0;
    ASSERT_TRUE(failed) << "the first surface did not fail";
    ASSERT_TRUE(confirm_message());
    ASSERT_EQ(TOTAL_T, -1);
    GLUI *w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    for (const char *e : {"h: ", "k: ", "l: "}) ASSERT_TRUE(type_text(control(w, e), "1"));
    ASSERT_TRUE(click(control(w, "Add to list (0)")));
    ASSERT_TRUE(applied(slice_dialog_ID));
    GLUI_Control *box = find_id(w, 12, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->get_int_val(), 1);
    // Its box unticked and ticked again: the list shown is asked for.
    ASSERT_TRUE(click(box));
    ASSERT_TRUE(applied(slice_dialog_ID));
    EXPECT_FALSE(message_shown());
    struct Ask {
        const char *what;
        std::function<bool()> ask;
    } asks[] = {{"the list", [box] { return click(box); }},
                {"the current plane", [w] { return click(control(w, "Show planes")); }},
                {"OK with the plane ticked in the list", [w] { return click(control(w, "OK")); }}};
    for (const Ask &a : asks) {
        SCOPED_TRACE(a.what);
        ASSERT_TRUE(a.ask());
        ASSERT_TRUE(pump_until(message_shown, 5000)) << "neither drawn nor refused";
        ASSERT_TRUE(applied(slice_dialog_ID));
        GLUI *message = window("RUMA message");
        EXPECT_NE(find(message, "The slice could not be built:"), nullptr);
        EXPECT_NE(find(message, "No surface of this grid is shown to place it in."), nullptr);
        ASSERT_TRUE(confirm_message());
        for (int s = 0; s < 3; ++s) EXPECT_EQ(TOTAL_P[s], 0) << s;
    }
    EXPECT_FALSE(is_open("Slices"));
    // A surface of the grid that can be drawn gives the slices their cell.
    isosurface_dialog_ID = 10;
    ASSERT_TRUE(applied(isosurface_dialog_ID));
    isosurface_dialog_ID = 0;
    ASSERT_GT(TOTAL_T, 0);
    w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(click(control(w, "Show planes")));
    ASSERT_TRUE(applied(slice_dialog_ID));
    pump(100);
    EXPECT_FALSE(message_shown());
    EXPECT_GT(TOTAL_P[0], 0);
}

TEST(RumaSlices, APlaneOfNoIndicesAfterAFailedSurfaceOpensNoMessage)
{
    start({example(false), "-l0.5"});
    ASSERT_EQ(start_RUMA, 1);
    display_list_memory_limit = 1;
    isosurface_dialog_ID = 10;
    const bool boxed = pump_until(message_shown, 5000);
    display_list_memory_limit = 0;
    isosurface_dialog_ID = 0;
    ASSERT_TRUE(boxed) << "the surface did not fail";
    ASSERT_TRUE(confirm_message());
    ASSERT_STRNE(surface_failure_text, "");

    GLUI *w = open_dialog("Slices", "Slices");
    ASSERT_NE(w, nullptr);
    for (const char *e : {"h: ", "k: ", "l: "}) ASSERT_TRUE(type_text(control(w, e), "0"));
    ASSERT_TRUE(click(control(w, "Show planes")));
    ASSERT_TRUE(applied(slice_dialog_ID));
    pump(100);
    EXPECT_FALSE(message_shown()) << "the failure of the surface was taken for the slice's";
    EXPECT_STREQ(surface_failure_text, "");
    EXPECT_EQ(TOTAL_P[0], 0);
}
