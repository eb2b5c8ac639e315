// Titles from files that were not written in code page 437: UTF-8 and Latin-1 turned into
// the code page 437 bytes the converter's state holds.
#pragma once
#include <string>

// The text as code page 437, and the code page it was found in: "UTF-8", "Latin-1", or ""
// for code page 437 (or plain ASCII), which is kept as it is. A character code page 437
// lacks becomes '?'. Latin-1 is taken where no byte is one of code page 437's letters
// (80h..A5h) and some byte is one of Latin-1's (C0h..FFh, but E1h, the sharp s of 437).
std::string cp437_from_any(const std::string& text, std::string& found_in);
// The same in place, so that text which needs no change is not copied.
void cp437_in_place(std::string& text, std::string& found_in);
