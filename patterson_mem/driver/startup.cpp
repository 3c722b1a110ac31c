// Start-up defaults, command line, installation directory and the fatal stop.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "output_file.h"
#include "pero.h"
#include "text_lines.h"

namespace {

void set_defaults()
{
    param::fileinp.clear();
    param::fileffo.clear();
    param::fileout.clear();
    param::filedoc.clear();
    const_.LAMBDA = 0.001f;
    const_.TADJ = 0;
    const_.WL = 1.54f;
    const_.REXP = 0.0001f;
    symop.SCIO = 1000;
    check.INTKIND = check.FTYPE = check.IRAD = 0;
    coord.NGSW = 1;
    coord.NISO = coord.NGROUP = 0;
    regl.BISO = 0;
    regl.SCALE = 1.0f;
    regl.DDMAX = 0.00001f;
    regl.SIGV = 1.0f;
    regl.SIGP = 0.1f;
    regl.SIGB = 0;
    param::alltime = 0;
    param::i_arg_id = 0;
}

}  // namespace

void init_prog(int argc, char** argv)
{
    set_defaults();
    write_banner(stdout);
    getenvironment();
    param::filespg = rtrim(param::pathname) + "spgra.dat";
    param::fileasf = rtrim(param::pathname) + "asfdc.dat";
    getargument(argc, argv);
    if (param::i_arg_id > 0)
        return;
    std::fputs("\n\n  Various settings for PERO can be typed on the computer\n"
               "  or read from an input file.\n"
               "  Which will you choose (0: manual input, 1: from a file)?\n",
               stdout);
    std::fflush(stdout);
    std::string answer;
    int choice = 0;
    if (read_console_line(answer) && !fortran_io::read_int_columns(answer, 1, 5, choice))
        choice = 0;
    param::i_arg_id = static_cast<int16_t>(choice == 1 ? 1 : 0);
    if (param::i_arg_id == 1) {
        std::fputs("\n  Input the name of an PERO input file.\n", stdout);
        std::fflush(stdout);
        std::string name;
        if (!read_console_line(name) || file_name_of(name).empty())
            proend("No name of an input file was given");
        param::fileinp = file_name_of(name);
    }
}

void getargument(int argc, char** argv)
{
    if (argc < 2 || argv[1] == nullptr) {
        param::argfile.clear();
        param::i_arg_id = -1;
        return;
    }
    param::argfile = argv[1];
    // The length of the name, held in 16 bits: a longer name stays a name
    // (its open tells what the system says of it), never a count that wraps
    // to "no argument".
    param::i_arg_id = static_cast<int16_t>(std::min<size_t>(param::argfile.size(), INT16_MAX));
    if (param::i_arg_id > 0)
        param::fileinp = rtrim(param::argfile);
}

void getenvironment()
{
    const char* value = std::getenv("PERO");
    param::pathname = value ? std::string(value) : std::string();
}

namespace {
FatalHandler g_fatal_handler = nullptr;
// The listing's file while it is written (param::listing is its stream).
std::unique_ptr<fortran_io::OutputFile> g_listing;

// The line that tells why the listing is not written.
std::string listing_failure()
{
    const std::string why = g_listing ? g_listing->reason() : std::string(std::strerror(errno ? errno : EIO));
    return "The listing " + param::fileout + " could not be written: " + why;
}

[[noreturn]] void listing_not_written() { proend(listing_failure()); }

// The line of a fatal stop, as the console and the listing show it.
std::string framed(const std::string& text) { return " !!!!! ERROR : " + text + " !!!!!"; }
}  // namespace

void open_listing(const std::string& path)
{
    g_listing = std::make_unique<fortran_io::OutputFile>(path, true);
    if (g_listing->refused()) {
        const std::string refusal = g_listing->reason();
        g_listing.reset();
        proend(refusal);
    }
    if (g_listing->stream() == nullptr) {
        const std::string why = g_listing->reason();
        g_listing.reset();
        proend("The listing " + path + " can not be created: " + why);
    }
    param::listing = g_listing->stream();
}

void check_listing()
{
    if (param::listing != nullptr && (std::fflush(param::listing) != 0 || std::ferror(param::listing)))
        listing_not_written();
}

void close_listing()
{
    check_listing();
    if (!g_listing)
        return;
    const bool written = g_listing->commit();
    param::listing = nullptr;
    if (!written) {
        // Told once: the stop has no listing left to put at its name.
        const std::string line = listing_failure();
        g_listing.reset();
        proend(line);
    }
    g_listing.reset();
}

void set_fatal_handler(FatalHandler handler) { g_fatal_handler = handler; }

void proend(const std::string& text)
{
    if (g_fatal_handler)
        g_fatal_handler(text);
    std::fflush(stdout);
    std::fputs(("\n\n" + framed(text) + "\n\n\n \n").c_str(), stdout);
    std::fflush(stdout);
    // Where the listing is being written, it ends with the same line, set
    // apart by an empty line: without it, the listing of a run stopped at any
    // stage reads as the listing of a complete run, or is an empty file.
    if (param::listing != nullptr && !std::ferror(param::listing))
        std::fputs(("\n" + framed(text) + "\n").c_str(), param::listing);
    // The listing keeps what was written up to the stop, unless a write to
    // it failed (then the file that stood at its name stays, which is not
    // this run's listing: that is told, unless it is the stop itself, and
    // so is the copy kept of it).
    if (g_listing) {
        param::listing = nullptr;
        if (!g_listing->commit()) {
            const std::string line = listing_failure();
            if (line != text) {
                std::fputs((" " + line + "\n").c_str(), stdout);
                std::fflush(stdout);
            }
        }
        g_listing.reset();
    } else if (param::listing) {
        std::fflush(param::listing);
    }
    // Wait for the user only where there is one; at the end of the input
    // the wait is over.
    if (isatty(STDIN_FILENO)) {
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    std::_Exit(1);
}

float cpu_seconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    param::ta[0] = static_cast<float>(use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6);
    param::ta[1] = static_cast<float>(use.ru_stime.tv_sec + use.ru_stime.tv_usec * 1e-6);
    return param::ta[0] + param::ta[1];
}

void both(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (param::listing) {
        std::fputs(text.c_str(), param::listing);
        if (std::ferror(param::listing))
            listing_not_written();
    }
}
