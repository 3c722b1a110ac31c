// The result files of a run: the reflection table of the listing, the binary
// 3-D data file and the side file of the calculated values.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output_file.h"
#include "pero.h"
#include "text_lines.h"

namespace {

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

void save_bin_pat(const std::string& path)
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
    write_file_or_stop("The 3D data file " + path, path, out);
}

namespace {

// Row of the i-th reflection of the intensity file.
size_t file_row(size_t i) { return check.FTYPE == 2 ? i : static_cast<size_t>(param::isort[i]); }

int index_of(size_t j, int a) { return static_cast<int>(nearest(param::rdx[3 * j + a])); }

// The calculated intensity on the scale and basis of the intensity file.
double calculated_on_file_scale(size_t j)
{
    double v = param::f2c[j] / regl.SCALE;
    if (check.INTKIND == 1)
        v *= param::neqv[j];
    return v;
}

// One record of ten values in the layout of the *.ffi file.
std::string ffi_record(int h, int k, int l, const float* rest)
{
    using fortran_io::format_g;
    return fmt_i(h, 4) + fmt_i(k, 4) + fmt_i(l, 4) + fmt_f(rest[0], 15, 4) + " " + format_g(rest[1], 14, 6) +
           fmt_f(rest[2], 15, 4) + fmt_f(rest[3], 14, 3) + "     " + format_g(rest[4], 14, 6) +
           fmt_f(rest[5], 11, 1) + format_g(rest[6], 14, 6) + "\n";
}

// The used records in the order of the file with the calculated |F|^2, then
// the records that were not used, from memory.
std::string ffi_text()
{
    std::string text = ">  h   k   l           FWHM          |F|^2"
                       "              d          2-th           Area           I/I0            Io\n";
    for (size_t i = 0; i < static_cast<size_t>(coord.NREF); ++i) {
        const size_t j = file_row(i);
        const float* p = &param::par[6 * j];
        const float rest[7] = {p[0], static_cast<float>(calculated_on_file_scale(j)), p[1], p[2], p[3], p[4], p[5]};
        text += ffi_record(index_of(j, 0), index_of(j, 1), index_of(j, 2), rest);
    }
    for (size_t r = 0; r + 10 <= param::unused_records.size(); r += 10) {
        const float* v = &param::unused_records[r];
        text += ffi_record(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), v + 3);
    }
    return text;
}

std::string hki_text()
{
    std::string text;
    for (size_t i = 0; i < static_cast<size_t>(coord.NREF); ++i) {
        const size_t j = file_row(i);
        text += fmt_i(index_of(j, 0), 4) + fmt_i(index_of(j, 1), 4) + fmt_i(index_of(j, 2), 4) +
                fmt_f(param::par[6 * j], 15, 4) + fmt_f(calculated_on_file_scale(j), 15, 4) + "\n";
    }
    return text;
}

// The overlap report: each group's members with their amplitudes and their
// shares of the group's largest ones.
std::string ovr_text()
{
    std::string text = "    R1 = 100*(|Fo|/Fo_max)\n    R2 = 100*(|Fc|/Fc_max)\n\n"
                       "    h    k    l      d       |Fo|      |Fc|             R1        R2\n\n";
    size_t r = static_cast<size_t>(coord.NISO);
    auto share = [](double v, double max) { return max > 0 ? fmt_f(100 * v / max, 10, 2) : std::string(10, '*'); };
    for (int g = 0; g < coord.NGROUP; ++g) {
        const size_t n = static_cast<size_t>(param::ngrp[g]);
        double fo_max = -10000.0, fc_max = -10000.0;
        for (size_t j = r; j < r + n; ++j) {
            fo_max = std::max(fo_max, std::sqrt(static_cast<double>(regl.SCALE) * param::f2o[j]));
            fc_max = std::max(fc_max, std::sqrt(static_cast<double>(param::f2c[j])));
        }
        text += fmt_i(param::ngrp[g], 5) + "\n";
        for (size_t j = r; j < r + n; ++j) {
            const double fo = std::sqrt(static_cast<double>(regl.SCALE) * param::f2o[j]);
            const double fc = std::sqrt(static_cast<double>(param::f2c[j]));
            text += fmt_i(index_of(j, 0), 5) + fmt_i(index_of(j, 1), 5) + fmt_i(index_of(j, 2), 5) +
                    fmt_f(param::par[6 * j + 1], 10, 5) + fmt_f(fo, 10, 3) + fmt_f(fc, 10, 3) + "     " +
                    share(fo, fo_max) + share(fc, fc_max) + "\n";
        }
        text += "\n";
        r += n;
    }
    return text;
}

}  // namespace

// Writes the bytes whole or not at all (a temporary file beside the file the
// name leads to, put on the disk and renamed onto it); else stops the run
// with the refusal line, or with `what` (the file's own words) and why.
void write_file_or_stop(const std::string& what, const std::string& path, const std::string& bytes)
{
    fortran_io::OutputFile out(path, true);
    // commit() also after a failed write: it removes the temporary file,
    // which the run's end would leave.
    const bool wrote = out.write(bytes.data(), bytes.size());
    if (!out.commit() || !wrote)
        proend(out.failure(what + " could not be written: "));
}

namespace {

void write_text_or_stop(const std::string& path, const std::string& text)
{
    write_file_or_stop("The file " + path, path, text);
}

}  // namespace

void save_data()
{
    const size_t nref = static_cast<size_t>(coord.NREF);
    for (size_t j = 0; j < nref; ++j)
        param::f2c[j] = std::fabs(param::f2c[j]);
    // Both amplitudes and sigma on the absolute scale.
    std::string table = "    h    k    l              |Fc|                |Fo|      sigma\n\n";
    for (size_t i = 0; i < nref; ++i) {
        const size_t j = file_row(i);
        table += reflection_row(j, std::sqrt(param::f2c[j]), std::sqrt(regl.SCALE * param::f2o[j]),
                                std::sqrt(regl.SCALE * param::sigf[j]));
    }
    std::fputs(table.c_str(), param::listing);
    // The listing is complete: a failed write to it is told before the
    // other files are written.
    check_listing();

    const std::string base = base_name(param::fileffo);
    param::filedoc = base + "dlt";
    save_bin_pat(param::filedoc);
    std::fputs(" The 3D data file has been output.\n", stdout);

    if (check.FTYPE == 0) {
        param::filedoc = base + "ffi";
        write_text_or_stop(param::filedoc, ffi_text());
    } else if (check.FTYPE == 1) {
        param::filedoc = base + "hki";
        write_text_or_stop(param::filedoc, hki_text());
    } else {
        param::filedoc = base + "rai";
        std::string rai;
        for (size_t j = 0; j < nref; ++j)
            rai += reflection_row(j, std::sqrt(param::f2c[j]), std::sqrt(param::f2o[j]), std::sqrt(param::sigf[j]));
        write_text_or_stop(param::filedoc, rai);
    }
    std::fputs(" The integrated intensities file has been output.\n", stdout);

    if (coord.NGROUP >= 1) {
        param::filedoc = base + "ovr";
        write_text_or_stop(param::filedoc, ovr_text());
        std::fputs(" The overlapped reflections file has been output.\n", stdout);
    }
}
