#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

ssize_t sink_write(void* cookie, const char* buf, size_t size)
{
    auto* sink = static_cast<OutputFile::Sink*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(sink->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (sink->err == 0)
                sink->err = n < 0 ? errno : ENOSPC;
            // stdio counts a short count as a failed write.
            return 0;
        }
        done += static_cast<size_t>(n);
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

// The mkstemp template of the temporary file beside `target`: its name with
// ".XXXXXX" after it, the name cut short where the whole would pass the
// longest name the folder takes (a valid name of 250 characters is written
// all the same).
std::vector<char> temporary_name(const std::string& target)
{
    const std::string suffix = ".XXXXXX";
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const size_t room = static_cast<size_t>(longest > 0 ? longest : NAME_MAX);
    if (base.size() + suffix.size() > room && room > suffix.size())
        base.resize(room - suffix.size());
    const std::string name = (slash == std::string::npos ? std::string() : folder) + base + suffix;
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    return text;
}

}  // namespace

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
    std::vector<char> name = temporary_name(target_);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(errno);
        return;
    }
    temp_ = name.data();
    sink_ = new Sink;
    sink_->fd = fd;
    if (::fchmod(fd, mode_for(target_)) != 0) {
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
        if (std::rename(temp_.c_str(), target_.c_str()) == 0)
            temp_.clear();
        else
            fail(errno);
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
    return err != 0 ? std::strerror(err) : std::string();
}

std::string OutputFile::failure(const std::string& lead) const
{
    return refused() ? refusal_ : lead + reason();
}

}  // namespace fortran_io
