// Reading the binary PPM files (P6, largest value 255) that the picture
// writers and ghostscript write, for the picture tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Reads `path` into `px`, three bytes a pixel, rows from the top, or from
// the bottom (the order of the raw images) with `from_bottom`. Skips "#"
// comment lines in the header. False when the file is no such picture.
inline bool read_ppm(const std::string &path, int &w, int &h, std::vector<unsigned char> &px,
                     bool from_bottom = false)
{
    std::ifstream in(path, std::ios::binary);
    auto token = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#') std::getline(in, t);
        return t;
    };
    const std::string magic = token(), ws = token(), hs = token(), maxs = token();
    if (magic != "P6" || maxs.empty()) return false;
    w = std::atoi(ws.c_str());
    h = std::atoi(hs.c_str());
    if (w <= 0 || h <= 0) return false;
    in.get();
    std::vector<unsigned char> top(size_t(3) * w * h);
    if (!in.read(reinterpret_cast<char *>(top.data()), std::streamsize(top.size()))) return false;
    if (!from_bottom) {
        px.swap(top);
        return true;
    }
    px.resize(top.size());
    const size_t row = size_t(3) * w;
    for (int y = 0; y < h; ++y) std::memcpy(&px[size_t(y) * row], &top[size_t(h - 1 - y) * row], row);
    return true;
}
