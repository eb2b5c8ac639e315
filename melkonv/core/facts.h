// The catalogue's facts of a song: what a researcher sorts and filters a collection by (key,
// meters, notes, ambitus, degrees, ...), and the row of a catalogue that holds them. Like the
// search it needs only the melody core, so `esacconv catalog` and the web edition's index
// make the same rows.
//
// Use, after a song is loaded (load_song, ladelied):
//     const SongFacts f = song_facts();
//     const std::vector<CatalogField> row = catalog_row("A.QVL", 12, records, f, warnings);
//     for (const CatalogField& c : row) ...  // c.name ("lowest"), c.value ("55"), c.kind
#pragma once
#include <string>
#include <utility>
#include <vector>

struct SongFacts {
    std::string signature;       // UTF-8
    std::string tonic;           // "G", "Bb", "F#": the key field's tonic, spelt
    bool minor;
    std::vector<std::string> meters;  // "3/4", "2/4"; "free" for free meter
    int smallest;                // the key field's smallest value (8 for eighths)
    int notes, rests;            // tied notes count once
    int bars;                    // bars as the bar lines make them, an upbeat not counted
    bool upbeat;                 // the first bar is shorter than its meter
    int phrases;                 // phrases that hold a note
    int duration;                // ticks, 24 to the quarter note
    int lowest, highest;         // MIDI note numbers; -1 without notes
    std::string lowest_name, highest_name;  // "G4", "F#5" (C4 is middle C)
    std::string first_degree, final_degree; // as the melody writes them: "5", "3b"
};

// The facts of the current song.
SongFacts song_facts();

struct CatalogField {
    enum Kind { TEXT, NUMBER, BOOLEAN } kind;
    std::string name;   // lower case with underscores
    std::string value;  // UTF-8; empty when the song has none
    bool record;        // one of the song's own records (the columns differ from song to song)
};

// A song's row: file, number, signature, title, incipit, each record but CUT and KEY under
// its name in lower case (records named alike joined by a line end; one named like a
// column below as record_NAME), then key, tonic, mode, meters, smallest, notes, rests, bars,
// upbeat, phrases, duration (quarter notes), lowest, highest, lowest_name, highest_name,
// ambitus (semitones), first_degree, final_degree, warnings (one a line). records are
// (upper-case name, text) in file order, the text in UTF-8.
std::vector<CatalogField> catalog_row(const std::string& file, int number,
                                      const std::vector<std::pair<std::string, std::string>>& records,
                                      const SongFacts& facts, const std::vector<std::string>& warnings);
