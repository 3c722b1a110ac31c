// Lines of a file read in blocks.
#include "block_line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

BlockLineReader::BlockLineReader(int fd, off_t start, char *block, int size)
    : fd_(fd), start_(start), base_(start), block_(block), size_(size)
{
}

BlockLineReader::BlockLineReader(FILE *stream, char *block, int size)
    : stream_(stream), block_(block), size_(size)
{
}

void BlockLineReader::rewind()
{
    if (stream_) std::rewind(stream_);
    base_ = start_;
    at_ = len_ = 0;
    eof_ = has_cr_ = at_end_ = false;
}

bool BlockLineReader::fill()
{
    // Steps past the block just used before len_ is cleared, so that offset() stays right even
    // when nothing more is read.
    base_ += len_;
    at_ = len_ = 0;
    // The end is remembered: no further read is tried until rewind().
    if (eof_) return false;
    ssize_t got;
    if (stream_) {
        got = static_cast<ssize_t>(std::fread(block_, 1, static_cast<size_t>(size_), stream_));
    } else {
        do {
            got = pread(fd_, block_, static_cast<size_t>(size_), base_);
        } while (got < 0 && errno == EINTR);
    }
    // A short read is not the end; only 0 or an error is.
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    len_ = static_cast<int>(got);
    // Lets scan() skip the CR search in blocks without one.
    has_cr_ = std::memchr(block_, '\r', static_cast<size_t>(len_)) != nullptr;
    return true;
}
