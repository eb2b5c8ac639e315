// konfigurator's questions: the three-choice dialog, the number dialog, the quit question,
// and the asking again until an answer counts.
#pragma once

// Seeds the generator of the dialogs' random corners (from the time of day at start).
void zufall_saeen(unsigned long saat);

// The three-choice dialog: 1, 2 or 3 for the confirmed choice, 0 for "4.Okay" without a
// choice or when the window cannot be opened, -1 for "5.Esc".
int auswahl(const char* titel, const char* erste, const char* zweite, const char* dritte);
// The number dialog: the new value, -1 for "Esc", the value unchanged without a window.
int wertwahl(const char* titel, int wert, int maximum, int minimum, int schritt);

// Ask until auswahl gives 1 to 3 / wertwahl a value of 0 or more.
int frage(const char* titel, const char* erste, const char* zweite, const char* dritte);
int wertfrage(const char* titel, int wert, int maximum, int minimum, int schritt);

// The quit question: anything but "Nein" ends the program with exit code 222.
void beendefrage();
// The end through the quit question: GrClose, exit code 222, nothing written.
[[noreturn]] void beenden();
