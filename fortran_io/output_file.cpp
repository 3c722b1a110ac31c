#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output_check.h"

namespace fortran_io {

// The descriptor under the stream, which keeps the error number of the first
// write that failed (stdio keeps only that one failed).
struct OutputFile::Sink {
    int fd = -1;
    int err = 0;
};

namespace {

// Writes all the bytes; false, with the error number, when a write failed
// (a write that wrote nothing counts as a full disk).
bool write_all(int fd, const char* data, size_t size, int& err)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

ssize_t sink_write(void* cookie, const char* buf, size_t size)
{
    auto* sink = static_cast<OutputFile::Sink*>(cookie);
    int err = 0;
    if (!write_all(sink->fd, buf, size, err)) {
        if (sink->err == 0)
            sink->err = err;
        // stdio counts a short count as a failed write.
        return 0;
    }
    return static_cast<ssize_t>(size);
}

int sink_seek(void* cookie, off64_t* offset, int whence)
{
    auto* sink = static_cast<OutputFile::Sink*>(cookie);
    const off_t at = ::lseek(sink->fd, static_cast<off_t>(*offset), whence);
    if (at < 0)
        return -1;
    *offset = at;
    return 0;
}

int sink_close(void*) { return 0; }  // the descriptor is closed by commit()

// The mode the written file gets: that of the regular file it replaces, or
// the usual mode of a new file.
mode_t mode_for(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The last component of `path`.
std::string base_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest name the folder of `target` takes, or 0 where that cannot be
// asked (a missing folder).
size_t longest_name(const std::string& target)
{
    const long longest = ::pathconf(folder_of(target).c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t>(longest) : 0;
}

// The mkstemp template of the temporary file beside `target`: its name with
// ".XXXXXX" after it, the name cut short where the whole would pass the
// longest name the folder takes (a valid name of 250 characters is written
// all the same).
std::vector<char> temporary_name(const std::string& target)
{
    const std::string suffix = ".XXXXXX";
    std::string base = base_of(target);
    const size_t longest = longest_name(target);
    const size_t room = longest > 0 ? longest : NAME_MAX;
    if (base.size() + suffix.size() > room && room > suffix.size())
        base.resize(room - suffix.size());
    const std::string folder = target.find('/') == std::string::npos ? std::string() : folder_of(target);
    const std::string name = folder + base + suffix;
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    return text;
}

// The name of `target` in the system's folder of temporary files (TMPDIR,
// else /tmp), for a temporary file made there.
std::string in_temporary_folder(const std::string& target)
{
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : P_tmpdir;
    return folder + (folder.back() == '/' ? "" : "/") + base_of(target);
}

// True when `error`, that of the rename onto `target` or of making a file
// beside it, says that it is not permitted (another user's file in a folder
// with the sticky bit, a folder where this user may make no file), and the
// file itself is there and may be written.
bool may_write_in_place(int error, const std::string& target)
{
    struct stat st {};
    return (error == EPERM || error == EACCES) && ::stat(target.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
}

// Copies the bytes [from, to) of `in` to the same place in `out`; 0 when
// done, else the error number (EIO where `in` ends before `to`).
int copy_range(int in, int out, off_t from, off_t to, std::vector<char>& buf)
{
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(buf.size())));
        const ssize_t n = ::pread(in, buf.data(), want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;  // the content is shorter than it was
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buf.data() + done, static_cast<size_t>(n - done), from + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            done += w;
        }
        from += n;
    }
    return 0;
}

// Copies the complete file `from` over the content of `to`, which keeps its
// owner and mode; 0 when done, else the error number of the call that
// failed. The room for the whole content is had before the first old byte
// is written over: where the file system reserves room, it is reserved for
// the whole length at once; where it cannot (a ramfs, NFS version 3, many
// FUSE file systems) the part of the content past the old end, which
// overwrites nothing, is written first and synced (such file systems may
// tell a full disk only then), and the rest after it. Where the room cannot
// be had (a full disk, a file-size limit) the file is left with its old
// content and length. When done, the file holds as many bytes as the
// content. Not blocking: a named pipe put at the name since the check is
// not waited on (its space cannot be reserved, so nothing is written to it).
int write_in_place(const std::string& from, const std::string& to, bool sync)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat content {};
    if (::fstat(in, &content) != 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    const off_t size = content.st_size;
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    int err = out < 0 ? errno : 0;
    struct stat old {};
    if (err == 0 && ::fstat(out, &old) != 0)
        err = errno;
    std::vector<char> buf(1 << 16);
    // The bytes from the start that are copied once the room is had.
    off_t head = size;
    if (err == 0 && size > 0) {
        // The system call itself: the C library's stand-in for a file system
        // without it reads each block back, which a file open for writing
        // only refuses.
        do
            err = ::fallocate(out, 0, 0, size) == 0 ? 0 : errno;
        while (err == EINTR);
        if (err == EOPNOTSUPP && S_ISREG(old.st_mode)) {
            err = 0;
            if (old.st_size < size) {
                err = copy_range(in, out, old.st_size, size, buf);
                if (err == 0 && ::fsync(out) != 0)
                    err = errno;
                head = old.st_size;
            }
        }
        // A reservation or a tail that failed part-way may have made the
        // file longer.
        if (err != 0 && old.st_size < size && S_ISREG(old.st_mode))
            (void)::ftruncate(out, old.st_size);
    }
    if (err == 0)
        err = copy_range(in, out, 0, head, buf);
    if (err == 0 && ::ftruncate(out, size) != 0)
        err = errno;
    if (err == 0 && sync && ::fsync(out) != 0)
        err = errno;
    struct stat done {};
    if (err == 0 && ::fstat(out, &done) != 0)
        err = errno;
    if (err == 0 && done.st_size != size)
        err = EIO;  // the file does not hold the whole content
    if (out >= 0 && ::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    return err;
}

}  // namespace

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

OutputFile::OutputFile(const std::string& out, bool sync) : sync_(sync)
{
    refusal_ = output_refusal(out);
    if (!refusal_.empty())
        return;
    if (out.empty()) {
        fail(ENOENT);  // as the system answers an empty name
        return;
    }
    target_ = output_target(out);
    if (target_.empty()) {
        fail(ELOOP);
        return;
    }
    // A name longer than its folder takes is refused before anything is
    // made: the temporary file, its name cut short to fit, would be made and
    // then kept, since no rename can put it at the name.
    const size_t longest = longest_name(target_);
    if (longest > 0 && base_of(target_).size() > longest) {
        fail(ENAMETOOLONG);
        return;
    }
    std::vector<char> name = temporary_name(target_);
    int fd = ::mkstemp(name.data());
    const int err = fd < 0 ? errno : 0;
    if (fd < 0 && may_write_in_place(err, target_)) {
        // No file can be made beside it, and the file may be written: the
        // content is made whole in the system's folder of temporary files
        // and written into the file in place by commit().
        name = temporary_name(in_temporary_folder(target_));
        fd = ::mkstemp(name.data());
        beside_ = false;
    }
    if (fd < 0) {
        fail(err);
        return;
    }
    temp_ = name.data();
    sink_ = new Sink;
    sink_->fd = fd;
    // Beside the target the temporary file takes the mode the written file
    // gets (the rename gives it that file's place). In the system's folder
    // it is only a copy, which may be kept there, away from the folder that
    // guards the target: it stays the user's own (mkstemp's 0600).
    if (beside_ && ::fchmod(fd, mode_for(target_)) != 0) {
        fail(errno);
        return;
    }
    const cookie_io_functions_t io = {nullptr, sink_write, sink_seek, sink_close};
    f_ = ::fopencookie(sink_, "w", io);
    if (f_ == nullptr) {
        fail(errno ? errno : ENOMEM);
        return;
    }
    std::setvbuf(f_, nullptr, _IOFBF, 1 << 16);
}

OutputFile::~OutputFile()
{
    if (f_ != nullptr)
        std::fclose(f_);
    if (sink_ != nullptr && sink_->fd >= 0)
        ::close(sink_->fd);
    if (!temp_.empty())
        ::unlink(temp_.c_str());
    delete sink_;
}

void OutputFile::fail(int err)
{
    if (err_ == 0)
        err_ = err != 0 ? err : EIO;
}

bool OutputFile::ok() const
{
    if (!refusal_.empty() || err_ != 0)
        return false;
    return f_ != nullptr ? !std::ferror(f_) : done_;
}

bool OutputFile::write(const void* data, std::size_t size)
{
    if (!ok())
        return false;
    if (size > 0 && std::fwrite(data, 1, size, f_) != size)
        fail(sink_->err ? sink_->err : errno);
    return ok();
}

bool OutputFile::commit()
{
    if (done_)
        return ok();
    done_ = true;
    if (f_ != nullptr) {
        if (std::fflush(f_) != 0 || std::ferror(f_))
            fail(sink_->err ? sink_->err : errno);
        std::fclose(f_);
        f_ = nullptr;
    }
    if (sink_ != nullptr && sink_->fd >= 0) {
        if (err_ == 0 && sync_ && ::fsync(sink_->fd) != 0)
            fail(errno);
        if (::close(sink_->fd) != 0)
            fail(errno);
        sink_->fd = -1;
    }
    if (err_ == 0 && refusal_.empty()) {
        if (beside_ && std::rename(temp_.c_str(), target_.c_str()) == 0) {
            temp_.clear();
        } else {
            // Where the rename is not permitted but the file may be written
            // (another user's file in a folder with the sticky bit), the
            // file is written in place. The content is whole in the
            // temporary file: when it cannot be put at the name, that file
            // is kept and the reason names it.
            const int err = beside_ ? errno : EACCES;
            const int why = may_write_in_place(err, target_) ? write_in_place(temp_, target_, sync_) : err;
            if (why != 0) {
                fail(why);
                if (::access(temp_.c_str(), F_OK) == 0) {
                    kept_ = temp_;
                    temp_.clear();
                }
            }
        }
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    return ok();
}

std::string OutputFile::reason() const
{
    if (!refusal_.empty())
        return refusal_;
    int err = err_;
    if (err == 0 && f_ != nullptr && std::ferror(f_))
        err = sink_->err != 0 ? sink_->err : EIO;
    if (err == 0)
        return std::string();
    std::string text = std::strerror(err);
    if (!kept_.empty())
        text += "; the content is kept in " + kept_;
    return text;
}

std::string OutputFile::failure(const std::string& lead) const
{
    return refused() ? refusal_ : lead + reason();
}

}  // namespace fortran_io
