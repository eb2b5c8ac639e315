// The collections of a search or catalogue run, each read whole into memory once.
#pragma once
#include <string>
#include <vector>

#include "melkonv/core/leser.h"

struct LoadedCollection {
    std::string name;  // as given on the command line
    CollectionText text;
};

// Reads every file (each checked to be a plain file); false with a message when one cannot
// be read or holds no titles.
bool load_collections(const std::vector<std::string>& files, std::vector<LoadedCollection>& out);

// The whole title of song n as `list -l` shows it: the CUT line without its tag and closing
// ']', code page 437 bytes.
std::string song_title(const LoadedCollection& c, size_t n);
