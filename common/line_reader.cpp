// Line reading shared by the structure and density viewers' text readers.
#include "line_reader.h"

char *get_line(char *buffer, int n, FILE *file)
{
    if (buffer == nullptr || n <= 0) {
        // Nothing can be stored; still consume the line so callers advance.
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r') {
        }
        if (c == '\r') {
            int d = std::fgetc(file);
            if (d != '\n' && d != EOF) std::ungetc(d, file);
        }
        return buffer;
    }
    int stored = 0;
    int c;
    for (;;) {
        c = std::fgetc(file);
        if (c == EOF) break;
        if (c == '\n' || c == '\r') {
            if (c == '\r') {
                int d = std::fgetc(file);
                if (d != '\n' && d != EOF) std::ungetc(d, file);
            }
            if (stored < n - 1) buffer[stored++] = '\n';
            break;
        }
        if (stored < n - 1) buffer[stored++] = static_cast<char>(c);
    }
    buffer[stored] = '\0';
    return buffer;
}
