// The floor of the conversion benchmark: writes as many files of the same names and sizes
// as a finished conversion left in REFDIR into OUTDIR, and prints the seconds it took.
//   melody_floor REFDIR OUTDIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: melody_floor REFDIR OUTDIR\n");
        return 2;
    }
    std::vector<std::pair<std::string, size_t>> dateien;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.path().extension() == ".MID") dateien.emplace_back(e.path().filename(), e.file_size());
    std::vector<char> file_text(1 << 16, 'x');
    const std::filesystem::path ziel = argv[2];
    const auto anfang = std::chrono::steady_clock::now();
    for (const auto& [name, groesse] : dateien) {
        FILE* f = std::fopen((ziel / name).c_str(), "wb");
        if (!f) return 1;
        std::fwrite(file_text.data(), 1, groesse, f);
        std::fclose(f);
    }
    const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - anfang;
    std::printf("%.3f\n", dauer.count());
    return 0;
}
