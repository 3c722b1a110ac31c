// Cartesian exports of the displayed atoms: PDB, XMol xyz and the Chem3D
// table. Coordinates are the display coordinates times the display scale
// (Å); the element of a displayed atom is that of its asymmetric-unit atom.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "export_data.h"
#include "file_writer.h"
#include "model_globals.h"

namespace {

int displayed_count() { return nXYZ < 0 ? 0 : (nXYZ > MAX_NUM_OF_ATOMS ? MAX_NUM_OF_ATOMS : nXYZ); }

// The asymmetric-unit atom of displayed atom i, or null for a stale index.
const atomtypetag *site_of(int i)
{
    const int s = m[i].site;
    return (s >= 0 && s < MAX_ATOMS_IN_ASYMM) ? &lAtom[s] : nullptr;
}

std::string element_of(int i)
{
    const atomtypetag *at = site_of(i);
    if (!at) return "X";
    return std::string(at->element, strnlen(at->element, sizeof at->element));
}

void cartesian(int i, double c[3])
{
    const double s = cCellX.scale;
    c[0] = m[i].x * s;
    c[1] = m[i].y * s;
    c[2] = m[i].z * s;
}

// The neighbours of displayed atom i that are displayed atoms.
int neighbours(int i, int out[MAX_NEIGHBOURS])
{
    const int n = displayed_count();
    int k = 0;
    const int nn = m[i].nnb < 0 ? 0 : (m[i].nnb > MAX_NEIGHBOURS ? MAX_NEIGHBOURS : m[i].nnb);
    for (int j = 0; j < nn; ++j)
        if (m[i].nb[j] >= 0 && m[i].nb[j] < n) out[k++] = m[i].nb[j];
    return k;
}

// The title without its line end, so that no export gets an empty line.
std::string title_text()
{
    std::string t(Title, strnlen(Title, sizeof Title));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    for (char &c : t)
        if (c == '\n' || c == '\r') c = ' ';
    return t;
}

}  // namespace

int exportPDBfile(char *path)
{
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    const int n = displayed_count();
    w.put("COMPND    ");
    w.put(title_text().c_str());
    w.put("\n");
    w.put("COMPND   1Created by TOKA\n");
    for (int i = 0; i < n; ++i) {
        std::string el = element_of(i);
        if (el.size() > 3) el.resize(3);
        const atomtypetag *at = site_of(i);
        const double occ = at ? at->occ : 1.0;
        // The temperature-factor column holds B = 8 pi^2 U.
        double b = 0.0;
        if (at) b = use_iso == 1 ? at->Biso * static_cast<double>(kExportEightPi2) : at->Biso;
        double c[3];
        cartesian(i, c);
        // x starts in column 31 whatever the length of the name.
        w.out("%6s%5i %s%*c%8.3f%8.3f%8.3f%6.2f%6.2f%10c%2.2s\n", "HETATM", i + 1, el.c_str(),
              18 - static_cast<int>(el.size()), ' ', c[0], c[1], c[2], occ, b, ' ', el.c_str());
    }
    // Bonds, at most four neighbours per record as PDB readers expect.
    for (int i = 0; i < n; ++i) {
        int nb[MAX_NEIGHBOURS];
        const int k = neighbours(i, nb);
        for (int j = 0; j < k; j += 4) {
            w.out("%6s%5i", "CONECT", i + 1);
            for (int q = j; q < k && q < j + 4; ++q) w.out("%5i", nb[q] + 1);
            w.put("\n");
        }
    }
    w.out("%s\n", "END");
    return w.commit();
}

int exportXYZfile(char *path)
{
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    const int n = displayed_count();
    w.out("%i\n", n);
    w.put(title_text().c_str());
    w.put("\n");
    for (int i = 0; i < n; ++i) {
        double c[3];
        cartesian(i, c);
        w.out("%2s %10.5f %10.5f %10.5f\n", element_of(i).c_str(), c[0], c[1], c[2]);
    }
    return w.commit();
}

int exportCHEM3Dfile(char *path)
{
    SafeFileWriter w(path);
    if (!w.ok()) return w.commit();
    const int n = displayed_count();
    w.out("%i\n", n);
    for (int i = 0; i < n; ++i) {
        double c[3];
        cartesian(i, c);
        w.out("%s\t%i\t%8.5f%10.5f%10.5f", element_of(i).c_str(), i + 1, c[0], c[1], c[2]);
        int nb[MAX_NEIGHBOURS];
        const int k = neighbours(i, nb);
        for (int q = 0; q < k; ++q) w.out("%5i", nb[q] + 1);
        w.put("\n");
    }
    return w.commit();
}
