// Code page 437 text of the collections as UTF-8, for output that today's tools read.
#pragma once
#include <cstddef>
#include <string>

std::string utf8_aus_cp437(const char* text, size_t n);
std::string utf8_aus_cp437(const std::string& text);
