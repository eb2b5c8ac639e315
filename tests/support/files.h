// Whole files as the tests read them back, and the folders the tests make.
#pragma once
#include <filesystem>
#include <string>

namespace test_support {

// The bytes of the file as they stand, "" when it cannot be read.
std::string file_text(const std::string& pfad);

// The folder goes when the test process ends, also when that is a death test's child,
// which ends inside its test; it is kept, and named on standard error, when a test of the
// process failed, to be looked at.
void remove_when_done(const std::filesystem::path& folder);

}  // namespace test_support
