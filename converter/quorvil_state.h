// The state of one quorvil run: the run settings and the reflection table,
// process-wide and zeroed at start, and the error that ends a run.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

constexpr int MAX_REFLECTIONS = 2000;
constexpr int MAX_BANKS = 25;

struct RunParameters {
    char listing_kind = ' ';  // 'G' GSAS listing, 'F' FullProf listing, 'R' HOLMAR file
    std::string listing_name, second_name, output_name;
    std::string title;  // at most 70 characters
    float a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    int SPG = 0, SET = 0;
    char VOL = ' ';
    int NX = 0, NY = 0, NZ = 0;
    float E = 0;
    int IAMP = 0;
    float total_amplitudes[2] = {0, 0};
    float lambda0 = 0;
    int histogram = 0;
    int phase_no = 0;
    int nbank = 0;
    float two_theta = 0;
    int tof_flag = 0;
    float s = 0;  // added under the square root of sigma(|Fo|)
};

struct ReflectionRow {
    int h = 0, k = 0, l = 0;
    float Fo_r = 0, Fo_i = 0, Fo_abs = 0, Io = 0;
    float wavelength = 0;
};

struct ReflectionTable {
    int NREF = 0;
    std::array<ReflectionRow, MAX_REFLECTIONS> rows{};
};

extern RunParameters run_parameters;
extern ReflectionTable reflection_table;
extern float bank_angles[MAX_BANKS];

// Back to the zeroed state of a fresh process.
void reset_run_state();

// Ends the run: what() is the one line the program prints on standard output.
class QuorvilError : public std::runtime_error {
public:
    explicit QuorvilError(const std::string& message) : std::runtime_error(message) {}
};

// Ends the run on an input that could not be opened: its name, and the
// system's reason ("File name too long") where it is not that the file is
// missing. `error` is the errno of the failed open.
[[noreturn]] void cannot_open(const std::string& name, int error);

// The one message of a table that is full.
[[noreturn]] void too_many_reflections();

// The indices of a reflection as the messages name them: each right-aligned in
// 4 columns, one that does not fit after a blank.
std::string hkl_text(int h, int k, int l);
