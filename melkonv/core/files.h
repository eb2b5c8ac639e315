// Files of the converter: where a name lies on the host, and writing an output file so
// that a failure never leaves a broken or empty file in place of a good one.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

// The host path of a file name given by the user or made by a writer. The batch tool takes
// names as they are; the graphical program installs the software PC's DOS name lookup.
extern std::string (*wirtspfad)(const char* name);
// The host path an output file of that name is written to: the batch tool writes into a
// folder of the user's choice, the graphical program through the DOS name lookup.
extern std::string (*zielpfad)(const char* name);

// Output file names come from song data, so they must stay plain names in the current
// folder: characters a DOS name cannot hold (path separators and drive colons among them)
// become '_'.
void dos_name_bereinigen(char* name);

// Cuts a writer's output name (signatur) at its first '.', makes it a plain file name and
// appends the extension (".MID", ".TEX") in place; name holds groesse characters. A name
// left empty becomes "_".
void ausgabename(char* name, size_t groesse, const char* endung);

// Where the writers' bytes go: by default the whole-file writer below on the host path;
// a program may install its own (the fuzz target keeps them in memory). false on failure.
extern bool (*ausgabe_schreiben)(const char* name, const std::function<bool(FILE*)>& schreiber);

// Lets schreiber write the file's bytes (a binary stream), then writes them under the
// name; an existing file is replaced only by a complete copy (a temporary
// file in the same folder renamed over it). false when the file could not be created or
// written, or schreiber failed: nothing is left behind and a file of that name stays as it was.
bool datei_ersetzen(const char* name, const std::function<bool(FILE*)>& schreiber);

// datei_ersetzen for bytes already made.
bool inhalt_ersetzen(const char* name, const std::string& inhalt);

// Writes the text gathered so far and empties it once it has grown past a few pages (or at
// the end), so that a long song's text never has to fit in memory whole; false when the
// stream fails. Without a stream (null) the text stays whole, for the caller.
bool text_weiter(std::string& text, FILE* f, bool ende = false);
