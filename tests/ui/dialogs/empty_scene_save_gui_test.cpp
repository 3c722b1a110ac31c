// A structure without atoms (a cell typed in New Data) saved as a scene:
// the scene is written and the cell stays shown. A file without atoms is
// refused when it is read, but the save must not read its own file back and
// call the written file a failed write.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dialog_gui_support.h"
#include "model_globals.h"
#include "mouse_tools.h"
#include "rebuild_pipeline.h"
#include "shell_services.h"
#include "toka_shell.h"

namespace {

using namespace glui_test;

// A structure without atoms (a cell typed in New Data) saved as a scene is
// written and stays shown: the refusal of files without atoms is for reads,
// and the file the user saved is no failed write.
TEST(SceneSave, ACellWithoutAtomsIsSavedWithoutAnErrorBox)
{
    start_toka_on("cif/nacl.cif");
    nAtom = 0;
    load_data(1);
    char tmpl[] = "/tmp/empty_scene_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/cell.tko";

    testing::internal::CaptureStdout();
    const int result = save_scene_and_reload(path.c_str());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << console;
    pump(100);
    EXPECT_EQ(GLUI_Master.find_glui("TOKA message"), nullptr) << "an error box; console: " << console;
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_EQ(FileName, path);
    EXPECT_EQ(nAtom, 0);
    unlink(path.c_str());
    rmdir(tmpl);
}

}  // namespace
