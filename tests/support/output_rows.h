// The rows of the output table (tests/file_kinds/output_kinds.py) for the
// writers that run inside a test program, such as the windows' Save, Export
// and picture export: what stands at the output name before the write (a
// link, a chain of links, a dangling link, a null-like and a full-like
// device, a named pipe with a reader and one without, a folder, an empty
// folder, a link to an installation file of another program), whether the
// write must go through, the line a refusal shows, and the faults of what
// stands there afterwards.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace output_rows {

inline std::string bytes_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What stands at a name, links not followed.
inline std::string kind_at(const std::string &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "named pipe";
    if (S_ISCHR(st.st_mode)) return "device";
    return "other";
}

inline std::string link_of(const std::string &path)
{
    char buf[4096];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, size_t(n));
}

const char *const kPrevious = "previous content\n";

// One case: the row's folder (a fresh one, "/"-terminated), the output
// name in it, and what the row keeps while the write runs (a pipe's reader).
struct Case {
    std::string dir, name;
    std::string path() const { return dir + name; }
    std::shared_ptr<std::thread> reader;
    std::shared_ptr<std::string> read_back = std::make_shared<std::string>();
    // PERO's folder as it was before the row named one of its own.
    bool pero_named = false, pero_was_set = false;
    std::string pero_before;
    void name_pero(const std::string &folder)
    {
        const char *pero = std::getenv("PERO");
        pero_was_set = pero != nullptr;
        pero_before = pero != nullptr ? pero : "";
        pero_named = true;
        setenv("PERO", folder.c_str(), 1);
    }
    void restore_pero()
    {
        if (!pero_named) return;
        if (pero_was_set)
            setenv("PERO", pero_before.c_str(), 1);
        else
            unsetenv("PERO");
        pero_named = false;
    }
    Case() = default;
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;
    // A reader still waiting (a check that stopped early) is let go.
    ~Case()
    {
        restore_pero();
        if (!reader) return;
        const int fd = open(path().c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        reader->detach();
    }
};

struct Row {
    const char *name;
    // Puts something at the name; false when the system does not permit it
    // (mknod), and the row is skipped.
    std::function<bool(Case &)> make;
    // nullptr: the write goes through (unless `refusal` is given); else what
    // the refusal calls the name ("a device", "a named pipe", "a folder").
    const char *refused_as;
    // What stands there afterwards: the faults, given the bytes that a
    // write onto a new name gives.
    std::function<std::string(Case &, const std::string &reference)> after;
    // The whole line of a refusal that names the file's role.
    std::function<std::string(const Case &)> refusal = nullptr;
};

inline std::string written_as(const std::string &path, const std::string &reference)
{
    if (kind_at(path) != "file") return path + " is " + kind_at(path) + ", not the written file; ";
    return bytes_of(path) == reference ? std::string() : path + " does not hold what a write onto a new name holds; ";
}

inline std::string link_kept(const std::string &path, const std::string &target)
{
    if (kind_at(path) != "link") return path + " is " + kind_at(path) + ", no longer the link; ";
    return link_of(path) == target ? std::string() : path + " now leads to " + link_of(path) + "; ";
}

inline bool make_device(Case &c, unsigned minor)
{
    return mknod(c.path().c_str(), S_IFCHR | 0644, makedev(1, minor)) == 0;
}

inline std::string device_kept(Case &c, unsigned minor)
{
    struct stat st {};
    if (lstat(c.path().c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, minor))
        return "the device is now " + kind_at(c.path()) + "; ";
    return std::string();
}

// Lets a pipe's reader go: a writer comes and goes once the reader is in its
// open (it may not be there yet), or the pipe is gone.
inline void release_reader(const std::string &path)
{
    for (int tries = 0; tries < 5000; ++tries) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            close(fd);
            return;
        }
        if (errno != ENXIO) return;
        usleep(1000);
    }
}

