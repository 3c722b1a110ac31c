// Writes the kept meshes of tests/density/mesh_fixtures.h, one file per
// case, built on one thread:
//
//   write_mesh_fixtures OUT_DIR
//
// The files in tests/fixtures/density/meshes were written so; the surface
// test compares every build with them.
#include <cstdio>
#include <string>

#include "mesh_fixtures.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_mesh_fixtures OUT_DIR\n");
        return 2;
    }
    for (const mesh_fixtures::Case &c : mesh_fixtures::cases()) {
        int status = 0;
        const mesh_fixtures::Mesh m = mesh_fixtures::build(c, 1, status);
        const std::string path = std::string(argv[1]) + "/" + mesh_fixtures::file_name(c);
        if (status != 0 ||
            !mesh_fixtures::write(m, path, "isosurface of the case " + std::string(c.name) +
                                               " of tests/density/mesh_fixtures.h, written by write_mesh_fixtures")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu vertices, %zu triangles (%lld from the table)\n", c.name, m.xyz.size() / 3,
                    m.tri.size() / 3, m.table_triangles);
    }
    return 0;
}
