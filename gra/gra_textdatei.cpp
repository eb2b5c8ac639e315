// Reading DOS text files (help files, printer descriptions) piece by piece.
#include "gra/gra_internal.h"

namespace gra {

char* StueckLesen(char* puffer, int groesse, FILE* f) {
    int n = 0;
    while (n < groesse - 1) {
        int c = std::fgetc(f);
        if (c == EOF || c == 0x1A) break;
        if (c == '\r') {
            const int naechstes = std::fgetc(f);
            if (naechstes == '\n') c = '\n';
            else if (naechstes != EOF) std::ungetc(naechstes, f);
        }
        puffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    puffer[n] = '\0';
    return n > 0 ? puffer : nullptr;
}

}  // namespace gra
