// Quoting for esacconv's tables: JSON strings and RFC 4180 CSV fields, both of UTF-8 text.
#pragma once
#include <string>

// "text" with JSON escapes: quote, backslash and every control character.
std::string json_string(const std::string& utf8);
// The field as it is, or in double quotes (quotes doubled) when it holds a comma, a quote,
// a line end or blanks at either end.
std::string csv_field(const std::string& utf8);
