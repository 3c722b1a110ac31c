// The block line reader: the same lines wherever the block boundaries fall,
// from a stream and from a descriptor at an offset.
#include "block_line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "line_reader.h"

namespace {

// A temporary file holding `text`, positioned at its start.
struct TempFile {
    explicit TempFile(const std::string &text) : f(std::tmpfile())
    {
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        // Flushed because a reader on the descriptor bypasses the stream's buffer and would not
        // find bytes still held there.
        EXPECT_EQ(std::fflush(f), 0);
        std::rewind(f);
    }
    ~TempFile() { std::fclose(f); }
    int fd() const { return fileno(f); }
    FILE *f;
};

// What one call of next() should give: its return value, the text, the cut flag and the position
// reached.
struct Line {
    int kept;
    std::string text;
    bool cut;
    long offset;  // offset() after the line
    bool operator==(const Line &o) const
    {
        return kept == o.kept && text == o.text && cut == o.cut && offset == o.offset;
    }
};

// Lets a failed comparison print its lines readably; a NUL is shown as \0, since it would
// otherwise be invisible in the message.
std::ostream &operator<<(std::ostream &os, const Line &l)
{
    os << "{" << l.kept << " \"";
    for (char c : l.text) os << (c == '\0' ? std::string("\\0") : std::string(1, c));
    return os << "\" " << (l.cut ? "cut" : "whole") << " @" << l.offset << "}";
}

// Every line next() gives, up to the first -1 (as {-1, "", false, offset}).
std::vector<Line> next_lines(BlockLineReader &r, int limit)
{
    std::vector<Line> out;
    // Ends the loop after 100 calls, so a reader that never returns -1 fails the comparison
    // instead of hanging the test.
    for (int guard = 0; guard < 100; ++guard) {
        // The text may take limit characters and a terminator; the other 7 bytes are there to
        // reveal a write past the end. The filler Z must not be confused with the terminator.
        std::vector<char> buf(static_cast<std::size_t>(limit) + 8, 'Z');
        // Starts as true so that a reader which forgets to clear it on a whole line is noticed.
        bool cut = true;
        const int kept = r.next(buf.data(), limit, &cut);
        const std::size_t n = kept < 0 ? 0 : static_cast<std::size_t>(kept);
        // At the end of the file n is 0, so the buffer must then hold an empty terminated text.
        EXPECT_EQ(buf[n], '\0') << "text not terminated after " << kept;
        for (std::size_t i = n + 1; i < buf.size(); ++i)
            if (buf[i] != 'Z') {
                ADD_FAILURE() << "byte " << i << " written past a text of " << kept;
                break;
            }
        out.push_back({kept, std::string(buf.data(), n), kept < 0 ? false : cut, static_cast<long>(r.offset())});
        if (kept < 0) break;
    }
    return out;
}

// Compares every line, flag and offset with a table. Offsets count the bytes consumed, not those
// kept: with limit 4, "0123456789" and its line end move the offset to 11 although four characters
// are returned. In "a", CR, LF with blocks of 2, the LF opens the second block and must still
// belong to the first line, hence offset 3 and no empty line.
TEST(BlockLineReader, LinesWhereverTheBlocksEnd)
{
    const struct {
        const char *what;
        std::string text;
        int block, start, limit;
        std::vector<Line> want;
    } cases[] = {
        {"boundary inside a line", "ab\ncd\n", 4, 0, 79,
         {{2, "ab", false, 3}, {2, "cd", false, 6}, {-1, "", false, 6}}},
        {"boundary on the line end", "abc\ndef\n", 4, 0, 79,
         {{3, "abc", false, 4}, {3, "def", false, 8}, {-1, "", false, 8}}},
        {"line exactly one block long, no final line end", "abcd\nef", 4, 0, 79,
         {{4, "abcd", false, 5}, {2, "ef", false, 7}, {-1, "", false, 7}}},
        {"line and its end exactly one block", "abcd\nef\n", 5, 0, 79,
         {{4, "abcd", false, 5}, {2, "ef", false, 8}, {-1, "", false, 8}}},
        {"cut line over several blocks", "0123456789\nx\n", 3, 0, 4,
         {{4, "0123", true, 11}, {1, "x", false, 13}, {-1, "", false, 13}}},
        {"line exactly at the limit is whole", "0123\n45678", 4, 0, 4,
         {{4, "0123", false, 5}, {4, "4567", true, 10}, {-1, "", false, 10}}},
        {"empty file", "", 4, 0, 79, {{-1, "", false, 0}}},
        {"empty lines are lines", "\n\n", 1, 0, 79, {{0, "", false, 1}, {0, "", false, 2}, {-1, "", false, 2}}},
        {"CR LF split by the boundary, lone CR", "a\r\nb\rc\n", 2, 0, 79,
         {{1, "a", false, 3}, {1, "b", false, 5}, {1, "c", false, 7}, {-1, "", false, 7}}},
        {"CR only in a later block", "abcdefgh\r\nij\rk", 8, 0, 79,
         {{8, "abcdefgh", false, 10}, {2, "ij", false, 13}, {1, "k", false, 14}, {-1, "", false, 14}}},
        {"CR at the end of the file", "ab\r", 2, 0, 79, {{2, "ab", false, 3}, {-1, "", false, 3}}},
        {"NUL is an ordinary character", std::string("a\0b\nc", 5), 2, 0, 79,
         {{3, std::string("a\0b", 3), false, 4}, {1, "c", false, 5}, {-1, "", false, 5}}},
        {"from an offset inside a block", "skip\nab\ncd", 4, 5, 79,
         {{2, "ab", false, 8}, {2, "cd", false, 10}, {-1, "", false, 10}}},
        {"from an offset at the end", "ab\n", 4, 3, 79, {{-1, "", false, 3}}},
        {"from an offset past the end", "ab\n", 4, 9, 79, {{-1, "", false, 9}}},
    };
    for (const auto &c : cases) {
        TempFile file(c.text);
        std::vector<char> block(static_cast<std::size_t>(c.block));
        BlockLineReader at_fd(file.fd(), c.start, block.data(), c.block);
        EXPECT_EQ(next_lines(at_fd, c.limit), c.want) << c.what << " (descriptor)";
        if (c.start != 0) continue;
        // The stream gives the same lines; its offsets count from where it started.
        BlockLineReader at_stream(file.f, block.data(), c.block);
        // This reader starts at the first byte only if the descriptor reads above left the shared
        // file position alone.
        EXPECT_EQ(next_lines(at_stream, c.limit), c.want) << c.what << " (stream)";
    }
}

// The descriptor is read where asked, whatever its own file position.
TEST(BlockLineReader, DescriptorPositionIsNotUsed)
{
    TempFile file("one\ntwo\nthree\n");
    char block[4];
    // Position 6 lies inside "two", while the reader is told to start at 4, the first byte of that
    // line. A reader that used the file position would begin with "o".
    ASSERT_EQ(std::fseek(file.f, 6, SEEK_SET), 0);
    BlockLineReader r(file.fd(), 4, block, sizeof block);
    char line[16];
    // Skipping "two" and its line end moves the offset from 4 to 8.
    EXPECT_TRUE(r.skip());
    EXPECT_EQ(r.offset(), 8);
    EXPECT_EQ(r.next(line, 15), 5);
    EXPECT_STREQ(line, "three");
    EXPECT_FALSE(r.skip());
    // Rewinding starts again at the reader's first byte.
    r.rewind();
    EXPECT_EQ(r.next(line, 15), 3);
    EXPECT_STREQ(line, "two");
    // Still where fseek put it, after reading, skipping and rewinding.
    EXPECT_EQ(std::ftell(file.f), 6);
}

// Every call to get() leaves the buffer exactly as get_line leaves it, and
// the end of the file is met at the same line.
TEST(BlockLineReader, GetGivesWhatGetLineGives)
{
    // The text with NULs needs its explicit length of 7, or the string would end at the first NUL.
    const std::string texts[] = {
        "ab\nc\n", "ab\rc\r", "ab\r\nc\r\n", "ab\r\rc", "abcdefghij\nk", "", "\n", "\r", "\r\n",
        std::string("a\0b\r\n\0\n", 7), "xyz", "123456\r\n7890\n\n",
    };
    const int caps[] = {1, 2, 3, 5, 80};
    for (const std::string &text : texts) {
        for (int cap : caps) {
            std::vector<std::string> want;
            {
                TempFile file(text);
                // feof turns true only after a read has met the end, so even the empty text gives
                // one get_line call. The reader's at_end() must likewise be false before its first
                // get().
                while (!std::feof(file.f) && want.size() < 50) {
                    // Whole buffers are compared, filler included, so a byte written beyond what
                    // get_line writes counts as a difference.
                    std::string buf(static_cast<std::size_t>(cap) + 4, 'Z');
                    get_line(&buf[0], cap, file.f);
                    want.push_back(buf);
                }
            }
            // Sizes from 1 to 9 move the block boundaries across the texts; at size 1 a boundary
            // follows each byte, also between CR and LF.
            for (int size = 1; size <= 9; ++size) {
                TempFile file(text);
                std::vector<char> block(static_cast<std::size_t>(size));
                BlockLineReader r(file.f, block.data(), size);
                // The second pass shows that rewind() also resets the end-of-file state, since the
                // first pass normally stops at the end.
                for (int pass = 0; pass < 2; ++pass) {
                    std::vector<std::string> got;
                    while (!r.at_end() && got.size() < 50) {
                        std::string buf(static_cast<std::size_t>(cap) + 4, 'Z');
                        r.get(&buf[0], cap);
                        got.push_back(buf);
                    }
                    EXPECT_EQ(got, want) << "text " << testing::PrintToString(text) << " cap " << cap << " block "
                                         << size << " pass " << pass;
                    r.rewind();
                }
            }
        }
    }
}

}  // namespace
