// The writes of RUMA's windows on every row of the output table
// (output_rows.h): the picture export after Export Graphics' Save (a raster
// and a vector picture) and the preferences' "Save as default". A link is
// written through and stays, a dangling link creates its target, and a
// device, a named pipe or a folder is refused with its kind and nothing
// replaced. (Save, through the file chooser, is in ruma_save_model_test.)
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "density_settings.h"
#include "glui_test.h"
#include "output_rows.h"
#include "ruma_picture_export.h"
#include "ruma_shell.h"
#include "ruma_window_support.h"

using namespace glui_test;

namespace {

// What a write gives onto a new name, in a folder of its own.
std::string reference_of(const std::string &name, const std::function<int(const std::string &)> &write)
{
    const std::string dir = output_rows::fresh_folder(work_dir());
    testing::internal::CaptureStdout();
    const int result = write(dir + name);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << console;
    return output_rows::bytes_of(dir + name);
}

void check(const std::string &name, const std::function<int(const std::string &)> &write)
{
    const std::string reference = reference_of(name, write);
    ASSERT_FALSE(reference.empty());
    output_rows::check_every_row(work_dir(), name, reference, {example(false)}, write);
}

// Export Graphics for the chosen name and type, Save, and the result box
// closed: the export's result (-2 written).
int export_through_dialog(const std::string &path, int type)
{
    std::snprintf(img_fName, sizeof img_fName, "%s", path.c_str());
    img_format = type;
    open_export_dialog(main_window);
    GLUI *d = window("Export Graphics");
    if (d == nullptr || !click(control(d, "Save"))) return 0;
    const int result = export_result();
    confirm_result_box();
    return result;
}

}  // namespace

TEST(RumaWindowWrites, PictureExportWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    start({example(false), "-l0.5"});
    ASSERT_TRUE(load_done());
    for (int type : {0, 9}) {
        SCOPED_TRACE(type);
        check(type == 0 ? "picture.bmp" : "picture.eps",
              [type](const std::string &path) { return export_through_dialog(path, type) == -2 ? 0 : -1; });
    }
}

TEST(RumaWindowWrites, SaveAsDefaultWritesThroughLinksAndRefusesWhatIsNotAFile)
{
    start({example(false)});
    ASSERT_TRUE(load_done());
    char kept[sizeof progvar];
    std::memcpy(kept, progvar, sizeof progvar);
    check("preferences_RUMA.ini", [](const std::string &path) {
        // The installation directory of the row: the file "Save as default"
        // writes is its preferences file.
        std::snprintf(progvar, sizeof progvar, "%s", path.substr(0, path.rfind('/') + 1).c_str());
        return save_preferency();
    });
    std::memcpy(progvar, kept, sizeof progvar);
}
