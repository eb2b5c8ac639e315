// The Humdrum **kern writer: the current song -> <signatur>.krn, one spine of notes.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t KERN_GESCHRIEBEN = 0;
constexpr int16_t KERN_NICHT_ERSTELLT = 1;  // the file could not be created or written

// The current song as one **kern piece (reference records, spine, "*-"), UTF-8 with LF.
std::string kern_text();
// Writes kern_text() as <signatur>.krn (signatur gets the extension, as midiconv does).
int16_t kernconvert();