inline std::string pipe_kept(Case &c)
{
    std::string faults = kind_at(c.path()) == "named pipe" ? "" : "the named pipe is now " + kind_at(c.path()) + "; ";
    if (c.reader && !faults.empty()) {
        // The pipe was replaced: its reader waits on it for ever.
        c.reader->detach();
        c.reader.reset();
    } else if (c.reader) {
        // The reader has read whatever the write put in the pipe.
        release_reader(c.path());
        c.reader->join();
        c.reader.reset();
        if (!c.read_back->empty()) faults += "the pipe's reader got " + std::to_string(c.read_back->size()) + " bytes; ";
    }
    return faults;
}

inline std::string folder_kept(Case &c, bool with_file)
{
    if (kind_at(c.path()) != "folder") return "the folder is now " + kind_at(c.path()) + "; ";
    const std::string inside = c.path() + "/kept";
    if (with_file ? bytes_of(inside) != kPrevious : kind_at(inside) != "nothing")
        return "what the folder holds was changed; ";
    return std::string();
}

// PERO's installation folder in the case's folder, with its scattering-factor
// table: no window of a viewer writes over it, though the viewer never reads
// it. PERO names the folder while the row runs.
inline bool make_link_to_pero_table(Case &c)
{
    const std::string folder = c.dir + "installation/";
    if (mkdir(folder.c_str(), 0755) != 0) return false;
    put(folder + "asfdc.dat", kPrevious);
    c.name_pero(folder);
    return symlink((folder + "asfdc.dat").c_str(), c.path().c_str()) == 0;
}

inline std::string pero_table_kept(Case &c)
{
    c.restore_pero();
    const std::string table = c.dir + "installation/asfdc.dat";
    return link_kept(c.path(), table) + (bytes_of(table) == kPrevious ? "" : "asfdc.dat was written over; ");
}

inline const std::vector<Row> &rows()
{
    static const std::vector<Row> table = {
        {"link",
         [](Case &c) {
             put(c.dir + "real." + c.name, kPrevious);
             return symlink(("real." + c.name).c_str(), c.path().c_str()) == 0;
         },
         nullptr,
         [](Case &c, const std::string &ref) {
             return link_kept(c.path(), "real." + c.name) + written_as(c.dir + "real." + c.name, ref);
         }},
        {"chain",
         [](Case &c) {
             put(c.dir + "real." + c.name, kPrevious);
             return mkdir((c.dir + "sub").c_str(), 0755) == 0 &&
                    symlink(("../real." + c.name).c_str(), (c.dir + "sub/hop").c_str()) == 0 &&
                    symlink("sub/hop", c.path().c_str()) == 0;
         },
         nullptr,
         [](Case &c, const std::string &ref) {
             return link_kept(c.path(), "sub/hop") + link_kept(c.dir + "sub/hop", "../real." + c.name) +
                    written_as(c.dir + "real." + c.name, ref);
         }},
        {"dangling link",
         [](Case &c) { return symlink(("new." + c.name).c_str(), c.path().c_str()) == 0; },
         nullptr,
         [](Case &c, const std::string &ref) {
             return link_kept(c.path(), "new." + c.name) + written_as(c.dir + "new." + c.name, ref);
         }},
        {"null-like device", [](Case &c) { return make_device(c, 3); }, "a device",
         [](Case &c, const std::string &) { return device_kept(c, 3); }},
        {"full-like device", [](Case &c) { return make_device(c, 7); }, "a device",
         [](Case &c, const std::string &) { return device_kept(c, 7); }},
        {"pipe with a reader",
         [](Case &c) {
             if (mkfifo(c.path().c_str(), 0644) != 0) return false;
             const std::string path = c.path();
             std::shared_ptr<std::string> got = c.read_back;
             c.reader = std::make_shared<std::thread>([path, got] {
                 const int fd = open(path.c_str(), O_RDONLY);
                 if (fd < 0) return;
                 char buf[4096];
                 ssize_t n;
                 while ((n = read(fd, buf, sizeof buf)) > 0) got->append(buf, size_t(n));
                 close(fd);
             });
             usleep(50000);  // the reader is in its open before the write
             return true;
         },
         "a named pipe", [](Case &c, const std::string &) { return pipe_kept(c); }},
        {"pipe without a reader", [](Case &c) { return mkfifo(c.path().c_str(), 0644) == 0; }, "a named pipe",
         [](Case &c, const std::string &) { return pipe_kept(c); }},
        {"folder",
         [](Case &c) {
             if (mkdir(c.path().c_str(), 0755) != 0) return false;
             put(c.path() + "/kept", kPrevious);
             return true;
         },
         "a folder", [](Case &c, const std::string &) { return folder_kept(c, true); }},
        {"empty folder", [](Case &c) { return mkdir(c.path().c_str(), 0755) == 0; }, "a folder",
         [](Case &c, const std::string &) { return folder_kept(c, false); }},
        {"a link to another program's installation file", make_link_to_pero_table, nullptr,
         [](Case &c, const std::string &) { return pero_table_kept(c); },
         [](const Case &c) {
             return "The output (" + c.path() + ") is the scattering-factor table (" + c.dir +
                    "installation/asfdc.dat): it is not written over";
         }},
    };
    return table;
}

