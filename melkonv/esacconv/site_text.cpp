// The pages and data scripts of the web edition, as text.
#include "melkonv/esacconv/site_text.h"


namespace {

// Builds the pages and data scripts of the site as strings and leaves writing them to the caller.
// Text is escaped where it is put in, by its place: html_text for content and attributes, js_text
// for strings in scripts, base64 for whole collection files. The index page carries an empty
// table, whose data catalog_script puts into window.SITE; a song page carries its own notes and
// score in window.SONG. In both, data is defined ahead of the scripts that follow it.
std::string zahl(long n) { return std::to_string(n); }

// The head every page opens with; `wurzel` leads from the page to the site's root.
std::string kopf(const std::string& titel, const std::string& wurzel, const std::string& klasse) {
    // Escapes the title itself, so callers pass it raw; the other two go in as they are. The body
    // stays open and the page function closes it.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           html_text(titel) + "</title>\n<link rel=\"stylesheet\" href=\"" + wurzel + "assets/site.css\">\n</head>\n<body class=\"" +
           klasse + "\">\n";
}

std::string skript(const std::string& quelle) { return "<script src=\"" + quelle + "\"></script>\n"; }

std::string sammlungsnamen(const std::vector<SiteCollection>& sammlungen) {
    std::string namen;
    for (size_t i = 0; i < sammlungen.size(); ++i) namen += (i ? ", " : "") + sammlungen[i].name;
    return namen;
}

}  // namespace

std::string html_text(const std::string& text) {
    std::string aus;
    for (char c : text) {
        // One pass over the source text, so the '&' of an entity just added is not escaped again.
        // Both kinds of quote are replaced, which lets the result stand in an attribute quoted
        // either way.
        switch (c) {
            case '&': aus += "&amp;"; break;
            case '<': aus += "&lt;"; break;
            case '>': aus += "&gt;"; break;
            case '"': aus += "&quot;"; break;
            case '\'': aus += "&#39;"; break;
            default: aus += c;
        }
    }
    return aus;
}

std::string js_text(const std::string& text) {
    static const char ZIFFERN[] = "0123456789abcdef";
    std::string aus = "\"";
    aus.reserve(text.size() + text.size() / 8 + 2);
    // Read as unsigned, the bytes of UTF-8 letters lie above 0x7F and pass unchanged; as negative
    // values they would fall under the control character test and index outside the digits.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            aus += '\\';
            aus += static_cast<char>(c);
        } else if (c == '\n') {
            aus += "\\n";
        } else if (c < 0x20 || c == '<' || c == 0x7F) {
            // "</script" and "<!--" must not appear inside a script element.
            aus += "\\u00";
            aus += ZIFFERN[c >> 4];
            aus += ZIFFERN[c & 15];
        } else {
            aus += static_cast<char>(c);
        }
    }
    return aus + "\"";
}

std::string base64(const std::string& bytes) {
    static const char ZEICHEN[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string aus;
    // The exact length, as each started group of three bytes gives four characters: 4 bytes give
    // 8.
    aus.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t rest = bytes.size() - i;
        // Three bytes fill 24 bits, read off as four groups of six; missing bytes count as zero
        // and their characters become '='. The single byte 0x4D gives the indexes 19 and 16, so
        // "TQ==". Without the unsigned cast a byte from 0x80 up would spill into the bits above.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (rest > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        aus += ZEICHEN[(v >> 18) & 63];
        aus += ZEICHEN[(v >> 12) & 63];
        aus += rest > 1 ? ZEICHEN[(v >> 6) & 63] : '=';
        aus += rest > 2 ? ZEICHEN[v & 63] : '=';
    }
    return aus;
}

