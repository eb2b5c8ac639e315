// Reading whole files back for the tests.
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace test_support {

std::string file_text(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    if (!in) return {};
    // An empty file puts nothing into s and so sets its failbit, but str() still returns "".
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::vector<std::filesystem::path>& folders() {
    static std::vector<std::filesystem::path> all;
    return all;
}

void remove_folders() {
    if (!testing::UnitTest::GetInstance()->Passed()) {
        for (const auto& f : folders()) std::fprintf(stderr, "kept for a look: %s\n", f.c_str());
        return;
    }
    // The overload with an error code does not throw for a folder it cannot remove; an exception
    // leaving an exit handler would terminate the process.
    std::error_code ignored;
    for (const auto& f : folders()) std::filesystem::remove_all(f, ignored);
}

}  // namespace

void remove_when_done(const std::filesystem::path& folder) {
    // Registered once, with the first folder. Calling folders() beforehand matters: its list is
    // built before the registration and so destroyed only after remove_folders has run.
    if (folders().empty()) std::atexit(remove_folders);
    folders().push_back(folder);
}

}  // namespace test_support
