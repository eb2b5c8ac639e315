// Reading whole files back for the tests.
#include "tests/support/files.h"

#include <fstream>
#include <sstream>

namespace test_support {

std::string file_text(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test_support
