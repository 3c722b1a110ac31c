// Writing a file so that it appears whole or not at all, through the one
// writer every program uses (fortran_io::OutputFile): a name that is a
// folder, a named pipe, a device or a file the run reads is refused before
// anything is made; a link is written through to the file it names; the text
// goes to a temporary file beside that file (mkstemp) and is renamed onto it
// only when every write, the flush and the close succeeded.
#pragma once

#include <cstdio>
#include <string>

#include "output_file.h"

class SafeFileWriter {
public:
    // Checks the name and creates the temporary file; ok() tells whether it
    // could.
    explicit SafeFileWriter(const char *path);
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool ok() const { return file_.ok(); }
    FILE *stream() { return file_.stream(); }
    // Formatted output with a fixed format; a failed write marks the file.
    void out(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    // Copies text as it stands (never as a format).
    void put(const char *text);
    // Flushes, closes and renames the file onto the target. 0 written; -1
    // not written, with a console line: the refusal of the name, or "The
    // file (PATH) was not written: REASON". The temporary file is removed
    // when commit() was not reached or failed.
    int commit();

private:
    std::string path_;
    fortran_io::OutputFile file_;
};
