// The variants of a song and its two readings: melkonv's, and the plain meaning handed to the
// same compiler as a normalised copy of the song's records.
#include "melkonv/core/variants.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "melkonv/core/code_pages.h"
#include "melkonv/core/compiler.h"
#include "melkonv/core/leser.h"
#include "melkonv/core/zustand.h"
#include "pc/cp437.h"

namespace {

std::string number(long n) { return std::to_string(n); }

// A text into a field of the converter state; what does not fit is left out.
template <size_t N>
void set_field(char (&field)[N], std::string_view text) {
    const size_t n = std::min(text.size(), N - 1);
    if (n > 0) std::memcpy(field, text.data(), n);  // an empty view may point nowhere
    field[n] = '\0';
}
// The pieces joined into a field, as far as it holds them.
template <size_t N>
void set_field(char (&field)[N], std::initializer_list<std::string_view> pieces) {
    size_t n = 0;
    for (std::string_view t : pieces) {
        const size_t m = std::min(t.size(), N - 1 - n);
        if (m > 0) std::memcpy(field + n, t.data(), m);
        n += m;
    }
    field[n] = '\0';
}
std::string quoted(const std::string& t) { return "'" + t + "'"; }
std::string meter(int z, int n) { return number(z) + "/" + number(n); }

// ---- The KEY record read by its words ----

struct KeyWords {
    bool ok = false;          // signature, smallest value and tonic were understood
    std::string_view signature;  // in the record's line
    int smallest = 0;
    char tonic[3] = {};       // as the tonic field holds it: " G", "Eb"
    bool free = false;
    std::vector<std::pair<int, int>> meters;
};

bool all_digits(std::string_view w) {
    if (w.empty()) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
// A number of at most two digits (all_digits said so).
int two_digits(std::string_view w) {
    int n = 0;
    for (char c : w) n = n * 10 + (c - '0');
    return n;
}

// How many blanks and tabs t begins with.
size_t leading_blanks(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    return i;
}

// The words of a record's text (Record::text) one after the other, split at blanks, tabs
// and line ends: views into its lines.
class RecordWords {
public:
    explicit RecordWords(const Record& r) : r_(r) { piece(); }
    bool next(std::string_view& w) {
        for (;;) {
            const char* p = rest_.data();
            const char* const end = p + rest_.size();
            while (p != end && (*p == ' ' || *p == '\t')) ++p;
            if (p != end) {
                const char* q = p;
                while (q != end && *q != ' ' && *q != '\t') ++q;
                w = std::string_view(p, static_cast<size_t>(q - p));
                rest_ = std::string_view(q, static_cast<size_t>(end - q));
                return true;
            }
            if (++line_ >= r_.lines.size()) return false;
            piece();
        }
    }

private:
    // The part of the line the text holds: behind the tag, up to the closing ']'.
    void piece() {
        if (line_ >= r_.lines.size()) return;
        rest_ = r_.lines[line_].substr(line_ == 0 ? 4 : 0);
        if (r_.closed && line_ + 1 == r_.lines.size()) rest_ = rest_.substr(0, rest_.find(']'));
    }
    const Record& r_;
    size_t line_ = 0;
    std::string_view rest_;
};

// Fills k, whose meters keep their room from song to song.
void key_words(const Record& r, KeyWords& k) {
    std::vector<std::pair<int, int>> meters = std::move(k.meters);
    meters.clear();
    k = KeyWords{};
    k.meters = std::move(meters);
    RecordWords words(r);
    std::string_view w[3];
    if (!words.next(w[0]) || !words.next(w[1]) || !words.next(w[2])) return;
    if (!all_digits(w[1]) || w[1].size() > 2) return;
    const std::string_view ton = w[2];
    if (ton.size() > 2 || !std::strchr("CDEFGAHB", ton[0]) || (ton.size() == 2 && ton[1] != 'b' && ton[1] != '#'))
        return;
    k.signature = w[0];
    k.smallest = two_digits(w[1]);
    k.tonic[0] = ton.size() == 1 ? ' ' : ton[0];
    k.tonic[1] = ton.back();
    for (std::string_view m; words.next(m);) {
        const size_t s = m.find('/');
        if (m[0] == 'F' || m[0] == 'f') {
            k.free = true;
        } else if (s != std::string_view::npos && all_digits(m.substr(0, s)) && all_digits(m.substr(s + 1)) && s <= 2 &&
                   m.size() - s - 1 <= 2) {
            k.meters.emplace_back(two_digits(m.substr(0, s)), two_digits(m.substr(s + 1)));
        } else {
            return;
        }
    }
    k.ok = k.free || !k.meters.empty();
}

// The key fields as the converter state holds them, to compare the two readings.
struct KeyFields {
    char signature[sizeof signatur], tonic[sizeof EsACTonArt];
    int smallest, grundton, zae, nen, frei, z2, n2, z3, n3;
    static KeyFields now() {
        KeyFields k{{}, {}, EsACklmet, EsACGrundTon, taktzae, taktnen, taktfrei, tz2, tn2, tz3, tn3};
        std::memcpy(k.signature, signatur, sizeof signatur);
        std::memcpy(k.tonic, EsACTonArt, sizeof EsACTonArt);
        return k;
    }
    std::string meters() const {
        if (frei) return "free meter";
        std::string m = meter(zae, nen);
        if (z2) m += " " + meter(z2, n2);
        if (z3) m += " " + meter(z3, n3);
        return m;
    }
};

// What melkonv's fields hold where they differ from the file's: "meter 1/-1 where it says 12/8".
std::string field_differences(const KeyFields& m, const KeyFields& p) {
    // Called for every song: the texts are made only where the fields differ.
    std::string said;
    const auto add = [&](const std::string& what, const std::string& a, const std::string& b) {
        if (a != b) said += (said.empty() ? "" : ", ") + what + " " + a + " where the file says " + b;
    };
    if (std::strcmp(m.signature, p.signature) != 0) add("signature", quoted(m.signature), quoted(p.signature));
    if (m.smallest != p.smallest) add("smallest value", number(m.smallest), number(p.smallest));
    if (std::strcmp(m.tonic, p.tonic) != 0) add("tonic", quoted(m.tonic), quoted(p.tonic));
    if (m.frei != p.frei || m.zae != p.zae || m.nen != p.nen || m.z2 != p.z2 || m.n2 != p.n2 || m.z3 != p.z3 ||
        m.n3 != p.n3)
        add("meter", m.meters(), p.meters());
    return said;
}

// ---- The melody record read plainly ----

struct PlainSong {
    std::string melody;       // the text handed to the compiler
    // Where each line's text begins in melody, with the file's line it comes from: the
    // line of a character is looked up only when a warning names it.
    std::vector<std::pair<size_t, int>> line_starts;
    std::vector<Variant> variants;
    // Every character of melody that does not pass outside a group is a '(' (plain_melody
    // says so, check_tokens may then go from one to the next), and where each '(' stands.
    bool groups_only = true;
    std::vector<size_t> groups;
    int line_of(size_t at) const {
        const auto after = std::upper_bound(line_starts.begin(), line_starts.end(), std::make_pair(at, INT_MAX));
        return after == line_starts.begin() ? 0 : std::prev(after)->second;
    }
};

// The storage of the songs read, kept from one to the next so that reading a song
// allocates only for what it has to say: the plain reading, and melkonv's melody text.
struct SongStorage {
    PlainSong plain;
    std::string melkonv_melody;
    std::string title;
    KeyWords key;
};
SongStorage storage;

// The plain reading's storage, empty.
PlainSong& fresh_plain() {
    PlainSong& p = storage.plain;
    p.melody.clear();
    p.line_starts.clear();
    p.variants.clear();
    p.groups_only = true;
    p.groups.clear();
    return p;
}

void add(std::vector<Variant>& v, std::string found, std::string melkonv, std::string plain, bool print_only = false) {
    v.push_back({std::move(found), std::move(melkonv), std::move(plain), print_only});
}

std::string at_line(int l) { return " (line " + number(l) + ")"; }

// The characters passed over outside a group: those a token can begin with, but '('.
// Whether the compiler reads a token at a place depends on its first character alone, and
// a token holds only such characters, so the melody ends at the first character that is not
// one; a '(' is a token of its own.
//
// The same set as two tables of 16 for processors that look up 16 bytes at once: a byte
// passes where the bits its low half finds in `low` and its high half in `high` meet (a bit
// for each high half 0 to 7), which is exact as long as no byte of 80h and above passes.
struct TokenStarts {
    bool pass[256] = {};
    alignas(16) uint8_t low[16] = {}, high[16] = {};
    bool by_halves = true;
    TokenStarts() {
        for (int c = 1; c < 256; ++c) {
            const char t[2] = {static_cast<char>(c), '\0'};
            pass[c] = c != '(' && tokenlaenge(t) > 0;
            if (pass[c] && c >= 0x80) by_halves = false;
            if (pass[c] && c < 0x80) low[c & 15] |= static_cast<uint8_t>(1u << (c >> 4));
        }
        for (int h = 0; h < 8; ++h) high[h] = static_cast<uint8_t>(1u << h);
#if defined(__x86_64__) || defined(__i386__)
        by_halves = by_halves && __builtin_cpu_supports("ssse3");
#else
        by_halves = false;
#endif
    }
};
// Made on first use: the compiler is then ready, whatever the order of starting up.
const TokenStarts& token_starts() {
    static const TokenStarts starts;
    return starts;
}

#if defined(__x86_64__) || defined(__i386__)
// The first byte from q up to end that does not pass (end when all do), 16 at a time; the
// last 16 are read up to end, behind `from` (where the text begins: the bytes looked at
// again from before q are left out). Where the text is shorter, the table of 256 goes on.
// A bit for each of the 16 bytes at `at` that does not pass.
[[gnu::target("ssse3")]] inline unsigned stops_by_halves(const char* at, __m128i low, __m128i high) {
    const __m128i half = _mm_set1_epi8(0x0F);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i found = _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(v, half)),
                                        _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(v, 4), half)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128())));
}
[[gnu::target("ssse3")]] char* skip_by_halves(char* q, const char* from, const char* end, const TokenStarts& s) {
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(s.low));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(s.high));
    for (; end - q >= 16; q += 16)
        if (const unsigned m = stops_by_halves(q, low, high)) return q + std::countr_zero(m);
    if (q == end || end - from < 16) return q;
    char* const last = q - (16 - (end - q));  // the 16 bytes up to end
    const unsigned m = stops_by_halves(last, low, high) >> (q - last);
    return m ? q + std::countr_zero(m) : q + (end - q);
}
#endif

