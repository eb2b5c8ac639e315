// The converter's module-level state, with the values a program starts with.
#include "melkonv/core/zustand.h"

// Gives the shared variables of zustand.h their one definition. melo starts as zeroed entries and
// so holds no end marker (HOEHE_ENDE is 222) until a melody is written into it.
std::vector<EsACnoten> melo(MELO_GROESSE);
std::vector<MeloTie> melo_ties;

char cut[80];
char key[80];
char signatur[20];
int16_t EsACklmet = 32;
char EsACTonArt[3];
int16_t EsACGrundTon = 1;
int16_t EsACMoll = 0;
int16_t taktzae = 4, taktnen = 4, taktfrei = 0;
int16_t tz2 = 0, tn2 = 0, tz3 = 0, tn3 = 0;

char uli[82];
char dateiname[4096];
int32_t maxmel = 0;
int32_t melno = 0;
int16_t neudat = 1;
int16_t MsgFlag = 0;
int16_t EsACIstTriole = 0;
float texlang = 10.0f, texrand = 0.0f;

uint16_t FFreq;
uint16_t Freq;
