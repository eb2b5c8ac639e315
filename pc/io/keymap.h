// What a German DOS keyboard gives: characters as code page 437 bytes with the scan code
// of the key that types them, and the named keys. Shared by the SDL backend and the
// script driver.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

struct BiosKey {
    uint8_t ch = 0;
    uint8_t scan = 0;
};

// The code page 437 byte of a Unicode character; 0 when the code page has none.
uint8_t unicode_to_cp437(uint32_t code_point);

// Decodes one UTF-8 character from the front of `text` and removes it. Returns the code
// point, or UINT32_MAX for a malformed sequence (one byte is removed then).
uint32_t utf8_next(std::string_view& text);

// The key that types code page 437 byte `ch` (scan 0 where no key of its own exists).
BiosKey key_for_char(uint8_t ch);

// Named keys: Enter Esc Backspace Tab Space Up Down Left Right PgUp PgDn Home End Ins Del
// F1..F12, without regard to case. False when `name` is none of them.
bool key_for_name(std::string_view name, BiosKey& key);

}  // namespace pc
