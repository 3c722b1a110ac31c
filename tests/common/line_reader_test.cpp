// The shared line reader at a read error: a stream whose reads fail (a
// folder, an I/O error) ends its lines as the end of the file does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "line_reader.h"

namespace {

// A stream that gives `text` and then fails every read with EIO, counting
// the reads asked of it.
struct FailingSource {
    std::string text;
    std::size_t at = 0;
    int reads = 0;
};

ssize_t failing_read(void *cookie, char *buf, size_t size)
{
    auto *s = static_cast<FailingSource *>(cookie);
    ++s->reads;
    if (s->at < s->text.size()) {
        const std::size_t n = std::min(size, s->text.size() - s->at);
        std::memcpy(buf, s->text.data() + s->at, n);
        s->at += n;
        return static_cast<ssize_t>(n);
    }
    errno = EIO;
    return -1;
}

FILE *failing_stream(FailingSource &s)
{
    cookie_io_functions_t io{};
    io.read = failing_read;
    return fopencookie(&s, "r", io);
}

// The lines get_next_line gives until it reports the end, at most `limit`.
std::vector<std::string> next_lines(FILE *f, int cap, int limit = 100)
{
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<std::size_t>(cap));
    while (static_cast<int>(out.size()) < limit && get_next_line(buf.data(), cap, f)) out.emplace_back(buf.data());
    return out;
}

TEST(LineReaderReadError, EndsTheLinesWhereTheReadFailed)
{
    const struct {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one\ntwo\n", {"one\n", "two\n"}},
        {"one\r\ntw", {"one\n", "tw"}},  // the failed read cuts the last line
        {"one\r", {"one\n"}},            // the look past a CR meets the error
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        FailingSource src{c.text};
        FILE *f = failing_stream(src);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(next_lines(f, 80), c.lines);
        EXPECT_TRUE(lines_ended(f));
        EXPECT_TRUE(std::ferror(f));
        // Once the error is met nothing more is read: every later line is
        // empty and costs no read.
        const int reads = src.reads;
        char buf[16] = "x";
        for (int k = 0; k < 5; ++k) EXPECT_STREQ(get_line(buf, sizeof buf, f), "");
        EXPECT_FALSE(get_next_line(buf, sizeof buf, f));
        EXPECT_EQ(src.reads, reads);
        std::fclose(f);
    }
}

// The whole lines that the string reader gives until it reports the end.
std::vector<std::string> whole_lines(FILE *f, int limit = 100)
{
    std::vector<std::string> out;
    std::string line = "x";
    while (static_cast<int>(out.size()) < limit && get_next_line(line, f)) out.push_back(line);
    EXPECT_EQ(line, "");  // emptied at the end
    return out;
}

FILE *stream_of(const std::string &text)
{
    FILE *f = std::tmpfile();
    if (f == nullptr) return nullptr;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Lines of any length, with the ends of get_line: LF, CR, CR LF, a last line
// without an end, empty lines.
TEST(LineReaderWholeLines, EveryLengthAndEveryLineEnd)
{
    const std::string l300(300, 'a'), l70k(70000, 'b');
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"one\r\r\ntwo", {"one", "", "two"}},
        {"\n\nx\n\n", {"", "", "x", ""}},
        {l300 + "\n" + l70k + "\r\n1 2 3", {l300, l70k, "1 2 3"}},
        {"x" + l300, {"x" + l300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        FILE *f = stream_of(c.text);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(whole_lines(f), c.lines);
        EXPECT_TRUE(lines_ended(f));
        std::fclose(f);
    }
}

// After a whole line the stream stands at the next line, where the buffer
// reader goes on.
TEST(LineReaderWholeLines, LeavesTheStreamAtTheNextLine)
{
    FILE *f = stream_of(std::string(400, 'z') + "\r\nnext\n");
    ASSERT_NE(f, nullptr);
    std::string line;
    ASSERT_TRUE(get_next_line(line, f));
    EXPECT_EQ(line.size(), 400u);
    EXPECT_EQ(std::ftell(f), 402);
    char buf[16];
    EXPECT_STREQ(get_line(buf, sizeof buf, f), "next\n");
    std::fclose(f);
}

TEST(LineReaderWholeLines, EndWhereTheReadFailed)
{
    const struct {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {{"", {}}, {"one\ntwo\n", {"one", "two"}}, {"one\r\ntw", {"one", "tw"}}, {"one\r", {"one"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        FailingSource src{c.text};
        FILE *f = failing_stream(src);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(whole_lines(f), c.lines);
        EXPECT_TRUE(std::ferror(f));
        const int reads = src.reads;
        std::string line;
        EXPECT_FALSE(get_next_line(line, f));
        EXPECT_EQ(src.reads, reads);
        std::fclose(f);
    }
}

TEST(LineReaderReadError, AnOrdinaryFileEndsAsBefore)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb", f);
    std::rewind(f);
    EXPECT_FALSE(lines_ended(f));
    EXPECT_EQ(next_lines(f, 80), (std::vector<std::string>{"a\n", "b"}));
    EXPECT_TRUE(lines_ended(f));
    EXPECT_FALSE(std::ferror(f));
    std::fclose(f);
}

// A folder opens as a stream on Linux; each read of it fails with EISDIR.
// A loop over its lines ends after its first line.
TEST(LineReaderReadError, AFolderHasNoLines)
{
    const std::string dir = testing::TempDir() + "line_reader_test_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    FILE *f = std::fopen(dir.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[80];
    int lines = 0;
    while (!lines_ended(f) && lines < 1000) {
        get_line(buf, sizeof buf, f);
        ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(next_lines(f, 80).empty());
    std::fclose(f);
    rmdir(dir.c_str());
}

}  // namespace
