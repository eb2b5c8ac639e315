// The MusicXML writer (3.1, partwise): the current song -> <signatur>.musicxml.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int16_t XML_GESCHRIEBEN = 0;
constexpr int16_t XML_NICHT_ERSTELLT = 1;  // the file could not be created or written

struct Notensatz;

// The current song as one MusicXML document, UTF-8.
std::string musicxml_text();
// The same document of a song's notation into a stream, a bar at a time.
bool musicxml_schreiben(const Notensatz& satz, FILE* f);
// Writes the current song as <signatur>.musicxml (signatur gets the extension).
int16_t xmlconvert();
