// konfigurator's module state: the settings it asks for, with their defaults, and what its
// screens are drawn with.
#pragma once
#include <cstdint>

// The settings QVL.CFG receives (every run starts from these defaults).
extern int16_t Graphikkarte;   // 1 VGA colour, 2 VGA monochrome, 3 other
extern int16_t Druckertyp;     // 1 laser or ink-jet, 2 24-pin, 3 other
extern int16_t Aufloesung;     // laser resolution: 1 75 dpi, 2 100 dpi, 3 150 dpi
extern int16_t Tonausgabe;     // 1 PC speaker, 2 MPU-IPC, 3 AdLib
extern int16_t LinkerRand;     // margins of the melody systems, 15 to 240 in steps of 5
extern int16_t RechterRand;
extern int16_t Systeme;        // systems per screen: 1 four, 2 five, 3 six
extern int16_t Systemabstand;  // 1 small, 2 normal, 3 large

// Colour index of the dialog texts: 1, or 0 on a Hercules card.
extern int Textfarbe;
// The screen's largest x and y and their halves, noted after GrInit.
extern int maxx, maxy, halbx, halby;

// The maker's rights notice, on the title screen and in the second line of QVL.CFG.
extern const char* const Rechtehinweis;