// The first character from q on that does not pass, in text that begins at `from`; the
// string's NUL at end stops it at the latest.
char* skip_passing(char* q, const char* from, const char* end, const TokenStarts& s) {
#if defined(__x86_64__) || defined(__i386__)
    if (s.by_halves) q = skip_by_halves(q, from, end, s);
#else
    (void)from;
    (void)end;
#endif
    while (s.pass[static_cast<unsigned char>(*q)]) ++q;
    return q;
}

// Each line of the record from its text on: the tag's four characters on the first line,
// blanks and tabs of indentation on the others; tabs between notes become blanks and the
// letter O the rest 0. A line that holds nothing but strokes adds no phrase.
void plain_melody(const Record& r, PlainSong& p) {
    const TokenStarts& starts = token_starts();
    const bool (&pass)[256] = starts.pass;
    bool told_o = false, told_tab = false;
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const std::string_view line = r.lines[i];
        const int ln = r.line + static_cast<int>(i);
        if (line.size() > 398)
            add(p.variants, "a melody line of " + number(static_cast<long>(line.size())) + " characters" + at_line(ln),
                "melkonv reads it in pieces of 398 characters, each losing its first 4 and ending a phrase", "");
        std::string_view t;
        if (i == 0) {
            t = line.substr(4);
        } else if (line.size() > 4 && line.compare(0, 4, "    ") == 0 && line[4] != ' ' && line[4] != '\t') {
            t = line.substr(4);  // the indentation melkonv's files have
        } else {
            const size_t blanks = leading_blanks(line);
            const size_t start = blanks == line.size() ? std::string_view::npos : blanks;
            const std::string_view indent = line.substr(0, start);
            if (start != std::string_view::npos && indent != "    ") {
                const bool tab = indent.find('\t') != std::string_view::npos;
                add(p.variants,
                    std::string("a continuation line indented with ") +
                        (tab ? "a tab" : number(static_cast<long>(indent.size())) + " blanks") + at_line(ln),
                    indent.size() < 4 || tab ? "melkonv takes its first 4 characters for indentation"
                                             : "melkonv reads the blanks beyond the fourth as a bar line",
                    "");
            }
            if (start != std::string_view::npos) t = line.substr(start);
        }
        const bool last = r.closed && i + 1 == r.lines.size();
        if (last) t = t.substr(0, t.find(']'));
        if (last || i + 1 == r.lines.size()) {
            size_t n = t.size();
            while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '/' || t[n - 1] == '\t')) --n;
            if (n == 0 && !t.empty() && t.find('/') != std::string_view::npos && i > 0)
                add(p.variants, "'//]' alone on its line" + at_line(ln),
                    "melkonv adds an empty phrase (a second phrase end)", "", true);
            t = t.substr(0, n);
        }
        const size_t from = p.melody.size();
        p.melody += t;
        // One look at each character: the letter O and tabs are mended, and whether anything
        // but a '(' stops check_tokens' pass over the text is noted for it.
        char* const end = p.melody.data() + p.melody.size();  // where the string's NUL stops the pass
        for (char* q = p.melody.data() + from;; ++q) {
            q = skip_passing(q, p.melody.data(), end, starts);
            if (q == end) break;
            char& c = *q;
            if (c == 'O') {
                c = '0';
                if (!told_o) add(p.variants, "the letter O for the rest 0" + at_line(ln), "melkonv's melody ends at it", "");
                told_o = true;
            } else if (c == '\t') {
                c = ' ';
                if (!told_tab) add(p.variants, "a tab between notes" + at_line(ln), "melkonv's melody ends at it", "");
                told_tab = true;
            }
            if (c == '(') p.groups.push_back(static_cast<size_t>(q - p.melody.data()));
            else if (!pass[static_cast<unsigned char>(c)]) p.groups_only = false;
        }
        if (t.empty()) continue;
        p.line_starts.emplace_back(from, ln);
        p.melody += 'E';
    }
    if (!r.closed) add(p.variants, "a MEL record without its closing ']'" + at_line(r.line),
                       "melkonv reads the lines after it as melody", "read up to the next record");
}

