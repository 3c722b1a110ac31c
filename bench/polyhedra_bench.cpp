// Polyhedron build at the limits of the tables: MAX_POLYHEDRA centres of
// MAX_LIGANDS ligands each, the most a file can ask of the face search
// (MAX_FACE_TRIPLES bounds it: the centres beyond get no faces), and
// MAX_POLYHEDRA centres of 30 ligands, the most it searches in full.
//
//   polyhedra_bench [repeats]
//
// Cases:
//   cloud   ligands scattered in a cube round each centre (most inside the
//           hull: most triples span a plane that cuts the set)
//   sphere  ligands spread over a sphere (every ligand a corner; the search
//           stops at MAX_POLY_FACES faces)
//   block   a 5 x 7 x 2 block of a lattice (large flat faces, inner ligands)
//   cloud30 the first 30 ligands of the cloud
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model_globals.h"
#include "polyhedra.h"

namespace {

using Clock = std::chrono::steady_clock;

struct P3 {
    float x, y, z;
};

std::vector<P3> cloud()
{
    std::vector<P3> v;
    unsigned seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f - 0.5f;
    };
    for (int i = 0; i < MAX_LIGANDS; ++i) v.push_back({next(), next(), next()});
    return v;
}

std::vector<P3> first(std::vector<P3> v, std::size_t count)
{
    v.resize(count);
    return v;
}

std::vector<P3> sphere()
{
    std::vector<P3> v;
    for (int i = 0; i < MAX_LIGANDS; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / MAX_LIGANDS, t = i * 2.399963229728653, s = std::sqrt(1 - z * z);
        v.push_back({static_cast<float>(s * std::cos(t)), static_cast<float>(s * std::sin(t)), static_cast<float>(z)});
    }
    return v;
}

std::vector<P3> block()
{
    std::vector<P3> v;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j)
            for (int k = 0; k < 2; ++k) v.push_back({0.5f * i - 1.0f, 0.5f * j - 1.5f, 0.5f * k - 0.25f});
    return v;
}

// MAX_POLYHEDRA centres at the origin sharing one set of ligand atoms, as
// the centres of a crystal share their ligands.
void place(const std::vector<P3> &ligands)
{
    const int per = static_cast<int>(ligands.size());
    nAtom = 1;
    std::memset(&lAtom[0], 0, sizeof lAtom[0]);
    nXYZ = per + MAX_POLYHEDRA;
    for (int i = 0; i < nXYZ; ++i) m[i] = atomtag{};
    for (int i = 0; i < per; ++i) {
        m[i].x = ligands[i].x;
        m[i].y = ligands[i].y;
        m[i].z = ligands[i].z;
    }
    nPoly = 0;
    for (int c = per; c < nXYZ; ++c) {
        m[c].nnb = static_cast<int16_t>(per);
        for (int i = 0; i < per; ++i) m[c].nb[i] = static_cast<int16_t>(i);
        poly_list[nPoly++] = c;
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    struct Case {
        const char *name;
        std::vector<P3> ligands;
    } cases[] = {{"cloud", cloud()}, {"sphere", sphere()}, {"block", block()}, {"cloud30", first(cloud(), 30)}};
    std::printf("%-8s %8s %8s %8s %8s %10s %10s\n", "case", "centres", "ligands", "searched", "faces", "best_ms",
                "median_ms");
    for (const Case &c : cases) {
        place(c.ligands);
        std::vector<double> ms;
        std::fflush(stdout);
        long faces = 0;
        int searched = 0;
        for (int r = 0; r < repeats; ++r) {
            const auto t0 = Clock::now();
            makePoly1();  // its limit messages go to the console
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            faces = 0;
            searched = 0;
            for (int k = 0; k < tp.count(); ++k) {
                faces += tp[k].nf;
                searched += tp[k].nf > 0;
            }
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-8s %8d %8zu %8d %8ld %10.1f %10.1f\n", c.name, nPoly, c.ligands.size(), searched, faces, ms.front(),
                    ms[ms.size() / 2]);
    }
    return 0;
}
