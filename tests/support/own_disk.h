// A file system of a test's own, for the writes on a full disk: mounting it
// needs root.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Fills the file system of `folder` with a file of root's, then gives back
// all but `room` bytes of what it took.
inline bool fill_leaving(const std::string& folder, off_t room)
{
    const std::string filler = folder + "filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    off_t size = 0;
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()))
        size += static_cast<off_t>(block.size());
    const bool done = size > room && ftruncate(fd, size - room) == 0;
    close(fd);
    return done;
}

// A file system of the test's own, mounted in a folder of /tmp: `disk` holds
// `shared`, a folder with the sticky bit, and `closed`, one that only root
// may write; `tmp` is the TMPDIR that every user may write. The disk is
// detached when the test ends, however it ends.
struct OwnDisk {
    std::string dir, disk, tmp, shared, closed;
    bool mounted = false;

    // Empty when the folders stand and the disk is mounted, else the fault.
    std::string make(const char *prefix, const char *type, const char *options)
    {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr) return "no folder: " + std::string(std::strerror(errno));
        dir = tmpl;
        disk = dir + "/disk/";
        tmp = dir + "/tmp/";
        shared = disk + "shared/";
        closed = disk + "closed/";
        if (chmod(dir.c_str(), 0755) != 0 || mkdir(disk.c_str(), 0755) != 0 || mkdir(tmp.c_str(), 0755) != 0 ||
            chmod(tmp.c_str(), 01777) != 0)
            return "the folders of " + dir + ": " + std::strerror(errno);
        if (mount(type, disk.c_str(), type, 0, options) != 0)
            return "no disk of the test's own: " + std::string(std::strerror(errno));
        mounted = true;
        if (mkdir(shared.c_str(), 0755) != 0 || chmod(shared.c_str(), 01777) != 0 || mkdir(closed.c_str(), 0755) != 0)
            return "the folders on the disk: " + std::string(std::strerror(errno));
        return "";
    }
    // Empty when the disk was unmounted with nothing left open on it.
    std::string unmount()
    {
        if (!mounted) return "";
        mounted = false;
        return umount2(disk.c_str(), 0) == 0 ? "" : std::string(std::strerror(errno));
    }
    ~OwnDisk()
    {
        if (mounted) umount2(disk.c_str(), MNT_DETACH);
    }
};
