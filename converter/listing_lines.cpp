/*
 * Reads text line by line at a fixed width and takes numbers from its columns. All reading goes
 * through next(), which keeps the line number that the error messages quote.
 */
#include "listing_lines.h"

#include "fortran_io.h"
#include "quorvil_state.h"

std::string cols(const std::string& line, int first, int last) { return fortran_io::columns(line, first, last); }

std::string trim_right(const std::string& text)
{
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool ListingReader::next(std::string& line, int width)
{
    std::string raw;
    if (!std::getline(in_, raw))
        return false;
    ++line_number_;
    // The carriage return of a Windows line end would otherwise count as a column.
    if (!raw.empty() && raw.back() == '\r')
        raw.pop_back();
    line = fortran_io::columns(raw, 1, width);
    return true;
}

void ListingReader::require(std::string& line, int width)
{
    if (!next(line, width))
        ended();
}

bool ListingReader::skip()
{
    std::string ignored;
    return next(ignored, 1);
}

void ListingReader::require_skip()
{
    if (!skip())
        ended();
}

void ListingReader::rewind()
{
    // The flags must be cleared first: after a read that failed at the end of the file, seekg()
    // would not move.
    in_.clear();
    in_.seekg(0);
    line_number_ = 0;
}

int ListingReader::int_field(const std::string& line, int first, int last) const
{
    int value = 0;
    if (!fortran_io::read_int_columns(line, first, last, value))
        unreadable(first, last);
    return value;
}

float ListingReader::real_field(const std::string& line, int first, int last, int decimals) const
{
    float value = 0;
    if (!fortran_io::read_real_columns(line, first, last, decimals, value))
        unreadable(first, last);
    return value;
}

void ListingReader::ended() const { throw QuorvilError(" Unexpected end of file " + name_); }

void ListingReader::unreadable(int first, int last) const
{
    // The number is that of the line last read, so fields must be taken before reading on.
    throw QuorvilError(" No number in columns " + std::to_string(first) + "-" + std::to_string(last) + " of line " +
                       std::to_string(line_number_) + " of " + name_);
}
