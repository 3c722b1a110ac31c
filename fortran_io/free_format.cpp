// List-directed ("free-format") reading of one line.
#include "fortran_io.h"

namespace fortran_io {

namespace {

// Guards both reads below: the field readers take a lone sign or an empty text as 0, which in a
// list must count as a failure.
bool has_digit(const std::string& s)
{
    for (char c : s)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

// A tab is no separator, so it stays in the item and makes the read fail.
bool is_separator(char c) { return c == ' ' || c == ',' || c == '/'; }

}  // namespace

// The line is copied, so the caller's text need not outlive the reader.
FreeFormatReader::FreeFormatReader(std::string_view line) : line_(line) {}

bool FreeFormatReader::next_item(std::string& item, bool& null_value)
{
    if (stopped_)
        return false;
    // Repeats still owed come before more of the line is scanned, so pos_ already stands behind
    // the whole r*c item.
    if (repeat_left_ > 0) {
        --repeat_left_;
        item = repeat_item_;
        null_value = repeat_null_;
        return true;
    }
    for (;;) {
        while (pos_ < line_.size() && line_[pos_] == ' ')
            ++pos_;
        if (pos_ >= line_.size() || line_[pos_] == '/') {
            slash_ = pos_ < line_.size();
            stopped_ = true;
            return false;
        }
        if (line_[pos_] == ',') {
            ++pos_;
            // In "1,,2" the first comma only closes the 1, and the second gives the null value. A
            // comma at the start of the line gives a null at once.
            if (after_value_) {  // the separator after a value
                after_value_ = false;
                continue;
            }
            item.clear();
            null_value = true;
            return true;
        }
        break;
    }
    const size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_]))
        ++pos_;
    item = line_.substr(start, pos_ - start);
    after_value_ = true;
    null_value = false;

    // r*c repeats the value c r times, r* gives r null values.
    const size_t star = item.find('*');
    if (star != std::string::npos) {
        int count = 0;
        const std::string r = item.substr(0, star);
        // At most six digits are taken, so the count stays within 999999; a count of 0 is a
        // failure.
        if (r.empty() || r.find_first_not_of("0123456789") != std::string::npos || r.size() > 6 ||
            !read_int_field(r, count) || count < 1) {
            stopped_ = failed_ = true;
            return false;
        }
        repeat_item_ = item.substr(star + 1);
        repeat_null_ = repeat_item_.empty();
        // This call delivers the first copy: "3*7" returns 7 now and leaves 2 for later calls.
        repeat_left_ = count - 1;
        item = repeat_item_;
        null_value = repeat_null_;
    }
    return true;
}

bool FreeFormatReader::read(int& out)
{
    std::string item;
    bool null_value = false;
    // A null value also returns false, but good() stays true, which tells it from the end of the
    // list.
    if (!next_item(item, null_value) || null_value)
        return false;
    int value = 0;
    if (!has_digit(item) || !read_int_field(item, value)) {
        stopped_ = failed_ = true;
        return false;
    }
    out = value;
    return true;
}

bool FreeFormatReader::read(float& out)
{
    std::string item;
    bool null_value = false;
    if (!next_item(item, null_value) || null_value)
        return false;
    float value = 0;
    // With 0 implied decimals, "12" reads as 12.
    if (!has_digit(item) || !read_real_field(item, 0, value)) {
        stopped_ = failed_ = true;
        return false;
    }
    out = value;
    return true;
}

}  // namespace fortran_io
