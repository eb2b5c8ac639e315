// The plain pass over a collection file: lines of any ending, records of any case and length,
// songs from each title record on.
#include "melkonv/core/collection.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "melkonv/core/files.h"
#include "pc/dos/dos.h"

namespace {

const char BOM[] = "\xEF\xBB\xBF";

// The file straight into `bytes`, sized by what fstat says (one read past it finds the end).
bool whole_file(const std::string& path, std::string& bytes) {
    FILE* f = pc::host_fopen(wirtspfad(path.c_str()), "rb");
    if (!f) return false;
    struct stat st;
    const bool sized = fstat(fileno(f), &st) == 0 && st.st_size > 0;
    bytes.resize(sized ? static_cast<size_t>(st.st_size) + 1 : size_t{65536});
    size_t have = 0;
    for (size_t n; (n = std::fread(&bytes[have], 1, bytes.size() - have, f)) > 0;) {
        have += n;
        if (have == bytes.size()) bytes.resize(2 * have);  // it grew since fstat
    }
    bytes.resize(have);
    const bool ok = !std::ferror(f);
    const int error = errno;
    std::fclose(f);
    errno = error;
    return ok;
}

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Where the lines end and the records close in the (at most) 64 bytes at p: a bit for each
// CR or LF, and one for each ']'.
struct Marks {
    uint64_t ends = 0, closes = 0;
};
Marks marks(const char* p, size_t n) {
    Marks m;
#if defined(__SSE2__)
    if (n == 64) {
        const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), close = _mm_set1_epi8(']');
        uint64_t ends = 0, closes = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const unsigned e = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
            const unsigned c = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, close)));
            ends |= static_cast<uint64_t>(e) << (16 * k);
            closes |= static_cast<uint64_t>(c) << (16 * k);
        }
        return {ends, closes};
    }
#endif
    for (size_t k = 0; k < n; ++k) {
        m.ends |= static_cast<uint64_t>(p[k] == '\n' || p[k] == '\r') << k;
        m.closes |= static_cast<uint64_t>(p[k] == ']') << k;
    }
    return m;
}

// "ABC[" at the start of the line, letters of any case.
bool starts_record(std::string_view t) { return t.size() >= 4 && t[3] == '[' && letter(t[0]) && letter(t[1]) && letter(t[2]); }

// The records and songs of the file, a line at a time.
class Splitter {
public:
    explicit Splitter(Collection& c) : c_(c) {}

    // Line n (from 1) of the file, at `offset` in it (before any byte-order mark); `close`:
    // it holds a ']'.
    void line(size_t offset, std::string_view t, int n, bool close) {
        if (t.size() >= 3 && t[0] == BOM[0] && t[1] == BOM[1] && t[2] == BOM[2]) {
            t.remove_prefix(3);
            if (n == 1) c_.form.bom_at_start = 1;
            else c_.form.bom_lines.push_back(n);
        }
        const bool record = starts_record(t);
        if (record) {
            Record r;
            r.line = n;
            for (size_t i = 0; i < 3; ++i) {
                r.tag_[i] = t[i];
                r.name_[i] = static_cast<char>(t[i] & ~0x20);  // a letter in upper case
            }
            const bool mel = r.is("MEL");
            if (r.is("CUT")) {
                Song s;
                s.number = static_cast<int>(c_.songs.size() + 1);
                s.line = n;
                // Where melkonv's scan sees the line begin: behind the byte-order mark of the first.
                const size_t at = offset + (n == 1 ? 3 * c_.form.bom_at_start : 0);
                const std::vector<size_t>& titles = c_.text.songs;
                while (title_ <= c_.melkonv_songs && titles[title_ - 1] < at) ++title_;
                if (title_ <= c_.melkonv_songs && titles[title_ - 1] == at) s.melkonv_number = title_++;
                // The records waiting for this song are its first; the song before ends there.
                if (!c_.songs.empty()) c_.songs.back().records = counted(c_.records, waiting_from_ - song_first_);
                song_first_ = waiting_from_;
                c_.songs.push_back(std::move(s));
                has_mel_ = waiting_has_mel_;
                waiting_has_mel_ = false;
                apart_ = false;
            }
            if (apart_ || c_.songs.empty()) {
                waiting_has_mel_ = waiting_has_mel_ || mel;
            } else {
                has_mel_ = has_mel_ || mel;
                waiting_from_ = c_.records.size() + 1;
            }
            c_.records.push_back(r);
            open_ = true;
        } else if (!open_ && !c_.songs.empty() && has_mel_ && !apart_) {
            // Records behind a song's melody and a line between records (a blank, ">>", a
            // label) open the next song before its title record: they wait for it.
            apart_ = true;
        }
        if (!open_) return;
        c_.record_lines.push_back(t);  // each line belongs to one record, the last one opened
        Record& last = c_.records.back();
        last.lines = counted(c_.record_lines, last.lines.size() + 1);
        // The closing bracket: a ']' behind the tag's '[' (the tag holds none, nor the mark).
        if (close) {
            last.closed = true;
            open_ = false;
        }
    }

