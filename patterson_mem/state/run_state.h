// PERO's shared run state: the records every stage reads and writes, and the
// module `param` with the file names, timings and the arrays whose sizes are
// known only once the settings and the reflections are read.
//
// Arrays keep the column-major shapes of their definitions with indices from
// 0: element (i, j) of an m x n array is at [i + m * j].
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct consttag {
    float CELL[6];
    float VOL, WL, F000, RHO0, DV, RHOSUM, NGEN, LAMBDA, TADJ, CON, CONPREV, WRF, NOBS, SUMISO, SUMGRP,
        WSUMISO, WSUMGRP, REXP;
};

// IROT[k][i][j]: coefficient of input coordinate j in output component i of
// operation k (x' = R x); ITRN[k][i]; ICEN[m][i] in grid steps, ICEN[0] = 0.
struct symoptag {
    int NSG, NSGC, NSGP, NSET, NSETP;
    int IROT[48][3][3];
    int ITRN[48][3];
    int ICEN[4][3];
    int NSYM, NCEN, NSUB, SCIO;
};

struct coordtag {
    int NX, NY, NZ, NREF, NASYM, NSPEC, NISO, NGROUP, NSKIP, NGSW, MAXIT;
};

struct checktag {
    int INTKIND, FTYPE, IRAD;
};

struct regltag {
    float WSLOPE, WICEPT, RCORR, BISO, SCALE, DDMAX, SIGV, SIGP, SIGB;
};

struct fileidtag {
    int IUSCR, IUINP, IUFFO, IUOUT, IUDOC, IUSPG;
};

extern consttag const_;
extern symoptag symop;
extern coordtag coord;
extern checktag check;
extern regltag regl;
extern fileidtag fileid;

// The table W_jk: allocated without clearing (its filler writes every
// entry), so the pages are first touched by the threads that fill them.
class FloatTable {
public:
    void allocate(size_t n)
    {
        data_.reset(new float[n]);
        size_ = n;
    }
    void clear()
    {
        data_.reset();
        size_ = 0;
    }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    size_t size() const { return size_; }
    float& operator[](size_t i) { return data_[i]; }

private:
    std::unique_ptr<float[]> data_;
    size_t size_ = 0;
};

namespace param {

extern std::string argfile, fileinp, filetmp, fileffo, fileout, title, filedoc, fileasf, filespg, pathname;
extern int16_t i_arg_id;
extern float ta[2];
extern float alltime;

// The scratch copy made by the comment filter (one data line per entry) and
// the next line a read takes from it.
extern std::vector<std::string> scratch;
extern size_t scratch_line;

// The listing (channel IUOUT), open from the listing head to the end.
extern std::FILE* listing;

extern std::vector<std::string> aname2;        // NSPEC names of 5 characters
extern std::vector<float> at;                  // 2 x NSPEC
extern std::vector<float> aa, bb;              // 4 x NSPEC
extern std::vector<float> ccc;                 // NSPEC
extern std::vector<float> rdx;                 // 3 x NREF
extern std::vector<float> f2o, f2c, sigf, fx, er;  // NREF
extern std::vector<int> iasym;                 // 3 x NASYM
extern std::vector<float> rdm;                 // 2 x NASYM
extern FloatTable rmic;                        // NREF x NASYM, W_jk

// Only for *.ffo and *.hkl data.
extern std::vector<float> par;                 // 6 x NREF
extern std::vector<int> neqv, ieps, isort;     // NREF
// The reflection groups.
extern std::vector<float> g2o, g2c, sigg;      // NGROUP
extern std::vector<int> ngrp;                  // NGROUP
// The records of a *.ffo file that the run does not use (Io = 0), ten
// values each, in the order of the file; the *.ffi file ends with them.
extern std::vector<float> unused_records;      // 10 x NSKIP

// Set when the iteration diverged and the last accepted density was kept:
// the run writes its files and ends with a non-zero status.
extern bool diverged;

}  // namespace param

// Resets every member to zero or blank (the state at process start).
void reset_run_state();

// Releases the arrays of a run.
void deallocate_all();
