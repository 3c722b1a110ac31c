// A hand-built displayed crystal for the measurement tests: a cubic cell of
// 10 Å, atoms placed in Cartesian Å, and polyhedra built from their ligands.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model_globals.h"
#include "test_files.h"

// Empties the model and sets a cubic 10 Å cell (display scale 10) in group
// 1 with the identity operation.
inline void reset_measure_model()
{
    nXYZ = nBonds = nPoly = nAtom = 0;
    tp.clear();
    std::memset(&cCellX, 0, sizeof cCellX);
    set_framed_cell(10, 10, 10, 90, 90, 90);
    cCellX.scale = 10.0f;
    cCellX.SGnum = 1;
    cCellX.SGset = 1;
    nPos = 1;
    std::memset(&sPos[0], 0, sizeof sPos[0]);
    sPos[0].r[0] = sPos[0].r[4] = sPos[0].r[8] = 1;
}

// A site of lAtom and one displayed atom of it at Cartesian (x, y, z) Å.
inline int add_measure_atom(const char *label, const char *element, double x, double y, double z)
{
    atomtypetag &s = lAtom[nAtom];
    std::memset(&s, 0, sizeof s);
    std::snprintf(s.label, sizeof s.label, "%s", label);
    std::snprintf(s.element, sizeof s.element, "%s", element);
    s.x = float(x / 10.0);
    s.y = float(y / 10.0);
    s.z = float(z / 10.0);
    atomtag &a = m[nXYZ];
    a = atomtag{};
    a.site = nAtom++;
    a.x = float(x / 10.0);
    a.y = float(y / 10.0);
    a.z = float(z / 10.0);
    a.state = 'y';
    return nXYZ++;
}

// A polyhedron round atom `centre` with the given ligands and faces (each a
// list of ligand numbers in order round the face).
inline void add_measure_polyhedron(int centre, const std::vector<int> &ligands,
                                   const std::vector<std::vector<int>> &faces)
{
    atomtag &c = m[centre];
    c.nnb = int16_t(ligands.size());
    for (size_t j = 0; j < ligands.size(); ++j) c.nb[j] = int16_t(ligands[j]);
    std::vector<int> corners;
    for (const auto &face : faces) corners.push_back(int(face.size()));
    polygontag *p = polygontag::create(int(faces.size()), corners.data());
    p->state = 'y';
    for (size_t f = 0; f < faces.size(); ++f) {
        for (size_t v = 0; v < faces[f].size(); ++v) {
            const atomtag &l = m[ligands[size_t(faces[f][v])]];
            p->face[f].v[v][0] = l.x - c.x;
            p->face[f].v[v][1] = l.y - c.y;
            p->face[f].v[v][2] = l.z - c.z;
        }
    }
    tp.add(p);
    poly_list[nPoly++] = centre;
}

// An octahedron round a centre at the origin with ligands O1 to O6 at the
// given Cartesian positions (Å): +x, -x, +y, -y, +z, -z in that order, so
// the faces are the eight sign combinations. Returns the polyhedron index.
inline int add_octahedron_at(const std::vector<std::array<double, 3>> &at)
{
    const int c = add_measure_atom("M1", "Fe", 0, 0, 0);
    std::vector<int> lig;
    for (size_t i = 0; i < 6; ++i) {
        const std::string label = "O" + std::to_string(i + 1);
        lig.push_back(add_measure_atom(label.c_str(), "O", at[i][0], at[i][1], at[i][2]));
    }
    std::vector<std::vector<int>> faces;
    for (int sx : {0, 1})
        for (int sy : {2, 3})
            for (int sz : {4, 5}) faces.push_back({sx, sy, sz});
    add_measure_polyhedron(c, lig, faces);
    return nPoly - 1;
}

// An octahedron with its ligands at +-x, +-y, +-z Å on the axes.
inline int add_octahedron(double x, double y, double z)
{
    return add_octahedron_at({{x, 0, 0}, {-x, 0, 0}, {0, y, 0}, {0, -y, 0}, {0, 0, z}, {0, 0, -z}});
}
