// What every harness needs: the fuzz input as a file of its own (the readers
// take a path), written into a private folder that is removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Prints what broke and aborts, so that libFuzzer (and the replay run) keeps
// the input as a finding.
#define FUZZ_CHECK(cond)                                                                \
    do {                                                                                \
        if (!(cond)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

// The harness's private folder (created once; removed at exit).
inline const std::string &fuzz_folder()
{
    static const std::string dir = [] {
        char tmpl[] = "/tmp/suite_fuzz_XXXXXX";
        FUZZ_CHECK(mkdtemp(tmpl) != nullptr);
        static std::string kept = tmpl;
        std::atexit([] { std::system(("rm -rf '" + kept + "'").c_str()); });
        return std::string(tmpl);
    }();
    return dir;
}

// Writes the bytes to a new file of the folder (mkstemps, with the suffix the
// readers' extension tests expect) and returns its path.
inline std::string write_fuzz_file(const uint8_t *data, size_t size, const std::string &suffix)
{
    std::string path = fuzz_folder() + "/input_XXXXXX" + suffix;
    const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
    FUZZ_CHECK(fd >= 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    FUZZ_CHECK(::close(fd) == 0);
    return path;
}

// Writes the bytes to the named file of the folder (for inputs that other
// files name), replacing it. The old file is removed first: rewriting a
// file truncated in place makes ext4 flush it to the disk at close (its
// guard for programs that replace files without fsync), which under a busy
// disk cost the harnesses that rewrite the same file most of their time.
inline std::string write_named_fuzz_file(const std::string &name, const uint8_t *data, size_t size)
{
    const std::string path = fuzz_folder() + "/" + name;
    FUZZ_CHECK(std::remove(path.c_str()) == 0 || errno == ENOENT);
    FILE *f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(std::fclose(f) == 0);
    return path;
}
