// JSON strings and CSV fields for esacconv's tables.
#include "melkonv/esacconv/table.h"

#include <cstdio>

// Quotes UTF-8 text for JSON and CSV output, byte by byte; bytes above 0x7F pass unchanged, so
// letters of several bytes stay whole.
std::string json_string(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", b);
            out += code;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string csv_field(const std::string& utf8) {
    // Empty text stays unquoted, and is tested first because front() and back() need a character.
    const bool quote = utf8.find_first_of(",\"\r\n") != std::string::npos ||
                       (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quote) return utf8;
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}