    // The views, now that nothing moves any more. Each record's lines follow the lines of
    // the record before it, as each song's records follow the song's before it; the last
    // song's run to the end.
    void finish() {
        if (!c_.songs.empty()) c_.songs.back().records = counted(c_.records, c_.records.size() - song_first_);
        const std::span<const std::string_view> lines(c_.record_lines);
        size_t at = 0;
        for (Record& r : c_.records) {
            r.lines = lines.subspan(at, r.lines.size());
            at += r.lines.size();
        }
        const std::span<const Record> records(c_.records);
        at = c_.records.size();  // the records before the first song belong to none
        for (const Song& s : c_.songs) at -= s.records.size();
        for (Song& s : c_.songs) {
            s.records = records.subspan(at, s.records.size());
            at += s.records.size();
        }
        const Record* key = nullptr;
        int key_song = 0;
        for (Song& s : c_.songs) {
            if (const Record* own = s.record("KEY")) key = own, key_song = s.number;
            s.key = key;
            s.key_song = key_song;
        }
    }

private:
    Collection& c_;
    bool open_ = false;        // the last record's ']' is still to come
    int title_ = 1;            // melkonv's next title number
    bool apart_ = false;       // the records since waiting_from_ wait for the next song
    size_t waiting_from_ = 0;  // the first record of the next song, as far as known
    bool has_mel_ = false, waiting_has_mel_ = false;  // the last song has a MEL record; the waiting ones have
    size_t song_first_ = 0;    // the first record of the last song
    // While the vectors grow and may move, a record's lines and a song's records are held
    // as their count only, in a view of the right size at the vector's start.
    template <class T>
    static std::span<const T> counted(const std::vector<T>& v, size_t n) { return {v.data(), n}; }
};

// LF, CR LF and CR CR LF end one line each; a CR that no LF follows ends one line per CR.
// The bytes are read 64 at a time, their line ends taken from the block's marks.
void split_lines(std::string_view b, FileForm& form, Splitter& out) {
    const size_t size = b.size();
    size_t start = 0;     // where the next line begins
    int number = 0;
    bool close = false;   // a ']' stands between start and the block being read
    for (size_t at = 0; at < size; at += 64) {
        const Marks m = marks(b.data() + at, std::min<size_t>(64, size - at));
        for (;;) {
            // The marks from start on (a line end of several bytes may reach into the next block).
            const uint64_t live = start <= at ? ~uint64_t{0} : start - at < 64 ? ~uint64_t{0} << (start - at) : 0;
            const uint64_t ends = m.ends & live;
            if (!ends) {
                close = close || (m.closes & live) != 0;
                break;
            }
            const int bit = std::countr_zero(ends);
            const size_t i = at + static_cast<size_t>(bit);
            close = close || (m.closes & live & ((uint64_t{1} << bit) - 1)) != 0;
            out.line(start, b.substr(start, i - start), ++number, close);
            close = false;
            if (b[i] == '\n') {
                ++form.lf;
                start = i + 1;
            } else if (i + 1 < size && b[i + 1] == '\n') {  // CR LF, the most common after LF
                ++form.crlf;
                start = i + 2;
            } else {
                size_t crs = 0;
                while (i + crs < size && b[i + crs] == '\r') ++crs;
                if (i + crs < size && b[i + crs] == '\n') {
                    ++(crs == 1 ? form.crlf : form.crcrlf);
                    if (crs > 2) ++form.crcrlf;
                    start = i + crs + 1;
                } else {
                    form.cr += crs;
                    for (size_t k = 1; k < crs; ++k) out.line(i + k, std::string_view(), ++number, false);
                    start = i + crs;
                }
            }
        }
    }
    form.final_line_end = start == size;
    if (start < size) out.line(start, b.substr(start), ++number, close);
}

}  // namespace

std::string Record::text() const {
    std::string t;
    text(t);
    return t;
}

void Record::text(std::string& t) const {
    if (lines.size() == 1) {  // most records: the line behind the tag, up to the bracket
        std::string_view l = lines[0].substr(4);
        t.assign(closed ? l.substr(0, l.find(']')) : l);
        return;
    }
    t.clear();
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
}

const Record* Song::record(const char* name) const {
    // Every record's name is three letters.
    if (!name[0] || !name[1] || !name[2] || name[3]) return nullptr;
    for (const Record& r : records)
        if (r.is(name)) return &r;
    return nullptr;
}

std::string Song::title() const {
    std::string t;
    title(t);
    return t;
}

void Song::title(std::string& t) const {
    t.clear();
    const Record* r = record("CUT");
    if (!r) return;
    r->text(t);
    if (r->lines.size() > 1) std::replace(t.begin(), t.end(), '\n', ' ');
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
    // The views look into the bytes themselves unless a NUL must read as a blank, or the
    // bytes are few enough to live inside the string, where moving the collection moves them.
    std::string_view text = c.text.bytes;
    if (c.text.nul || c.text.bytes.capacity() <= std::string().capacity()) {
        c.blanked.assign(c.text.bytes.begin(), c.text.bytes.end());
        char* const end = c.blanked.data() + c.blanked.size();
        for (char* nul = c.blanked.data(); nul != end && (nul = static_cast<char*>(std::memchr(nul, '\0', static_cast<size_t>(end - nul))));)
            *nul = ' ';  // as melkonv's reader takes a NUL
        text = std::string_view(c.blanked.data(), c.blanked.size());
    }
    // A song has a few records of a line or two: room for that saves most of the growing.
    c.songs.reserve(c.text.songs.size());
    c.records.reserve(4 * c.text.songs.size());
    c.record_lines.reserve(8 * c.text.songs.size());
    Splitter splitter(c);
    split_lines(text, c.form, splitter);
    splitter.finish();
    c.melkonv_index.assign(static_cast<size_t>(c.melkonv_songs), -1);
    for (const Song& s : c.songs)
        if (s.melkonv_number) c.melkonv_index[static_cast<size_t>(s.melkonv_number - 1)] = s.number - 1;
}
