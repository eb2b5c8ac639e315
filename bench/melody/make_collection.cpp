// Writes a generated EsAC collection of N songs for the conversion benchmark:
//   melody_make_collection N FILE [FIRST]    (signatures numbered from FIRST, default 1)
#include <cstdio>
#include <cstdlib>
#include <string>

// Builds each song from a small pseudo-random generator with a constant seed, so a given build
// writes the same melodies for the same N on every run. FIRST shifts only the signatures, which
// lets two collections hold equal songs under different numbers.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: melody_make_collection N FILE [FIRST]\n");
        return 2;
    }
    const int n = std::atoi(argv[1]);
    const int erste = argc == 4 ? std::atoi(argv[3]) : 1;
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    static const char* const takte[] = {"1_3_5_3_", "5_4_3_2_", "1 2 3 4 5_5_", "-5_1_2_3b_", "6_5_4__",
                                        "3_.21_2_", "+1_7_6_5_", "2_2_3_4_", "(1_2_3_)4__", "5__^_"};
    static const char* const tonarten[] = {" C", " G", " D", " F", "Bb", " A", " E", "Eb"};
    static const char* const metren[] = {"4/4", "3/4", "2/4", "6/8"};
    unsigned zufall = 12345;
    auto naechste = [&zufall](unsigned bis) {
        // Unsigned arithmetic wraps modulo 2^32; the result comes from the upper half because the
        // low bits of such a generator repeat after short periods.
        zufall = zufall * 1103515245u + 12345u;
        return (zufall >> 16) % bis;
    };
    std::fputs("BENCH\r\n\r\n", f);
    for (int i = 1; i <= n; ++i) {
        std::fprintf(f, "CUT[Lied Nummer %d]\r\nTRD[erzeugt]\r\n", i);
        // With FIRST 501, the third song gets 501 + 3 - 1, printed as B00503.
        std::fprintf(f, "KEY[B%05d %2d %s %s]\r\n", erste + i - 1, 8, tonarten[naechste(8)], metren[naechste(4)]);
        // naechste(3) yields 0 to 2, hence three to five lines.
        const unsigned zeilen = 3 + naechste(3);
        for (unsigned z = 0; z < zeilen; ++z) {
            std::string zeile = z == 0 ? "MEL[" : "    ";
            const unsigned anzahl = 4 + naechste(3);
            for (unsigned t = 0; t < anzahl; ++t) {
                if (t) zeile += ' ';
                zeile += takte[naechste(10)];
            }
            if (z + 1 == zeilen) zeile += " //]";
            std::fprintf(f, "%s\r\n", zeile.c_str());
        }
        std::fputs(">>\r\n\r\n", f);
    }
    // Closing flushes the buffered rest, so a failure there must reach the exit status.
    return std::fclose(f) == 0 ? 0 : 1;
}
