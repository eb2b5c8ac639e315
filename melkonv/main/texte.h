// The texts of melkonv's main screen, in code page 437.
#pragma once

// Played at start, before any collection is loaded.
inline const char kDemoMelodie[] = "1___3___5___+1___E0__.7__6_.7__+1_.6__5___.";

// The notice line at the bottom right: 29 characters, the maker and the year.
inline const char kNotizzeile[] = "(c) 1994-2026 Melodiar-Gruppe";
static_assert(sizeof kNotizzeile - 1 == 29);

inline const char kKeineEsac[] =
    "Wahrscheinlich keine EsAC--Datei\noder Ladefehler\n\nProzess abgebrochen!";

// The help file of F1, in the current directory or beside the program.
inline const char kHilfedatei[] = "MELKONV.HLP";

// The end of "Alle" when songs were left out: how many of how many.
inline const char kNichtAlleGeschrieben[] = "%d von %d Liedern wurden\nnicht geschrieben!";

// "aDdress": contact and donation notice, nine lines.
inline const char kAdresse[] =
    "Melodiar -- Volkslieder am PC\n"
    "\n"
    "Fragen, Fehler und W\x81nsche bitte an die\n"
    "Melodiar-Gruppe, \x81" "ber die Issues des\n"
    "Projekts.\n"
    "\n"
    "Spenden? Gern in Form von Liedern:\n"
    "schicken Sie uns Ihre Sammlungen\n"
    "in EsAC, wir nehmen sie gerne auf.";
