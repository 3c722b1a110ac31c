// Small text helpers of PERO: trimming, file names typed or read as a line,
// console lines and free-format records from the scratch copy.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "fortran_io.h"

std::string rtrim(const std::string& s);
std::string trim(const std::string& s);

// A file name given on a line: the whole line without surrounding blanks and
// without one pair of enclosing quotes or apostrophes.
std::string file_name_of(const std::string& line);

// Every line of a text file, without line ends (LF, CR LF or CR); false
// when the file cannot be opened or read (only a regular file is opened),
// and then `fault`, when given, says why in the words of the fatal stop.
bool read_lines(const std::string& path, std::vector<std::string>& out, std::string* fault = nullptr);

// Empty when path opens as a file to read; else why not, in the words of the
// fatal stop: "File NAME not found" for a missing file, "File NAME can not be
// read (it is a directory)" (a named pipe, a device), or the system's reason.
std::string unreadable_file(const std::string& path);

// read_lines, or the fatal stop with its reason.
void read_lines_or_stop(const std::string& path, std::vector<std::string>& out);
// The fatal stop with the reason, unless path opens as a file to read.
void require_readable(const std::string& path);

// One line of standard input without its line end; false at the end of input.
bool read_console_line(std::string& line);

// A target of a free-format read: an integer or a real.
struct FreeValue {
    FreeValue(int& v) : i(&v) {}
    FreeValue(float& v) : f(&v) {}
    int* i = nullptr;
    float* f = nullptr;
};

enum class ReadStatus { ok, end_of_data, syntax };

// One free-format read from the scratch copy: it starts on the next line,
// takes as many lines as its values need and ignores the rest of its last
// line; a slash ends it with the remaining values unchanged. end_of_data when
// the copy ends before the read is complete (the values read so far are
// stored), syntax when a value is not a number of its kind.
ReadStatus read_record(std::initializer_list<FreeValue> values);
// The same read on any lines, from line `cursor` on (left after the read).
ReadStatus read_record(const std::vector<std::string>& lines, size_t& cursor,
                       std::initializer_list<FreeValue> values);

// The next line of the scratch copy as it stands; false at its end.
bool next_scratch_line(std::string& line);

// Free-format text item at the start of a line (quoted or up to a blank,
// comma or slash); the rest of the line after it goes to rest.
std::string leading_text_item(const std::string& line, std::string& rest);

// Fixed layouts used by the listing and the console.
std::string fmt_i(long long v, int w);
std::string fmt_f(double v, int w, int d);
std::string fmt_e(double v, int w, int d);  // Ew.d
