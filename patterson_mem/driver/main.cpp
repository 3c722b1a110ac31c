// PERO: the Patterson function of a crystal by the maximum-entropy method.
#include "output_file.h"
#include "pero.h"

int main(int argc, char** argv)
{
    fortran_io::ignore_file_size_signal();
    return mep(argc, argv);
}
