// A grid of the density viewer filled from a function, for the geometry
// tests: the process-wide grid set to f(fractional x, y, z) at every point,
// the closing layers included, with its value range, cell matrix and frame.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "density_grid.h"
#include "surface_geometry.h"

inline void fill_grid(int n0, int n1, int n2, const float cell[6],
                      const std::function<double(double, double, double)> &f)
{
    std::free(DELC);
    NPIX[0] = n0;
    NPIX[1] = n1;
    NPIX[2] = n2;
    std::copy(cell, cell + 6, cCell);
    DELC = static_cast<float *>(std::malloc(sizeof(float) * (n0 + 1) * (n1 + 1) * (n2 + 1)));
    HMIN = 1e30f;
    HMAX = -1e30f;
    for (int k = 0; k <= n2; ++k)
        for (int j = 0; j <= n1; ++j)
            for (int i = 0; i <= n0; ++i) {
                float v = static_cast<float>(f(double(i) / n0, double(j) / n1, double(k) / n2));
                DELC[i + (n0 + 1) * (j + (n1 + 1) * k)] = v;
                HMIN = std::min(HMIN, v);
                HMAX = std::max(HMAX, v);
            }
    make_cell_matrix(cCell, cell_matrix);
    set_orthoMatrix();
    set_Ortho_ABC();
}

// The surface drawn over the whole cell (no origin shift, the range 0..1) at
// `level`, plain (not coloured), with the two-surface flag and the sign
// class given, as a grid of format `format` has it.
inline void whole_cell_surface(float level, int delc_id, int sign_class, int format)
{
    for (float &o : ORIGIN) o = 0;
    const float whole[6] = {0, 1, 0, 1, 0, 1};
    std::copy(whole, whole + 6, range);
    OBJLEV = level;
    DELC_ID = delc_id;
    iso_pm_parm = sign_class;
    fileID = format;
    textureID = 0;
}

// RUMA_THREADS set to n for the lifetime of the object, then put back as it
// was.
class ScopedThreads {
public:
    explicit ScopedThreads(int n)
    {
        if (const char *v = std::getenv("RUMA_THREADS")) had_ = true, old_ = v;
        setenv("RUMA_THREADS", std::to_string(n).c_str(), 1);
    }
    ~ScopedThreads()
    {
        if (had_) setenv("RUMA_THREADS", old_.c_str(), 1);
        else unsetenv("RUMA_THREADS");
    }
    ScopedThreads(const ScopedThreads &) = delete;
    ScopedThreads &operator=(const ScopedThreads &) = delete;

private:
    bool had_ = false;
    std::string old_;
};
