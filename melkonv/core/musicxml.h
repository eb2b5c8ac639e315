// The MusicXML writer (3.1, partwise): the current song -> <signatur>.musicxml.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t XML_GESCHRIEBEN = 0;
constexpr int16_t XML_NICHT_ERSTELLT = 1;  // the file could not be created or written

// The current song as one MusicXML document, UTF-8.
std::string musicxml_text();
// Writes musicxml_text() as <signatur>.musicxml (signatur gets the extension).
int16_t xmlconvert();
