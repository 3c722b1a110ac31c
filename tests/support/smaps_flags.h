// The mapping of this process that holds an address, as /proc/self/smaps
// describes it: its range and whether it asks for huge pages ("hg" among its
// VmFlags). Shared by the tests of the huge-page set-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

struct MappingFlags {
    bool found = false;
    bool huge = false;
    std::uintptr_t begin = 0, end = 0;
    std::string line; // the mapping's first line, for messages
};

inline MappingFlags mapping_flags_at(std::uintptr_t address)
{
    MappingFlags result;
    std::ifstream smaps("/proc/self/smaps");
    std::string text;
    bool inside = false;
    while (std::getline(smaps, text)) {
        unsigned long long lo = 0, hi = 0;
        char dash = 0;
        std::istringstream head(text);
        // A mapping's first line: "lo-hi perms offset dev inode path".
        if (head >> std::hex >> lo >> dash >> hi && dash == '-' && text.find(':') > text.find(' ')) {
            inside = lo <= address && address < hi;
            if (inside) {
                result.found = true;
                result.begin = lo;
                result.end = hi;
                result.line = text;
            }
            continue;
        }
        if (inside && text.rfind("VmFlags:", 0) == 0) {
            result.huge = (text + " ").find(" hg ") != std::string::npos;
            break;
        }
    }
    return result;
}
