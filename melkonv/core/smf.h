// The Standard MIDI File writer: melo, title, meter and tempo -> <signatur>.MID.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int16_t MIDI_GESCHRIEBEN = 0;
constexpr int16_t MIDI_TAKTART = 123;         // meter denominator not 1, 2, 4, 8 or 16
constexpr int16_t MIDI_NICHT_ERSTELLT = 124;  // the file could not be created or written

// The maker's notice carried in every file's copyright event: exactly 30 characters.
extern const char midi_hinweis[];

int16_t midiconv();
// The meter warning midiconv shows for the current song when MsgFlag is clear, and the
// place of its window; false when the song's meter needs none.
bool midi_taktwarnung(char* text, size_t groesse, int16_t& x, int16_t& y);
// Writes dat[0] to dat[num]; 0 when all of them were written.
int midischreibe(FILE* out, const uint8_t* dat, int num);
