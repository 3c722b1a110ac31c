// Byte layouts of the picture writers, their size limits and their failures.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture_test_image.h"
#include "picture_writers.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t le32(const std::string &b, size_t at)
{
    // The cast to uint8_t comes before the widening because a plain char may be signed, and a byte
    // of 0x80 or more would then spread ones over the higher bits. The bytes 3a 29 00 00 give
    // 0x293a, which is 10554.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint32_t be32(const std::string &b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
unsigned be16(const std::string &b, size_t at) { return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); }

std::vector<std::string> entries_of(const std::string &dir)
{
    std::vector<std::string> out;
    // A folder that cannot be opened gives the same empty list as an empty one, so the checks for
    // leftovers mean something only after SetUp has made the folder.
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// A fresh folder of the build tree for one test.
class PictureWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::string(PICTURE_TEST_DIR) + "/" + info->name();
        mkdir(PICTURE_TEST_DIR, 0755);
        mkdir(dir_.c_str(), 0755);
        // mkdir fails quietly on a folder left by an earlier run, so its files are removed here;
        // otherwise the tests that expect an empty folder or a single entry would count old
        // pictures.
        for (const auto &e : entries_of(dir_)) unlink((dir_ + "/" + e).c_str());
    }
    std::string path(const char *name) const { return dir_ + "/" + name; }
    // Writes the gradient of w x h as `type` to `name`; the writer's result.
    int write(int type, const char *name, int w, int h)
    {
        FILE *raw = gradient_raw_file(w, h);
        int r = write_picture_file(type, path(name).c_str(), raw, w, h);
        std::fclose(raw);
        return r;
    }
    std::string dir_;
};

TEST_F(PictureWriters, SizesAndHeaderFieldsFollowEachLayout)
{
    const int w = 500, h = 7;
    const size_t px = size_t(3) * w * h;
    ASSERT_EQ(write(PICTURE_BMP, "a.bmp", w, h), 0);
    const std::string bmp = slurp(path("a.bmp"));
    EXPECT_EQ(bmp.size(), 54 + px);  // 1500-byte rows need no padding
    EXPECT_EQ(le32(bmp, 2), 54 + px);
    EXPECT_EQ(le32(bmp, 10), 54u);
    EXPECT_EQ(le32(bmp, 34), px);

    ASSERT_EQ(write(PICTURE_TIFF, "a.tif", w, h), 0);
    const std::string tif = slurp(path("a.tif"));
    EXPECT_EQ(tif.substr(0, 4), std::string("MM\0*", 4));
    EXPECT_EQ(be32(tif, 4), px + 8);
    EXPECT_EQ(be16(tif, px + 8), 14u);
    // 206 is made up of the 8-byte header, the 2-byte entry count, 14 entries of 12 bytes, the
    // 4-byte link to a next directory and 24 further bytes.
    EXPECT_EQ(tif.size(), px + 206);

    ASSERT_EQ(write(PICTURE_SGI, "a.rgb", w, h), 0);
    const std::string sgi = slurp(path("a.rgb"));
    EXPECT_EQ(sgi.size(), 512 + px);
    EXPECT_EQ(be16(sgi, 0), 474u);
    EXPECT_EQ(sgi.substr(24, 9), std::string("RGB file\0", 9));

    ASSERT_EQ(write(PICTURE_PPM, "a.ppm", w, h), 0);
    // The tail is taken from the file itself, so this line checks the header alone: 3 + 6 + 4 = 13
    // bytes. The next line checks how many bytes of pixels follow.
    EXPECT_EQ(slurp(path("a.ppm")), "P6\n500 7\n255\n" + slurp(path("a.ppm")).substr(13));
    EXPECT_EQ(slurp(path("a.ppm")).size(), 13 + px);

    ASSERT_EQ(write(PICTURE_RAW, "a.raw", w, h), 0);
    EXPECT_EQ(slurp(path("a.raw")).size(), px);

    ASSERT_EQ(write(PICTURE_TGA, "a.tga", w, h), 0);
    EXPECT_EQ(slurp(path("a.tga")).size(), 18 + px);
}

TEST_F(PictureWriters, BmpRowsArePaddedToFourBytes)
{
    ASSERT_EQ(write(PICTURE_BMP, "odd.bmp", 5, 3), 0);
    const std::string bmp = slurp(path("odd.bmp"));
    EXPECT_EQ(bmp.size(), 54u + 16 * 3);
    EXPECT_EQ(le32(bmp, 2), 54u + 16 * 3);
    // A row of 5 pixels takes 15 bytes and is filled up to 16; offset 54 + 15 is the filler byte
    // of the first stored row.
    EXPECT_EQ(bmp[54 + 15], '\0');
}

TEST_F(PictureWriters, RasterEpsBreaksLinesEveryTwelvePixels)
{
    ASSERT_EQ(write(PICTURE_EPS, "a.eps", 100, 3), 0);
    std::istringstream in(slurp(path("a.eps")));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
    EXPECT_EQ(lines[2], "%%BoundingBox: 0 0 100 3");
    EXPECT_EQ(lines[6], "100 3 scale");
    EXPECT_EQ(lines[7], "100 3 8 [100 0 0 -3 0 3]");
    EXPECT_EQ(lines[9], "false 3 colorimage");
    // 300 pixels: 25 full lines of 72 characters, then the trailer.
    size_t data = 0;
    // Twelve pixels of six hexadecimal digits make 72 characters, and 300 / 12 gives 25 lines. The
    // count stops at the first line of another length, so a short line among the data fails the
    // test.
    for (size_t i = 10; i < lines.size() && lines[i].size() == 72; ++i) ++data;
    EXPECT_EQ(data, 25u);
    EXPECT_EQ(lines.back(), "%%EOF");
}

