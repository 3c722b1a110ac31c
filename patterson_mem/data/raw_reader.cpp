// The raw reflection file: h k l |Fo| sigma per record.
#include <cmath>

#include "data/reflections.h"
#include "pero.h"
#include "text_lines.h"

void read_raw_file()
{
    coord.NREF = 0;
    coord.NSKIP = 0;
    struct Record {
        float h, k, l, fo, sigma;
    };
    std::vector<Record> records;
    for (size_t record = 1;; ++record) {
        Record r{0, 0, 0, 0, 0};
        const ReadStatus s = read_record({r.h, r.k, r.l, r.fo, r.sigma});
        if (s == ReadStatus::end_of_data)
            break;  // a record cut off by the end of the data is not counted
        if (s == ReadStatus::syntax)
            proend("I/O syntax error, file: " + rtrim(param::fileffo));
        // The indices may be fractional, but like those of the other files
        // they are finite and within the bound.
        const double hkl[3] = {r.h, r.k, r.l};
        check_indices(hkl, record);
        if (!(r.sigma > 0))
            proend("The standard deviation of record " + std::to_string(records.size() + 1) + " of file " +
                   rtrim(param::fileffo) + " is not positive");
        const float fo2 = r.fo * r.fo, var = r.sigma * r.sigma;
        if (!std::isfinite(fo2) || !std::isfinite(var) || !(var > 0))
            proend("The modulus or standard deviation of record " + std::to_string(records.size() + 1) + " of file " +
                   rtrim(param::fileffo) + " is out of range");
        records.push_back(r);
    }
    const size_t n = records.size();
    allocate_reflections(n, false);
    coord.NREF = static_cast<int>(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const Record& r = records[i];
        param::rdx[3 * i] = r.h;
        param::rdx[3 * i + 1] = r.k;
        param::rdx[3 * i + 2] = r.l;
        param::f2o[i] = r.fo * r.fo;
        param::sigf[i] = r.sigma * r.sigma;
        sum += static_cast<double>(param::f2o[i]) / param::sigf[i];
    }
    coord.NISO = coord.NREF;
    const_.NOBS = static_cast<float>(coord.NREF);
    if (n > 0 && !(sum > 0))
        proend("No usable reflections in file " + rtrim(param::fileffo) + ": every |Fo| is 0");
    if (n > 0)
        const_.REXP = static_cast<float>(std::sqrt(static_cast<double>(n) / sum));
}
