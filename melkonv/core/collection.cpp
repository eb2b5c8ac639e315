// The plain pass over a collection file: lines of any ending, records of any case and length,
// songs from each title record on.
#include "melkonv/core/collection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "melkonv/core/files.h"
#include "pc/dos/dos.h"

namespace {

const char BOM[] = "\xEF\xBB\xBF";

bool whole_file(const std::string& path, std::string& bytes) {
    FILE* f = pc::host_fopen(wirtspfad(path.c_str()), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool ok = !std::ferror(f);
    const int error = errno;
    std::fclose(f);
    errno = error;
    return ok;
}

struct Line {
    size_t offset;  // of its first byte in the file
    std::string text;
};

// LF, CR LF and CR CR LF end one line each; a CR that no LF follows ends one line per CR.
std::vector<Line> split_lines(const std::string& b, FileForm& form) {
    std::vector<Line> lines;
    size_t start = 0, i = 0;
    while (i < b.size()) {
        const char c = b[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines.push_back({start, b.substr(start, i - start)});
        if (c == '\n') {
            ++form.lf;
            ++i;
        } else {
            size_t crs = 0;
            while (i + crs < b.size() && b[i + crs] == '\r') ++crs;
            if (i + crs < b.size() && b[i + crs] == '\n') {
                ++(crs == 1 ? form.crlf : form.crcrlf);
                if (crs > 2) ++form.crcrlf;
                i += crs + 1;
            } else {
                form.cr += crs;
                for (size_t k = 1; k < crs; ++k) lines.push_back({i + k, std::string()});
                i += crs;
            }
        }
        start = i;
    }
    form.final_line_end = start == b.size();
    if (start < b.size()) lines.push_back({start, b.substr(start)});
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string& t = lines[n].text;
        if (t.compare(0, 3, BOM) == 0) {
            t.erase(0, 3);
            if (n == 0) form.bom_at_start = 1;
            else form.bom_lines.push_back(static_cast<int>(n + 1));
        }
        for (char& ch : t)
            if (ch == '\0') ch = ' ';  // as melkonv's reader takes a NUL
    }
    return lines;
}

// "ABC[" at the start of the line, letters of any case.
bool starts_record(const std::string& t) {
    return t.size() >= 4 && t[3] == '[' && std::isalpha(static_cast<unsigned char>(t[0])) &&
           std::isalpha(static_cast<unsigned char>(t[1])) && std::isalpha(static_cast<unsigned char>(t[2]));
}

}  // namespace

std::string Record::text() const {
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        if (i == 0) {
            l.remove_prefix(4);
        } else {
            t += '\n';
            l.remove_prefix(std::min(l.size(), l.find_first_not_of(" \t")));
        }
        if (closed && i + 1 == lines.size()) l = l.substr(0, l.find(']'));
        t += l;
    }
    return t;
}

const Record* Song::record(const char* name) const {
    for (const Record& r : records)
        if (r.name == name) return &r;
    return nullptr;
}

std::string Song::title() const {
    const Record* r = record("CUT");
    if (!r) return std::string();
    std::string t = r->text();
    for (char& c : t)
        if (c == '\n') c = ' ';
    return t;
}

const Song* Collection::by_melkonv_number(int n) const {
    if (n < 1 || n > static_cast<int>(melkonv_index.size())) return nullptr;
    const int i = melkonv_index[static_cast<size_t>(n - 1)];
    return i < 0 ? nullptr : &songs[static_cast<size_t>(i)];
}

bool read_collection(const std::string& path, Collection& c) {
    std::string bytes;
    if (!whole_file(path, bytes)) return false;
    collection_from_bytes(path, std::move(bytes), c);
    return true;
}

void collection_from_bytes(const std::string& path, std::string bytes, Collection& c) {
    c = Collection{};
    c.path = path;
    c.text = scan_collection(std::move(bytes));
    c.melkonv_songs = static_cast<int>(c.text.songs.size());
    std::vector<Line> lines = split_lines(c.text.bytes, c.form);
    // Where melkonv's scan sees the line begin: behind the byte-order mark of the first.
    const auto melkonv_offset = [&](size_t n) { return lines[n].offset + (n == 0 ? 3 * c.form.bom_at_start : 0); };

    Record* open = nullptr;  // the record whose ']' is still to come
    int title = 1;           // melkonv's next title number
    // Records behind a song's melody and a line between records (a blank, ">>", a label)
    // open the next song before its title record: they wait here for it.
    std::vector<Record> waiting;
    bool apart = false;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& t = lines[n].text;
        const int number = static_cast<int>(n + 1);
        if (starts_record(t)) {
            Record r;
            r.tag = t.substr(0, 3);
            r.line = number;
            r.name = r.tag;
            for (char& ch : r.name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (r.name == "CUT") {
                Song s;
                s.number = static_cast<int>(c.songs.size() + 1);
                s.line = number;
                const std::vector<size_t>& titles = c.text.songs;
                while (title <= c.melkonv_songs && titles[title - 1] < melkonv_offset(n)) ++title;
                if (title <= c.melkonv_songs && titles[title - 1] == melkonv_offset(n)) s.melkonv_number = title++;
                s.records = std::move(waiting);
                waiting.clear();
                c.songs.push_back(std::move(s));
                apart = false;
            }
            open = nullptr;
            std::vector<Record>& into = apart || c.songs.empty() ? waiting : c.songs.back().records;
            into.push_back(std::move(r));
            open = &into.back();
        } else if (!open && !c.songs.empty() && c.songs.back().record("MEL")) {
            apart = true;
        }
        if (!open) continue;
        open->lines.push_back(std::move(lines[n].text));  // each line belongs to one record
        // The closing bracket: the first ']' behind the tag's '['.
        if (open->lines.back().find(']', open->lines.size() == 1 ? 4 : 0) != std::string::npos) {
            open->closed = true;
            open = nullptr;
        }
    }
    if (!c.songs.empty())  // nothing followed: they were the last song's
        for (Record& r : waiting) c.songs.back().records.push_back(std::move(r));
    c.melkonv_index.assign(static_cast<size_t>(c.melkonv_songs), -1);
    for (const Song& s : c.songs)
        if (s.melkonv_number) c.melkonv_index[static_cast<size_t>(s.melkonv_number - 1)] = s.number - 1;
}
