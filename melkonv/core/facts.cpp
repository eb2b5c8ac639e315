// The catalogue's facts of the current song and the row they make.
#include "melkonv/core/facts.h"

#include <cstdio>

#include "melkonv/core/notation.h"
#include "melkonv/core/search.h"
#include "melkonv/core/zustand.h"

namespace {

// Repeats the sign once per semitone of alteration: F with 2 gives "F##", B with -1 gives "Bb",
// and 0 leaves the letter alone.
std::string spelt(char letter, int alter) {
    std::string s(1, letter);
    if (alter > 0) s += std::string(static_cast<size_t>(alter), '#');
    if (alter < 0) s += std::string(static_cast<size_t>(-alter), 'b');
    return s;
}

// Looks only at the sign of degree_alter, so one mark is written however large the alteration is.
std::string degree_text(const SearchNote& n) {
    return std::to_string(n.degree) + (n.degree_alter < 0 ? "b" : n.degree_alter > 0 ? "#" : "");
}

std::string meter(int numerator, int denominator) {
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

// Quarter notes: whole ones as they are, else to three decimals without trailing zeros.
std::string quarters(int ticks) {
    // 36 ticks give "1.500" and end as "1.5"; 24 give "1.000", then "1.", then "1". The point
    // stops the stripping of zeros, so 240 ticks stay "10".
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ticks / 24.0);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// Draws on two views of the loaded song: notensatz() supplies key, bars and pitch range,
// search_notes() the counts, duration and degrees. Meters and smallest value come from the global
// state, so the song must be loaded before the call.
SongFacts song_facts() {
    const Notensatz& s = notensatz();
    SongFacts f{};
    f.signature = s.kennung;
    f.tonic = spelt(s.tonart.tonika, s.tonart.tonika_alter);
    f.minor = s.tonart.moll;
    if (taktfrei) {
        f.meters.push_back("free");
    } else {
        f.meters.push_back(meter(taktzae, taktnen));
        // A numerator of 0 marks the second or third meter as unused.
        if (tz2 != 0) f.meters.push_back(meter(tz2, tn2));
        if (tz3 != 0) f.meters.push_back(meter(tz3, tn3));
    }
    f.smallest = EsACklmet;
    // With an upbeat, 9 entries in takte count as 8 bars.
    f.bars = static_cast<int>(s.takte.size()) - (s.auftakt ? 1 : 0);
    f.upbeat = s.auftakt;
    // -1 means no sounding note so far, which lets the first one set both ends. The strict
    // comparisons below keep the spelling of the earliest note when a later one has the same taste
    // under another name.
    f.lowest = f.highest = -1;
    for (const Note& n : s.noten) {
        if (n.pause()) continue;
        const std::string name = spelt(n.stufe, n.alter) + std::to_string(n.oktave);
        if (f.lowest < 0 || n.taste < f.lowest) f.lowest = n.taste, f.lowest_name = name;
        if (f.highest < 0 || n.taste > f.highest) f.highest = n.taste, f.highest_name = name;
    }
    // Both point into the vector notes, which must therefore stay unchanged until the degrees are
    // read at the end.
    const SearchNote* first = nullptr;
    const SearchNote* last = nullptr;
    const std::vector<SearchNote> notes = search_notes();
    for (const SearchNote& n : notes) {
        // Added before the test for rests, so the duration includes them.
        f.duration += n.duration;
        if (n.rest) {
            ++f.rests;
            continue;
        }
        ++f.notes;
        // Rests have already left the loop, so phrase_end counts only on a sounding note.
        f.phrases += n.phrase_end;
        if (!first) first = &n;
        last = &n;
    }
    // last is set whenever first is, so one test covers both; a song without notes leaves the two
    // degrees empty.
    if (first) f.first_degree = degree_text(*first), f.final_degree = degree_text(*last);
    return f;
}

// Builds the row in three stretches: the fixed columns, the song's own records, then the facts.
// The first and last keep the same columns for every song, while the middle varies.
std::vector<CatalogField> catalog_row(const std::string& file, int number,
                                      const std::vector<std::pair<std::string, std::string>>& records,
                                      const SongFacts& facts, const std::vector<std::string>& warnings) {
    using K = CatalogField::Kind;
    std::vector<CatalogField> row;
    const auto add = [&row](K kind, const std::string& name, const std::string& value, bool record = false) {
        row.push_back({kind, name, value, record});
    };
    // Turns the -1 of a song without notes into an empty value, so that it can't pass for a pitch.
    const auto count = [](int n) { return n < 0 ? std::string() : std::to_string(n); };
    add(K::TEXT, "file", file);
    add(K::NUMBER, "number", std::to_string(number));
    add(K::TEXT, "signature", facts.signature);
    std::string title, incipit;
    for (const auto& [name, text] : records)
        if (name == "CUT") {
            // The first CUT record is split at its first line end: "A\nB" gives title "A" and
            // incipit "B". Without a line end, substr takes the whole text as title and the
            // incipit stays empty.
            const size_t line = text.find('\n');
            title = text.substr(0, line);
            if (line != std::string::npos) incipit = text.substr(line + 1);
            break;
        }
    add(K::TEXT, "title", title);
    add(K::TEXT, "incipit", incipit);

    // Gathered apart from row because these columns belong behind the records, yet their names
    // must already be known when the records are named.
    std::vector<CatalogField> facts_part;
    const auto fact = [&facts_part](K kind, const char* name, const std::string& value) {
        facts_part.push_back({kind, name, value, false});
    };
    std::string meters;
    for (const std::string& m : facts.meters) meters += (meters.empty() ? "" : " ") + m;
    std::string joined;
    for (const std::string& w : warnings) joined += (joined.empty() ? "" : "\n") + w;
    fact(K::TEXT, "key", facts.tonic + (facts.minor ? " minor" : " major"));
    fact(K::TEXT, "tonic", facts.tonic);
    fact(K::TEXT, "mode", facts.minor ? "minor" : "major");
    fact(K::TEXT, "meters", meters);
    fact(K::NUMBER, "smallest", std::to_string(facts.smallest));
    fact(K::NUMBER, "notes", std::to_string(facts.notes));
    fact(K::NUMBER, "rests", std::to_string(facts.rests));
    fact(K::NUMBER, "bars", std::to_string(facts.bars));
    fact(K::BOOLEAN, "upbeat", facts.upbeat ? "true" : "false");
    fact(K::NUMBER, "phrases", std::to_string(facts.phrases));
    fact(K::NUMBER, "duration", quarters(facts.duration));
    fact(K::NUMBER, "lowest", count(facts.lowest));
    fact(K::NUMBER, "highest", count(facts.highest));
    fact(K::TEXT, "lowest_name", facts.lowest_name);
    fact(K::TEXT, "highest_name", facts.highest_name);
    // The difference of two MIDI numbers is in semitones: 55 to 67 gives 12. Without notes the
    // value is empty rather than 0, which would mean a single pitch.
    fact(K::NUMBER, "ambitus", facts.lowest < 0 ? std::string() : std::to_string(facts.highest - facts.lowest));
    fact(K::TEXT, "first_degree", facts.first_degree);
    fact(K::TEXT, "final_degree", facts.final_degree);
    fact(K::TEXT, "warnings", joined);

    for (const auto& [name, text] : records) {
        // CUT is already in the row as title and incipit, and the key has its own columns among
        // the facts.
        if (name == "CUT" || name == "KEY") continue;
        std::string column;
        // Only the letters A to Z change, independent of the locale; other bytes of the name pass
        // through as they are.
        for (char c : name) column += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const std::vector<CatalogField>* part : {&row, &facts_part})
            for (const CatalogField& c : *part)
                if (c.name == column) column = "record_" + column;
        bool joined_to_one = false;
        for (CatalogField& c : row)
            if (c.name == column) c.value += "\n" + text, joined_to_one = true;
        if (!joined_to_one) add(K::TEXT, column, text, true);
    }
    row.insert(row.end(), facts_part.begin(), facts_part.end());
    return row;
}
