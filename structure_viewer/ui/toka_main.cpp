// TOKA, the crystal-structure viewer.
#include <GL/freeglut.h>

#include "toka_shell.h"

int main(int argc, char **argv)
{
    toka_start(argc, argv);
    glutMainLoop();
    return 0;
}
