// The bytes of a file, the names in a folder and numbered text of a given
// length, for the tests that write files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole content of `path`; empty when it cannot be read.
inline std::string bytes_in(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in the folder `dir`, sorted.
inline std::vector<std::string> names_in(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Text of `size` bytes, numbers in lines of eight, different for each seed.
inline std::string numbers_text(size_t size, int seed)
{
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += std::to_string((i + seed) * 7919 % 100003) + (i % 8 == 7 ? "\n" : " ");
    text.resize(size);
    return text;
}
