// The converter's state: the one melody in memory, the current song's key fields and the
// loaded collection. Plain module-level variables shared by the reader, the compiler, the
// file writers, the sequencer and the front end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct EsACnoten {
    char esac[11];     // the token the entry was made from
    int16_t freq;      // speaker pitch in Hz (sounding notes only)
    int16_t hoehe;     // below 200 a semitone number (1 = middle C), else a kind code
    int16_t lang;      // duration in ticks, 24 to a quarter note
    int16_t alterat;   // accidental to print, as a character code (sounding notes only)
    int16_t ypos;      // staff position, 0 = E above middle C (sounding notes only)
};

// Kind codes of hoehe.
constexpr int16_t HOEHE_PAUSE = 220;
constexpr int16_t HOEHE_STUMM = 221;  // bar line, phrase end, bracket, tie, no degree
constexpr int16_t HOEHE_ENDE = 222;

// The melody: entries up to and including the end marker (HOEHE_ENDE); what follows it
// is stale. It starts with MELO_GROESSE entries and grows with a longer melody; it is
// rewritten only while playback is stopped, so the tick handler never sees it move.
constexpr size_t MELO_GROESSE = 1200;
extern std::vector<EsACnoten> melo;
// The ties of the melody bauearray made last, in the order of their entries: `entry` holds a
// tie ('^') and `note` is the sounding note it lengthens, bindebogen_ziel(entry); a tie
// that finds no note is not among them. The notation writers take ties from here instead of
// reading every entry's token again.
struct MeloTie {
    size_t entry, note;
};
extern std::vector<MeloTie> melo_ties;

// Song description, filled by the reader from the song's records.
extern char cut[80];
extern char key[80];
extern char signatur[20];
extern int16_t EsACklmet;
extern char EsACTonArt[3];
extern int16_t EsACGrundTon;
extern int16_t EsACMoll;
extern int16_t taktzae, taktnen, taktfrei;
extern int16_t tz2, tn2, tz3, tn3;

// Collection and user interface.
extern char uli[82];
extern char dateiname[4096];  // holds host paths as well as DOS names, so it is roomier than uli
extern int32_t maxmel;  // songs of the collection; numbers are not limited to 16 bits
extern int32_t melno;
extern int16_t neudat;
extern int16_t MsgFlag;
extern int16_t EsACIstTriole;
extern float texlang, texrand;

// Tempo (quarter notes per minute) and tick rate in Hz; the sequencer owns the rest of the
// playback state, the SMF writer reads the tempo.
extern uint16_t FFreq;
extern uint16_t Freq;
