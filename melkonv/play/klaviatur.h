// The on-screen piano keyboard: five octaves, MIDI notes 36 to 96.
#pragma once
#include <cstdint>

// Draws the keyboard at (x, y), unmarked.
void klaviatur(int16_t x, int16_t y);
// Marks (flag 1) or unmarks (flag 0) the key of MIDI note `taste` on the keyboard drawn
// at (x, y).
void klavtaste(int16_t x, int16_t y, int16_t taste, int16_t flag);
