// Standard output and messages of esacconv.
#include "melkonv/esacconv/text.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"

// Collection text leaves through text_aus, which converts it from code page 437 to UTF-8 unless
// als_cp437 is set, and hands the bytes to roh_aus. A short write there goes on to
// ausgabe_pruefen, which ends the process. Messages take a separate way, through meldung to
// standard error.
bool als_cp437 = false;
bool mehrere_dateien = false;

namespace {
std::string utf8_text;  // text_aus's conversion, its room kept from call to call
}  // namespace

void roh_aus(const char* text, size_t n) {
    if (std::fwrite(text, 1, n, stdout) != n) ausgabe_pruefen();
}

void roh_aus(const std::string& text) { roh_aus(text.data(), text.size()); }

void text_aus(const char* text, size_t n) {
    if (als_cp437) return roh_aus(text, n);
    utf8_text.clear();
    pc::append_utf8_from_cp437(utf8_text, std::string_view(text, n));
    roh_aus(utf8_text);
}

void append_text(std::string& d, std::string_view text) {
    if (als_cp437) d += text;
    else pc::append_utf8_from_cp437(d, text);
}

void text_aus(const std::string& text) { text_aus(text.data(), text.size()); }

void ausgabe_pruefen() {
    // Buffered bytes may fail only at the flush, and an earlier failed write leaves the error flag
    // set even when this flush succeeds, so both are asked.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    // Saved first, since building the message may change errno.
    const int fehler = errno;
    meldung(std::string("cannot write standard output: ") + std::strerror(fehler));
    std::_Exit(NICHT_ALLE);
}

void meldung(const std::string& text) { std::fprintf(stderr, "esacconv: %s\n", text.c_str()); }

std::string lied_text(const std::string& datei, int nummer) {
    return (mehrere_dateien ? datei + " " : std::string()) + "song " + std::to_string(nummer);
}

const char* keine_datei(const std::string& pfad) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    if (stat(pfad.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
    return S_ISDIR(st.st_mode)    ? "a folder"
           : S_ISFIFO(st.st_mode) ? "a FIFO (named pipe)"
           : S_ISCHR(st.st_mode)  ? "a character device"
           : S_ISBLK(st.st_mode)  ? "a block device"
           : S_ISSOCK(st.st_mode) ? "a socket"
                                  : "no plain file";
}