// The character at `t` ends the melody: what is lost behind it.
void unreadable(PlainSong& p, const char* t) {
    const int ln = p.line_of(static_cast<size_t>(t - p.melody.c_str()));
    const unsigned char c = static_cast<unsigned char>(*t);
    char shown[8];
    std::snprintf(shown, sizeof shown, c >= 0x20 && c < 0x7F ? "'%c'" : "byte %02X", c);
    long notes = 0;  // each note or rest has one digit
    for (const char* r = t; *r; ++r) notes += *r >= '0' && *r <= '8';
    const std::string lost = "the melody ends there, " + number(notes) +
                             (notes == 1 ? " note or rest" : " notes and rests") + " behind it not read";
    add(p.variants, std::string("the character ") + shown + " in the melody" + at_line(ln), lost, lost);
}

// What the compiler makes of the text, told before it compiles it: a character it cannot
// read ends the melody, and parentheses always mean three notes in the time of two.
void check_tokens(PlainSong& p) {
    const char* start = p.melody.c_str();
    const bool (&pass)[256] = token_starts().pass;
    const char* t = start;
    int group = -1;        // notes in the open group; -1 when none is open
    size_t group_at = 0;   // where it opens in the melody
    size_t next_group = 0; // in p.groups
    while (*t) {
        // Outside a group only the end of what is read and the next '(' matter, and each
        // begins a token: the characters up to them are passed over one look each.
        if (group < 0) {
            if (p.groups_only) {
                while (next_group < p.groups.size() && start + p.groups[next_group] < t) ++next_group;
                if (next_group == p.groups.size()) break;
                t = start + p.groups[next_group++];
            } else {
                while (pass[static_cast<unsigned char>(*t)]) ++t;
                if (!*t) break;
            }
        }
        const size_t n = tokenlaenge(t);
        if (n == 0) {
            unreadable(p, t);
            break;
        }
        if (*t == '(') {
            group = 0;
            group_at = static_cast<size_t>(t - start);
        } else if (*t == ')' && group >= 0) {
            if (group != 3) {
                const std::string as3 = "each note read as two thirds of its value, as in a group of three";
                add(p.variants, "a group of " + number(group) + " notes in parentheses" + at_line(p.line_of(group_at)), as3, as3);
            }
            group = -1;
        } else if (group >= 0) {
            const char* d = t;
            while (*d == '+' || *d == '-') ++d;
            if (*d >= '0' && *d <= '8') ++group;
        }
        t += n;
    }
    if (group >= 0)
        add(p.variants, "a '(' without its ')'" + at_line(p.line_of(group_at)),
            "every note behind it is read as two thirds of its value, into the next song",
            "every note behind it is read as two thirds of its value");
}