std::string index_page(const std::vector<SiteCollection>& sammlungen, bool suche) {
    const std::string titel = "Songs of " + sammlungsnamen(sammlungen);
    std::string s = kopf(titel, "", "index");
    // Without the search only the melody field is disabled and its help text changed; the filter
    // stays. The melody placeholder is in single quotes because its example holds double ones. The
    // scripts come after the table, so its elements exist when they run.
    s += "<header>\n<h1>" + html_text(titel) + "</h1>\n</header>\n<main>\n"
         "<form id=\"search\" role=\"search\" aria-label=\"Filter and melodic search\">\n"
         "<div class=\"field\"><label for=\"filter\">Filter</label>\n"
         "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
         "placeholder=\"words of the title, signature or any record\"></div>\n"
         "<div class=\"field\"><label for=\"melody\">Melody</label>\n"
         "<input id=\"melody\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
         "placeholder='--pitch \"g a h c\" --start' aria-describedby=\"melody-help melody-error\"" +
         std::string(suche ? "" : " disabled") +
         "></div>\n"
         "<p id=\"melody-help\" class=\"help\">" +
         (suche ? "The query words of <code>esacconv find</code>: <code>--pitch</code>, <code>--degree</code>, "
                  "<code>--interval</code>, <code>--step</code>, <code>--contour</code>, <code>--contour-fine</code>, "
                  "<code>--rhythm</code>, <code>--start</code>, <code>--phrase-end</code>, <code>--rests</code>, "
                  "<code>--meter</code>, <code>--mode</code>, <code>--key</code>, <code>--field</code>, "
                  "<code>--title</code>. Enter searches."
                : "The melodic search was not built with this edition.") +
         "</p>\n<p id=\"melody-error\" class=\"error\" role=\"alert\"></p>\n</form>\n"
         "<p id=\"count\" role=\"status\" aria-live=\"polite\"></p>\n"
         "<div class=\"table\"><table id=\"songs\">\n<caption>" +
         html_text(titel) +
         ": sort by a column with its heading's button; Enter on a title opens the song.</caption>\n"
         "<thead><tr></tr></thead>\n<tbody></tbody>\n</table></div>\n</main>\n" +
         skript("data/catalog.js") + skript("assets/index.js") + "</body>\n</html>\n";
    return s;
}

std::string catalog_script(const std::vector<SiteColumn>& spalten, const std::vector<SiteCollection>& sammlungen,
                           const std::vector<SiteSong>& lieder) {
    std::string s = "// The songs of the edition, for its index page.\nwindow.SITE = {\ncolumns: [";
    for (size_t i = 0; i < spalten.size(); ++i)
        s += (i ? ", " : "") + std::string("[") + js_text(spalten[i].key) + ", " + js_text(spalten[i].label) + "]";
    s += "],\ncollections: [";
    for (size_t i = 0; i < sammlungen.size(); ++i)
        s += (i ? ", " : "") + std::string("[") + js_text(sammlungen[i].name) + ", " + js_text(sammlungen[i].folder) + "]";
    s += "],\n// collection, number, page, then one value per column\nsongs: [\n";
    for (const SiteSong& l : lieder) {
        s += "[" + zahl(l.collection) + "," + zahl(l.number) + "," + js_text(l.page);
        // Values carry no column name, only their position, so each song needs them in the order
        // of the columns; html() fills short lists up with empty values before it calls this.
        for (const std::string& v : l.values) s += "," + js_text(v);
        s += "],\n";
    }
    return s + "]};\n";
}

std::string collections_script(const std::vector<SiteCollection>& sammlungen) {
    std::string s = "// The collection files as they are, for the melodic search of the index page.\nwindow.SITE_FILES = [\n";
    // Base64 has no quote, backslash or '<', so the text needs no js_text. The files stand in the
    // same order as the collections in window.SITE.
    for (const SiteCollection& c : sammlungen) s += "\"" + base64(c.bytes) + "\",\n";
    return s + "];\n";
}

