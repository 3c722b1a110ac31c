// quorvil PARAMETER_FILE: converts a GSAS or FullProf listing or a HOLMAR
// reflection file into a reflection file for maximum-entropy analysis.
#include <exception>
#include <iostream>
#include <new>

#include "output_file.h"
#include "quorvil_driver.h"
#include "quorvil_state.h"

int main(int argc, char** argv)
{
    fortran_io::ignore_file_size_signal();
    if (argc != 2) {
        std::cout << "Usage: quorvil PARAMETER_FILE" << std::endl;
        return 1;
    }
    try {
        run_quorvil(argv[1]);
    } catch (const QuorvilError& e) {
        std::cout << e.what() << std::endl;
        return 1;
    } catch (const std::bad_alloc&) {
        std::cout << " Not enough memory" << std::endl;
        return 1;
    }
    return 0;
}