// The order of the song's records and what melkonv makes of it.
void record_variants(const Song& s, std::vector<Variant>& v) {
    bool mel_seen = false;
    int mels = 0;
    for (const Record& r : s.records) {
        const bool mel = r.is("MEL"), key = r.is("KEY");
        if (mel) {
            mel_seen = true;
            if (++mels == 2)
                add(v, "a second MEL record" + at_line(r.line), "left out", "left out");
        }
        if (key && mel_seen)
            add(v, "the KEY record after the MEL record" + at_line(r.line),
                "melkonv passes it over and keeps the key of the song before", "");
        if ((key || mel || r.is("CUT")) && std::memcmp(r.name_, r.tag_, sizeof r.tag_) != 0)
            add(v, "the record name '" + std::string(r.tag()) + "['" + at_line(r.line),
                key   ? "melkonv passes it over"
                : mel ? "melkonv passes it over and reads on to the next 'MEL['"
                      : "melkonv does not count this song",
                "");
        if (key && r.lines.size() > 1)
            add(v, "a KEY record over several lines" + at_line(r.line), "melkonv reads its first line only", "");
    }
    if (mels == 0)
        add(v, "no MEL record", "melkonv reads on to the melody of the song after it", "no notes");
}

// Reads the song with its plain meaning up to the compiler: the converter state holds its
// key, p its melody text and the variants named on the way. What melkonv's reader makes of
// the key line load_as compares itself, for melkonv's reading: the plain reading tells only
// what it does not read right itself.
void read_plain(const Song& s, PlainSong& p) {
    record_variants(s, p.variants);

    // The title, in the code page the converter's state holds.
    std::string found_in;
    std::string& title = storage.title;
    s.title(title);
    cp437_in_place(title, found_in);
    if (!found_in.empty())
        add(p.variants, "a title in " + found_in, "melkonv shows its bytes as code page 437 letters", "");
    const Record* cutr = s.record("CUT");
    if (cutr && cutr->lines.size() > 1)
        add(p.variants, "a title record over several lines", "melkonv keeps its first line only", "");
    set_field(cut, {"CUT[", title, "]\n"});
    if (title.size() + 6 > sizeof cut)
        add(p.variants, "a title of " + number(static_cast<long>(title.size())) + " characters",
            "cut to " + number(sizeof cut - 5), "cut to " + number(sizeof cut - 5));

    // The key: from the record's words; where they cannot be understood, as melkonv cuts it.
    const Record* keyr = s.key;
    const int from_song = keyr ? s.key_song : s.number;
    KeyWords& k = storage.key;
    if (keyr) key_words(*keyr, k);
    // Where the words cannot be understood, the key is cut by melkonv's fixed columns.
    if (!keyr || !k.ok) {
        set_field(key, keyr ? keyr->lines[0] : std::string_view());
        zerlegekey();
    }
    if (!keyr) {
        add(p.variants, "no KEY record, and none before it", "", "read with an empty key line: notes without durations");
    } else if (from_song != s.number) {
        const std::string with = "read with the KEY record of song " + number(from_song);
        add(p.variants, "no KEY record", "melkonv reads it with the key of the song loaded before it", with);
    }
    if (keyr) {
        if (!k.ok) {
            add(p.variants, "a KEY record whose fields are not signature, smallest value, tonic and meters",
                "", "read by melkonv's fixed columns");
        } else {
            // "KEY[%-6.6s %2d %2s" and the meters (or " FREI") and "]", put together by hand:
            // it is made for every song.
            char line[200];
            size_t n = 0;
            const auto put = [&](std::string_view t) {  // pieces of a few characters
                for (size_t i = 0; i < t.size() && n < sizeof line; ++i) line[n++] = t[i];
            };
            // A number of the key's words, which have at most two digits; `two`: right-aligned in two columns.
            const auto put_number = [&](int v, bool two) {
                const char d[2] = {v < 10 ? ' ' : static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
                put(v < 10 && !two ? std::string_view(d + 1, 1) : std::string_view(d, 2));
            };
            const std::string_view signature = std::string_view(k.signature).substr(0, 6);
            put("KEY[");
            put(signature);
            put(std::string_view("      ").substr(0, 6 - signature.size()));
            put(" ");
            put_number(k.smallest, true);
            put(" ");
            put(k.tonic);
            if (k.free) {
                put(" FREI");
            } else {
                for (const auto& m : k.meters) {
                    put(" ");
                    put_number(m.first, false);
                    put("/");
                    put_number(m.second, false);
                }
            }
            put("]");
            set_field(key, std::string_view(line, n));
            // The fields zerlegekey would cut from that line, from the words themselves.
            set_field(signatur, k.signature);
            std::memcpy(EsACTonArt, k.tonic, sizeof k.tonic);
            EsACklmet = static_cast<int16_t>(k.smallest);
            tonic_from_tonart();
            taktfrei = k.free ? 1 : 0;
            tz2 = tn2 = tz3 = tn3 = 0;
            if (k.free) {
                taktzae = taktnen = 4;
            } else {
                taktzae = static_cast<int16_t>(k.meters[0].first);
                taktnen = static_cast<int16_t>(k.meters[0].second);
                if (k.meters.size() > 1) {
                    tz2 = static_cast<int16_t>(k.meters[1].first);
                    tn2 = static_cast<int16_t>(k.meters[1].second);
                }
                if (k.meters.size() > 2) {
                    tz3 = static_cast<int16_t>(k.meters[2].first);
                    tn3 = static_cast<int16_t>(k.meters[2].second);
                }
                if (k.meters.size() > 3)
                    add(p.variants, number(static_cast<long>(k.meters.size())) + " meters in the KEY record",
                        "only the first three are read", "only the first three are read");
            }
            if (k.signature.size() >= sizeof signatur)
                add(p.variants, "a signature of " + number(static_cast<long>(k.signature.size())) + " characters",
                    "", "cut to " + number(sizeof signatur - 1));
        }
        if (std::string_view(k.tonic) == " B" || (!k.ok && std::strchr(EsACTonArt, 'B') && !std::strchr(EsACTonArt, 'b'))) {
            const std::string natural = "read as B natural (H), as melkonv reads it; a B-flat key is written Bb";
            add(p.variants, "the tonic B", natural, natural);
            add(p.variants, "the tonic B", "melkonv's staff places are a step above those of H", "", true);
        }
    }

    // The melody.
    if (const Record* melr = s.record("MEL")) plain_melody(*melr, p);
    check_tokens(p);
    EsACMoll = hat_moll_terz(p.melody) ? 1 : 0;
    EsACIstTriole = 0;
}

// What the compiler reads besides the melody text; the same text in the same setting
// compiles to the same notes.
struct CompilerSetting {
    int16_t grundton, klmet, moll, triole;
    char tonart[sizeof EsACTonArt];
    static CompilerSetting now() {
        CompilerSetting k{EsACGrundTon, EsACklmet, EsACMoll, EsACIstTriole, {}};
        std::memcpy(k.tonart, EsACTonArt, sizeof k.tonart);
        return k;
    }
    void set() const {
        EsACGrundTon = grundton;
        EsACklmet = klmet;
        EsACMoll = moll;
        EsACIstTriole = triole;
        std::memcpy(EsACTonArt, tonart, sizeof tonart);
    }
    bool operator==(const CompilerSetting& o) const {
        return grundton == o.grundton && klmet == o.klmet && moll == o.moll && triole == o.triole &&
               std::memcmp(tonart, o.tonart, sizeof tonart) == 0;
    }
};

// What a listener or reader gets of the melody: notes and rests, ties merged.
struct Sounding {
    int hoehe, lang, alterat, ypos;
};
std::vector<Sounding> sounding() {
    std::vector<Sounding> s;
    for (size_t i = 0; melo[i].hoehe != HOEHE_ENDE; ++i)
        if (melo[i].hoehe < 200 || melo[i].hoehe == HOEHE_PAUSE)
            s.push_back({melo[i].hoehe, melo[i].lang, melo[i].hoehe < 200 ? melo[i].alterat : 0,
                         melo[i].hoehe < 200 ? melo[i].ypos : 0});
    return s;
}

std::string note_text(const Sounding& n) {
    if (n.hoehe == HOEHE_PAUSE) return "a rest of " + number(n.lang) + " ticks";
    return "MIDI note " + number(n.hoehe + 59) + " of " + number(n.lang) + " ticks";
}

// The notes melkonv compiled against the file's, told at their first difference.
void compare(const std::vector<Sounding>& m, const std::vector<Sounding>& p, std::vector<Variant>& v) {
    size_t i = 0;
    while (i < m.size() && i < p.size() && m[i].hoehe == p[i].hoehe && m[i].lang == p[i].lang) ++i;
    const std::string counts = " (melkonv: " + number(static_cast<long>(m.size())) + " notes and rests, the file: " +
                               number(static_cast<long>(p.size())) + ")";
    if (i < m.size() || i < p.size()) {
        const std::string at = "from note " + number(static_cast<long>(i + 1)) + " on";
        add(v, "notes that melkonv reads otherwise",
            at + ": melkonv has " + (i < m.size() ? note_text(m[i]) : "no more notes") + ", the file " +
                (i < p.size() ? note_text(p[i]) : "no more notes") + counts,
            "");
        return;
    }
    for (size_t k = 0; k < m.size(); ++k)
        if (m[k].alterat != p[k].alterat || m[k].ypos != p[k].ypos) {
            add(v, "notes that melkonv prints otherwise",
                "from note " + number(static_cast<long>(k + 1)) + " on, its staff place or accidental differs", "", true);
            return;
        }
}

// melkonv's reader reads the collection named by dateiname, its titles scanned.
void melkonv_reads(const Collection& c) {
    if (c.path == dateiname) return;
    std::snprintf(dateiname, sizeof dateiname, "%s", c.path.c_str());
    take_titles(dateiname, c.text);
}

}  // namespace

