// The MEI 5 writer: the current song -> <signatur>.mei, one score of one staff.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t MEI_WRITTEN = 0;
constexpr int16_t MEI_NOT_CREATED = 1;  // the file could not be created or written

// The current song as one MEI document, UTF-8.
std::string mei_text();
// The current song's <mei> element appended to d, for a corpus: its ids begin with its
// song number, so the songs of one collection keep them apart.
void mei_element(std::string& d);
// A corpus of songs: its head (the XML declaration, <meiCorpus> with a head titled
// `title`, UTF-8) before their elements, and its end after them.
std::string mei_corpus_head(const std::string& title);
extern const char MEI_CORPUS_END[];
// Writes mei_text() as <signatur>.mei (signatur gets the extension).
int16_t meiconvert();
