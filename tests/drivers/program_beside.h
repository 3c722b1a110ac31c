// Runs a program that is built beside the running driver (in the same
// folder) in place of the driver, with the given words after its name.
// Used by the drivers' commands that need windows the headless driver does
// not link. Returns only when the program could not be run (status 2).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

inline int run_program_beside(const char *command, const char *name, const std::vector<char *> &words)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "%s: the driver's own path is not known\n", command);
        return 2;
    }
    self[n] = '\0';
    std::string program = self;
    program = program.substr(0, program.find_last_of('/') + 1) + name;
    std::vector<char *> args{program.data()};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back(nullptr);
    std::fflush(stdout);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "%s: %s could not be run\n", command, program.c_str());
    return 2;
}
