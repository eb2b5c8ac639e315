// What esacconv prints: standard output as UTF-8 or as the collection's own code page 437
// bytes, its messages on standard error, and a run that ends when standard output fails.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr int OK = 0;
constexpr int NICHT_ALLE = 1;  // some song, or standard output, could not be written
constexpr int FEHLER = 2;      // usage, or an input that is no collection

// Text from a collection (titles, key lines, tokens) is code page 437; on its way to
// standard output it becomes UTF-8 unless --cp437 keeps the bytes.
extern bool als_cp437;

// Collection text onto standard output (converted as above).
void text_aus(const char* text, size_t n);
void text_aus(const std::string& text);
// The same appended to d, for a line put together before it goes out.
void append_text(std::string& d, std::string_view text);
// Plain ASCII and bytes that must stay as they are (file names, file contents).
void roh_aus(const char* text, size_t n);
void roh_aus(const std::string& text);

// Flushes standard output; a failure (a full disk, a closed pipe) ends the run here with a
// message and NICHT_ALLE, so no result is reported as written when it was not.
void ausgabe_pruefen();

// What a host file is when it is no plain file ("a folder", "a FIFO (named pipe)", ...);
// null for a plain file and for one that is not there.
const char* keine_datei(const std::string& pfad);

// "esacconv: TEXT" on standard error.
void meldung(const std::string& text);

// Several collection files in one run: messages name the file as well as the song.
extern bool mehrere_dateien;
// How messages name a song: "song 41", "A.QVL song 41" in a run of several files.
std::string lied_text(const std::string& datei, int nummer);
