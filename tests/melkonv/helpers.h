// Shared fixtures of the converter tests: a fresh converter state and a scratch folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Puts the converter state back to what a program sees at its start.
void zustand_zuruecksetzen();

// A temporary folder that becomes the current directory for the test's lifetime.
class Arbeitsordner : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a file (bytes as given) into the folder and returns its name.
    std::string schreibe(const std::string& name, const std::string& file_text);
    std::string lies(const std::string& name) const;
    std::vector<std::string> dateien() const;
    std::filesystem::path ordner_;
    std::filesystem::path vorher_;
};

// What a command run through the shell gave: its exit status (-1 when it did not exit),
// standard output and standard error.
struct CommandResult {
    int status;
    std::string out, errors;
};
CommandResult run_command(const std::string& command);

// A collection file in the usual form: CR LF line ends.
std::string crlf(const std::string& zeilen_mit_lf);