std::string song_page(const std::vector<SiteColumn>& spalten, const SiteSong& lied, const SiteCollection& sammlung,
                      bool partitur) {
    // The positions are those of the fixed columns in html.cpp: 2 is the signature, 3 the title.
    // Moving those columns means changing both here; at() throws when a song has fewer than four
    // values.
    const std::string& titel = lied.values.at(3);
    const std::string& kennung = lied.values.at(2);
    std::string s = kopf(titel + " (" + kennung + ")", "../", "song");
    s += "<header>\n<nav><a href=\"../index.html\">All songs</a></nav>\n<h1>" + html_text(titel) + "</h1>\n<p class=\"where\">" +
         html_text(sammlung.name) + ", song " + zahl(lied.number) + ", " + html_text(kennung) + "</p>\n</header>\n<main>\n";
    s += "<section class=\"player\" aria-label=\"Player\">\n"
         "<button id=\"play\" type=\"button\" aria-keyshortcuts=\"Space\">Play</button>\n"
         "<div class=\"field\"><label for=\"tempo\">Tempo</label>\n"
         "<input id=\"tempo\" type=\"range\" min=\"40\" max=\"300\" step=\"1\" value=\"" + zahl(lied.tempo) +
         "\" aria-describedby=\"tempo-value\"><output id=\"tempo-value\" for=\"tempo\">" + zahl(lied.tempo) +
         "</output></div>\n"
         "<div class=\"field\"><label for=\"sound\">Sound</label>\n<select id=\"sound\">"
         "<option value=\"speaker\">PC speaker</option><option value=\"sine\">Soft sine</option></select></div>\n"
         "</section>\n";
    s += "<figure id=\"score\" class=\"score\" role=\"img\" aria-label=\"Score of " + html_text(titel) + "\">" +
         std::string(partitur ? "<p class=\"wait\">The score is being engraved.</p>" : "<p>This edition holds no engraver; the score is in the downloads.</p>") +
         "</figure>\n";
    s += "<div id=\"keyboard\" class=\"keyboard\" aria-hidden=\"true\"></div>\n";
    s += "<section aria-labelledby=\"records\">\n<h2 id=\"records\">Records</h2>\n<dl class=\"records\">\n";
    // Both limits are needed: pages are made while columns are still being added, so a song
    // without further records may have 7 values when there are already 9 columns. Empty values get
    // no row.
    for (size_t i = 0; i < spalten.size() && i < lied.values.size(); ++i)
        if (!lied.values[i].empty())
            s += "<dt>" + html_text(spalten[i].label) + "</dt><dd>" + html_text(lied.values[i]) + "</dd>\n";
    s += "</dl>\n</section>\n";
    // The link leads to the file by song number, beside the page, but the browser is offered the
    // signature as its name: song 12 with base "A7" links to 12.mid and suggests A7.mid.
    const auto download = [&](const char* endung, const char* was) {
        return "<li><a href=\"" + zahl(lied.number) + endung + "\" download=\"" + html_text(lied.base) + endung + "\">" +
               was + "</a></li>\n";
    };
    s += "<section aria-labelledby=\"downloads\">\n<h2 id=\"downloads\">Downloads</h2>\n<ul class=\"downloads\">\n";
    // The MIDI file is written only when has_mid is set, so its link depends on it too.
    if (lied.has_mid) s += download(".mid", "MIDI");
    s += download(".krn", "Humdrum **kern") + download(".musicxml", "MusicXML") + download(".abc", "ABC") +
         download(".mei", "MEI") + "</ul>\n</section>\n</main>\n";
    s += "<script>\nwindow.SONG = {\ntempo: " + zahl(lied.tempo) + ",\n// key, speaker Hz, start, ticks (24 to the quarter), notes drawn\nnotes: [";
    for (size_t i = 0; i < lied.notes.size(); ++i) {
        const SiteNote& n = lied.notes[i];
        s += (i ? "," : "") + std::string("[") + zahl(n.key) + "," + zahl(n.hz) + "," + zahl(n.start) + "," + zahl(n.ticks) +
             "," + zahl(n.drawn) + "]";
    }
    // MusicXML is full of '<', which js_text escapes, so nothing in it can end the script element.
    // Without the engraver the page holds null in its place.
    s += "],\nmusicxml: " + (partitur ? js_text(lied.musicxml) : std::string("null")) + "\n};\n</script>\n";
    if (partitur) s += skript("../assets/verovio-toolkit.js");
    // Scripts run in the order written here, after the inline one that sets window.SONG; the
    // engraver, where there is one, comes before these three.
    s += skript("../assets/keyboard.js") + skript("../assets/player.js") + skript("../assets/song.js") + "</body>\n</html>\n";
    return s;
}
