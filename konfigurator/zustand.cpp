// konfigurator's module state in one place.
#include "konfigurator/zustand.h"

int16_t Graphikkarte = 1;
int16_t Druckertyp = 1;
// Stays 2 in QVL.CFG when Druckertyp is not 1, since the resolution is then not asked.
int16_t Aufloesung = 2;
int16_t Tonausgabe = 1;
int16_t LinkerRand = 60;
int16_t RechterRand = 60;
int16_t Systeme = 3;
int16_t Systemabstand = 2;

// Placeholders until titelbild sets them after GrInit.
int Textfarbe = 1;
int maxx = 0, maxy = 0, halbx = 0, halby = 0;

const char* const Rechtehinweis = "Melodiar-Konfigurator (frei) 2024";
