// PERO's stages, in the order the driver calls them. Every stage works on the
// shared run state of state/run_state.h.
#pragma once

#include <string>
#include <vector>

#include "state/run_state.h"

// --- driver/ -----------------------------------------------------------------

// The whole run: start-up to clean-up. Returns the exit status (0, or 2 after
// a diverged iteration); fatal errors end the process through proend.
int mep(int argc, char** argv);

// Defaults, banner, installation paths, command line and start-up choice.
void init_prog(int argc, char** argv);
void getargument(int argc, char** argv);
void getenvironment();

// Fatal stop: the framed message on standard output and, where the listing
// is being written, as its last line; a wait for Enter when standard input is
// a terminal, exit status 1.
[[noreturn]] void proend(const std::string& text);
// A stand-in for the end of the process in proend, for programs that run
// the stages on untrusted input and must go on (it must not return: it
// throws). Null restores the end of the process.
using FatalHandler = void (*)(const std::string& text);
void set_fatal_handler(FatalHandler handler);

// The comment filter: the lines of a text file without comment, empty and
// blank lines, each cut before its first "#" (lines of any length), into
// param::scratch. False when the file cannot be opened or read; then
// `fault`, when given, says why in the words of the fatal stop.
bool write_to_scratch(const std::string& path, std::string* fault = nullptr);

// Base of the result names: the intensity file's name up to and including
// the "." of its extension, found in the last path component only; a name
// with no "." anywhere gives "default."; one whose "." stands only in a
// folder's name gets one "." added.
std::string base_name(const std::string& fileffo);

// The files a run on the intensity file `fileffo` writes: the listing and
// every side file.
std::vector<std::string> result_files(const std::string& fileffo);
// Writes the bytes whole or not at all, or stops the run with the refusal of
// a name that must not be written, or with `what` (the file's own words)
// "could not be written" and the reason.
void write_file_or_stop(const std::string& what, const std::string& path, const std::string& bytes);
// The file the run reads (the settings file read, the intensity file,
// asfdc.dat, spgra.dat) that writing `name` would replace, the same file
// however it is spelt; empty when there is none.
std::string input_replaced_by(const std::string& name);
// Why the results of a run on `fileffo` cannot be written: the first result
// file that would replace an input, in the words of the fatal stop; empty
// when none would.
std::string result_replacing_an_input(const std::string& fileffo);

// Lines on the console and the same lines on the listing.
void both(const std::string& text);

// The listing: written beside the file its name leads to and renamed onto it
// by close_listing (a fatal stop keeps what was written up to it). A name
// that must not be written, or a file that cannot be made, stops the run.
void open_listing(const std::string& path);
// Stops the run when a write to the listing has failed (its buffer is
// written first).
void check_listing();
// Puts the whole listing in place; stops the run when that fails.
void close_listing();

// CPU seconds (user plus system) of the process; fills param::ta.
float cpu_seconds();

// --- settings/ ---------------------------------------------------------------

void read_inp_file();
// The console dialogue in place of a settings file.
void get_init_data();
// Empty when the text reads back from a settings file as it stands, else why
// not (the comment filter drops or cuts such a line).
std::string settings_line_fault(const std::string& text);
void save_setting_file();
// FTYPE of a name: 1 for an extension beginning with h or H, 2 for r or R,
// 0 for anything else and for no extension (last path component only).
int ftype_of(const std::string& name);
void precalc();
void writedoc1();
// The banner (the same for the console and the listing head).
void write_banner(std::FILE* to);

// --- symmetry/ ---------------------------------------------------------------

void rdspg(int mode);
void get_psg();
// One operator text to its rotation matrix (x' = R x); false without two
// commas.
bool parse_operator(const std::string& text, int rot[3][3]);
// Multiplicity (Friedel mates always counted, as powder intensities are)
// and epsilon factor (the crystal's own point group) of reflection row n;
// divides f2o(n) by the multiplicity when INTKIND is 1.
void mkeqv(int n, int h, int k, int l);
void mkasymu();
void mkasym(int mode);
// Empty when the grid fits the Patterson group in symop, else why not.
std::string grid_misfit();

// --- data/ -------------------------------------------------------------------

void asfdc();
void read_raw_file();
void read_ffo_file();
void read_extra_file();
// Variances and Rexp of *.hkl data from the settings v, p and b.
void hkl_weights();

// --- scaling/ ----------------------------------------------------------------

// The Wilson plot; the shell table goes to the file `wil_path`.
void wilson(const std::string& wil_path);
// Number of Wilson shells for n reflections.
int wilson_shells(int n);
void check_overlap();

// --- mep/ --------------------------------------------------------------------

// Fills W_jk when the table is held in memory; otherwise its columns are
// computed where they are used.
void mkphase();
// The memory the table may take: PERO_TABLE_MB megabytes, or half of the
// machine's memory.
size_t table_budget_bytes();
bool table_in_memory();
// Column k of W_jk: in the table, or computed into scratch (NREF floats).
const float* wjk_column(size_t k, float* scratch);
void calc_con();
// The part of calc_con after the calculated intensities: clipping, er, sums,
// CON and WRF from the f2c in place.
void calc_con_from_f2c();
void maxent();
// Threads the sweeps use (at least 1); the results do not depend on it.
void set_thread_count(int n);
int thread_count();

// --- output/ -----------------------------------------------------------------

void save_data();
// The binary 3-D data file; a file that cannot be written stops the run.
void save_bin_pat(const std::string& path);
