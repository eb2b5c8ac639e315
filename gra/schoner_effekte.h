// The screen saver's random numbers, drawn by the effects and the idle stage.
#pragma once

// A uniform generator of 0..32767; seeded from the time of day, so runs under the
// virtual clock repeat.
void SchonerSaat(unsigned long saat);
int SchonerZufall();
