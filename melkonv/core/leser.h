// The EsAC collection reader: title scan, song load, key line.
#pragma once
#include <cstdint>
#include <string>

// Scans a collection for its title records; the count becomes maxmel. The titles, each
// ending with a line end, are in titelliste() until the next scan.
int32_t holetitel(const char* name);
const char* titelliste();
// The whole title of song n (1 to maxmel) of the last scan, as the file has it on its title
// line, without the tag, the closing ']' and the line end.
const std::string& titeltext(int n);
// Where the title line of song n (1 to maxmel) of the last scan starts in the file, in bytes.
long titelstelle(int n);

// Loads song n of the collection named by dateiname: title line, key line, melody record,
// zerlegekey, bauearray, neudat. The load command's song load.
void ladelied(int32_t n);
// The next-song path: numbers beyond maxmel start again at song 1.
void holenaechste(int32_t nummer);

void zerlegekey();
