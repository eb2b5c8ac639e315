// The collections of a search or catalogue run, each read whole into memory once with its
// plain meaning, and what loading a song with it has to say.
#pragma once
#include <string>
#include <vector>

#include "melkonv/core/collection.h"
#include "melkonv/core/variants.h"

struct LoadedCollection {
    std::string name;  // as given on the command line
    Collection collection;
};

// Reads every file (each checked to be a plain file) and tells what concerns a whole file;
// false with a message when one cannot be read or holds no titles.
bool load_collections(const std::vector<std::string>& files, std::vector<LoadedCollection>& out);

// Tells on standard error what the plain reading of the song just loaded says, and gives it.
std::vector<std::string> tell_variants(const LoadedCollection& c, const Song& s, const std::vector<Variant>& v);

// The first line of the song's title record, as UTF-8.
std::string song_title(const Song& s);
