// The gallery program: one window with every control kind.
//   widgets-gallery                 runs until the window is closed
//   widgets-gallery --shot FILE     writes a screenshot (PPM) and ends
//   widgets-gallery --exit          shows the window briefly, then ends with it
//                                   open (ending must call no callback)
#include "gallery.h"
#include "glui_test.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const char* shot = nullptr;
    bool quit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[i + 1];
        if (std::strcmp(argv[i], "--exit") == 0) quit = true;
    }
    GLUI* w = build_gallery(40, 40);
    gallery().echo = true;
    if (quit) {
        glui_test::pump(200);
        return 0;
    }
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