std::vector<std::string> file_warnings(const Collection& c, Reading r) {
    std::vector<std::string> w;
    const bool m = r == Reading::melkonv;
    if (c.form.cr && m) w.push_back("lines ending in CR alone: melkonv reads no line end there");
    if (c.form.crcrlf && m) w.push_back("lines ending in CR CR LF: melkonv keeps a CR in each line");
    for (int l : c.form.bom_lines)
        if (m) w.push_back("a byte-order mark at the start of line " + number(l) + " (files joined): melkonv reads it as text");
    for (const Song& s : c.songs)
        if (!s.melkonv_number && m)
            w.push_back("the song at line " + number(s.line) + " is not one of melkonv's songs: not read");
    if (!m && static_cast<int>(c.songs.size()) != c.melkonv_songs)
        w.push_back("the file holds " + number(static_cast<long>(c.songs.size())) + " songs where melkonv counts " +
                    number(c.melkonv_songs) + ": they are numbered as the file holds them");
    if (m) {
        int plain_numbered = 0;
        for (const Song& s : c.songs) plain_numbered += s.melkonv_number > 0;
        if (plain_numbered < c.melkonv_songs)
            w.push_back("melkonv counts " + number(c.melkonv_songs - plain_numbered) +
                        " title record(s) inside longer lines as songs");
    }
    return w;
}

