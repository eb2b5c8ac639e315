// The commands of esacconv, each on collections already checked to be plain files; each
// returns the exit status.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "melkonv/core/variants.h"

// A collection must be a plain file; false with a message when it is not.
bool eingabe_pruefen(const std::string& datei);

int liste(const std::string& datei, bool lang);
// Song n by the converter's own rule of the next-song path (beyond the last: song 1).
int dump(const std::string& datei, int32_t n);

// All songs of a collection as one text on standard output: a head, each song's piece,
// an end.
struct Stream {
    std::string (*head)(const std::string& datei);
    void (*piece)(std::string& d);  // the current song, appended to d
    const char* end;
};

// A file writer of the converter core: it writes the current song and leaves the file's
// name in signatur.
struct Schreibart {
    const char* befehl;
    int16_t (*schreibe)();
    int16_t geschrieben;   // its result for a written file
    bool taktwarnungen;    // tells where the song's meters do not reach the file
    Reading lesart;        // melkonv's reading (its files stay melkonv's) or the plain one
    bool gedruckt;         // prints notes: staff places and accidentals count
    const Stream* stream;  // how "-" writes the collection, or none
};
const Schreibart* schreibart(const std::string& befehl);
// The commands whose writer takes "-", for the message that says so: "kern, abc and mei".
std::string stream_commands();
// Writes the song loaded as song melno of `datei` (messages name it so); prints the file's
// name when name_ausgeben. false when it could not be written.
bool write_loaded_song(const Schreibart& art, const std::string& datei, bool name_ausgeben);

// Every song of the file onto standard output as one stream.
int strom(const Schreibart& art, const std::string& datei);

// Writes the songs `nummern` (all when empty) of each file, in turn; `pfade` are where the
// files are (`dateien` are their names for the messages).
int schreiben(const Schreibart& art, const std::vector<std::string>& dateien, const std::vector<std::string>& pfade,
              const std::vector<long>& nummern);
