// RUMA, the density viewer.
#include <GL/freeglut.h>

#include "ruma_shell.h"

int main(int argc, char **argv)
{
    ruma_start(argc, argv);
    glutMainLoop();
    return 0;
}
