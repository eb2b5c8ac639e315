// Melodic search: the query language and the matching, on songs of a collection held in
// memory. It needs nothing but the melody core and the C++ library (no files, no output),
// so the batch tool (`esacconv find`) and the web edition (WebAssembly) run this same engine.
//
// Use:
//     SearchQuery q;
//     std::string error;
//     if (!parse_query({{"--pitch", "g a h c"}, {"--meter", "3/4"}}, q, error))
//         ...  // error: one line that quotes the wrong word
//     Collection c;                                           // melkonv/core/collection.h
//     collection_from_bytes(name, bytes, c);                  // or read_collection(path, c)
//     for (const Song& s : c.songs) {
//         const std::vector<size_t> at = search_song(q, c, s); // loads the song
//         ...  // at: 1-based places of the first matched note, empty: no match
//     }
//
// Query words (the option names of `esacconv find`; each value one string):
//   --pitch "g a h c"       note names, octave-free, matched by pitch class: c d e f g a,
//                           h (German) or b (English) for B; sharps "#" / "is", flats "b" /
//                           "es" ("fis", "f#", "es", "eb", "as", "bb"). In a query that has a
//                           German word (h, ...is, ...es, es, as) a lone "b" is B flat.
//   --degree "5 6 7 1"      scale degrees as the melody writes them, with "#" or "b" ("3b");
//                           8 is the octave of 1
//   --interval "+2 -1 0"    semitones between neighbouring notes
//   --step "+1 +1 -2"       diatonic steps between neighbouring notes (staff positions)
//   --contour "UUDS"        U up, D down, S same
//   --contour-fine "UusdD"  U leap up, u step up (1 or 2 semitones), s same, d, D
//   --rhythm "4 8. 16 4"    durations as **kern values (1 2 4 8 16 32 64, 3 6 12 24 48 for
//                           triplets, 0 a breve), dots allowed; rests "r4" with --rests
//   --start                 the match begins at the song's first note
//   --phrase-end            the match ends on the last note of a phrase
//   --rests                 rests count (a rest matches "r" in pitch and degree queries and
//                           "rN" in rhythm; no interval or contour spans a rest); without it
//                           rests are skipped for every query
//   --meter 3/4|free  --mode major|minor  --key G|Bb|F#  --signature PATTERN (* and ?)
//   --field TAG=TEXT  --title TEXT        (substrings, ASCII case ignored; --field repeats)
// Several melodic queries must all hold at the same place. Tied notes are one note.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "melkonv/core/collection.h"
#include "melkonv/core/variants.h"

// A note or rest of the current song as the search sees it.
struct SearchNote {
    bool rest;
    int pitch;         // MIDI note number
    int staff;         // diatonic staff position (7 to the octave)
    int degree;        // 1 to 7 as the melody writes it (8 reads as 1); 0 when it has none
    int degree_alter;  // -1 for "b", +1 for "#", else 0
    int duration;      // ticks, 24 to the quarter note, its ties included
    bool phrase_end;   // the last note of a phrase
};

// The notes and rests of the current song (after load_song or ladelied), in order.
std::vector<SearchNote> search_notes();

// One melodic query: a kind and its words in order.
struct MelodicQuery {
    enum Kind { PITCH, DEGREE, INTERVAL, STEP, CONTOUR, CONTOUR_FINE, RHYTHM } kind;
    struct Word {
        bool rest;  // "r" or "rN" (with --rests)
        int value;  // pitch class; degree; semitones; steps; contour -2..2; ticks
        int alter;  // a degree's "b" (-1) or "#" (+1)
    };
    std::vector<Word> words;
    // Neighbouring pairs (interval, step, contour) span one note more than they have words.
    size_t span() const;
};

// A parsed query: what must hold at one place of a song, and of the song.
struct SearchQuery {
    std::vector<MelodicQuery> melodic;
    bool start = false, phrase_end = false, rests = false;
    int meter_numerator = -1, meter_denominator = 0;  // -1: any; free meter is 0/0
    int mode = -1;  // 0 major, 1 minor, -1 any
    int key = -1;   // the tonic as a pitch class, -1 any
    std::string signature, title;
    std::vector<std::pair<std::string, std::string>> fields;  // tag (upper case), text
};

// Reads the query from (option, value) pairs (value empty for --start, --phrase-end,
// --rests). false with one line in `error` that quotes the wrong word.
bool parse_query(const std::vector<std::pair<std::string, std::string>>& words, SearchQuery& q, std::string& error);

// The option names parse_query knows, and whether each takes a value.
bool query_option(const std::string& name, bool& takes_value);

// The places (1-based among the song's notes, rests not counted) where every melodic query
// of q holds, for the current song, whose records are those of `song`; empty when the song
// does not match. A query of filters only gives place 1.
std::vector<size_t> match_song(const SearchQuery& q, const std::vector<SearchNote>& notes, const Song& song);

// Loads the song with its plain meaning (variants.h; what that reading has to say is put into
// `said` when given) and matches it: the filters on its records first, so that a song they
// reject is not compiled (and says nothing).
std::vector<size_t> search_song(const SearchQuery& q, const Collection& c, const Song& s,
                                std::vector<Variant>* said = nullptr);

// A record's bytes as UTF-8: as they are when they are UTF-8 with letters beyond ASCII, else
// read as Latin-1 where they look like it, else as code page 437, the collections' own.
std::string record_utf8(const std::string& bytes);
