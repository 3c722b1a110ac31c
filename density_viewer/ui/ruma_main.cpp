// RUMA, the density viewer.
#include <GL/freeglut.h>

#include "output_file.h"
#include "ruma_shell.h"

int main(int argc, char **argv)
{
    fortran_io::ignore_file_size_signal();
    ruma_start(argc, argv);
    // Control passes to GLUT here, so all setting up comes before.
    glutMainLoop();
    return 0;
}
