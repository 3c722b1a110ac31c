// A file written whole or not at all, the one way every program writes its
// files. The name is checked first (output_refusal: no folder, named pipe or
// device is written over, nor a file the run reads, nor an installation
// file, nor a file this user may not write); the content goes to a
// temporary file beside the file the name leads to (output_target, so a link
// is written through and stays) and is renamed onto it only when every
// write, the flush and the close succeeded. Otherwise the temporary file is
// removed and whatever stood at the name stays as it was.
//
// Where the rename is not permitted but the file may be written (another
// user's file in a shared folder with the sticky bit), the whole content is
// written into the file in place, which keeps its owner and mode. Where no
// temporary file can be made beside an existing file that may be written (a
// folder this user may not write), the temporary file is made in the
// system's folder of temporary files (where it is the user's alone, mode
// 0600) and written in place the same way. A write in place first takes the
// room for the whole content; where that cannot be had (a full disk) the file
// keeps its old content, so the name never holds part of the new one. If the
// write in place fails, the temporary file is kept: the content is never lost
// without a copy, and reason() names it.
//
// A name whose last part is longer than its folder takes is refused before
// anything is made ("File name too long").
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace fortran_io {

// Called first by every program: a write past the limit on the size of a
// file (ulimit -f) then fails with EFBIG and is told as any failed write
// ("File too large"), the old file whole and no temporary file left, where
// the signal the system sends would end the program in the middle of it.
void ignore_file_size_signal();

class OutputFile {
public:
    // Checks `out` and, unless it is refused, creates the temporary file.
    // With `sync` the content is put on the disk before the rename.
    explicit OutputFile(const std::string& out, bool sync = false);
    // Removes the temporary file unless commit() renamed it.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // True while nothing has failed: the name was not refused, the
    // temporary file was made and every write so far was done (after
    // commit(): the file is written).
    bool ok() const;
    // The stream to write to; null when the name was refused or the file not
    // made. A failed write through it is told by ok() and commit().
    std::FILE* stream() const { return f_; }
    // Writes the bytes; false once any write has failed.
    bool write(const void* data, std::size_t size);
    bool put(const std::string& text) { return write(text.data(), text.size()); }
    // Flushes, closes and renames the temporary file onto the target; true
    // when the file is written. Called once; later calls repeat the result.
    bool commit();

    // True when the name was refused before anything was made.
    bool refused() const { return !refusal_.empty(); }
    // Why the file is not written: the refusal line when the name was
    // refused, else the system's text of the first call that failed ("No
    // space left on device"), followed by "; the content is kept in TEMP"
    // when the content is kept; empty while nothing has failed.
    std::string reason() const;
    // The temporary file that holds the whole content which could not be
    // put at the name (left for the user), or empty.
    const std::string& kept() const { return kept_; }
    // The line that tells the failure: the refusal line when the name was
    // refused, else `lead` (the program's own words for the file) followed
    // by reason().
    std::string failure(const std::string& lead) const;

    // The descriptor under the stream (its write and seek functions).
    struct Sink;

private:
    void fail(int err);

    std::string target_;
    std::string temp_;
    std::string kept_;
    std::string refusal_;
    std::FILE* f_ = nullptr;
    Sink* sink_ = nullptr;
    int err_ = 0;
    bool sync_ = false;
    bool done_ = false;
    bool beside_ = true;  // the temporary file is beside the target
};

}  // namespace fortran_io
