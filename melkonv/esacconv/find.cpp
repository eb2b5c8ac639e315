// esacconv find: the search engine of the core over collections read whole; matches as
// lines, JSON or a count, and the matching songs written as MIDI or **kern files.
#include "melkonv/esacconv/find.h"

#include <string>
#include <utility>
#include <vector>

#include "melkonv/core/melcore.h"
#include "melkonv/esacconv/commands.h"
#include "melkonv/esacconv/collections.h"
#include "melkonv/esacconv/table.h"
#include "melkonv/esacconv/text.h"
#include "melkonv/esacconv/target.h"
#include "pc/cp437.h"

namespace {

// Turns the command's words into a query, runs it over each song of the loaded collections and
// reports the songs that match. read_call sorts the words into FindCall, parse_query makes the
// engine's query of its option pairs, and find_command gathers Match entries in file and song
// order. print_matches walks that list first, then write_matches where a folder was given. A Match
// points into the loaded collections, so they must stay alive and unmoved until both are done.
struct FindCall {
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::string> files;
    bool all = false, json = false, count = false;
    std::string writer, folder;  // "mid" or "kern", and its folder
};

// An empty text when the arguments are right, else what is wrong.
std::string read_call(const std::vector<const char*>& args, FindCall& f) {
    for (size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool has_value = false;
        // Only a word that starts with "--" is split, and at its first '=': "--title=a=b" gives
        // "--title" and "a=b", while a file name with '=' stays whole.
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            has_value = true;
        }
        // A value may begin with '-' ("--interval -2"): the word after an option that
        // takes one is always its value.
        const auto take_value = [&]() {
            if (has_value) return true;
            if (i + 1 == args.size()) return false;
            // Moving the loop's own index keeps the value from being read again as an option or a
            // file.
            value = args[++i];
            return true;
        };
        bool takes_value;
        if (arg == "--all" || arg == "--json" || arg == "--count") {
            if (has_value) return arg + " takes no value";
            (arg == "--all" ? f.all : arg == "--json" ? f.json : f.count) = true;
        } else if (arg == "--mid" || arg == "--kern") {
            // The writer is still empty only before the first of these options, so "--mid a --mid
            // b" is refused too.
            if (!f.writer.empty()) return "--mid and --kern: one of them in a run";
            if (!take_value() || value.empty()) return arg + " needs a folder";
            f.writer = arg.substr(2);
            f.folder = value;
        } else if (query_option(arg, takes_value)) {
            if (takes_value && !take_value()) return arg + " needs a value";
            if (!takes_value && has_value) return arg + " takes no value";
            f.query.emplace_back(arg, value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this test and counts as a file name.
            return "unknown option '" + arg + "'";
        } else {
            f.files.push_back(arg);
        }
    }
    if (f.files.empty()) return "no collection file given";
    if (f.json && f.count) return "--json and --count: one of them";
    return "";
}

// Made only for a song with at least one place, which print_matches relies on when it reads
// places[0].
struct Match {
    const LoadedCollection* collection;
    const Song* song;
    std::vector<size_t> places;
    std::string signature;  // UTF-8
};

// A title on one line of a tab-separated table.
std::string one_field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void print_matches(const FindCall& f, const std::vector<Match>& matches) {
    size_t lines = 0;
    bool first = true;
    if (f.json) roh_aus("[");
    for (const Match& m : matches) {
        if (f.count) {
            // Two songs with 3 and 1 places count as 2, or as 4 with --all.
            lines += f.all ? m.places.size() : 1;
            continue;
        }
        const LoadedCollection& c = *m.collection;
        const std::string& signature = m.signature;
        const std::string title = song_title(*m.song);
        for (size_t k = 0; k < (f.all ? m.places.size() : 1); ++k) {
            const std::string place = std::to_string(m.places[k]);
            if (f.json) {
                roh_aus(std::string(first ? "\n" : ",\n") + "{\"file\": " + json_string(c.name) +
                        ", \"number\": " + std::to_string(m.song->number) + ", \"signature\": " + json_string(signature) +
                        ", \"title\": " + json_string(title) + ", \"note\": " + place + "}");
            } else {
                roh_aus(c.name + "\t" + std::to_string(m.song->number) + "\t" + one_field(signature) + "\t" + one_field(title) +
                        "\t" + place + "\n");
            }
            // Kept across songs, so the comma depends on the whole output; with no match the array
            // comes out as "[]".
            first = false;
        }
    }
    if (f.json) roh_aus(first ? "]\n" : "\n]\n");
    if (f.count) roh_aus(std::to_string(lines) + "\n");
}

// The matching songs into files of the writer's kind, read as that command reads them;
// false when one was not written.
bool write_matches(const FindCall& f, const std::vector<Match>& matches) {
    const Schreibart* art = schreibart(f.writer);
    // This changes the current folder, so collections given by relative paths must be loaded
    // before.
    if (!zielordner_setzen(f.folder)) return false;
    bool all = true;
    MsgFlag = 1;
    for (const Match& m : matches) {
        // The writer is handed no song and takes the one loaded last, so each match is loaded
        // again, in the writer's own reading.
        const std::vector<Variant> v = load_as(m.collection->collection, *m.song, art->lesart);
        for (const std::string& w : warnings(v, art->lesart, art->gedruckt))
            meldung(song_label(m.collection->name, melno, signatur) + ": " + w);
        // The call stands left of && so that a failed song does not keep the later ones from being
        // written.
        all = write_loaded_song(*art, m.collection->name, false) && all;
    }
    MsgFlag = 0;
    return all;
}

}  // namespace

int find_command(const std::vector<const char*>& args) {
    FindCall f;
    const std::string wrong = read_call(args, f);
    if (!wrong.empty()) {
        meldung(wrong + " (see esacconv --help)");
        return FEHLER;
    }
    SearchQuery q;
    std::string error;
    // A wrong query ends the run before any collection is read.
    if (!parse_query(f.query, q, error)) {
        meldung(error);
        return FEHLER;
    }
    std::vector<LoadedCollection> cs;
    if (!load_collections(f.files, cs)) return FEHLER;
    mehrere_dateien = cs.size() > 1;

    std::vector<Match> matches;
    for (const LoadedCollection& c : cs)
        for (const Song& s : c.collection.songs) {
            std::vector<Variant> said;
            std::vector<size_t> places = search_song(q, c.collection, s, &said);
            tell_variants(c, s, said);
            // The signature is copied now because signatur holds the current song's and changes
            // with the next; both loops go by reference, so the addresses are those of the
            // elements in cs.
            if (!places.empty()) matches.push_back({&c, &s, std::move(places), pc::utf8_from_cp437(signatur)});
        }
    print_matches(f, matches);
    ausgabe_pruefen();
    // Without a match the output folder is not even made.
    if (matches.empty()) return NICHT_ALLE;
    if (!f.writer.empty() && !write_matches(f, matches)) return NICHT_ALLE;
    return OK;
}
