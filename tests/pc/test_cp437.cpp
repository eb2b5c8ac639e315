// Code page 437 text as UTF-8: ASCII runs go over whole, every other byte as its code point.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"

namespace {

// A byte at a time, as the table has it.
std::string one_by_one(const std::string& cp437) {
    std::string out;
    for (const char c : cp437) {
        const unsigned b = static_cast<unsigned char>(c);
        const uint32_t cp = b < 0x80 ? b : pc::CP437_UNICODE[b];
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Texts of every length up to three words, a byte above 7Fh (a two-byte and a three-byte
// code point) at every place or none, appended after what the text held.
TEST(Cp437, Utf8AtEveryPlaceOfTheText) {
    for (const char fremd : {'\x84', '\xB3', '\xFF'})
        for (size_t laenge = 0; laenge <= 24; ++laenge)
            for (size_t bei = 0; bei <= laenge; ++bei) {
                std::string text(laenge, 'a');
                for (size_t i = 0; i < laenge; ++i) text[i] = static_cast<char>('A' + i % 26);
                if (bei < laenge) text[bei] = fremd;
                std::string out = "vorher";
                pc::append_utf8_from_cp437(out, text);
                EXPECT_EQ(out, "vorher" + one_by_one(text)) << laenge << " " << bei;
            }
    EXPECT_EQ(pc::utf8_from_cp437("H\x84nschen \x81" "ber \xE1"), "H\u00e4nschen \u00fcber \u00df");
}
