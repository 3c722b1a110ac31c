// The gallery program: one window with every control kind.
//   widgets-gallery                 runs until the window is closed
//   widgets-gallery --shot FILE     writes a screenshot (PPM) and ends
#include "gallery.h"
#include "glui_test.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const char* shot = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    GLUI* w = build_gallery(40, 40);
    if (shot) {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb = glui_test::screenshot(w, &width, &height);
        if (!glui_test::write_ppm(shot, rgb, width, height)) {
            std::fprintf(stderr, "cannot write %s\n", shot);
            return 1;
        }
        return 0;
    }
    glutMainLoop();
    return 0;
}
