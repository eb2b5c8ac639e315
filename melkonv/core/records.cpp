// The records of one song, cut out of a collection held in memory.
#include "melkonv/core/records.h"

#include <cctype>
#include <string_view>

namespace {

// The line at pos without its line end (LF, CR LF or CR), and where the next begins.
std::string_view line_at(const std::string& text, size_t pos, size_t& next) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    return std::string_view(text).substr(pos, end - pos);
}

// The length of a record's name ("REG" in "REG[") when the line opens a record, else 0.
size_t tag_length(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && i < 8 && std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
    return i >= 2 && i < line.size() && line[i] == '[' ? i : 0;
}

bool ends_song(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line == ">>";
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where the records of song n end: its ">>" line, else the next song's CUT line.
size_t song_end(const CollectionText& c, size_t n) {
    const size_t limit = n < c.songs.size() ? c.songs[n] : c.bytes.size();
    for (size_t pos = c.songs[n - 1], next; pos < limit; pos = next) {
        const std::string_view line = line_at(c.bytes, pos, next);
        if (ends_song(line)) return next;
    }
    return limit;
}

}  // namespace

std::vector<SongRecord> song_records(const CollectionText& c, size_t n) {
    std::vector<SongRecord> records;
    if (n < 1 || n > c.songs.size()) return records;
    const size_t begin = n == 1 ? 0 : song_end(c, n - 1);
    const size_t end = song_end(c, n);
    SongRecord* open = nullptr;
    for (size_t pos = begin, next; pos < end; pos = next) {
        std::string_view line = line_at(c.bytes, pos, next);
        if (!open) {
            const size_t t = tag_length(line);
            if (t == 0) continue;
            SongRecord r;
            for (size_t i = 0; i < t; ++i) r.tag += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
            records.push_back(std::move(r));
            open = &records.back();
            line.remove_prefix(t + 1);
        } else {
            open->value += '\n';
            line = trimmed(line);
        }
        const size_t close = line.rfind(']');
        if (close != std::string_view::npos) {
            open->value += trimmed(line.substr(0, close));
            open = nullptr;
        } else {
            open->value += trimmed(line);
        }
    }
    return records;
}

const std::string* record_value(const std::vector<SongRecord>& records, const char* tag) {
    for (const SongRecord& r : records)
        if (r.tag == tag) return &r.value;
    return nullptr;
}
