// Fast reading of the long runs of numbers in text grid files: the stream
// reads the file in large blocks and converts each blank-separated token
// with from_chars, instead of one scanf call per value. Header lines are
// read with get_line before the stream starts; the stream gives the unread
// rest of the file back to the FILE when it ends, so line reading can go on.
#pragma once

#include <cstdio>
#include <vector>

class NumberStream {
public:
    // Reads from the current position of `file`. With `commas` a comma also
    // separates numbers.
    explicit NumberStream(FILE *file, bool commas = false);
    // Gives the unread rest back to the file (see give_back).
    ~NumberStream();
    NumberStream(const NumberStream &) = delete;
    NumberStream &operator=(const NumberStream &) = delete;

    // Next token as a float / an integer. False at the end of the file or
    // when the token is not a number of that kind (bad() then tells which);
    // a failed read consumes nothing.
    bool next(float &v);
    bool next(double &v);
    bool next(long long &v);
    bool next(int &v);
    // Next token as text (at most cap - 1 characters kept); false at the end.
    bool word(char *out, std::size_t cap);
    // Reads n floats into out; the count actually read.
    std::size_t read(float *out, std::size_t n);
    // Skips n tokens of any kind; false when the file ends first.
    bool skip(std::size_t n);
    // True when the last failure was a token that is not a number (as
    // opposed to the end of the file). The offending token is in bad_token().
    bool bad() const { return bad_; }
    const char *bad_token() const { return bad_text_; }
    // Seeks the file to the first byte not consumed.
    void give_back();

private:
    bool token(const char *&b, const char *&e);
    bool refill();

    FILE *file_;
    bool commas_;
    long start_;          // file offset of buf_[0]
    std::vector<char> buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool eof_ = false;
    bool bad_ = false;
    bool given_back_ = false;
    char bad_text_[32] = "";
};

// Parses a whole token [b, e) as a float / integer (leading "+" allowed).
// Float underflow gives the nearest representable value; overflow, NaN and
// infinities are refused.
bool parse_float_token(const char *b, const char *e, float &v);
bool parse_int_token(const char *b, const char *e, long long &v);

// Reads up to `max` numbers from the blank-separated start of `line`; the
// count read before the first token that is not a number.
int scan_numbers(const char *line, double *out, int max);
int scan_ints(const char *line, long long *out, int max);

// Size of the rest of the file from the current position (-1 when unknown).
long long bytes_left(FILE *file);
