// Runs a harness over files and folders of inputs without libFuzzer, so that
// the ordinary test build (with its sanitizers) reads every seed and every
// input that once broke a reader, each twice. Folders that do not exist are
// passed over; at least one input must be read. An input that runs for over
// a minute (the fuzzers call 10 s a hang; the test build is slower) aborts
// the replay.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

namespace {
constexpr unsigned kSecondsPerInput = 60;

void on_alarm(int)
{
    const char text[] = "an input ran for over a minute: a hang\n";
    (void)!::write(2, text, sizeof text - 1);
    std::abort();
}

void replay(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "replaying %s\n", file.c_str());
    // Twice, as libFuzzer does when it looks for leaks: the second read
    // starts from what the first left behind.
    for (int pass = 0; pass < 2; ++pass) {
        alarm(kSecondsPerInput);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        alarm(0);
    }
}
}  // namespace

int main(int argc, char **argv)
{
    // Paths first: a harness may change the working folder.
    std::vector<fs::path> args;
    for (int i = 1; i < argc; ++i) args.push_back(fs::absolute(argv[i]));
    LLVMFuzzerInitialize(&argc, &argv);
    signal(SIGALRM, on_alarm);
    std::vector<fs::path> files;
    for (const fs::path &p : args) {
        if (fs::is_directory(p)) {
            for (const auto &entry : fs::directory_iterator(p))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(p)) {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &f : files) replay(f);
    std::printf("replayed %zu inputs\n", files.size());
    return files.empty() ? 1 : 0;
}