std::vector<Variant> load_as(const Collection& c, const Song& s, Reading r) {
    PlainSong& p = fresh_plain();
    if (r == Reading::plain) {
        melno = s.number;
        read_plain(s, p);
        bauearray(p.melody.c_str());
        neudat = 1;
        return std::move(p.variants);
    }
    melkonv_reads(c);
    // What melkonv's reader carries from one song to the next (the key line of a song
    // without one, a tonic field without a letter, an open triplet) stays melkonv's.
    char kept_key[sizeof key], kept_cut[sizeof cut];
    std::memcpy(kept_key, key, sizeof key);
    std::memcpy(kept_cut, cut, sizeof cut);
    const int16_t kept_grundton = EsACGrundTon, kept_triole = EsACIstTriole;
    read_plain(s, p);
    std::vector<Variant>& v = p.variants;
    const KeyFields plain_fields = KeyFields::now();
    const CompilerSetting plain_setting = CompilerSetting::now();
    if (s.melkonv_number == 0) {
        bauearray(p.melody.c_str());
        neudat = 1;
        add(v, "a song melkonv does not count", "no notes", "");
        melo[0].hoehe = HOEHE_ENDE;
        return std::move(v);
    }
    std::memcpy(key, kept_key, sizeof key);
    std::memcpy(cut, kept_cut, sizeof cut);
    EsACGrundTon = kept_grundton;
    EsACIstTriole = kept_triole;
    melno = s.melkonv_number;
    std::string& melody = storage.melkonv_melody;
    read_song(c.text, static_cast<size_t>(melno), melody);
    // Mostly both readings hand the compiler the same: then melkonv's notes are the file's,
    // and the melody is compiled once.
    const CompilerSetting melkonv_setting = CompilerSetting::now();
    const bool alike = melody == p.melody && melkonv_setting == plain_setting;
    std::vector<Sounding> plain;
    if (!alike) {
        plain_setting.set();
        bauearray(p.melody.c_str());
        plain = sounding();
        melkonv_setting.set();
    }
    bauearray(melody.c_str());
    neudat = 1;
    const std::string said = field_differences(KeyFields::now(), plain_fields);
    if (!said.empty()) {
        std::string line(key, std::strcspn(key, "\n"));
        add(v, line.empty() ? "an empty key line" : line, "melkonv reads " + said, "");
    }
    if (!alike) compare(sounding(), plain, v);
    return std::move(v);
}

std::vector<Variant> load_melkonv_song(const Collection& c, int n) {
    if (const Song* s = c.by_melkonv_number(n)) return load_as(c, *s, Reading::melkonv);
    std::vector<Variant> v;
    melkonv_reads(c);
    if (n >= 1 && n <= c.melkonv_songs) {
        melno = n;
        load_song(c.text, static_cast<size_t>(n));
    } else {
        holenaechste(n);
    }
    add(v, "a title record inside a line longer than 398 characters", "melkonv reads a song of its own there", "");
    return v;
}

std::vector<std::string> warnings(const std::vector<Variant>& v, Reading r, bool printed) {
    std::vector<std::string> w;
    for (const Variant& x : v) {
        const std::string& done = r == Reading::melkonv ? x.melkonv : x.plain;
        if (done.empty() || (x.print_only && !printed)) continue;
        w.push_back(pc::utf8_from_cp437(x.found + ": " + done));
    }
    return w;
}

std::string song_label(const std::string& file, int number, const std::string& signature) {
    return file + " song " + std::to_string(number) + " (" + pc::utf8_from_cp437(signature) + ")";
}
