#include "output_check.h"

#include "file_kind.h"
#include "files_read.h"

namespace fortran_io {

std::string output_refusal(const std::string& out)
{
    const std::string kind = not_a_regular_file(out);
    if (!kind.empty())
        return "The output (" + out + ") is not written: " + kind;
    const FileRead read = file_read_as(out);
    if (!read.path.empty())
        return "The output (" + out + ") is the " + read.role + " (" + read.path + "): it is not written over";
    return std::string();
}

}  // namespace fortran_io
