// Every density reader's cell passes one shape test after the read: lengths
// finite and positive, angles strictly between 0 and 180 degrees, a finite
// positive volume in single precision. Before, an alpha of 180 or 1e-30
// degrees, or an a of 1e30 Å, read with status 0 and gave surfaces of volume
// -0 and slices of the flat cell. The model overlay (a TOKA scene) is held to
// the same test, and its counts to the range of their fields.
#include "density_test_support.h"
#include "density_scene_file.h"
#include "model_overlay.h"

namespace {
// Feeds damaged grid files, a scene and model files to the readers and checks that each one is
// refused with the expected message. The grid test first loads a good file through load, then a
// bad one, and inspects read_error_text and cCell, which outlive a single read. The model test
// edits a fixture text and calls readModelfile, whose messages are caught from standard output.
// The helpers below build inputs in which the cell is the part that varies.
const char kValues8[] = "1 2 3 4 5 6 7 8\n";

// The bundled DELTO example with the float `word` 4-byte words from its end
// set to v (27: a, 24: alpha).
std::string delto_with(int word, float v)
{
    std::ifstream in(std::string(EXAMPLES_DIR) + "ruma/nacl.dlt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    // The offset counts back from the end, so word 24 starts 96 bytes before it and word 27 starts
    // 108. The word must be at least 1 and the file at least that long, or the copy leaves the
    // string.
    std::memcpy(&bytes[bytes.size() - 4 * static_cast<std::size_t>(word)], &v, 4);
    return bytes;
}

// The cell text is spliced between fixed rows, which give the corners of a 2 by 2 by 2 grid the
// values 1 to 8, so cases differ in nothing but the cell.
std::string meed(const char *cell)
{
    return std::string("t\n8\n0 0 0 1\n1 0 0 2\n0 1 0 3\n1 1 0 4\n0 0 1 5\n1 0 1 6\n0 1 1 7\n1 1 1 8\n") + cell +
           "\n2 2 2 1 0 1\n1 0 0 0 1 0 0 0 1 0 0 0\n0 0 0\n";
}
}  // namespace

class CellShape : public DensityTest {};

TEST_F(CellShape, EveryReaderRefusesACellWithoutAShape)
{
    const std::string v8 = kValues8;
    struct Case {
        const char *name;
        int id;
        std::string text;
        // Sought as a substring, so a piece of the message is enough. An alpha of 1e-30 is above 0
        // and passes the angle bound, which is why its expected reason is the volume. Both 1e30
        // and 1e-30 fit a float, but their squares do not: they overflow to infinity and underflow
        // to zero.
        const char *reason;
    } cases[] = {
        {"delto alpha 180", 0, delto_with(24, 180.0f), "The cell angle alpha=180 does not lie strictly between 0 and 180"},
        {"delto alpha 1e-30", 0, delto_with(24, 1e-30f), "alpha=1e-30 beta=90 gamma=90 has no volume"},
        {"delto a 1e30", 0, delto_with(27, 1e30f), "a=1e+30 b=5.64 c=5.64 alpha=90 beta=90 gamma=90 has no finite"},
        {"meed gamma 180", 1, meed("3.0 3.0 3.0 90.0 90.0 180.0"), "The cell angle gamma=180"},
        {"meed a 1e-30", 1, meed("1e-30 3.0 3.0 90.0 90.0 90.0"), "a=1e-30 b=3 c=3"},
        {"cube parallel axes", 2, "t\nc\n    1 0 0 0\n    2 0.2 0 0\n    2 0.2 0 0\n    2 0 0 0.3\n    1 0 0 0 0\n" + v8,
         "The axes of the cube file span no volume"},
        {"cube 1e30 step", 2, "t\nc\n    1 0 0 0\n    2 1e30 0 0\n    2 0 0.25 0\n    2 0 0 0.3\n    1 0 0 0 0\n" + v8,
         "has no finite positive volume in single precision"},
        {"mmp 1e30 step", 3, "t\n2 2 2\n0 0 0\n1e30 1 1\n" + v8, "a=1e+30"},
        {"mmp 1e-30 step", 3, "t\n2 2 2\n0 0 0\n1e-30 1 1\n" + v8, "a=1e-30"},
        {"scat 1e30 bohr", 4, "2 2 2 1e30 10.0 10.0\n" + v8, "has no finite positive volume"},
        {"vasp 1e30 vector", 5, "t\n1.0\n1e30 0 0\n0 2.0 0\n0 0 2.0\n1\nDirect\n0 0 0\n\n2 2 2\n" + v8,
         "a=1e+30"},
        {"ed gamma 180", 6, "t\n1 1 1 90 90 180\n2 2 2\n" + v8, "The cell angle gamma=180"},
        {"ed alpha 1e-30", 6, "t\n1 1 1 1e-30 90 90\n2 2 2\n" + v8, "has no volume"},
        {"ed a 1e30", 6, "t\n1e30 1 1 90 90 90\n2 2 2\n" + v8, "a=1e+30 b=1 c=1"},
        {"rho alpha 180", 7, "lapw5\n 1 1 1\n 180 90 120\n 2 2 3 10.0 10.0 10.0\n1 2 3 4 5 6 7 8 9 10 11 12\n",
         "The cell angle alpha=180"},
        {"xsf 1e30 vector", 8,
         "BEGIN_BLOCK_DATAGRID_3D\n c\n BEGIN_DATAGRID_3D_x\n 2 2 2\n 0 0 0\n 1e30 0 0\n 0 4 0\n 0 0 6\n" + v8 +
             " END_DATAGRID_3D\nEND_BLOCK_DATAGRID_3D\n",
         "a=1e+30 b=4 c=6"},
        {"eb 1e30 bohr", 9, "free\n 1 1 1\n 90 90 90\n 2 2 3 1e30 10.0 10.0\n1 2 3 4 5 6 7 8 9 10 11 12\n",
         "has no finite positive volume"},
        {"gsas gamma 180", 11, "t\n\n 1.00000  1.00000  1.00000  90.0000  90.0000 180.0000\n    1     1     1\n1.0E+00\n",
         "The cell angle gamma=180"},
    };
    auto ok = write("ok.ked", "t\n1 1 1 90 90 90\n2 2 2\n" + v8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reloading the good grid gives each case the same start, with an a of 1 for the last
        // check to find.
        ASSERT_TRUE(load(ok, 6)) << read_error_text;
        // One file name serves all formats; the id passed to load selects the reader.
        EXPECT_FALSE(load(write("bad.file", c.text), c.id));
        EXPECT_NE(std::string(read_error_text).find(c.reason), std::string::npos) << read_error_text;
        EXPECT_FLOAT_EQ(cCell[0], 1.0f) << "a refused read leaves the grid shown before";
    }

    // A scene is refused when the data file it names is.
    auto bad = write("flat.dlt", delto_with(24, 180.0f));
    ASSERT_TRUE(load(std::string(EXAMPLES_DIR) + "ruma/nacl.dlt", 0)) << read_error_text;
    ASSERT_EQ(saveSCRIPT(path("s.rmq").c_str()), 0);
    std::string scene = slurp(path("s.rmq"));
    const std::size_t at = scene.find("nacl.dlt");
    ASSERT_NE(at, std::string::npos);
    // If no newline precedes the name, rfind gives npos and adding 1 wraps to 0, the start of the
    // text.
    const std::size_t line = scene.rfind('\n', at) + 1;
    // The 8 is the length of nacl.dlt. With the line at 40 and the name at 60, 28 characters go,
    // directory included, and the rest of the line stays.
    scene.replace(line, at + 8 - line, bad);
    EXPECT_FALSE(load(write("s.rmq", scene), 10));
    EXPECT_NE(std::string(read_error_text).find("alpha=180"), std::string::npos) << read_error_text;
}

TEST_F(CellShape, TheModelOverlayIsHeldToTheSameTests)
{
    const std::string model = slurp(TOKA_FIXTURES "scene/rock_salt_model.tko");
    struct Case {
        // The two large counts are 2^32 + 10 and 2^32 + 1. Cut to 32 bits they would become 10 and
        // 1, plausible values that hide the overflow.
        const char *find, *replace, *message;
    } cases[] = {
        {"5.64 90.0 90.0 90.0", "5.64 90.0 90.0 180.0", "the cell angle gamma=180"},
        {"5.64 5.64 5.64", "1e30 5.64 5.64", "has no finite positive volume"},
        {"BONDS 0\n", "BONDS 0\nATOMP\n 4294967306 16\n",
         "The atom stack count 4294967306 lies outside the range of its field"},
        {"GROUP\n  1 1", "GROUP\n  4294967297 1", "The space-group number 4294967297"},
    };
    testing::internal::CaptureStdout();
    // The unedited fixture must read with 0, so that a later -1 can be put down to the edit.
    const int good = readModelfile(TOKA_FIXTURES "scene/rock_salt_model.tko");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(good, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replace);
        // A fresh copy per case keeps one edit from leaking into the next.
        std::string text = model;
        const std::size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, std::strlen(c.find), c.replace);
        const std::string p = write("m.tko", text);
        testing::internal::CaptureStdout();
        const int r = readModelfile(p.c_str());
        // The capture ends before the checks, since only one may be active at a time and the text
        // is needed for their failure output.
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, -1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}
