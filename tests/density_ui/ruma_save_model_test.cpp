// RUMA's "Save" and its structure-model overlay under the X server, with
// the real file chooser answered as a user would (filter, name, Save):
// each save type written and opened again with the same data and view, a
// cancelled choice writing nothing; and a model read through
// "TOKA" drawn in the window with its atoms' colours. Each test starts its
// own RUMA.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "density_grid.h"
#include "density_lists.h"
#include "density_scene_file.h"
#include "density_settings.h"
#include "glui_test.h"
#include "model_overlay.h"
#include "output_rows.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"
#include "trackball.h"
#include "window_picture.h"

using namespace glui_test;

namespace {

const std::string kShots = WINDOW_SHOT_DIR;

// What the next file chooser is answered with: the filter whose label is
// `filter` and the file `path`, then the chooser's OK; an empty path
// cancels.
struct ChooserAnswer {
    std::string filter, path;
    bool answered = false;
    bool named = false;  // the filter and the name are set
    int polls = 0;
};

GtkWidget *open_chooser()
{
    GList *tops = gtk_window_list_toplevels();
    GtkWidget *chooser = nullptr;
    for (GList *t = tops; t != nullptr; t = t->next)
        if (GTK_IS_FILE_CHOOSER(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data))) chooser = GTK_WIDGET(t->data);
    g_list_free(tops);
    return chooser;
}

// Polled every 100 ms while the test waits: sets the filter and the name
// once the chooser is up, and confirms once the chooser holds the name (it
// takes its folder on later passes of its loop). After 15 s it cancels, so
// a chooser that never takes the name cannot hang the test.
gboolean answer_chooser(gpointer data)
{
    auto *a = static_cast<ChooserAnswer *>(data);
    GtkWidget *chooser = open_chooser();
    if (chooser == nullptr) return ++a->polls < 300;
    GtkFileChooser *fc = GTK_FILE_CHOOSER(chooser);
    if (a->path.empty() || ++a->polls > 150) {
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        a->answered = a->path.empty();
        return FALSE;
    }
    if (!a->named) {
        GSList *filters = gtk_file_chooser_list_filters(fc);
        for (GSList *f = filters; f != nullptr; f = f->next)
            if (a->filter == gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)))
                gtk_file_chooser_set_filter(fc, GTK_FILE_FILTER(f->data));
        g_slist_free(filters);
        const std::size_t slash = a->path.find_last_of('/');
        if (gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_current_folder(fc, a->path.substr(0, slash).c_str());
            gtk_file_chooser_set_current_name(fc, a->path.substr(slash + 1).c_str());
        } else {
            gtk_file_chooser_set_filename(fc, a->path.c_str());
        }
        a->named = true;
        return TRUE;
    }
    gchar *held = gtk_file_chooser_get_filename(fc);
    const bool ready = held != nullptr && a->path == held;
    g_free(held);
    if (!ready) return TRUE;
    a->answered = true;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    return FALSE;
}

// Runs RUMA's command `id` with the chooser it opens (at once, or on the
// timer's next tick) answered by `a`.
void command_with_chooser(int id, ChooserAnswer &a)
{
    g_timeout_add(100, answer_chooser, &a);
    RUMA_control(id);
    EXPECT_TRUE(pump_until([&a] { return a.answered; }, 20000)) << "no file chooser was answered";
    pump(50);
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The view turned about a tilted axis, so that a saved orientation shows.
void turn_view(float m[16])
{
    const float axis[3] = {0.6f, 0.8f, 0.0f};
    tb_rotation_matrix(40.0f, axis, m);
    tbReset(m);
    pump(50);
}

}  // namespace

