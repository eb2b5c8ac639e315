// What stands at the printer port, chosen by PC_PRINTER:
//   FILE          the bytes appended to a file (default PRN.OUT in the current folder)
//   |COMMAND      the bytes on the standard input of a shell command (`|lp -o raw`)
//   pdf:FILE      the virtual printer, its pages as one PDF file
//   png:FOLDER    the virtual printer, its pages as PNG files page-001.png, ... in FOLDER
// The bytes arrive untranslated. A printer that cannot be reached takes them all and keeps
// none, with one line on standard error: a printout never stops a program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc {

struct Printer {
    // Ends the printout: a command's input is closed and the command waited for, the
    // virtual printer puts out its last page.
    virtual ~Printer() = default;
    virtual void write(const uint8_t* bytes, size_t length) = 0;
};

// The printer PC_PRINTER names, opened now.
std::unique_ptr<Printer> open_printer();

}  // namespace pc
