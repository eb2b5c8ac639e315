// The PRN stream: a stdio stream whose bytes the printer at the port receives.
#include "pc/dos/prn.h"

#include <cstdlib>
#include <memory>

#include "pc/io/printer.h"

namespace pc {
namespace {

FILE* stream = nullptr;
Printer* printer = nullptr;  // behind the stream
bool exit_registered = false;

ssize_t to_printer(void* cookie, const char* bytes, size_t length) {
    // Everything counts as sent: the printer keeps a failure for the end of the printout.
    static_cast<Printer*>(cookie)->write(reinterpret_cast<const uint8_t*>(bytes), length);
    return static_cast<ssize_t>(length);
}

int end_printer(void* cookie) {
    delete static_cast<Printer*>(cookie);
    return 0;
}

}  // namespace

FILE* stdprn() {
    if (stream) return stream;
    if (!exit_registered) {
        std::atexit(prn_close);
        exit_registered = true;
    }
    const cookie_io_functions_t functions{nullptr, to_printer, nullptr, end_printer};
    printer = open_printer().release();
    stream = fopencookie(printer, "wb", functions);
    if (!stream) {
        delete printer;
        printer = nullptr;
        stream = std::fopen("/dev/null", "wb");
    }
    return stream;
}

bool end_printout() {
    if (!stream) return true;
    std::fflush(stream);
    return !printer || printer->end_printout().empty();
}

void prn_close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    printer = nullptr;
}

}  // namespace pc
