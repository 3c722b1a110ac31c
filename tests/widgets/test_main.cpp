// Test entry: GLUT is started only when tests run (listing them needs no
// X server, so the build can discover them).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    glutInit(&argc, argv);
    int rc = RUN_ALL_TESTS();
    glutExit();  // closes the display, so the GL driver frees what it holds
    return rc;
}
