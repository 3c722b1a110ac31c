#include "text_lines.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "file_kind.h"
#include "pero.h"

std::string rtrim(const std::string& s)
{
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string trim(const std::string& s)
{
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space);
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

std::string file_name_of(const std::string& line)
{
    std::string name = trim(line);
    if (name.size() >= 2 && (name[0] == '\'' || name[0] == '"') && name.back() == name[0])
        name = trim(name.substr(1, name.size() - 2));
    return name;
}

namespace {

// The reason of a failed open or read, in the words of the fatal stop.
std::string file_fault(const std::string& path, int error)
{
    if (error == ENOENT || error == ENOTDIR || path.empty())
        return "File " + path + " not found";
    return "File " + path + " can not be read (" + std::strerror(error) + ")";
}

// Why path is not a file to read, in the words of the fatal stop ("File
// NAME can not be read (it is a directory)", a named pipe, a device); empty
// for a regular file or a name that does not exist.
std::string kind_fault(const std::string& path)
{
    std::string kind = fortran_io::not_a_regular_file(path);
    if (kind.empty())
        return kind;
    if (kind == "it is a folder")
        kind = "it is a directory";
    return "File " + path + " can not be read (" + kind + ")";
}

// The file opened to read, or null with the reason in fault. Only a regular
// file is opened: a directory reads as nothing, a named pipe can be read
// once only (and a run reads its files more than once) and a device never
// ends.
std::FILE* open_to_read(const std::string& path, std::string& fault)
{
    fault = kind_fault(path);
    if (!fault.empty())
        return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        fault = file_fault(path, errno);
    return f;
}

}  // namespace

std::string unreadable_file(const std::string& path)
{
    std::string fault;
    if (std::FILE* f = open_to_read(path, fault))
        std::fclose(f);
    return fault;
}

void read_lines_or_stop(const std::string& path, std::vector<std::string>& out)
{
    std::string fault;
    if (!read_lines(path, out, &fault))
        proend(fault);
}

void require_readable(const std::string& path)
{
    const std::string fault = unreadable_file(path);
    if (!fault.empty())
        proend(fault);
}

bool read_lines(const std::string& path, std::vector<std::string>& out, std::string* fault)
{
    std::string why;
    std::FILE* f = open_to_read(path, why);
    if (!f) {
        if (fault)
            *fault = why;
        return false;
    }
    out.clear();
    std::string line;
    bool pending = false;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n' || c == '\r') {
            out.push_back(line);
            line.clear();
            pending = false;
            if (c == '\r') {
                const int next = std::fgetc(f);
                if (next != '\n' && next != EOF)
                    std::ungetc(next, f);
            }
            continue;
        }
        line += static_cast<char>(c);
        pending = true;
    }
    if (pending)
        out.push_back(line);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed && fault)
        *fault = file_fault(path, error);
    return !failed;
}

bool read_console_line(std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

ReadStatus read_record(std::initializer_list<FreeValue> values)
{
    return read_record(param::scratch, param::scratch_line, values);
}

ReadStatus read_record(const std::vector<std::string>& lines, size_t& cursor,
                       std::initializer_list<FreeValue> values)
{
    if (cursor >= lines.size())
        return ReadStatus::end_of_data;
    auto target = values.begin();
    fortran_io::FreeFormatReader reader(lines[cursor]);
    while (target != values.end()) {
        bool stored = target->i ? reader.read(*target->i) : reader.read(*target->f);
        if (stored) {
            ++target;
            continue;
        }
        if (reader.failed())
            return ++cursor, ReadStatus::syntax;
        if (reader.ended_by_slash())
            break;
        if (reader.good()) {  // a null value: the target keeps its value
            ++target;
            continue;
        }
        // The line is used up: the read goes on on the next one.
        if (++cursor >= lines.size())
            return ReadStatus::end_of_data;
        reader = fortran_io::FreeFormatReader(lines[cursor]);
    }
    ++cursor;
    return ReadStatus::ok;
}

bool next_scratch_line(std::string& line)
{
    if (param::scratch_line >= param::scratch.size())
        return false;
    line = param::scratch[param::scratch_line++];
    return true;
}

std::string leading_text_item(const std::string& line, std::string& rest)
{
    size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos) {
        rest.clear();
        return std::string();
    }
    std::string item;
    if (line[p] == '\'' || line[p] == '"') {
        const char q = line[p];
        size_t e = line.find(q, p + 1);
        if (e == std::string::npos)
            e = line.size();
        item = line.substr(p + 1, e - p - 1);
        p = e + 1;
    } else {
        size_t e = line.find_first_of(" ,/", p);
        if (e == std::string::npos)
            e = line.size();
        item = line.substr(p, e - p);
        p = e;
    }
    // The separator after the item belongs to it.
    while (p < line.size() && line[p] == ' ')
        ++p;
    if (p < line.size() && line[p] == ',')
        ++p;
    rest = p < line.size() ? line.substr(p) : std::string();
    return item;
}

std::string fmt_i(long long v, int w) { return fortran_io::format_i(v, w); }
std::string fmt_f(double v, int w, int d) { return fortran_io::format_f(v, w, d); }
std::string fmt_e(double v, int w, int d) { return fortran_io::format_e0(v, w, d); }
