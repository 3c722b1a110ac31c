// The writes of TOKA's windows on every row of the output table
// (output_rows.h): Save (the scene, read back), Export (a CIF), the picture
// export after Export Graphics' Save (a raster and a vector picture) and
// the preferences' "Save as default". A link is written through and stays,
// a dangling link creates its target, and a device, a named pipe or a folder
// is refused with its kind, the error box shown and nothing replaced.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dialog_gui_support.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "output_rows.h"
#include "picture_export.h"
#include "preferences_file.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "structure_snapshot.h"
#include "toka_file_commands.h"
#include "toka_shell.h"
#include "view_state.h"

namespace {

using namespace glui_test;

const std::string kInput = std::string(TEST_FIXTURES_DIR) + "cif/quartz.cif";

// The error box a failed write opens, closed again; whether it was there.
bool error_box_closed()
{
    GLUI *box = nullptr;
    pump_until([&box] { return (box = window("TOKA message")) != nullptr; }, 500);
    if (box == nullptr) return false;
    pump(30);
    EXPECT_NE(find(box, "Error during writing data to the file."), nullptr);
    press(box, "OK");
    EXPECT_TRUE(pump_until([] { return message_dialog_ID2 == 0; }, 3000));
    return true;
}

// What a write gives onto a new name, in a folder of its own.
std::string reference_of(const std::string &parent, const std::string &name,
                         const std::function<int(const std::string &)> &write)
{
    const std::string dir = output_rows::fresh_folder(parent);
    testing::internal::CaptureStdout();
    const int result = write(dir + name);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << console;
    return output_rows::bytes_of(dir + name);
}

class WindowWrites : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_toka_on("cif/quartz.cif"); }
    void SetUp() override
    {
        char tmpl[] = "/tmp/toka_output_rows_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        parent_ = std::string(tmpl) + "/";
        // Each write starts from the structure of the start.
        shown_ = take_structure_snapshot();
    }
    void TearDown() override
    {
        restore_structure_snapshot(shown_);
        load_data(1);
        EXPECT_EQ(std::system(("rm -rf '" + parent_ + "'").c_str()), 0);
    }
    void check(const std::string &name, const std::function<int(const std::string &)> &write)
    {
        const std::string reference = reference_of(parent_, name, write);
        ASSERT_FALSE(reference.empty());
        output_rows::check_every_row(parent_, name, reference, {kInput}, write);
    }
    std::string parent_;
    StructureSnapshot shown_;
};

TEST_F(WindowWrites, SaveWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    check("scene.tko", [this](const std::string &path) {
        restore_structure_snapshot(shown_);
        load_data(1);
        const int result = save_scene_and_reload(path.c_str());
        const bool box = error_box_closed();
        EXPECT_EQ(box, result != 0);
        return result;
    });
}

// A name longer than FileName holds (511 characters): the shown structure
// goes by its name, so Save refuses it whole, with the error box, writing
// nothing. The copy of the name cut to 511 characters wrote the scene over
// the file that those characters name.
TEST_F(WindowWrites, SaveRefusesANameLongerThanTheShownFileNameHolds)
{
    const std::string deep = parent_ + std::string(200, 'd') + "/" + std::string(200, 'd') + "/";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
    const std::string cut = deep + std::string(sizeof FileName - 1 - deep.size(), 'f');
    const std::string name = cut + "scene.tko";
    output_rows::put(cut, "previous content\n");
    char shown[sizeof FileName];
    std::memcpy(shown, FileName, sizeof FileName);
    testing::internal::CaptureStdout();
    const int result = save_scene_and_reload(name.c_str());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1) << console;
    EXPECT_TRUE(error_box_closed());
    EXPECT_NE(console.find("The file name is longer than 511 characters: " + name.substr(0, 40) + "..."),
              std::string::npos)
        << console;
    EXPECT_EQ(output_rows::bytes_of(cut), "previous content\n");
    EXPECT_EQ(output_rows::kind_at(name), "nothing");
    EXPECT_STREQ(FileName, shown) << "the shown structure keeps its name";
}

TEST_F(WindowWrites, ExportWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    check("export.cif", [](const std::string &path) {
        // As Export leaves the chosen name and type for the writer.
        e_fileID = 0;
        std::snprintf(e_FileName, sizeof e_FileName, "%s", path.c_str());
        finish_pending_export(1);
        return error_box_closed() ? -1 : 0;
    });
}

TEST_F(WindowWrites, PictureExportWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    for (int type : {0, 9}) {
        SCOPED_TRACE(type);
        check(type == 0 ? "picture.bmp" : "picture.eps", [type](const std::string &path) {
            // As Export Graphics' Save hands the picture to the timer.
            std::snprintf(img_fName, sizeof img_fName, "%s", path.c_str());
            img_format = type;
            img_scale = 1;
            img_smoothing = 1;
            glutSetWindow(main_window);
            return qarvel_picture_export() == -2 ? 0 : -1;
        });
    }
}

TEST_F(WindowWrites, SaveAsDefaultWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    char kept[sizeof progvar];
    std::memcpy(kept, progvar, sizeof progvar);
    check("preferences_TOKA.ini", [](const std::string &path) {
        // The installation directory of the row: the file "Save as default"
        // writes is its preferences file.
        std::snprintf(progvar, sizeof progvar, "%s", path.substr(0, path.rfind('/') + 1).c_str());
        return save_default_pref() ? 0 : -1;
    });
    std::memcpy(progvar, kept, sizeof progvar);
}

}  // namespace
