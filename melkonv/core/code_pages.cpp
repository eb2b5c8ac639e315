// Text of other code pages turned into code page 437.
#include "melkonv/core/code_pages.h"

#include <cstdint>
#include <vector>

#include "pc/cp437.h"

namespace {

// The code points of UTF-8 text; false when it is no UTF-8.
bool utf8_code_points(const std::string& t, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // A lead byte promises n continuation bytes; the text must still hold them all, so a
        // sequence cut off at the end fails. For ASCII, n is 0 and this bound cannot fail.
        if (n < 0 || i + static_cast<size_t>(n) >= t.size() + (n == 0)) return false;
        // The mask keeps the lead byte's payload: C3 A4 starts as 3, then 3 << 6 | 24h gives E4h,
        // an a with diaeresis.
        uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
        for (int k = 1; k <= n; ++k) {
            const unsigned char f = static_cast<unsigned char>(t[i + static_cast<size_t>(k)]);
            if ((f & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (f & 0x3Fu);
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

char cp437_of(uint32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    for (int b = 0x80; b < 256; ++b)
        if (pc::CP437_UNICODE[b] == cp) return static_cast<char>(b);
    return '?';
}

bool looks_latin1(const std::string& t) {
    bool latin = false;
    for (char ch : t) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // One such byte settles it against Latin-1, whatever else the text holds; A6h to BFh
        // decide nothing.
        if (c >= 0x80 && c <= 0xA5) return false;
        if (c >= 0xC0 && c != 0xE1) latin = true;
    }
    return latin;
}

}  // namespace

std::string cp437_from_any(const std::string& text, std::string& found_in) {
    std::string t = text;
    cp437_in_place(t, found_in);
    return t;
}

void cp437_in_place(std::string& text, std::string& found_in) {
    found_in.clear();
    if (pc::ascii_end(text, 0) == text.size()) return;  // ASCII, most titles
    std::string out;
    std::vector<uint32_t> points;
    // UTF-8 has to be tried first: its bytes can pass for Latin-1 too, as C3 BC does.
    if (utf8_code_points(text, points)) {
        found_in = "UTF-8";
        for (uint32_t cp : points) out += cp437_of(cp);
        text = std::move(out);
    } else if (looks_latin1(text)) {
        found_in = "Latin-1";
        // Latin-1 bytes equal their code points; unsigned, as a negative char would widen to a
        // huge one and end as '?'.
        for (char c : text) out += cp437_of(static_cast<unsigned char>(c));
        text = std::move(out);
    }
}
