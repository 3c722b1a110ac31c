// Line-by-line reading of a text input with fixed-column fields; every failure
// names the file and the line.
#pragma once

#include <istream>
#include <string>

class ListingReader {
public:
    ListingReader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

    // The next line as its first `width` columns, padded with blanks; false at
    // the end of the file.
    bool next(std::string& line, int width);
    // As next(), but the end of the file ends the run.
    void require(std::string& line, int width);
    // Passes over one line; false at the end of the file.
    bool skip();
    void require_skip();
    void rewind();

    // Fixed-column numbers of the line last read; a field that holds no number
    // ends the run.
    int int_field(const std::string& line, int first, int last) const;
    float real_field(const std::string& line, int first, int last, int decimals) const;

    [[noreturn]] void ended() const;
    const std::string& name() const { return name_; }
    long line_number() const { return line_number_; }

private:
    [[noreturn]] void unreadable(int first, int last) const;
    std::istream& in_;
    std::string name_;
    long line_number_ = 0;
};

// Columns first..last (from 1, inclusive) of a line, blank-padded.
std::string cols(const std::string& line, int first, int last);

// The text without its trailing blanks.
std::string trim_right(const std::string& text);
