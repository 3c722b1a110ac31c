// Whole-or-nothing file writing for the exports and the picture writers.
#include "file_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

void report_not_written_file(const char *path, int err)
{
    std::printf("The file (%s) was not written: %s\n", path, std::strerror(err));
}

SafeFileWriter::SafeFileWriter(const char *path) : path_(path), tmp_(std::string(path) + ".XXXXXX")
{
    std::vector<char> name(tmp_.begin(), tmp_.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        ok_ = false;
        err_ = errno;
        tmp_.clear();
        return;
    }
    tmp_ = name.data();
    // The new file gets the mode of the one it replaces, or the usual mode of
    // a new file.
    struct stat st;
    mode_t mode;
    if (stat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    f_ = fdopen(fd, "w");
    if (!f_) {
        ok_ = false;
        err_ = errno;
        close(fd);
    }
}

SafeFileWriter::~SafeFileWriter()
{
    if (f_) std::fclose(f_);
    if (!done_ && !tmp_.empty()) unlink(tmp_.c_str());
}

void SafeFileWriter::out(const char *fmt, ...)
{
    if (!ok_) return;
    va_list ap;
    va_start(ap, fmt);
    int r = std::vfprintf(f_, fmt, ap);
    va_end(ap);
    if (r < 0) {
        ok_ = false;
        err_ = errno ? errno : EIO;
    }
}

void SafeFileWriter::put(const char *text)
{
    if (!ok_) return;
    if (std::fputs(text, f_) == EOF) {
        ok_ = false;
        err_ = errno ? errno : EIO;
    }
}

int SafeFileWriter::commit()
{
    if (ok_ && (std::fflush(f_) != 0 || std::ferror(f_))) {
        ok_ = false;
        err_ = errno ? errno : EIO;
    }
    if (f_) {
        if (std::fclose(f_) != 0 && ok_) {
            ok_ = false;
            err_ = errno ? errno : EIO;
        }
        f_ = nullptr;
    }
    if (ok_ && std::rename(tmp_.c_str(), path_.c_str()) != 0) {
        ok_ = false;
        err_ = errno;
    }
    if (!ok_) {
        if (!tmp_.empty()) unlink(tmp_.c_str());
        done_ = true;
        report_not_written_file(path_.c_str(), err_ ? err_ : EIO);
        return -1;
    }
    done_ = true;
    return 0;
}
