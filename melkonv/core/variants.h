// EsAC as files in the wild write it: the variants of each song, and loading a song either
// as melkonv reads it or with the plain meaning of what the file has.
//
// How to use it (every esacconv command does the same):
//
//   Collection c;                                      // collection.h
//   if (!read_collection(path, c)) ...                 // or collection_from_bytes(name, bytes, c)
//   for (const std::string& m : file_warnings(c, Reading::plain)) meldung(path + ": " + m);
//   for (const Song& s : c.songs) {                    // numbered as the file holds them
//       const std::vector<Variant> v = load_as(c, s, Reading::plain);
//       // melo and the converter state now hold the song as the file means it, for any
//       // writer or the search; s.records has every record of the song (REG, TXT, ...)
//       for (const std::string& m : warnings(v, Reading::plain))
//           meldung(song_label(path, s.number, signatur) + ": " + m);
//   }
//
// Reading::melkonv (mid, tex, dump, list) loads the song exactly as melkonv does (holenaechste
// on melkonv's number, so the files stay byte for byte melkonv's; the commands that go by
// melkonv's numbers call load_melkonv_song) and names every place where that reading loses or
// changes what the file encodes; its last check compares the notes melkonv compiles with the
// plain reading's and tells the first difference, so no wrong note goes by without a word.
// Reading::plain hands the same compiler a normalised copy of the song's records: the KEY
// record read by its words instead of fixed columns, tags of any case, every line end,
// continuation lines without their indentation (tabs too), 'O' for the rest 0, a lone "//]"
// adding no phrase, lines of any length, records in any order; it warns only where even the
// plain meaning is not plain (a tonic "B", a group of other than three notes in parentheses,
// a song without MEL or KEY, a character no melody holds). c.text is melkonv's own scan of the
// same bytes (leser.h), for code that works on it directly.
#pragma once
#include <string>
#include <vector>

#include "melkonv/core/collection.h"

enum class Reading { melkonv, plain };

struct Variant {
    std::string found;    // what the file has: "tonic written 'Eb' one column to the right"
    std::string melkonv;  // what melkonv's reading does with it; empty when it reads it right
    std::string plain;    // what the plain reading does with it; empty when it reads it right
    bool print_only = false;  // concerns only the printed notes (staff place, accidentals)
};

// Warnings that concern the whole file (line ends melkonv cannot read, songs it does not
// count), one text each, for a reading.
std::vector<std::string> file_warnings(const Collection& c, Reading r);

// Loads the song into melo and the converter state as `r` says and returns its variants.
// Reading::melkonv needs the song to have a melkonv number (Song::melkonv_number > 0);
// a song without one loads as an empty melody and says so.
std::vector<Variant> load_as(const Collection& c, const Song& s, Reading r);
// melkonv's song n (1 to c.melkonv_songs) as melkonv reads it, with what that loses; for
// the commands that go by melkonv's numbers.
std::vector<Variant> load_melkonv_song(const Collection& c, int n);

// The lines to tell for a reading: "FOUND: WHAT WAS DONE", one per variant that reading
// does not read right. `printed`: the output prints notes (MTeX), so staff places and
// accidentals count too.
std::vector<std::string> warnings(const std::vector<Variant>& v, Reading r, bool printed = false);

// How a warning names the song: "FILE song N (SIGNATURE)".
std::string song_label(const std::string& file, int number, const std::string& signature);
