// The PRN stream: a stdio stream whose bytes the printer at the port receives.
#include "pc/dos/prn.h"

#include <cstdlib>
#include <memory>

#include "pc/io/printer.h"

namespace pc {
namespace {

FILE* stream = nullptr;
bool exit_registered = false;

ssize_t to_printer(void* cookie, const char* bytes, size_t length) {
    // Write errors to the printer are not the program's concern: everything counts as sent.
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
    Printer* printer = open_printer().release();
    stream = fopencookie(printer, "wb", functions);
    if (!stream) {
        delete printer;
        stream = std::fopen("/dev/null", "wb");
    }
    return stream;
}

void prn_close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
}

}  // namespace pc
