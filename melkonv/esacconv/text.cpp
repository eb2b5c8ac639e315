// Standard output and messages of esacconv.
#include "melkonv/esacconv/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"

bool als_cp437 = false;
bool mehrere_dateien = false;

namespace {

void utf8(std::string& aus, unsigned zeichen) {
    if (zeichen < 0x80) {
        aus += static_cast<char>(zeichen);
    } else if (zeichen < 0x800) {
        aus += static_cast<char>(0xC0 | (zeichen >> 6));
        aus += static_cast<char>(0x80 | (zeichen & 0x3F));
    } else {
        aus += static_cast<char>(0xE0 | (zeichen >> 12));
        aus += static_cast<char>(0x80 | ((zeichen >> 6) & 0x3F));
        aus += static_cast<char>(0x80 | (zeichen & 0x3F));
    }
}

}  // namespace

void roh_aus(const char* text, size_t n) {
    if (std::fwrite(text, 1, n, stdout) != n) ausgabe_pruefen();
}

void roh_aus(const std::string& text) { roh_aus(text.data(), text.size()); }

// Control codes (tab, line end) stay what they are: the lists are read by programs too.
void text_aus(const char* text, size_t n) {
    if (als_cp437) return roh_aus(text, n);
    std::string aus;
    aus.reserve(n + n / 8);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        utf8(aus, c < 0x80 ? c : pc::CP437_UNICODE[c]);
    }
    roh_aus(aus);
}

void text_aus(const std::string& text) { text_aus(text.data(), text.size()); }

void ausgabe_pruefen() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    const int fehler = errno;
    meldung(std::string("cannot write standard output: ") + std::strerror(fehler));
    std::_Exit(NICHT_ALLE);
}

void meldung(const std::string& text) { std::fprintf(stderr, "esacconv: %s\n", text.c_str()); }

std::string lied_text(const std::string& datei, int nummer) {
    return (mehrere_dateien ? datei + " " : std::string()) + "song " + std::to_string(nummer);
}
