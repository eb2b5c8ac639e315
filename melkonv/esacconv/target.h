// Where esacconv's files go: the output folder (-o, else the current one), the names the
// writers' files take there, and songs of one run that write the same file.
#pragma once
#include <string>

// Makes the folder (with the folders above it) when it is missing, makes it the current
// one and sends every output file there ("." for the current one); false with a message
// when it is no folder or cannot be made. Called before any file is written and before
// the collections are opened, which are then named by absolute paths.
bool zielordner_setzen(const std::string& ordner);

// Tells on standard error when the file just written by song `nummer` of `datei` (its
// signature `kennung`, file name `name`) is one an earlier song of the run wrote too.
void geschrieben(const std::string& datei, int nummer, const std::string& kennung, const char* name);

// Why the file `name` could not be written, from errno as the writer left it: what the
// target is when it is no plain file (a folder, a FIFO), else the system's error text.
std::string warum_nicht(const char* name);

// The name a file was written under, as the host (and the user) sees it: UTF-8.
std::string wie_geschrieben(const char* name);
void append_as_written(std::string& d, const char* name);  // the same, onto d

// The current folder as a host path; empty, with a message that nothing is written, when
// the host cannot name it (it was removed).
std::string aktueller_ordner();
