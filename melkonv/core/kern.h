// The Humdrum **kern writer: the current song -> <signatur>.krn, one spine of notes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int16_t KERN_GESCHRIEBEN = 0;
constexpr int16_t KERN_NICHT_ERSTELLT = 1;  // the file could not be created or written

struct Notensatz;

// The current song as one **kern piece (reference records, spine, "*-"), UTF-8 with LF.
std::string kern_text();
// The same appended to d.
void kern_text(std::string& d);
// The same piece of a song's notation into a stream, a bar at a time.
bool kern_schreiben(const Notensatz& s, FILE* f);
// Writes the current song as <signatur>.krn (signatur gets the extension, as midiconv does).
int16_t kernconvert();