TEST(RumaSave, EachTypeIsWrittenAndOpensAgainWithTheSameDataAndView)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    const int npix[3] = {NPIX[0], NPIX[1], NPIX[2]};
    const float low = HMIN, high = HMAX;
    const std::string data_file = FileName;
    float turned[16];
    turn_view(turned);
    struct Case {
        const char *filter, *name, *written;  // the name typed and the file it becomes
        int format;                           // the Open dialog's format for it
    } cases[] = {
        {"RUMA (*.rmq)", "scene", "scene.rmq", 10},
        {"RUMA 3D (*.*ed)", "grid", "grid.qed", 6},
        {"GSAS 3D (*.grd)", "gsas.grd", "gsas.grd", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string written = work_dir() + c.written;
        ChooserAnswer a{c.filter, work_dir() + c.name};
        command_with_chooser(2, a);
        ASSERT_TRUE(exists(written));
        EXPECT_EQ(window("RUMA message"), nullptr);
        EXPECT_STREQ(sFileName, written.c_str());
    }
    // The scene names the data file, the level and the view; the view
    // matrix is written with three decimals, so it comes back to within half
    // of the last one.
    const double written_view = 0.5e-3 + 1e-6;
    DensityScene scene;
    std::string error;
    ASSERT_EQ(read_scene_file((work_dir() + "scene.rmq").c_str(), scene, error), 0) << error;
    EXPECT_EQ(data_file, scene.file_name);
    EXPECT_FLOAT_EQ(scene.objlev, 0.5f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(scene.rotation[i], turned[i], written_view) << i;

    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        start_RUMA = 0;
        ASSERT_TRUE(click(control(menu_glui, "Open")));
        ASSERT_TRUE(pump_until([] { return window("Open") != nullptr; }, 5000));
        GLUI *open = window("Open");
        ASSERT_TRUE(type_text(control(open, "File name :"), (work_dir() + c.written).c_str(), false));
        ASSERT_TRUE(choose_item_id(control(open, "    Format :"), c.format));
        ASSERT_TRUE(type_text(control(open, "Initial isosurface level :"), "0.5", false));
        ASSERT_TRUE(click(control(open, "OK")));
        ASSERT_TRUE(pump_until(load_done, 20000));
        EXPECT_EQ(window("RUMA message"), nullptr);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(NPIX[k], npix[k]);
        EXPECT_NEAR(HMIN, low, 1e-3 * (high - low));
        EXPECT_NEAR(HMAX, high, 1e-3 * (high - low));
        EXPECT_FLOAT_EQ(OBJLEV, 0.5f);
        float m[16];
        getOrientation(m);
        if (c.format == 10) {
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], turned[i], written_view) << "the saved view, " << i;
        }
    }
}

// Save onto each row of the output table the chooser can name (a folder it
// opens instead): a link is written through, a device or a named pipe is
// refused, the message box shown and nothing replaced.
TEST(RumaSave, WritesThroughLinksAndRefusesWhatIsNotAFile)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    const auto save = [](const std::string &path) {
        ChooserAnswer a{"RUMA (*.rmq)", path};
        command_with_chooser(2, a);
        if (window("RUMA message") == nullptr) return 0;
        EXPECT_NE(find(window("RUMA message"), "Error during writing data to the file:"), nullptr);
        EXPECT_TRUE(click(control(window("RUMA message"), "OK")));
        pump_until([] { return window("RUMA message") == nullptr; }, 5000);
        return -1;
    };
    const std::string fresh = output_rows::fresh_folder(work_dir());
    testing::internal::CaptureStdout();
    const int written = save(fresh + "scene.rmq");
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(written, 0) << console;
    output_rows::check_every_row(work_dir(), "scene.rmq", output_rows::bytes_of(fresh + "scene.rmq"),
                                 {FileName}, save, [](const output_rows::Row &row) {
                                     return row.refused_as == nullptr || std::strcmp(row.refused_as, "a folder");
                                 });
}

TEST(RumaSave, ACancelledChoiceWritesNothing)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    ChooserAnswer cancel{"RUMA (*.rmq)", ""};
    command_with_chooser(2, cancel);
    pump(100);
    EXPECT_FALSE(exists(work_dir() + "scene.rmq"));
    EXPECT_EQ(window("RUMA message"), nullptr);
    EXPECT_EQ(sfileID, 0);
    EXPECT_STREQ(sFileName, "");
}

namespace {

std::string bytes_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Save given a file the run reads: the data file of the shown scene, and
// (through links that carry the chooser's extension) the palette and the
// preferences are refused with the console line and the message box, and
// keep their bytes; the shown scene itself may be saved over.
TEST(RumaSave, NoChoiceReplacesAFileTheRunReads)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    // A GSAS grid (a name the GSAS filter keeps) and a scene that names it,
    // shown.
    const std::string grid = work_dir() + "data.grd", scene = work_dir() + "shown.rmq";
    for (const std::string *written : {&grid, &scene}) {
        ChooserAnswer a{written == &grid ? "GSAS 3D (*.grd)" : "RUMA (*.rmq)", *written};
        command_with_chooser(2, a);
        ASSERT_TRUE(exists(*written));
        start_RUMA = 0;
        ASSERT_TRUE(click(control(menu_glui, "Open")));
        ASSERT_TRUE(pump_until([] { return window("Open") != nullptr; }, 5000));
        GLUI *open = window("Open");
        ASSERT_TRUE(type_text(control(open, "File name :"), written->c_str(), false));
        ASSERT_TRUE(choose_item_id(control(open, "    Format :"), written == &grid ? 6 : 10));
        ASSERT_TRUE(click(control(open, "OK")));
        ASSERT_TRUE(pump_until(load_done, 20000));
    }
    ASSERT_EQ(grid, FileName) << "the scene shows its data file";
    const std::string palette = work_dir() + "palette.ini", prefs = work_dir() + "preferences_RUMA.ini";
    ASSERT_EQ(symlink(palette.c_str(), (work_dir() + "palette.rmq").c_str()), 0);
    ASSERT_EQ(symlink(prefs.c_str(), (work_dir() + "prefs.grd").c_str()), 0);

