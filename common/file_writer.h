// Writing a file so that it appears whole or not at all: the text goes to a
// temporary file beside the target (mkstemp) and is renamed over the target
// only when every write, the flush and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

class SafeFileWriter {
public:
    // Creates the temporary file beside `path`; ok() tells whether it could.
    explicit SafeFileWriter(const char *path);
    // Removes the temporary file when commit() was not reached or failed.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool ok() const { return ok_; }
    FILE *stream() { return f_; }
    // Formatted output with a fixed format; a failed write marks the file.
    void out(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    // Copies text as it stands (never as a format).
    void put(const char *text);
    // Flushes, closes and renames the file over the target. 0 written; -1
    // failed, with a console line that names the path and the reason.
    int commit();

private:
    std::string path_;
    std::string tmp_;
    FILE *f_ = nullptr;
    bool ok_ = true;
    int err_ = 0;
    bool done_ = false;
};

// Console line for a file that could not be written.
void report_not_written_file(const char *path, int err);
