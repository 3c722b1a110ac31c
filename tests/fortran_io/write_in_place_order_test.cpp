// The order of the calls that a write in place makes on the file it writes.
// This program defines stand-ins for the system's calls, which the output
// file code linked into it calls before the C library's: the rename onto the
// watched file is answered as a folder with the sticky bit answers another
// user's rename (EPERM), so the file is written in place, and the reservation
// of room as a file system without it answers (a ramfs, NFS version 3:
// EOPNOTSUPP). Every other call is the system's own; each call on the
// watched file is noted, and its sync may be made to fail, which tmpfs and
// ramfs never do.
#include "output_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "file_contents.h"

namespace {

struct Call {
    std::string what;  // "pwrite", "fsync", "fallocate" or "ftruncate"
    off_t at = 0;      // the offset written or reserved from, the length truncated to
    off_t length = 0;  // the bytes written or reserved
};

std::string watched;      // the file whose calls are noted; empty: none
std::vector<Call> calls;  // on the watched file, in order
int sync_error = 0;       // the error its fsync answers; 0: the system's answer

bool is_watched(int fd)
{
    if (watched.empty())
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n < 0)
        return false;
    path[n] = '\0';
    return watched == path;
}

template <typename F>
F system_call(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
using Fallocate = int (*)(int, int, off_t, off_t);
using Ftruncate = int (*)(int, off_t);

ssize_t noted_pwrite(Pwrite real, int fd, const void* buf, size_t n, off_t at)
{
    const ssize_t w = real(fd, buf, n, at);
    if (w > 0 && is_watched(fd))
        calls.push_back({"pwrite", at, static_cast<off_t>(w)});
    return w;
}

int noted_fallocate(Fallocate real, int fd, int mode, off_t at, off_t length)
{
    if (!is_watched(fd))
        return real(fd, mode, at, length);
    calls.push_back({"fallocate", at, length});
    errno = EOPNOTSUPP;
    return -1;
}

int noted_ftruncate(Ftruncate real, int fd, off_t length)
{
    if (is_watched(fd))
        calls.push_back({"ftruncate", length, 0});
    return real(fd, length);
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to)
{
    static const auto real = system_call<int (*)(const char*, const char*)>("rename");
    if (!watched.empty() && watched == to) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    static const auto real = system_call<Pwrite>("pwrite");
    return noted_pwrite(real, fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    static const auto real = system_call<Pwrite>("pwrite64");
    return noted_pwrite(real, fd, buf, n, at);
}

int fallocate(int fd, int mode, off_t at, off_t length)
{
    static const auto real = system_call<Fallocate>("fallocate");
    return noted_fallocate(real, fd, mode, at, length);
}

int fallocate64(int fd, int mode, off64_t at, off64_t length)
{
    static const auto real = system_call<Fallocate>("fallocate64");
    return noted_fallocate(real, fd, mode, at, length);
}

int ftruncate(int fd, off_t length)
{
    static const auto real = system_call<Ftruncate>("ftruncate");
    return noted_ftruncate(real, fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static const auto real = system_call<Ftruncate>("ftruncate64");
    return noted_ftruncate(real, fd, length);
}

int fsync(int fd)
{
    static const auto real = system_call<int (*)(int)>("fsync");
    if (is_watched(fd)) {
        calls.push_back({"fsync", 0, 0});
        if (sync_error != 0) {
            errno = sync_error;
            return -1;
        }
    }
    return real(fd);
}

}  // extern "C"

namespace {

// The faults in the order of `noted` for a write in place over a file of
// `old_size` bytes, each a line: every byte past the old end is written and
// synced before the first old byte is written over.
std::string order_faults(const std::vector<Call>& noted, off_t old_size)
{
    std::string faults;
    bool synced = false, tail = false;
    for (const Call& c : noted) {
        if (c.what == "fsync") {
            synced = true;
        } else if (c.what == "pwrite" && c.at >= old_size) {
            tail = true;
            if (synced)
                faults += "a write past the old end at " + std::to_string(c.at) + " after the sync; ";
        } else if (c.what == "pwrite" && !synced) {
            faults += "the old bytes at " + std::to_string(c.at) + " written over before the tail was synced; ";
        }
    }
    if (!tail)
        faults += "nothing was written past the old end; ";
    return faults;
}

std::string told(const std::vector<Call>& noted)
{
    std::string text;
    for (const Call& c : noted)
        text += c.what + "(" + std::to_string(c.at) + ", " + std::to_string(c.length) + ") ";
    return text;
}

}  // namespace

// A write in place where no room can be reserved writes the part of the new
// content past the old end first and syncs it (such a file system may tell a
// full disk only then) before any old byte is written over. When that sync
// fails, the file keeps its old content and length and the whole content is
// kept in the temporary file, which the reason names.
TEST(WriteInPlace, SyncsTheNewTailBeforeItOverwritesTheHead)
{
    char tmpl[] = "/tmp/write_in_place_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real_dir[PATH_MAX];
    ASSERT_NE(realpath(tmpl, real_dir), nullptr);
    const std::string dir = real_dir;
    const struct {
        const char* label;
        int sync_error;
    } cases[] = {
        {"the sync succeeds", 0},
        {"the sync fails", EIO},
    };
    const off_t old_size = 6 * 4096 + 517;
    const std::string before = numbers_text(static_cast<size_t>(old_size), 1);
    const std::string after = numbers_text(70000, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir + "/grid.ked";
        std::ofstream(path, std::ios::binary) << before;
        calls.clear();
        sync_error = c.sync_error;
        watched = path;
        bool written = false;
        std::string reason, kept;
        {
            fortran_io::OutputFile out(path);
            out.put(after);
            written = out.commit();
            reason = out.reason();
            kept = out.kept();
        }
        watched.clear();
        const std::vector<Call> noted = calls;
        ASSERT_FALSE(noted.empty()) << "the file was not written in place";
        EXPECT_EQ(noted.front().what, "fallocate") << told(noted);
        EXPECT_EQ(order_faults(noted, old_size), "") << told(noted);
        if (c.sync_error == 0) {
            EXPECT_TRUE(written) << reason;
            EXPECT_TRUE(bytes_in(path) == after) << "the file does not hold the new content";
            EXPECT_EQ(names_in(dir), std::vector<std::string>{"grid.ked"});
        } else {
            EXPECT_FALSE(written);
            EXPECT_TRUE(bytes_in(path) == before) << "the file does not hold its old content";
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(reason, std::string(std::strerror(EIO)) + "; the content is kept in " + kept);
            EXPECT_TRUE(bytes_in(kept) == after) << "the kept copy does not hold the new content";
            std::filesystem::remove(kept);
        }
    }
    std::filesystem::remove_all(dir);
}
