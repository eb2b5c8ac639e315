// esacconv catalog: the core's catalogue row of every song, written as one CSV table
// (RFC 4180, a header row) or one JSON array; the columns are the union of the songs' own.
#include "melkonv/esacconv/catalog.h"

#include <string>
#include <vector>

#include "melkonv/core/melcore.h"
#include "melkonv/esacconv/collections.h"
#include "melkonv/esacconv/table.h"
#include "melkonv/esacconv/text.h"

namespace {

// Turns the songs of the named collections into rows of named fields and writes them under one
// common header, as CSV or, with --json, as JSON. Arguments are checked and the files loaded
// before a row is made, and the table is built in one string, so a bad option or failed load
// returns FEHLER with no partial table written. For each row the song must be loaded into the
// shared converter state first: song_facts() is given no song, and tell_variants labels its
// messages with the signature held there.
std::vector<CatalogField> row_of(const LoadedCollection& c, const Song& s) {
    std::vector<std::pair<std::string, std::string>> records;
    for (const Record& r : s.records) records.emplace_back(r.name(), record_utf8(r.text()));
    const std::vector<std::string> said = tell_variants(c, s, load_as(c.collection, s, Reading::plain));
    return catalog_row(c.name, s.number, records, song_facts(), said);
}

// The columns of all rows: the fixed ones in their place, the records' in the order they
// first appear.
std::vector<CatalogField> header(const std::vector<std::vector<CatalogField>>& rows) {
    std::vector<CatalogField> names;
    const auto known = [&names](const std::string& name) {
        for (const CatalogField& f : names)
            if (f.name == name) return true;
        return false;
    };
    // rows[0] exists because the command needs at least one file and load_collections refuses a
    // collection without songs. The fixed columns come from this first row alone.
    for (const CatalogField& f : rows[0])
        if (!f.record) names.push_back(f);
    // Each new record name goes in at this index, which then moves on, so the first lands at 5,
    // the next at 6, and later fixed columns shift right.
    size_t at = 5;  // after file, number, signature, title, incipit
    for (const auto& row : rows)
        for (const CatalogField& f : row)
            if (f.record && !known(f.name)) names.insert(names.begin() + static_cast<long>(at++), f);
    return names;
}

// The first field of that name wins; the pointer refers into row and is valid only while row is
// unchanged.
const CatalogField* field(const std::vector<CatalogField>& row, const std::string& name) {
    for (const CatalogField& f : row)
        if (f.name == name) return &f;
    return nullptr;
}

// An absent field and an empty non-text value both become null, while an empty text stays an empty
// string. Other non-text values go out unquoted.
std::string json_value(const CatalogField* f) {
    if (!f || (f->value.empty() && f->kind != CatalogField::TEXT)) return "null";
    return f->kind == CatalogField::TEXT ? json_string(f->value) : f->value;
}

}  // namespace

int catalog_command(const std::vector<const char*>& args) {
    std::vector<std::string> files;
    bool json = false;
    // args[0] is the command name. A lone "-" is too short to be an option and counts as a file
    // name.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg == "--json") {
            json = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            meldung("unknown option '" + arg + "'\nTry 'esacconv --help'.");
            return FEHLER;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        meldung("no collection file given\nTry 'esacconv --help'.");
        return FEHLER;
    }
    std::vector<LoadedCollection> cs;
    if (!load_collections(files, cs)) return FEHLER;
    std::vector<std::vector<CatalogField>> rows;
    for (const LoadedCollection& c : cs)
        for (const Song& s : c.collection.songs) rows.push_back(row_of(c, s));
    const std::vector<CatalogField> columns = header(rows);
    std::string out;
    if (json) {
        out += "[";
        for (size_t r = 0; r < rows.size(); ++r) {
            out += r ? ",\n{" : "\n{";
            for (size_t k = 0; k < columns.size(); ++k)
                out += (k ? ", " : "") + json_string(columns[k].name) + ": " + json_value(field(rows[r], columns[k].name));
            out += "}";
        }
        out += "\n]\n";
    } else {
        for (size_t k = 0; k < columns.size(); ++k) out += (k ? "," : "") + csv_field(columns[k].name);
        out += "\r\n";
        for (const auto& row : rows) {
            for (size_t k = 0; k < columns.size(); ++k) {
                // A song without this column still gets its comma, so each line has as many fields
                // as the header.
                const CatalogField* f = field(row, columns[k].name);
                out += (k ? "," : "") + (f ? csv_field(f->value) : std::string());
            }
            out += "\r\n";
        }
    }
    roh_aus(out);
    ausgabe_pruefen();
    return OK;
}
