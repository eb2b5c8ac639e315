// Code page 437 to UTF-8.
#include "melkonv/core/utf8.h"

#include "pc/cp437.h"

std::string utf8_aus_cp437(const char* text, size_t n) {
    std::string aus;
    aus.reserve(n + n / 8);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Control codes (tab, line end) stay what they are, not the symbols the PC shows for them.
        const unsigned z = c < 0x80 ? c : pc::CP437_UNICODE[c];
        if (z < 0x80) {
            aus += static_cast<char>(z);
        } else if (z < 0x800) {
            aus += static_cast<char>(0xC0 | (z >> 6));
            aus += static_cast<char>(0x80 | (z & 0x3F));
        } else {
            aus += static_cast<char>(0xE0 | (z >> 12));
            aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
            aus += static_cast<char>(0x80 | (z & 0x3F));
        }
    }
    return aus;
}

std::string utf8_aus_cp437(const std::string& text) { return utf8_aus_cp437(text.data(), text.size()); }
