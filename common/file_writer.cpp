// Whole-or-nothing file writing for the scene, the exports, the preferences
// and the picture writers.
#include "file_writer.h"

#include <cstdarg>

SafeFileWriter::SafeFileWriter(const char *path) : path_(path), file_(path_) {}

void SafeFileWriter::out(const char *fmt, ...)
{
    if (!file_.ok()) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(file_.stream(), fmt, ap);
    va_end(ap);
}

void SafeFileWriter::put(const char *text)
{
    if (file_.ok()) std::fputs(text, file_.stream());
}

int SafeFileWriter::commit()
{
    if (file_.commit()) return 0;
    std::printf("%s\n", file_.failure("The file (" + path_ + ") was not written: ").c_str());
    return -1;
}
