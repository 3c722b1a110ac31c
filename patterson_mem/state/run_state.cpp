/*
 * Defines the shared state that the stages read and write, and the two ways to empty it.
 * deallocate_all frees the arrays of reflections, groups and the table W_jk; reset_run_state calls
 * it and also clears the settings, file names, species arrays and pixel arrays.
 */
#include "run_state.h"

consttag const_;
symoptag symop;
coordtag coord;
checktag check;
regltag regl;
fileidtag fileid;

namespace param {

std::string argfile, fileinp, filetmp, fileffo, fileout, title, filedoc, fileasf, filespg, pathname;
int16_t i_arg_id = 0;
float ta[2] = {0, 0};
float alltime = 0;
std::vector<std::string> scratch;
size_t scratch_line = 0;
std::FILE* listing = nullptr;
std::vector<std::string> aname2;
std::vector<float> at, aa, bb, ccc;
std::vector<float> rdx, f2o, f2c, sigf, fx, er;
std::vector<int> iasym;
std::vector<float> rdm;
FloatTable rmic;
std::vector<float> par;
std::vector<int> neqv, ieps, isort;
std::vector<float> g2o, g2c, sigg;
std::vector<int> ngrp;
std::vector<float> unused_records;
bool diverged = false;

}  // namespace param

namespace {

template <typename T>
void release(std::vector<T>& v)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T>().swap(v);
}

}  // namespace

void reset_run_state()
{
    const_ = consttag{};
    symop = symoptag{};
    coord = coordtag{};
    check = checktag{};
    regl = regltag{};
    fileid = fileidtag{};
    using namespace param;
    argfile.clear(), fileinp.clear(), filetmp.clear(), fileffo.clear(), fileout.clear();
    title.clear(), filedoc.clear(), fileasf.clear(), filespg.clear(), pathname.clear();
    i_arg_id = 0;
    ta[0] = ta[1] = 0;
    alltime = 0;
    release(scratch);
    scratch_line = 0;
    release(aname2);
    release(at), release(aa), release(bb), release(ccc);
    release(iasym), release(rdm);
    deallocate_all();
    diverged = false;
}

// iasym and rdm are not freed here, so the pixels and their densities outlive this call until
// reset_run_state.
void deallocate_all()
{
    using namespace param;
    release(rdx);
    rmic.clear();
    release(f2o), release(f2c), release(sigf);
    release(fx), release(er);
    release(par);
    release(neqv), release(ieps);
    release(g2o), release(g2c), release(sigg);
    release(ngrp), release(isort);
    release(unused_records);
}
