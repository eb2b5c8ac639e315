// What the file writers show while they work. The core draws nothing itself: the graphical
// program installs hooks that draw with GRA, the batch tool installs hooks that write to
// standard error. Until a program installs its own, both do nothing.
#pragma once
#include <cstdint>

// The small box on the main screen that names the file being written.
extern void (*anzeige_fortschritt)(const char* dateiname);
// A message window at (x, y); returns when the user has acknowledged it. Lines are
// separated by '\n'.
extern void (*anzeige_meldung)(int16_t x, int16_t y, const char* text);
