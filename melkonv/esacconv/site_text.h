// The text of the web edition: escaping for HTML and JavaScript, the index page, the song
// pages and the data scripts they load.
#pragma once
#include <string>
#include <vector>

// Text for HTML content and attribute values.
std::string html_text(const std::string& text);
// A JavaScript string literal that is safe inside a <script> element.
std::string js_text(const std::string& text);
// Bytes as base64.
std::string base64(const std::string& bytes);

// One column of the index table and the song pages' record list.
struct SiteColumn {
    std::string key;    // as the catalogue names it ("signature", "REG")
    std::string label;  // its heading
};

// A sounding note as the MIDI file has it: key, the PC speaker's pitch, start and length
// in ticks (24 to the quarter note), and how many notes the score draws for it (a tied
// note or a value that needs two symbols draws more than one).
struct SiteNote {
    int key, hz, start, ticks, drawn;
};

struct SiteSong {
    int collection;                    // index into the site's collections
    int number;                        // 1-based in its collection
    std::string page;                  // the page's path from the site's root
    std::string base;                  // the downloads' name without extension (the signature)
    std::vector<std::string> values;   // one per column, UTF-8
    std::vector<SiteNote> notes;
    int tempo;                         // quarter notes per minute
    std::string musicxml;              // what the score is engraved from
    bool has_mid;                      // the MIDI file could be written (its meter allows)
};

struct SiteCollection {
    std::string file;     // as given on the command line
    std::string name;     // its file name, as the pages show it
    std::string folder;   // its pages' folder in the site
    std::string bytes;    // the collection file, for the search in the page
};

std::string index_page(const std::vector<SiteCollection>& sammlungen, bool suche);
// The table's data: columns, collections and songs.
std::string catalog_script(const std::vector<SiteColumn>& spalten, const std::vector<SiteCollection>& sammlungen,
                           const std::vector<SiteSong>& lieder);
// The collection files for the search engine of the index page.
std::string collections_script(const std::vector<SiteCollection>& sammlungen);
std::string song_page(const std::vector<SiteColumn>& spalten, const SiteSong& lied, const SiteCollection& sammlung,
                      bool partitur);
