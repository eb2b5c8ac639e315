// The EsAC collection reader: title scan, song load, key line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Scans a collection for its title records; the count becomes maxmel. The titles, each
// ending with a line end, are in titelliste() until the next scan.
int32_t holetitel(const char* name);
const char* titelliste();
// The whole title of song n (1 to maxmel) of the last scan, as the file has it on its title
// line, without the tag, the closing ']' and the line end.
const std::string& titeltext(int n);

// Loads song n of the collection named by dateiname: title line, key line, melody record,
// zerlegekey, bauearray, neudat. The load command's song load.
void ladelied(int32_t n);
// The next-song path: numbers beyond maxmel start again at song 1.
void holenaechste(int32_t nummer);

void zerlegekey();
// EsACGrundTon from the tonic field EsACTonArt, as zerlegekey sets it; left as it is where
// the field holds no note name.
void tonic_from_tonart();
// Whether melody text holds "3b", a minor third: the song is in minor.
bool hat_moll_terz(std::string_view zeile);

// A collection held in memory (search, catalogue, the web edition): its bytes, read once,
// and where each song's title line starts.
struct CollectionText {
    std::string bytes;
    std::vector<size_t> songs;  // offset of each CUT[ line, in file order
    bool nul = true;            // whether the bytes hold a NUL, which reads as a blank
};
// Finds the songs of a collection's bytes as holetitel finds them in a file.
CollectionText scan_collection(std::string bytes);
// holetitel for a collection already read: the title list and maxmel from its bytes, the
// file protected as holetitel protects it. Its songs are loaded by load_song from c; ladelied
// would read the file again.
int32_t take_titles(const char* name, const CollectionText& c);
// Loads song n (1 to songs.size()) into the converter state, as ladelied loads it.
void load_song(const CollectionText& c, size_t n);
// The same up to the compiler: title, key line and key fields set, the melody text (what
// bauearray would be handed) in melody.
void read_song(const CollectionText& c, size_t n, std::string& melody);
