// What stands at the printer port, chosen by PC_PRINTER:
//   FILE          the bytes appended to a file (default PRN.OUT in the current folder)
//   |COMMAND      the bytes of each printout on the standard input of a shell command of its
//                 own (`|lp -o raw`), as a spooler takes one job a printout
//   pdf:FILE      the virtual printer, its pages as one PDF file
//   png:FOLDER    the virtual printer, its pages as PNG files page-001.png, ... in FOLDER
// The bytes arrive untranslated. A printout that cannot reach its destination never stops
// the program: the printer takes the rest of it, says why on standard error once, and the
// end of the printout reports the failure. No wait for a command lasts longer than
// COMMAND_PATIENCE_MS: a command that takes nothing for that long, or does not end that
// long after its printout, is stopped and its printout has failed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc {

constexpr int COMMAND_PATIENCE_MS = 5000;

struct Printer {
    // Ends the printer; a printout still open is ended as end_printout ends it.
    virtual ~Printer() = default;
    virtual void write(const uint8_t* bytes, size_t length) = 0;
    // Ends a printout: what it holds goes on to the destination (a command's input is
    // closed and the command waited for, the virtual printer writes its page so far).
    // Empty when all of it arrived, else why not. The next write starts the next printout.
    virtual std::string end_printout() = 0;
};

// The failure of one printout: its first is said on standard error ("pc: cannot print to
// WHAT: WHY"); later ones of the same printout add nothing.
class PrintoutFault {
public:
    explicit PrintoutFault(std::string what) : what_(std::move(what)) {}
    void fail(const std::string& why);
    bool failed() const { return !why_.empty(); }
    // Why the printout failed ("" when it did not), cleared for the next printout.
    std::string take();

private:
    std::string what_, why_;
};

// The system's text for an errno value, "cannot be written" for none.
std::string error_text(int error);

// A destination as it is named now, whatever directory the program goes to later: the path
// made absolute, or as it is when the current folder cannot be named.
std::string named_now(const std::string& path);

// The printer PC_PRINTER names, opened now.
std::unique_ptr<Printer> open_printer();

}  // namespace pc