// A fresh folder below `parent` ("/"-terminated).
inline std::string fresh_folder(const std::string &parent)
{
    std::string tmpl = parent + "rowXXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return std::string();
    return tmpl + "/";
}

// The line a refused name shows.
inline std::string refusal_line(const std::string &path, const char *what)
{
    return "The output (" + path + ") is not written: it is " + what;
}

// What the folder holds besides the names a row made: a temporary file left.
inline std::string left_over(const Case &c)
{
    std::string faults;
    if (DIR *d = opendir(c.dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n != c.name && n != "real." + c.name && n != "new." + c.name && n != "sub" &&
                n != "installation")
                faults += n + " was left beside it; ";
        }
        closedir(d);
    }
    return faults;
}

// Runs `write` (0: written, else not) with the output `name` on every row,
// each in a fresh folder below `parent`, and checks its result, its console
// line and what stands at the name afterwards. `reference` is what the same
// write onto a new name gives; `inputs` are files whose bytes must stay.
// `take` chooses the rows (all when it is empty).
inline void check_every_row(const std::string &parent, const std::string &name, const std::string &reference,
                            const std::vector<std::string> &inputs,
                            const std::function<int(const std::string &path)> &write,
                            const std::function<bool(const Row &)> &take = nullptr)
{
    std::vector<std::string> kept;
    for (const std::string &in : inputs) kept.push_back(bytes_of(in));
    for (const Row &row : rows()) {
        if (take && !take(row)) continue;
        SCOPED_TRACE(row.name);
        Case c;
        c.dir = fresh_folder(parent);
        c.name = name;
        ASSERT_FALSE(c.dir.empty());
        if (!row.make(c)) {
            ASSERT_EQ(errno, EPERM) << "the row could not be made";
            std::printf("skipped the row \"%s\": mknod is not permitted here\n", row.name);
            continue;
        }
        testing::internal::CaptureStdout();
        const int result = write(c.path());
        const std::string console = testing::internal::GetCapturedStdout();
        if (row.refused_as == nullptr && !row.refusal) {
            EXPECT_EQ(result, 0) << console;
        } else {
            EXPECT_NE(result, 0) << console;
            const std::string line = row.refusal ? row.refusal(c) : refusal_line(c.path(), row.refused_as);
            EXPECT_NE(console.find(line), std::string::npos) << console;
        }
        const std::string faults = row.after(c, reference) + left_over(c);
        EXPECT_EQ(faults, "") << console;
        for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(bytes_of(inputs[i]), kept[i]) << inputs[i];
    }
}

}  // namespace output_rows
