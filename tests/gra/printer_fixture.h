// GRA tests of the hardcopy: the printer port into a file of the test's folder (or another
// printer), the screen to draw on, and the bytes the printer received.
#pragma once
#include <string>
#include <vector>

#include "test_dialog_support.h"

namespace print_test {

class Printing : public dlgtest::Dialog {
protected:
    void SetUp() override;
    void TearDown() override;
    // PC_PRINTER for the rest of the test; the printer is opened again on first use.
    void drucker(const std::string& wert);
    // Ends the printer and gives what reached PRN.OUT in the test's folder.
    std::string strom();
    // A white screen (colour 0) with the given pixels in colour c.
    void leer();
    void punkte(const std::vector<std::pair<int, int>>& wo, int c = 1);
};

// Empty when the streams are equal, else their lengths and where they first differ, with the
// bytes around it in hex (streams are too long to be shown whole).
std::string unterschied(const std::string& ist, const std::string& soll);

// n bytes of value c.
inline std::string n_mal(size_t n, char c) { return std::string(n, c); }

}  // namespace print_test