    const struct {
        const char *filter;
        std::string out, role, read;
    } refused[] = {
        {"GSAS 3D (*.grd)", grid, "data file of the scene", grid},
        {"RUMA (*.rmq)", work_dir() + "palette.rmq", "palette file", palette},
        {"GSAS 3D (*.grd)", work_dir() + "prefs.grd", "preferences file", prefs},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.out);
        const std::string before = bytes_of(c.read);
        ChooserAnswer a{c.filter, c.out};
        testing::internal::CaptureStdout();
        command_with_chooser(2, a);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("The output (" + c.out + ") is the " + c.role + " (" + c.read +
                               "): it is not written over\n"),
                  std::string::npos)
            << console;
        GLUI *box = window("RUMA message");
        ASSERT_NE(box, nullptr) << console;
        EXPECT_NE(find(box, "Error during writing data to the file:"), nullptr);
        ASSERT_TRUE(click(find(box, "OK")));
        pump_until([] { return window("RUMA message") == nullptr; }, 3000);
        EXPECT_EQ(bytes_of(c.read), before) << "written over";
    }

    const std::string shown = bytes_of(scene);
    float turned[16];
    turn_view(turned);
    ChooserAnswer again{"RUMA (*.rmq)", scene};
    command_with_chooser(2, again);
    EXPECT_EQ(window("RUMA message"), nullptr) << "the shown scene is saved over";
    EXPECT_NE(bytes_of(scene), shown) << "the turned view was not written";
}

namespace {

// Rock salt as a structure model: sodium red and small, chlorine green and
// large, in the cell of the density.
std::string rock_salt_model()
{
    const std::string path = work_dir() + "nacl.tko";
    std::ofstream o(path);
    o << "GROUP\n  1 1 P 1\nSYMOP\n 0.0 0.0 0.0  1 0 0  0 1 0  0 0 1\n -1.0 -1.0 -1.0  0 0 0  0 0 0  0 0 0\n"
      << "CELLP\n 5.64 5.64 5.64 90 90 90\n 0 0 0 0 0 0\nSTRUC\n";
    const float na[4][3] = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
    int n = 0;
    for (int s = 0; s < 2; ++s)
        for (const auto &p : na) {
            // Chlorine sits half a cell along x from each sodium.
            const float x = s == 0 ? p[0] : std::fmod(p[0] + 0.5f, 1.0f);
            ++n;
            o << "  " << n << (s == 0 ? " Na Na" : " Cl Cl") << n << " 1.0 " << x << " " << p[1] << " " << p[2]
              << "\n 0 0 0\n";
        }
    o << "  0 0 0 0 0 0 0\nATOMT\n  1 Na 0.5 1.0 0.0 0.0\n  2 Cl 0.8 0.0 1.0 0.0\n  0 0 0 0 0 0\n"
      << "MODEL 1\nSBOND\n  1 Na Cl 3.0\n  0 0 0 0\n";
    return path;
}

}  // namespace

TEST(RumaModel, AModelReadThroughTokaIsDrawnWithItsAtomColours)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    EXPECT_FALSE(show_model_check->enabled()) << "no model yet";
    ChooserAnswer a{"TOKA (*.tko)", rock_salt_model()};
    command_with_chooser(5, a);
    ASSERT_TRUE(pump_until([] { return model_Dialog_ID == 0; }, 5000));
    ASSERT_EQ(start_TOKA, 1);
    EXPECT_TRUE(show_model_check->enabled());
    // The model alone: the surfaces off, the model on.
    ASSERT_TRUE(click(control(glui, "Show isosurfaces")));
    ASSERT_TRUE(click(control(glui, "Show model")));
    EXPECT_EQ(show_model, 1);
    float view[16];
    const float axis[3] = {1.0f, 1.0f, 0.0f};
    tb_rotation_matrix(30.0f, axis, view);
    tbReset(view);
    pump(100);
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, rgb, w, h));
    write_window_png(main_window, RUMA_Display, (kShots + "/model_overlay.png").c_str());
    long red = 0, green = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (r > 80 && g < r / 3 && b < r / 3) ++red;
        if (g > 80 && r < g / 3 && b < g / 3) ++green;
    }
    const long total = long(rgb.size() / 3);
    EXPECT_GT(red, total / 400) << "sodium";
    EXPECT_GT(green, total / 200) << "chlorine";
    EXPECT_GT(green, red) << "the larger chlorine spheres";

    // Switched off, the model leaves the picture. The compass, whose axes
    // are coloured too, is switched off first, so that nothing coloured is
    // left.
    show_axis = 0;
    glutSetWindow(main_window);
    create_Axis_List();
    ASSERT_TRUE(click(control(glui, "Show model")));
    ASSERT_TRUE(read_window_pixels(main_window, RUMA_Display, rgb, w, h));
    long coloured = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::abs(int(rgb[i]) - int(rgb[i + 1])) > 60) ++coloured;
    EXPECT_LT(coloured, total / 1000);
}
