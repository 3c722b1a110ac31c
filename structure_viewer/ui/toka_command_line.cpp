// TOKA's command line: an optional structure file and format number.
#include <cstdio>

#include "format_table.h"
#include "int_words.h"
#include "model_globals.h"
#include "shell_services.h"
#include "toka_shell.h"

void take_command_line(int argc, char **argv)
{
    arg_openfile_ID = 0;
    if (argc < 2) return;
    fileID = -1;
    arg_fname = argv[1];
    if (!file_name_fits(arg_fname)) return;
    // The format number as "%i" reads it; one beyond the range of int is
    // refused as a number that names no format is: the extension decides.
    if (argc == 3) {
        const fortran_io::IntScan r = fortran_io::scan_int(argv[2], fileID, nullptr, 0);
        if (r == fortran_io::IntScan::out_of_range)
            std::printf("%s: the file name's extension decides\n",
                        fortran_io::int_range_message("format", argv[2]).c_str());
        if (r != fortran_io::IntScan::ok) fileID = -1;
    }
    if (fileID < 0 || fileID > 22) fileID = check_format(arg_fname, 0, 0);
    if (fileID >= 0) arg_openfile_ID = -1;
}
