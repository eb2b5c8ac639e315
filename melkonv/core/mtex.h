// The MTeX writer: melo -> <signatur>.TEX and the macro file MELMACRO.TEX.
#pragma once
#include <cstdint>

constexpr int16_t TEX_GESCHRIEBEN = 0;
constexpr int16_t TEX_NICHT_ERSTELLT = 1;  // a file could not be created or written
constexpr int16_t TEX_MAKRO_NICHT_ERSTELLT = 2;  // the song's file was written, MELMACRO.TEX not (errno says why)

// The two comment lines of the maker's rights notice in both files (40 characters each).
extern const char* const tex_hinweis[2];

int16_t mtexconvert();
// 0 when MELMACRO.TEX has been written.
int16_t texmacroaus();
const char* mtexvorz();
