// Whole files as the tests read them back.
#pragma once
#include <string>

namespace test_support {

// The bytes of the file as they stand, "" when it cannot be read.
std::string file_text(const std::string& pfad);

}  // namespace test_support
