// The records of one song of a collection held in memory, as the file has them (CUT, KEY,
// MEL and whatever else it holds: REG, FKT, TRD, SRC, CMT, ...), for search and catalogue.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "melkonv/core/leser.h"

struct SongRecord {
    std::string tag;    // the name before '[', upper-cased ("REG")
    std::string value;  // between '[' and the closing ']', lines joined by '\n' with their
                        // indent removed; code page 437 bytes as in the file
};

// The records of song n (1 to c.songs.size()), in file order. A song's records reach from
// the end of the song before (its ">>" line, or its last line before this song's CUT) to
// its own ">>" or the next song's first record; records before the first song belong to it.
std::vector<SongRecord> song_records(const CollectionText& c, size_t n);

// The value of the song's first record `tag` (upper case), or nullptr.
const std::string* record_value(const std::vector<SongRecord>& records, const char* tag);
