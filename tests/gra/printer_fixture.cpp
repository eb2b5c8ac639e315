// The hardcopy tests' fixture: the printer port into a file of the test's folder, the bytes it received.
#include "printer_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "pc/dos/prn.h"
#include "pc/hw/vga.h"
#include "pc/settings.h"

namespace print_test {

std::string unterschied(const std::string& ist, const std::string& soll) {
    if (ist == soll) return "";
    // i stops at the first differing byte, or at the shorter length when one stream begins the
    // other. hex then shows i - 8 to i + 7: bytes 12 to 27 for i = 20.
    size_t i = 0;
    while (i < ist.size() && i < soll.size() && ist[i] == soll[i]) ++i;
    auto hex = [i](const std::string& s) {
        std::string t;
        for (size_t k = i < 8 ? 0 : i - 8; k < s.size() && k < i + 8; ++k) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[k]));
            t += b;
        }
        return t;
    };
    return "length " + std::to_string(ist.size()) + " instead of " + std::to_string(soll.size()) +
           ", first difference at byte " + std::to_string(i) + ": " + hex(ist) + "instead of " + hex(soll);
}

void Printing::SetUp() {
    Dialog::SetUp();
    // folder has its value only after the base SetUp.
    drucker(folder + "/PRN.OUT");
}

void Printing::TearDown() {
    // The printer is closed while its output folder still exists; the setting is then dropped so
    // that later tests don't inherit it.
    pc::prn_close();
    unsetenv("PC_PRINTER");
    pc::load_settings();
    Dialog::TearDown();
}

void Printing::drucker(const std::string& wert) {
    pc::prn_close();
    setenv("PC_PRINTER", wert.c_str(), 1);
    pc::load_settings();
}

std::string Printing::strom() {
    // Closing first gets the bytes into the file before it is read. If no file was made, the
    // result is empty.
    pc::prn_close();
    std::ifstream in(folder + "/PRN.OUT", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Printing::leer() {
    GrClear(0);
    // Taken before punkte draws, so vorher lacks those points.
    vorher = gratest::screen_copy();
}

void Printing::punkte(const std::vector<std::pair<int, int>>& wo, int c) {
    for (const auto& [x, y] : wo) pc::putpixel(x, y, c);
}

}  // namespace print_test
