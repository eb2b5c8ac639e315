// The whole-file writer alone: writes as many files of the same names and sizes as a
// finished conversion left in REFDIR into OUTDIR through pc::write_whole_file, and prints
// the seconds it took, for the comparison with the floor.
//   melody_writer REFDIR OUTDIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pc/dos/whole_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: melody_writer REFDIR OUTDIR\n");
        return 2;
    }
    std::vector<std::pair<std::string, size_t>> files;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.path().extension() == ".MID") files.emplace_back(e.path().filename(), e.file_size());
    const std::vector<char> text(1 << 16, 'x');
    const std::string target = std::filesystem::absolute(argv[2]).string() + "/";
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, size] : files) {
        const size_t n = size;
        if (!pc::write_whole_file(target + name, [&](FILE* f) { return std::fwrite(text.data(), 1, n, f) == n; }))
            return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", seconds.count());
    return 0;
}
