// The melody compiler: EsAC melody text -> melo, one entry per token and an end marker.
#pragma once
#include <cstddef>
#include <cstdint>

void bauearray(const char* phrasen);
// The entry whose duration a tie ('^') at entry a of melo lengthens: the first sounding
// note among the four entries before it; -1 when there is none.
long bindebogen_ziel(size_t a);

// Length of the token that starts at text (0: the token is empty, the melody ends there).
size_t tokenlaenge(const char* text);
// Token number nummer (from 0) of phrase, copied into hierrein (11 characters; a longer
// token keeps its first 10); nullptr when that token is empty.
char* einzel(const char* phrase, char* hierrein, int16_t nummer);

int16_t Ermittle_Ad_Lib_Ton(const char* EsAC, int16_t ta);
int16_t Ermittle_Ton_Lang(const char* EsAC, int16_t klmet);
int16_t systemeintrag(const char* esac, const char* ta);
// The degree a token names on the staff, 1 to 7: its highest digit from 2 to 8, less one;
// 0 without one. systemeintrag adds it to the octave's seven steps.
int16_t tokenstufe(const char* esac);
int16_t alteration(const char* note, const char* tonart, int16_t moll);

int16_t pos(char zeichen, const char* text);
int16_t dur7k(const char* note);
int16_t moll1k(const char* note);
int16_t dur4b(const char* note);
int16_t moll6b(const char* note);
int16_t moll3k(const char* note);
int16_t moll4b(const char* note);
int16_t sonder(const char* note);
