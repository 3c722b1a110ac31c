// Lines of a file read in blocks: the line ends are searched in memory
// rather than with a library call per character. Shared by the readers whose
// lines are on the path of every file open (the CIF reader, the space-group
// table).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string>

// A line ends at LF, at CR, or at CR followed by LF (one line end). A NUL byte
// is an ordinary character. A read error ends the lines as the end of the
// file does. The block is the caller's: `size` bytes at `block`, kept for the
// reader's life and used by one reader at a time.
class BlockLineReader {
public:
    // The lines of the open descriptor `fd` from byte `start` on, read with
    // pread: the descriptor's own file position is neither used nor moved.
    BlockLineReader(int fd, off_t start, char *block, int size);
    // The lines of `stream` from its position on, read with fread.
    BlockLineReader(FILE *stream, char *block, int size);

    // The next line without its end: at most `limit` characters into buf
    // (room for limit + 1), NUL-terminated; the rest of a longer line is
    // dropped and *cut (when given) says so. Returns the number of
    // characters kept, or -1 (buf emptied) when the file has no line left.
    int next(char *buf, int limit, bool *cut = nullptr);

    // The next line without its end, whole, into `out`: its length, or -1
    // (out emptied) when the file has no line left.
    int next(std::string &out);

    // The next line into buf of capacity cap >= 1 as get_line gives it: at
    // most cap - 1 characters, the line end among them as one '\n' when there
    // is room. At the end of the file buf is emptied.
    void get(char *buf, int cap);

    // Skips one line; false when the file had no line left.
    bool skip();

    // True once a line has run into the end of the file (the last line had
    // no line end, or no line was left).
    bool at_end() const { return at_end_; }

    // Byte offset of the next line, counted in the file for a descriptor and
    // from the first byte read for a stream.
    off_t offset() const { return base_ + at_; }

    // Back to the start: the stream is rewound, a descriptor reader starts
    // again at its first byte.
    void rewind();

private:
    // One line: its first `limit` characters copied to buf when buf is not
    // null (no NUL stored). Returns the length of the text kept, -1 when no
    // line was left; *ended tells whether a line end (rather than the end
    // of the file) closed it.
    int line(char *buf, int limit, bool &dropped, bool &ended);
    // One line, handed to take(from, count) piece by piece as the blocks
    // hold it. 0, or -1 when no line was left; `ended` as for line().
    template <class Take>
    int scan(Take take, bool &ended);
    int peek();
    bool fill();

    FILE *stream_ = nullptr;  // null: read the descriptor
    int fd_ = -1;
    off_t start_ = 0, base_ = 0;  // first byte; offset of the block in the file
    char *block_;
    int size_;
    int at_ = 0, len_ = 0;
    bool eof_ = false;
    bool has_cr_ = false;  // whether the block holds a CR (else only LF ends lines)
    bool at_end_ = false;
};

// The line functions are inline: they run once per line on the path of every
// file open, and each caller's constant limits and null buffer fold into them.

inline int BlockLineReader::next(char *buf, int limit, bool *cut)
{
    bool dropped = false, ended = false;
    const int len = line(buf, limit, dropped, ended);
    if (len < 0) buf[0] = '\0';
    else buf[len] = '\0';
    if (cut) *cut = dropped;
    return len;
}

inline void BlockLineReader::get(char *buf, int cap)
{
    const int keep = cap - 1;
    bool dropped = false, ended = false;
    int len = line(buf, keep, dropped, ended);
    if (len < 0) len = 0;
    else if (ended && len < keep) buf[len++] = '\n';
    buf[len] = '\0';
}

inline bool BlockLineReader::skip()
{
    bool dropped = false, ended = false;
    return line(nullptr, 0, dropped, ended) >= 0;
}

inline int BlockLineReader::next(std::string &out)
{
    out.clear();
    bool ended = false;
    const int got = scan([&out](const char *from, int count) { out.append(from, static_cast<size_t>(count)); }, ended);
    return got < 0 ? -1 : static_cast<int>(out.size());
}

inline int BlockLineReader::line(char *buf, int limit, bool &dropped, bool &ended)
{
    int len = 0;
    const int got = scan(
        [&](const char *from, int span) {
            if (!buf) return;
            const int room = limit - len;
            const int take = span < room ? span : room;
            std::memcpy(buf + len, from, static_cast<size_t>(take));
            len += take;
            if (span > take) dropped = true;
        },
        ended);
    return got < 0 ? -1 : len;
}

template <class Take>
inline int BlockLineReader::scan(Take take, bool &ended)
{
    if (at_ == len_ && !fill()) {
        at_end_ = true;
        return -1;
    }
    for (;;) {
        const char *from = block_ + at_;
        const char *end = block_ + len_;
        const char *stop = static_cast<const char *>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
        if (has_cr_) {
            const char *cr =
                static_cast<const char *>(std::memchr(from, '\r', static_cast<size_t>((stop ? stop : end) - from)));
            if (cr) stop = cr;
        }
        const int span = static_cast<int>((stop ? stop : end) - from);
        take(from, span);
        at_ += span;
        if (stop) {
            ++at_;
            if (*stop == '\r' && peek() == '\n') ++at_;
            ended = true;
            return 0;
        }
        if (!fill()) {
            at_end_ = true;
            return 0;
        }
    }
}

inline int BlockLineReader::peek()
{
    if (at_ == len_ && !fill()) return EOF;
    return static_cast<unsigned char>(block_[at_]);
}
