// The structure-factor file (*.ffo): h k l FWHM |F|^2 d 2-th Area I/I0 Io.
#include <cmath>
#include <limits>
#include <new>

#include "data/reflections.h"
#include "pero.h"
#include "text_lines.h"

// Gives the arrays room for n reflections and sets them to zero, dropping what an earlier read
// left. Each group has its own try block so that the message names the arrays that did not fit.
void allocate_reflections(size_t n, bool powder)
{
    // The readers store the count in NREF and the positions in isort as int, so a larger n would
    // not survive those casts.
    if (n > static_cast<size_t>(std::numeric_limits<int>::max()))
        proend("The allocation is not successful (RDX).");
    try {
        param::rdx.assign(3 * n, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (RDX).");
    }
    try {
        param::f2o.assign(n, 0.0f);
        param::f2c.assign(n, 0.0f);
        param::sigf.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (F2O,F2C,SIGF).");
    }
    try {
        param::fx.assign(n, 0.0f);
        param::er.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (FX,ER).");
    }
    // read_raw_file passes false, so after it these arrays are still as they were and must not be
    // indexed by its NREF.
    if (!powder)
        return;
    try {
        param::par.assign(6 * n, 0.0f);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (PAR).");
    }
    try {
        param::neqv.assign(n, 0);
        param::ieps.assign(n, 0);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (NEQV,IEPS).");
    }
    try {
        param::isort.assign(n, 0);
    } catch (const std::bad_alloc&) {
        proend("The allocation is not successful (ISORT).");
    }
}

int rounded_index(float value, int& off)
{
    const double r = std::round(static_cast<double>(value));
    if (std::fabs(value - r) > 0.01)
        ++off;
    return static_cast<int>(r);
}

void warn_rounded_indices(int off)
{
    // The count is of single indices, not records: one record can add up to three.
    if (off > 0)
        both(" WARNING: " + std::to_string(off) + " indices of file " + rtrim(param::fileffo) +
             " are more than 0.01 from a whole number; they are rounded.\n");
}

void check_indices(const double* hkl, size_t record)
{
    // Written as a negated comparison so that a NaN, which fails every ordering test, is refused
    // too.
    for (int a = 0; a < 3; ++a)
        if (!(std::fabs(hkl[a]) <= kMaxIndex))
            proend("The indices of " + record_of_file(record) + " lie beyond " + std::to_string(static_cast<int>(kMaxIndex)));
}

std::string record_of_file(size_t record)
{
    return "record " + std::to_string(record) + " of file " + rtrim(param::fileffo);
}

void read_ffo_file()
{
    coord.NREF = 0;
    coord.NSKIP = 0;
    // SCIO divides in the variance below, so zero or a negative value is refused before any record
    // is read.
    if (symop.SCIO <= 0)
        proend("The coefficient SCIO = " + std::to_string(symop.SCIO) + " is not positive, file: " +
               rtrim(param::fileinp));
    // Every record is read once; those with Io = 0 are kept aside, wherever
    // they stand, for the *.ffi file.
    std::vector<float> used;
    // Keeps the file's own record number of each used entry. If record 2 of three is set aside,
    // this holds 1 and 3, and later messages still point at the right record.
    std::vector<size_t> used_record;
    param::unused_records.clear();
    for (size_t record = 1;; ++record) {
        float v[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const ReadStatus s = read_record({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
        if (s == ReadStatus::end_of_data)
            break;  // a record cut off by the end of the data is not counted
        if (s == ReadStatus::syntax)
            proend("I/O syntax error, file: " + rtrim(param::fileffo));
        for (float x : v)
            if (!std::isfinite(x))
                proend("A value of " + record_of_file(record) + " is not a finite number");
        const double hkl[3] = {v[0], v[1], v[2]};
        check_indices(hkl, record);
        // This comes after the finite and index checks but before the tests for positive values,
        // so a record set aside may have a zero |F|^2 or d-spacing.
        if (v[9] == 0) {
            param::unused_records.insert(param::unused_records.end(), v, v + 10);
            ++coord.NSKIP;
            continue;
        }
        if (!(v[9] > 0))
            proend("The observed intensity Io of " + record_of_file(record) + " is negative");
        if (!(v[4] > 0))
            proend("|F|^2 of " + record_of_file(record) + " is not positive: its variance would be 0");
        if (!(v[5] > 0))
            proend("The d-spacing of " + record_of_file(record) + " is not positive");
        used.insert(used.end(), v, v + 10);
        used_record.push_back(record);
    }
    const size_t n = used_record.size();
    allocate_reflections(n, true);
    coord.NREF = static_cast<int>(n);
    double sum = 0;
    int off = 0;
    const float scio = static_cast<float>(symop.SCIO);
    for (size_t i = 0; i < n; ++i) {
        const float* v = &used[10 * i];
        for (int a = 0; a < 3; ++a)
            param::rdx[3 * i + a] = static_cast<float>(rounded_index(v[a], off));
        // par holds six values per reflection: FWHM first, then d, 2-th, Area, I/I0 and Io. |F|^2
        // sits between them in the record and goes to f2o instead.
        param::par[6 * i] = v[3];
        param::f2o[i] = v[4];
        for (int a = 1; a < 6; ++a)
            param::par[6 * i + a] = v[4 + a];
        const float io = v[9];
        // With |F|^2 = 100, SCIO = 1 and Io = 25, sigma is 0.5 * sqrt(100 / 25) = 1, so the
        // variance is 1.
        const float sigma = 0.5f * std::sqrt(param::f2o[i] / (scio * io));
        param::sigf[i] = sigma * sigma;
        // Positive inputs are not enough: the float product, quotient or square can still
        // underflow to 0 or overflow.
        if (!(param::sigf[i] > 0) || !std::isfinite(param::sigf[i]))
            proend("The variance of " + record_of_file(used_record[i]) + " is not a positive finite number");
        // f2o / sigf is 4 SCIO Io.
        sum += 4.0 * scio * io;
        param::isort[i] = static_cast<int>(i);
        param::f2c[i] = 0;
        // neqv is 0 after the allocation, so this call has to come before the division by neqv
        // below.
        mkeqv(static_cast<int>(i), static_cast<int>(param::rdx[3 * i]), static_cast<int>(param::rdx[3 * i + 1]),
              static_cast<int>(param::rdx[3 * i + 2]));
        // The amplitude of one reflection of the line, and its variance.
        if (check.INTKIND == 1)
            param::sigf[i] /= static_cast<float>(param::neqv[i]);
    }
    warn_rounded_indices(off);
    coord.NISO = coord.NREF;
    const_.NOBS = static_cast<float>(coord.NREF);
    // The sum was taken before sigf was divided by neqv, so REXP does not depend on INTKIND. With
    // no used record it keeps its former value.
    if (n > 0)
        const_.REXP = static_cast<float>(std::sqrt(static_cast<double>(n) / sum));
}
