// A collection file split into songs and records by a pass of its own, for esacconv: every
// line end, tags in any case, records over several lines, byte-order marks anywhere.
//
// melkonv's reader (leser.h) reads only the layout it was written for. This pass reads the
// same file as it stands, so that the variants module (variants.h) can tell where the two
// differ and hand the newer writers the song as the file means it. The file is read once,
// into memory, where melkonv's title scan (scan_collection) finds its songs as well.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "melkonv/core/leser.h"

// Records and lines are views into their collection: they live as long as it does.
struct Record {
    std::span<const std::string_view> lines;  // as the file has them, without line ends; the first starts with the tag
    int line = 0;                    // the line of the file the first is (from 1); the others follow it
    char tag_[3] = {};               // as written: "MEL", "mel", "TXT"
    char name_[3] = {};              // in upper case: "MEL"
    bool closed = false;             // its ']' was found
    std::string_view tag() const { return {tag_, 3}; }
    std::string_view name() const { return {name_, 3}; }
    // The contents between "TAG[" and the closing ']' (or the record's end), lines joined
    // by '\n', continuation lines without their indentation (blanks and tabs).
    std::string text() const;
    void text(std::string& into) const;  // the same into storage the caller keeps
    // Whether its name is n, three upper-case letters: compared as such, without a call.
    bool is(const char* n) const { return name_[0] == n[0] && name_[1] == n[1] && name_[2] == n[2]; }
};
// A collection has a record for every few lines: small, they fill fewer pages of memory.
static_assert(sizeof(Record) <= 32);

struct Song {
    int number = 0;         // from 1, in the order of the file's title records (CUT[, any case)
    int melkonv_number = 0; // the number melkonv's title scan gives it; 0 when it does not count it
    int line = 0;           // the line of its title record
    std::span<const Record> records;  // from its title record up to the next song's
    // The KEY record it is read with (its own, else the nearest song's before it) and that
    // song's number; nullptr and 0 when none.
    const Record* key = nullptr;
    int key_song = 0;
    // The first record of that name (upper case), or nullptr.
    const Record* record(const char* name) const;
    // The title: the CUT record's text, its lines joined by a blank.
    std::string title() const;
    void title(std::string& into) const;
};

// How the lines of a file end, and the bytes around them.
struct FileForm {
    size_t lf = 0, crlf = 0, cr = 0, crcrlf = 0;  // line ends of each kind
    bool final_line_end = true;      // the last line ends with one (or the file is empty)
    int bom_at_start = 0;            // 1 when the file opens with a UTF-8 byte-order mark
    std::vector<int> bom_lines;      // lines behind the first that begin with one (files joined)
};

// Moved, never copied: its songs and records view storage of its own.
struct Collection {
    std::string path;        // as opened
    CollectionText text;     // the bytes, and where melkonv's scan finds its songs in them
    FileForm form;
    std::vector<Song> songs;
    int melkonv_songs = 0;   // the titles melkonv's scan counts
    // The song melkonv numbers n, or nullptr when the plain reading has none there.
    const Song* by_melkonv_number(int n) const;

    Collection() = default;
    Collection(Collection&&) = default;
    Collection& operator=(Collection&&) = default;
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // What the views above look into: text.bytes, or where they hold a NUL, a copy with
    // each NUL a blank (as melkonv's reader takes one); the lines of the records; all
    // records in file order; and for melkonv's song n (at n - 1) its place in songs, -1
    // where there is none.
    std::vector<char> blanked;
    std::vector<std::string_view> record_lines;
    std::vector<Record> records;
    std::vector<int> melkonv_index;
};

// Reads the file and splits it both ways: melkonv's title scan and the pass above. false
// when the file cannot be read (errno tells why).
bool read_collection(const std::string& path, Collection& c);
// The same for a collection already in memory; `path` names it.
void collection_from_bytes(const std::string& path, std::string bytes, Collection& c);
