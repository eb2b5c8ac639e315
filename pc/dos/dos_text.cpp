// Text-mode reading and writing of DOS text files.
#include "pc/dos/dos_text.h"

namespace pc {

char* dos_fgets(char* s, int n, FILE* f) {
    int laenge = 0;
    while (laenge < n - 1) {
        int c = std::fgetc(f);
        if (c == 0x1A) {
            // The end mark stays unread, so every later read ends here too.
            std::ungetc(c, f);
            break;
        }
        if (c == EOF) break;
        if (c == '\r') {
            const int naechstes = std::fgetc(f);
            if (naechstes == '\n')
                c = '\n';
            else if (naechstes != EOF)
                std::ungetc(naechstes, f);
        }
        s[laenge++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n > 0) s[laenge] = '\0';
    return laenge > 0 ? s : nullptr;
}

bool dos_fputs(const char* s, FILE* f) {
    for (; *s; ++s) {
        if (*s == '\n' && std::fputc('\r', f) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(*s), f) == EOF) return false;
    }
    return true;
}

}  // namespace pc
