// The command line of a program that takes no arguments, as the old programs took none:
// --help and --version are answered on the terminal before any window opens, anything else
// is refused.
#pragma once

namespace pc {

// Returns only when argv holds nothing beyond the program's name. --help prints `help` and
// --version the suite's version, each with exit 0; any other argument is one line on
// standard error and exit 2.
void take_no_arguments(int argc, char** argv, const char* help);

// "NAME VERSION (Melodiar YEAR)", the line of every program's --version.
void print_version(const char* name);

}  // namespace pc
