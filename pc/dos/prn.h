// The DOS printer device PRN as a stream, like the run-time library's stdprn: bytes go to the
// printer PC_PRINTER chooses (pc/io/printer.h) without any translation.
#pragma once
#include <cstdio>

namespace pc {

// The stream, opened with the printer on first use (the printer is ended at exit). Written
// through a buffer: fflush hands what was written to the printer.
FILE* stdprn();

// Ends a printout: what was written to the stream goes to the printer, which hands it on
// (a command ends, the virtual printer writes its page so far). True when it arrived; when
// not, the printer has said why on standard error.
bool end_printout();

// Ends the printer (a command waited for, the virtual printer's last page out); the next
// stdprn opens the printer of the current settings again. Tests use it to see the result.
void prn_close();

}  // namespace pc
