// Key tables of a German keyboard under DOS (code page 437).
#include "pc/io/keymap.h"

#include <cctype>
#include <cstring>

#include "pc/cp437.h"

namespace pc {

namespace {

// The characters each key gives: plain, with Shift, with AltGr (code page 437).
struct KeyChars {
    uint8_t scan;
    // The order is for readers only: key_for_char looks for a byte anywhere in the string, so a
    // byte should stand in one row alone, or the first row wins.
    const char* chars;
};
// Enter, Esc, Backspace and Tab have rows too, so a typed "\r" gets scan 0x1C like the named key;
// "\n" has none and gets scan 0.
constexpr KeyChars GERMAN[] = {
    {0x29, "^\xF8"},  {0x02, "1!"},     {0x03, "2\"\xFD"}, {0x04, "3\x15"},  {0x05, "4$"},
    {0x06, "5%"},     {0x07, "6&"},     {0x08, "7/{"},     {0x09, "8(["},    {0x0A, "9)]"},
    {0x0B, "0=}"},    {0x0C, "\xE1?\\"}, {0x0D, "`"},
    {0x10, "qQ@"},    {0x11, "wW"},     {0x12, "eE"},      {0x13, "rR"},     {0x14, "tT"},
    {0x15, "zZ"},     {0x16, "uU"},     {0x17, "iI"},      {0x18, "oO"},     {0x19, "pP"},
    {0x1A, "\x81\x9A"}, {0x1B, "+*~"},
    {0x1E, "aA"},     {0x1F, "sS"},     {0x20, "dD"},      {0x21, "fF"},     {0x22, "gG"},
    {0x23, "hH"},     {0x24, "jJ"},     {0x25, "kK"},      {0x26, "lL"},     {0x27, "\x94\x99"},
    {0x28, "\x84\x8E"}, {0x2B, "#'"},
    {0x56, "<>|"},    {0x2C, "yY"},     {0x2D, "xX"},      {0x2E, "cC"},     {0x2F, "vV"},
    {0x30, "bB"},     {0x31, "nN"},     {0x32, "mM\xE6"},  {0x33, ",;"},     {0x34, ".:"},
    {0x35, "-_"},     {0x39, " "},
    {0x1C, "\r"},     {0x01, "\x1B"},   {0x0E, "\b"},      {0x0F, "\t"},
};

struct NamedKey {
    const char* name;
    // A `ch` of 0 marks a key that types no character; the program then tells it by its scan code,
    // as with Up, {0, 0x48}.
    BiosKey key;
};
constexpr NamedKey NAMED[] = {
    {"Enter", {13, 0x1C}}, {"Esc", {27, 0x01}},   {"Backspace", {8, 0x0E}}, {"Tab", {9, 0x0F}},
    {"Space", {32, 0x39}}, {"Up", {0, 0x48}},     {"Down", {0, 0x50}},      {"Left", {0, 0x4B}},
    {"Right", {0, 0x4D}},  {"PgUp", {0, 0x49}},   {"PgDn", {0, 0x51}},      {"Home", {0, 0x47}},
    {"End", {0, 0x4F}},    {"Ins", {0, 0x52}},    {"Del", {0, 0x53}},
    {"F1", {0, 0x3B}},     {"F2", {0, 0x3C}},     {"F3", {0, 0x3D}},        {"F4", {0, 0x3E}},
    {"F5", {0, 0x3F}},     {"F6", {0, 0x40}},     {"F7", {0, 0x41}},        {"F8", {0, 0x42}},
    {"F9", {0, 0x43}},     {"F10", {0, 0x44}},    {"F11", {0, 0x85}},       {"F12", {0, 0x86}},
};

}  // namespace

uint8_t unicode_to_cp437(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<uint8_t>(code_point);
    // The symbols the PC shows for control codes are not typed as control codes, but the
    // section and pilcrow signs are characters of the German keyboard (Shift+3, AltGr+R).
    if (code_point == 0x00A7) return 0x15;
    if (code_point == 0x00B6) return 0x14;
    // Only the upper half needs a search, since ASCII was returned unchanged above. Example:
    // U+00E4 is found at i = 4 and gives 0x84, for which key_for_char then finds scan 0x28.
    for (int i = 0; i < 128; ++i)
        if (CP437_UNICODE[0x80 + i] == code_point) return static_cast<uint8_t>(0x80 + i);
    return 0;
}

// `text` must not be empty, as its first byte is read unchecked. Each call removes at least one
// byte, so a loop until `text` is empty ends.
uint32_t utf8_next(std::string_view& text) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    size_t length;
    uint32_t cp;
    // The lead byte's high bits tell the length, its low bits start the code point. Example: 0xC3
    // 0xA4 gives length 2 and cp 3, then (3 << 6) | 0x24 = 0xE4.
    if (lead < 0x80) { length = 1; cp = lead; }
    else if ((lead & 0xE0) == 0xC0) { length = 2; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; cp = lead & 0x07; }
    else { text.remove_prefix(1); return UINT32_MAX; }
    if (text.size() < length) { text.remove_prefix(1); return UINT32_MAX; }
    for (size_t i = 1; i < length; ++i) {
        // Only the lead byte is dropped, so the byte that broke the sequence is read afresh: 0xC3
        // 0x41 gives UINT32_MAX, then 'A'.
        if ((byte(i) & 0xC0) != 0x80) { text.remove_prefix(1); return UINT32_MAX; }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    text.remove_prefix(length);
    return cp;
}

BiosKey key_for_char(uint8_t ch) {
    // The test for 0 is needed because strchr also finds the terminating zero, which would match
    // the very first row.
    for (const KeyChars& k : GERMAN)
        if (ch != 0 && std::strchr(k.chars, ch)) return {ch, k.scan};
    return {ch, 0};
}

bool key_for_name(std::string_view name, BiosKey& key) {
    for (const NamedKey& k : NAMED) {
        // `name` need not end in a zero byte, so lengths are compared first; equal lengths also
        // keep the loop below inside both strings.
        if (std::strlen(k.name) != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(k.name[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same) {
            key = k.key;
            return true;
        }
    }
    return false;
}

}  // namespace pc
