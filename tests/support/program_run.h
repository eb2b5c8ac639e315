// Runs a program of the suite the way a user would, under a script and the virtual clock,
// in a fresh folder, and reads back what the user got: screenshots, sound logs, files.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/image.h"

using test_support::Image;
using test_support::differences;

struct ProgramRun {
    std::string folder;    // the program's current directory, with fonts and sample data
    int status = -1;       // exit status
    std::string errors;    // standard error

    // A new folder under the temporary directory holding the fonts and the sample collection.
    static ProgramRun make(const std::string& name);
    // Runs `program` with the script; extra environment as "NAME=value" entries.
    int start(const std::string& program, const std::string& script,
              const std::vector<std::string>& environment = {});
    // The same in real time (PC_CLOCK=real), as a child of this process: `in_child` runs in
    // the child before the program starts (limits, another user); `meanwhile` runs here
    // while the program runs, with its process id (to send it a signal, as Ctrl+C).
    int start_real_time(const std::string& program, const std::string& script,
                        const std::vector<std::string>& environment = {}, void (*in_child)() = nullptr,
                        const std::function<void(pid_t)>& meanwhile = {});
    std::string read(const std::string& file) const;  // a file of the folder, "" if missing
    bool has(const std::string& file) const;
    Image image(const std::string& png) const;          // a screenshot of the folder
    static Image golden(const std::string& png);        // a reviewed screenshot of tests/e2e/data
};

// The lines of a text file.
std::vector<std::string> log_lines(const std::string& text);
