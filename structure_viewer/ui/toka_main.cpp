// TOKA, the crystal-structure viewer.
#include <GL/freeglut.h>

#include "model_globals.h"
#include "output_file.h"
#include "toka_shell.h"

// Prepares signal handling and model memory before toka_start builds the windows, then enters
// GLUT's event loop.
int main(int argc, char **argv)
{
    fortran_io::ignore_file_size_signal();
    prepare_model_memory();
    toka_start(argc, argv);
    glutMainLoop();
    return 0;
}
