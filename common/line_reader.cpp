// Line reading shared by the structure and density viewers' text readers.
#include "line_reader.h"

namespace {
// After a CR: consumes the LF of a CR LF pair, leaves any other character.
// Looking past a CR at the very end must not report the end of the file yet,
// so a file ending in CR gives the same lines as one ending in LF.
void skip_lf_after_cr(FILE *file)
{
    int d = std::fgetc(file);
    if (d == EOF) {
        if (!std::ferror(file)) std::clearerr(file);
    } else if (d != '\n') {
        std::ungetc(d, file);
    }
}
}  // namespace

char *get_line(char *buffer, int n, FILE *file)
{
    if (std::ferror(file)) {
        // A read failed before: the file has ended. Reading on would fail
        // again, the same way, at every call.
        if (buffer != nullptr && n > 0) buffer[0] = '\0';
        return buffer;
    }
    if (buffer == nullptr || n <= 0) {
        // Nothing can be stored; still consume the line so callers advance.
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r') {
        }
        if (c == '\r') skip_lf_after_cr(file);
        return buffer;
    }
    int stored = 0;
    int c;
    for (;;) {
        c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\n' || c == '\r') {
            if (c == '\r') skip_lf_after_cr(file);
            if (stored < n - 1) buffer[stored++] = '\n';
            break;
        }
        if (stored < n - 1) buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = '\0';
    return buffer;
}

bool lines_ended(FILE *file) { return std::feof(file) || std::ferror(file); }

bool get_next_line(char *buffer, int n, FILE *file)
{
    if (lines_ended(file)) {
        buffer[0] = '\0';
        return false;
    }
    get_line(buffer, n, file);
    return !(buffer[0] == '\0' && lines_ended(file));
}

bool get_next_line(std::string &line, FILE *file)
{
    line.clear();
    if (lines_ended(file)) return false;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n' || c == '\r') {
            if (c == '\r') skip_lf_after_cr(file);
            return true;
        }
        line += static_cast<char>(c);
    }
    return !line.empty();
}