TEST_F(PictureWriters, JpegCarriesTheAdobeMarker)
{
    ASSERT_EQ(write(PICTURE_JPEG, "a.jpg", 16, 16), 0);
    const std::string jpg = slurp(path("a.jpg"));
    ASSERT_GT(jpg.size(), 4u);
    EXPECT_EQ(jpg.substr(0, 2), "\xff\xd8");
    EXPECT_NE(jpg.find("\xff\xee"), std::string::npos);
    EXPECT_NE(jpg.find("Adobe"), std::string::npos);
}

// A folder that does not exist: every type fails and nothing appears.
TEST_F(PictureWriters, UncreatableFileFailsForEveryType)
{
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        EXPECT_NE(write(type, "missing/pic.out", 8, 4), 0);
    }
    EXPECT_TRUE(entries_of(dir_).empty());
}

// A raw image shorter than its size: no picture, no temporary file.
TEST_F(PictureWriters, ShortRawImageLeavesNoFile)
{
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        FILE *raw = gradient_raw_file(8, 4);
        const std::string name = path("short.out");
        EXPECT_NE(write_picture_file(type, name.c_str(), raw, 8, 5), 0);
        std::fclose(raw);
        // GoogleTest evaluates the streamed part when the check has failed, so front() is not
        // called on an empty list.
        EXPECT_TRUE(entries_of(dir_).empty()) << entries_of(dir_).front();
    }
}

TEST_F(PictureWriters, OtherTypesAreRefused)
{
    for (int type : {-1, 9, 10}) EXPECT_NE(write(type, "t.out", 8, 4), 0);
    FILE *raw = gradient_raw_file(8, 4);
    EXPECT_NE(WriteBitmap(path("t.jpg").c_str(), raw, 8, 4, PICTURE_JPEG), 0);
    std::fclose(raw);
    EXPECT_TRUE(entries_of(dir_).empty());
}

// Pictures whose size fields cannot hold them are refused before any file
// is made (the raw image is never read, so an empty one serves).
TEST_F(PictureWriters, PicturesBeyondTheSizeFieldsAreRefused)
{
    // 40000 * 35800 * 3 is 4296000000, just above the 4294967295 that a 32-bit field can hold. For
    // 70000 x 70000 even the pixel count passes the range of a 32-bit int, so the sizes need wider
    // arithmetic.
    struct Case {
        int type, w, h;
        bool fits;
    } cases[] = {
        {PICTURE_BMP, 40000, 35800, false},  // 4.296e9 bytes of pixels
        {PICTURE_BMP, 30000, 30000, true},
        {PICTURE_TIFF, 65535, 21000, true},
        {PICTURE_TIFF, 65536, 10, false},
        {PICTURE_TIFF, 40000, 40000, false},
        {PICTURE_TGA, 70000, 10, false},
        {PICTURE_SGI, 10, 70000, false},
        {PICTURE_PPM, 70000, 70000, true},
        {PICTURE_JPEG, 65501, 10, false},
        {PICTURE_BMP, 0, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.w);
        EXPECT_EQ(picture_size_fits(c.type, c.w, c.h), c.fits);
        if (!c.fits) {
            FILE *raw = std::tmpfile();
            EXPECT_NE(write_picture_file(c.type, path("big.out").c_str(), raw, c.w, c.h), 0);
            std::fclose(raw);
        }
    }
    EXPECT_TRUE(entries_of(dir_).empty());
}

// A write that fails part-way (a file-size limit, as a full disk): every
// type says so with the reason, and the picture that stood there stays,
// with no temporary file beside it.
TEST_F(PictureWriters, AFailedWriteIsToldAndKeepsThePreviousPicture)
{
    const std::string target = path("kept.out");
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        std::ofstream(target, std::ios::binary) << "previous picture\n";
        FILE *raw = gradient_raw_file(64, 64);
        int console[2];
        ASSERT_EQ(pipe(console), 0);
        // Text still in stdio buffers would be copied by fork and written a second time when the
        // child flushes its own.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(console[1], 1);
            dup2(console[1], 2);
            // Without this the signal sent on passing the limit would kill the child; ignored, the
            // write fails with EFBIG, whose text is the expected "File too large". The limit is
            // for files, so the messages still pass through the pipe.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit lim{256, 256};
            setrlimit(RLIMIT_FSIZE, &lim);
            const int r = write_picture_file(type, target.c_str(), raw, 64, 64);
            std::fflush(nullptr);
            // _exit leaves the child without running the GoogleTest code or the destructors it
            // inherited. Status 0 means that the writer reported a failure.
            _exit(r != 0 ? 0 : 1);
        }
        // The parent's copy of the write end has to go, or the read loop would wait for ever for
        // the end of the pipe. Reading before waitpid keeps the child from blocking on a full
        // pipe.
        close(console[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = read(console[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        close(console[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        std::fclose(raw);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "reported as written\n" << out;
        EXPECT_NE(out.find("The file (" + target + ") was not written: File too large"), std::string::npos) << out;
        EXPECT_EQ(slurp(target), "previous picture\n");
        EXPECT_EQ(entries_of(dir_), std::vector<std::string>{"kept.out"});
    }
}

TEST_F(PictureWriters, ExistingPictureIsReplacedWhole)
{
    ASSERT_EQ(write(PICTURE_PPM, "same.ppm", 40, 30), 0);
    ASSERT_EQ(write(PICTURE_PPM, "same.ppm", 4, 3), 0);
    // The second picture is smaller: 11 bytes of header and 4 * 3 * 3 = 36 of pixels. Bytes left
    // from the 40 x 30 picture would show in the size.
    EXPECT_EQ(slurp(path("same.ppm")).size(), 11u + 36);
    EXPECT_EQ(entries_of(dir_).size(), 1u);
}

}  // namespace
