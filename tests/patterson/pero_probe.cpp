// Test driver of PERO's symmetry stages (never installed).
//
//   pero-probe sg NX NY NZ NSG:NSET ...    for each group: the Patterson group
//       chosen and loaded, as "group NSG NSET -> NSGP NSETP NSYM NCEN NSUB",
//       one "R" line per rotation (rows), one "C" line per centring vector
//   pero-probe asym NSG NSET NX NY NZ      the pixels of the asymmetric unit
//       under the Patterson group: "NASYM n NGEN g", then "x y z m" lines
//   pero-probe eqv NSG:NSET h,k,l ...      multiplicity and epsilon factor of
//       each reflection under the crystal's group: "NSG NSET h k l m eps"
//   pero-probe dspacing a b c alpha beta gamma h,k,l ...   the d-spacing the
//       *.hkl reader gives each reflection: "h k l d"
//
// spgra.dat is read from the directory in PERO.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pero.h"
#include "text_lines.h"

namespace {

void load(int nsg, int nset, int nx, int ny, int nz)
{
    reset_run_state();
    getenvironment();
    param::filespg = rtrim(param::pathname) + "spgra.dat";
    symop.NSG = nsg;
    symop.NSET = nset;
    coord.NX = nx;
    coord.NY = ny;
    coord.NZ = nz;
    rdspg(0);
    rdspg(1);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "sg" && argc >= 6) {
        const int nx = std::atoi(argv[2]), ny = std::atoi(argv[3]), nz = std::atoi(argv[4]);
        std::string out;
        for (int a = 5; a < argc; ++a) {
            int nsg = 0, nset = 0;
            if (std::sscanf(argv[a], "%d:%d", &nsg, &nset) != 2)
                return 2;
            load(nsg, nset, nx, ny, nz);
            out += "group " + std::to_string(nsg) + " " + std::to_string(nset) + " -> " +
                   std::to_string(symop.NSGP) + " " + std::to_string(symop.NSETP) + " " + std::to_string(symop.NSYM) +
                   " " + std::to_string(symop.NCEN) + " " + std::to_string(symop.NSUB) + "\n";
            for (int k = 0; k < symop.NSYM; ++k) {
                out += "R";
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        out += " " + std::to_string(symop.IROT[k][i][j]);
                out += "\n";
            }
            for (int m = 0; m < symop.NSUB; ++m)
                out += "C " + std::to_string(symop.ICEN[m][0]) + " " + std::to_string(symop.ICEN[m][1]) + " " +
                       std::to_string(symop.ICEN[m][2]) + "\n";
        }
        std::fputs("---\n", stdout);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    if (cmd == "asym" && argc == 7) {
        load(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        const float cell[6] = {10, 10, 10, 90, 90, 90};
        for (int i = 0; i < 6; ++i)
            const_.CELL[i] = cell[i];
        const_.F000 = 1;
        mkasymu();
        std::fputs("---\n", stdout);
        std::printf("NASYM %d NGEN %g\n", coord.NASYM, static_cast<double>(const_.NGEN));
        for (int k = 0; k < coord.NASYM; ++k)
            std::printf("%d %d %d %g\n", param::iasym[3 * k], param::iasym[3 * k + 1], param::iasym[3 * k + 2],
                        static_cast<double>(param::rdm[2 * k + 1]));
        return 0;
    }
    if (cmd == "eqv" && argc >= 3) {
        std::string out;
        int nsg = 0, nset = 0;
        for (int a = 2; a < argc; ++a) {
            int h, k, l, g, t;
            if (!std::strchr(argv[a], ',') && std::sscanf(argv[a], "%d:%d", &g, &t) == 2) {
                nsg = g, nset = t;
                reset_run_state();
                getenvironment();
                param::filespg = rtrim(param::pathname) + "spgra.dat";
                symop.NSG = nsg, symop.NSET = nset;
                coord.NX = coord.NY = coord.NZ = 12;
                rdspg(0);
                param::neqv.assign(1, 0), param::ieps.assign(1, 0), param::f2o.assign(1, 1.0f);
                continue;
            }
            if (std::sscanf(argv[a], "%d,%d,%d", &h, &k, &l) != 3)
                return 2;
            mkeqv(0, h, k, l);
            char line[128];
            std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d\n", nsg, nset, h, k, l, param::neqv[0],
                          param::ieps[0]);
            out += line;
        }
        std::fputs("---\n", stdout);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    if (cmd == "dspacing" && argc >= 9) {
        reset_run_state();
        for (int i = 0; i < 6; ++i)
            const_.CELL[i] = static_cast<float>(std::atof(argv[2 + i]));
        symop.NSYM = 1;
        for (int i = 0; i < 3; ++i)
            symop.IROT[0][i][i] = 1;
        const_.WL = 1.54f;
        param::fileffo = "probe.hkl";
        for (int a = 8; a < argc; ++a) {
            std::string record = argv[a];
            for (char& c : record)
                if (c == ',')
                    c = ' ';
            param::scratch.push_back(record + " 0 1");
        }
        read_extra_file();
        std::fputs("---\n", stdout);
        for (int i = 0; i < coord.NREF; ++i)
            std::printf("%g %g %g %.9g %.9g\n", param::rdx[3 * i], param::rdx[3 * i + 1], param::rdx[3 * i + 2],
                        static_cast<double>(param::par[6 * i + 1]), static_cast<double>(param::par[6 * i + 2]));
        return 0;
    }
    std::fputs("usage: pero-probe sg NX NY NZ NSG:NSET ... | asym NSG NSET NX NY NZ\n", stderr);
    return 2;
}
