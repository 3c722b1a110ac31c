// The result files of a run: the reflection table of the listing, the binary
// 3-D data file and the side file of the calculated values.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pero.h"
#include "text_lines.h"

namespace {

// Writes the bytes to a temporary file beside path and renames it into
// place, so a failed write leaves no partial file.
bool write_whole_file(const std::string& path, const std::string& bytes)
{
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; a result file gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok || std::rename(name.data(), path.c_str()) != 0) {
        std::remove(name.data());
        return false;
    }
    return true;
}

void put_i32(std::string& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((u >> (8 * i)) & 0xff);
}

void put_f32(std::string& out, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    put_i32(out, static_cast<int32_t>(u));
}

long long nearest(float v) { return std::llround(v); }

std::string reflection_row(size_t j, double fc, double fo, double sigma)
{
    return fmt_i(nearest(param::rdx[3 * j]), 5) + fmt_i(nearest(param::rdx[3 * j + 1]), 5) +
           fmt_i(nearest(param::rdx[3 * j + 2]), 5) + fmt_f(fc, 20, 5) + fmt_f(fo, 20, 5) + fmt_f(sigma, 10, 5) + "\n";
}

}  // namespace

bool save_bin_pat(const std::string& path)
{
    std::string out;
    const size_t p = static_cast<size_t>(coord.NASYM);
    out.reserve(136 + 16 * p + 48 * static_cast<size_t>(symop.NSYM) + 12 * static_cast<size_t>(symop.NSUB));
    std::string title = param::title.substr(0, 80);
    title.resize(80, ' ');
    out += title;
    put_i32(out, 0);
    put_i32(out, coord.NASYM);
    for (size_t k = 0; k < p; ++k) {
        put_i32(out, param::iasym[3 * k]);
        put_i32(out, param::iasym[3 * k + 1]);
        put_i32(out, param::iasym[3 * k + 2]);
        put_f32(out, param::rdm[2 * k]);
    }
    for (float c : const_.CELL)
        put_f32(out, c);
    for (int v : {coord.NX, coord.NY, coord.NZ, symop.NSYM, symop.NCEN, symop.NSUB})
        put_i32(out, v);
    for (int n = 0; n < symop.NSYM; ++n) {
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                put_i32(out, symop.IROT[n][i][j]);
        for (int i = 0; i < 3; ++i)
            put_i32(out, symop.ITRN[n][i]);
    }
    for (int m = 0; m < symop.NSUB; ++m)
        for (int i = 0; i < 3; ++i)
            put_i32(out, symop.ICEN[m][i]);
    return write_whole_file(path, out);
}

void save_data()
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    for (size_t j = 0; j < nref; ++j)
        param::f2c[j] = std::fabs(param::f2c[j]);
    std::string table = "    h    k    l              |Fc|                |Fo|      sigma\n\n";
    for (size_t j = 0; j < nref; ++j)
        table += reflection_row(j, std::sqrt(param::f2c[j]), std::sqrt(regl.SCALE * param::f2o[j]),
                                std::sqrt(param::sigf[j]));
    std::fputs(table.c_str(), param::listing);

    const std::string base = base_name(param::fileffo);
    param::filedoc = base + "dlt";
    if (!save_bin_pat(param::filedoc))
        proend("The 3D data file " + param::filedoc + " could not be written");
    std::fputs(" The 3D data file has been output.\n", stdout);

    param::filedoc = base + "rai";
    std::string rai;
    for (size_t j = 0; j < nref; ++j)
        rai += reflection_row(j, std::sqrt(param::f2c[j]), std::sqrt(param::f2o[j]), std::sqrt(param::sigf[j]));
    if (!write_whole_file(param::filedoc, rai))
        proend("The file " + param::filedoc + " could not be written");
    std::fputs(" The integrated intensities file has been output.\n", stdout);
}
