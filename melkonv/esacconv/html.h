// esacconv html: a static web edition of collections, browsed, searched, seen and heard in
// a browser straight from the disk.
#pragma once
#include <string>
#include <vector>

// Writes the site of every song of the collection files into `ordner` (made when missing;
// files of an earlier run are replaced, nothing outside it is written). `programm` is how
// esacconv was called: its site assets are beside it. Returns the exit status.
int html(const std::vector<std::string>& dateien, const std::string& ordner, const std::string& programm);
