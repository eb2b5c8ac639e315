// Text-mode reading and writing of DOS text files.
#include "pc/dos/dos_text.h"

namespace pc {

char* dos_fgets(char* s, int n, FILE* f) {
    int length = 0;
    while (length < n - 1) {
        int c = std::fgetc(f);
        if (c == 0x1A) {
            // The end mark stays unread, so every later read ends here too.
            std::ungetc(c, f);
            break;
        }
        if (c == EOF) break;
        if (c == '\r') {
            const int next = std::fgetc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        s[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n > 0) s[length] = '\0';
    return length > 0 ? s : nullptr;
}

bool dos_fputs(const char* s, FILE* f) {
    for (; *s; ++s) {
        if (*s == '\n' && std::fputc('\r', f) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(*s), f) == EOF) return false;
    }
    return true;
}

}  // namespace pc
