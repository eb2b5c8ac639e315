// Melodic search: the query words read into a SearchQuery, and a song's notes matched against it.
#include "melkonv/core/search.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "melkonv/core/code_pages.h"
#include "melkonv/core/zustand.h"
#include "pc/cp437.h"

namespace {

// Runs of whitespace separate words and are dropped at both ends, so no returned word is empty;
// note_name and melodic_words read w[0] and rely on that. A blank text gives an empty list, which
// melodic_words reports as an error.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j;
    }
    return words;
}

// The cast to unsigned char matters: bytes above 127 can be negative as char, and tolower must not
// be given such values.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

// A whole signed or unsigned number from -999 to 999.
bool small_number(const std::string& w, int& value) {
    size_t i = w[0] == '+' || w[0] == '-' ? 1 : 0;
    // Refuses an empty word and a lone sign, and caps the digits at three, so atoi below cannot
    // overflow.
    if (i == w.size() || w.size() - i > 3) return false;
    for (size_t k = i; k < w.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(w[k]))) return false;
    value = std::atoi(w.c_str() + i) * (w[0] == '-' ? -1 : 1);
    return true;
}

// A note name's pitch class and accidentals: "c", "fis", "f#", "es", "eb", "as", "heses",
// "bb". german tells whether the word is spelt the German way (h, is, es, s).
bool note_name(const std::string& word, bool lone_b_is_flat, int& pitch_class, bool& german) {
    static const char LETTERS[] = "cdefgahb";
    static const int NATURAL[] = {0, 2, 4, 5, 7, 9, 11, 11};
    const std::string w = lower(word);
    // The word must not be empty: strchr would find the terminator for '\0', and its offset 8 lies
    // past the end of NATURAL. split_words and tonic see to that.
    const char* at = std::strchr(LETTERS, w[0]);
    if (!at) return false;
    int pc = NATURAL[at - LETTERS];
    german = w[0] == 'h';
    const std::string_view rest = std::string_view(w).substr(1);
    // A lone "b" is settled here, before the loop, because its meaning depends on the caller. "bb"
    // goes on to the loop: 11 for b, less 1 for the flat, gives 10.
    if (w == "b") {
        pitch_class = lone_b_is_flat ? 10 : 11;
        return true;
    }
    size_t i = 0;
    // German flats of a and e drop the e: "as", "es".
    if ((w[0] == 'a' || w[0] == 'e') && rest.substr(0, 1) == "s") {
        // Takes the bare "s" that the loop would refuse. "as" is 9 - 1 = 8; in "eses" the loop
        // then reads the remaining "es", giving 4 - 1 - 1 = 2.
        --pc;
        i = 1;
        german = true;
    }
    // Accidentals add up until the word is used up, so "heses" is 11 - 1 - 1 = 9. A single piece
    // that is no accidental refuses the whole word.
    while (i < rest.size()) {
        const std::string_view r = rest.substr(i);
        if (r[0] == '#') ++pc, i += 1;
        else if (r[0] == 'b') --pc, i += 1;
        else if (r.substr(0, 2) == "is") ++pc, i += 2, german = true;
        else if (r.substr(0, 2) == "es") --pc, i += 2, german = true;
        else return false;
    }
    // Accidentals can leave the octave at either end: "ces" is -1 and becomes 11, "his" is 12 and
    // becomes 0.
    pitch_class = ((pc % 12) + 12) % 12;
    return true;
}

// Reads a duration from position `from`, which is 1 for "r4" to pass over the r. A whole note is
// 96 ticks, so "4" is 24 and "12" is 8. ticks is to be used only after true, since a bad dot fails
// after it was set.
bool rhythm_value(const std::string& w, size_t from, int& ticks) {
    size_t i = from;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    const std::string digits = w.substr(from, i - from);
    if (digits.empty() || digits.size() > 2) return false;
    int value;
    if (digits == "0") value = 192;
    else if (digits == "00") value = 384;
    else {
        const int n = std::atoi(digits.c_str());
        // The duration must come out in whole ticks, so 5 or 7 is refused; the test for 0 comes
        // first to keep the remainder from dividing by it.
        if (n == 0 || 96 % n != 0) return false;
        value = 96 / n;
    }
    ticks = value;
    // Each dot adds half of what was added before: "8." is 12 + 6 = 18 and "8.." is 21. An odd
    // amount cannot be halved in whole ticks, so "16.." fails at 3.
    for (int add = value; i < w.size(); ++i) {
        if (w[i] != '.' || add % 2 != 0) return false;
        add /= 2;
        ticks += add;
    }
    return true;
}

struct Kind {
    const char* option;
    MelodicQuery::Kind kind;
    const char* expected;  // what a wrong word should have been
};
// Options are compared as whole strings, so "--contour" does not catch "--contour-fine" and the
// rows may stand in any order. The `expected` text follows the quoted word in the error line.
const Kind KINDS[] = {
    {"--pitch", MelodicQuery::PITCH, "is no note name (c d e f g a h b, with # b is es)"},
    {"--degree", MelodicQuery::DEGREE, "is no scale degree (1 to 7, with # or b)"},
    {"--interval", MelodicQuery::INTERVAL, "is no number of semitones (+2, -1, 0)"},
    {"--step", MelodicQuery::STEP, "is no number of diatonic steps (+1, -2, 0)"},
    {"--contour", MelodicQuery::CONTOUR, "is not U, D or S"},
    {"--contour-fine", MelodicQuery::CONTOUR_FINE, "is not U, u, s, d or D"},
    {"--rhythm", MelodicQuery::RHYTHM, "is no duration (4, 8., 16, 12 for a triplet eighth, r4 with --rests)"},
};
const char* const FLAGS[] = {"--start", "--phrase-end", "--rests"};
// query_option accepts these names and parse_query hands them to filter(). A name added here needs
// its own branch there, or it is read as --field.
const char* const FILTERS[] = {"--meter", "--mode", "--key", "--signature", "--field", "--title"};

// The words of one melodic query; false with the error.
bool melodic_words(const Kind& k, const std::string& value, bool rests, MelodicQuery& m, std::string& error) {
    const std::string prefix = std::string(k.option) + ": ";
    m.kind = k.kind;
    // In contours each character is a word of its own, so "UUDS" and "U U D S" both give four
    // words. Plain contour ignores letter case; the fine one uses it to tell a leap from a step.
    if (k.kind == MelodicQuery::CONTOUR || k.kind == MelodicQuery::CONTOUR_FINE) {
        for (char c : value) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            int v;
            if (k.kind == MelodicQuery::CONTOUR) {
                const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                v = u == 'U' ? 1 : u == 'D' ? -1 : u == 'S' ? 0 : 9;
            } else {
                v = c == 'U' ? 2 : c == 'u' ? 1 : c == 's' || c == 'S' ? 0 : c == 'd' ? -1 : c == 'D' ? -2 : 9;
            }
            // 9 marks a bad letter; it lies outside the valid contour values -2 to 2.
            if (v == 9) {
                error = prefix + quoted(std::string(1, c)) + " in " + quoted(value) + " " + k.expected;
                return false;
            }
            m.words.push_back({false, v, 0});
        }
    } else {
        const std::vector<std::string> words = split_words(value);
        // A first pass over all the words, because a German word may come after the lone "b" it
        // decides: in "b a h" the b is 10, in "b a g" it is 11. Words that are no note names are
        // left for the second pass to report.
        bool german = false;
        if (k.kind == MelodicQuery::PITCH)
            for (const std::string& w : words) {
                int pc;
                bool g;
                if (note_name(w, false, pc, g) && g) german = true;
            }
        for (const std::string& w : words) {
            MelodicQuery::Word word{false, 0, 0};
            bool ok = false;
            // A rest in a rhythm needs its duration, so a bare "r" there is not taken as a rest
            // and fails as a duration. In pitch and degree queries a rest is exactly "r".
            const bool rest_word = (w[0] == 'r' || w[0] == 'R') &&
                                   (k.kind == MelodicQuery::RHYTHM ? w.size() > 1 : w.size() == 1);
            if (rest_word && (k.kind == MelodicQuery::PITCH || k.kind == MelodicQuery::DEGREE ||
                              k.kind == MelodicQuery::RHYTHM)) {
                if (!rests) {
                    error = prefix + quoted(w) + " is a rest, which counts only with --rests";
                    return false;
                }
                word.rest = true;
                ok = k.kind != MelodicQuery::RHYTHM || rhythm_value(w, 1, word.value);
            } else if (k.kind == MelodicQuery::PITCH) {
                bool g;
                ok = note_name(w, german, word.value, g);
            } else if (k.kind == MelodicQuery::DEGREE) {
                std::string d = w;
                // Leading signs are dropped, so "-5" and "+5" both search for degree 5 whatever
                // the octave. A word of signs alone becomes empty and fails the length test below.
                if (!d.empty() && (d[0] == '+' || d[0] == '-')) d.erase(0, d.find_first_not_of("+-"));
                // Brings "b3" into the form "3b", so the checks below need to know just one order.
                if (d.size() == 2 && (d[0] == 'b' || d[0] == '#')) std::swap(d[0], d[1]);
                ok = (d.size() == 1 || (d.size() == 2 && (d[1] == 'b' || d[1] == '#'))) && d[0] >= '1' && d[0] <= '8';
                if (ok) {
                    word.value = d[0] == '8' ? 1 : d[0] - '0';
                    word.alter = d.size() == 2 ? (d[1] == 'b' ? -1 : 1) : 0;
                }
            } else if (k.kind == MelodicQuery::RHYTHM) {
                ok = rhythm_value(w, 0, word.value);
            } else {
                ok = small_number(w, word.value);
            }
            if (!ok) {
                error = prefix + quoted(w) + " " + k.expected;
                return false;
            }
            m.words.push_back(word);
        }
    }
    if (m.words.empty()) {
        error = prefix + quoted(value) + " holds nothing to search for";
        return false;
    }
    return true;
}

// A tonic as a pitch class: "G", "Bb", "F#", "fis", "H"; B is B natural, as in the key field.
bool tonic(const std::string& value, int& pitch_class) {
    bool german;
    return !value.empty() && note_name(value, false, pitch_class, german);
}

// Reads one filter into q. An unset field holds -1 or is empty, and that is also how a repeated
// option is noticed; each branch must therefore leave a set value behind when it succeeds.
bool filter(const std::string& option, const std::string& value, SearchQuery& q, std::string& error) {
    const std::string prefix = option + ": ";
    // Writes the error and passes its argument through, so a branch can test and report in one
    // step.
    const auto twice = [&](bool given) {
        if (given) error = option + " given twice: " + quoted(value);
        return given;
    };
    if (option == "--meter") {
        if (twice(q.meter_numerator >= 0)) return false;
        const std::string v = lower(value);
        if (v == "free" || v == "frei") {
            // 0/0 stands for free meter and still counts as given, since unset is -1.
            q.meter_numerator = q.meter_denominator = 0;
            return true;
        }
        const size_t slash = v.find('/');
        int z, n;
        // The order of the tests matters: v[slash + 1] is read only after small_number has found a
        // number there. Minus signs fail as values not above 0, plus signs are refused separately.
        if (slash == std::string::npos || !small_number(v.substr(0, slash), z) ||
            !small_number(v.substr(slash + 1), n) || z <= 0 || n <= 0 || v[0] == '+' || v[slash + 1] == '+') {
            error = prefix + quoted(value) + " is no meter (3/4, 6/8, free)";
            return false;
        }
        q.meter_numerator = z;
        q.meter_denominator = n;
    } else if (option == "--mode") {
        if (twice(q.mode >= 0)) return false;
        const std::string v = lower(value);
        q.mode = v == "major" || v == "dur" ? 0 : v == "minor" || v == "moll" ? 1 : -1;
        if (q.mode < 0) {
            error = prefix + quoted(value) + " is no mode (major or minor)";
            return false;
        }
    } else if (option == "--key") {
        if (twice(q.key >= 0)) return false;
        if (!tonic(value, q.key)) {
            error = prefix + quoted(value) + " is no tonic (G, Bb, F#)";
            return false;
        }
    } else if (option == "--signature" || option == "--title") {
        std::string& text = option == "--title" ? q.title : q.signature;
        if (twice(!text.empty())) return false;
        // An empty text would look like a filter not given, and the song would pass unchecked.
        if (value.empty()) {
            error = prefix + quoted(value) + " is empty";
            return false;
        }
        // contains() compares lower-cased text, so the title is lowered once here; glob() folds
        // case itself, so the signature stays as typed.
        text = option == "--title" ? lower(value) : value;
    } else {  // --field
        const size_t eq = value.find('=');
        // Without '=' the tag is made empty, which clears `letters` and stops the test below
        // before it uses eq + 1, where npos would wrap to 0. The first '=' divides, so the text
        // may hold more of them.
        std::string tag = value.substr(0, eq == std::string::npos ? 0 : eq);
        bool letters = !tag.empty();
        for (char& c : tag) {
            letters = letters && std::isalpha(static_cast<unsigned char>(c));
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (!letters || eq + 1 == value.size()) {
            error = prefix + quoted(value) + " is not TAG=TEXT (REG=Deutschland)";
            return false;
        }
        q.fields.emplace_back(tag, lower(value.substr(eq + 1)));
    }
    return true;
}

bool contains(const std::string& haystack_lower, const std::string& needle_lower) {
    return haystack_lower.find(needle_lower) != std::string::npos;
}

// A glob of * and ?, letter case ignored.
bool glob(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            // Tries the rest of the pattern at each remaining position, the end of the string
            // included, so '*' can stand for nothing. For "A*1" and "AB1" the rest "1" fails at
            // "B1" and matches at "1".
            for (const char* t = s;; ++t) {
                if (glob(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
            return false;
    }
    // The pattern must cover the whole string: "A" does not match "AB".
    return !*s;
}

// Needs the song's records alone, not the loaded melody, which lets search_song call it before
// loading. Every field must be met, each by at least one record of its tag; two fields with the
// same tag may be met by different records.
bool records_pass(const SearchQuery& q, const Song& song) {
    if (!q.title.empty() && !contains(lower(record_utf8(song.title())), q.title)) return false;
    for (const auto& [tag, text] : q.fields) {
        bool found = false;
        for (const Record& r : song.records)
            if (r.name() == tag && contains(lower(record_utf8(r.text())), text)) found = true;
        if (!found) return false;
    }
    return true;
}

// Reads the global state of the current song, so the song must be loaded first. Filters left at -1
// or empty are passed over.
bool song_passes(const SearchQuery& q) {
    if (q.meter_numerator == 0 && !taktfrei) return false;
    if (q.meter_numerator > 0) {
        // A song may have up to three meters, and one that agrees is enough. A free song fails any
        // numbered meter, whatever the meter variables hold.
        const bool has = !taktfrei && ((taktzae == q.meter_numerator && taktnen == q.meter_denominator) ||
                                       (tz2 == q.meter_numerator && tn2 == q.meter_denominator) ||
                                       (tz3 == q.meter_numerator && tn3 == q.meter_denominator));
        if (!has) return false;
    }
    if (q.mode >= 0 && q.mode != (EsACMoll ? 1 : 0)) return false;
    // The tonic counts from 1, so 8 becomes pitch class 7 (G); the double remainder keeps values
    // below 1 in 0 to 11.
    if (q.key >= 0 && q.key != ((EsACGrundTon - 1) % 12 + 12) % 12) return false;
    if (!q.signature.empty() && !glob(q.signature.c_str(), signatur)) return false;
    return true;
}

// Reduces a difference to its direction. With `fine`, more than two semitones counts double: +4
// gives 2, -2 gives -1.
int contour(int difference, bool fine) {
    if (difference == 0) return 0;
    const int sign = difference > 0 ? 1 : -1;
    return fine && std::abs(difference) > 2 ? 2 * sign : sign;
}

constexpr int NO_MATCH = INT_MIN;  // a place no word can match (an interval across a rest)
constexpr int REST = 100;          // a rest where pitch classes and degrees are compared

// What a word of m is compared with, for element a of the sequence (and b, its neighbour,
// for the kinds that compare neighbours); words and elements meet as the same numbers.
int feature(MelodicQuery::Kind kind, const SearchNote& a, const SearchNote* b) {
    switch (kind) {
        case MelodicQuery::PITCH: return a.rest ? REST : ((a.pitch % 12) + 12) % 12;
        // Three codes for each degree keep the alterations apart: 3b is 9, 3 is 10, 3# is 11 and
        // 4b is 12. A note without a degree gets 0 to 2, below the lowest word code, 3.
        case MelodicQuery::DEGREE: return a.rest ? REST : a.degree * 3 + a.degree_alter + 1;
        // Rests go below zero so that they cannot equal a note: a quarter note is 24, a quarter
        // rest -25.
        case MelodicQuery::RHYTHM: return a.rest ? -1 - a.duration : a.duration;
        default: break;
    }
    // The last element has no neighbour, and a rest has no pitch to measure from.
    if (!b || a.rest || b->rest) return NO_MATCH;
    const int d = kind == MelodicQuery::STEP ? b->staff - a.staff : b->pitch - a.pitch;
    if (kind == MelodicQuery::INTERVAL || kind == MelodicQuery::STEP) return d;
    return contour(d, kind == MelodicQuery::CONTOUR_FINE);
}

// The counterpart of feature(): both must use the same formulas, so a change to one coding has to
// be made in the other.
int word_code(MelodicQuery::Kind kind, const MelodicQuery::Word& w) {
    switch (kind) {
        case MelodicQuery::PITCH: return w.rest ? REST : w.value;
        case MelodicQuery::DEGREE: return w.rest ? REST : w.value * 3 + w.alter + 1;
        case MelodicQuery::RHYTHM: return w.rest ? -1 - w.value : w.value;
        default: return w.value;
    }
}

// A melodic query set against one song: the song's features and the words' codes.
struct Prepared {
    size_t span;
    std::vector<int> codes, features;
    bool holds(size_t p) const {
        // The test on span also keeps features[p + k] in range, as there are never more codes than
        // span. Three intervals need four elements, so they cannot start at the third from the
        // end.
        if (p + span > features.size()) return false;  // one feature for each element
        for (size_t k = 0; k < codes.size(); ++k)
            if (features[p + k] != codes[k]) return false;
        return true;
    }
};

Prepared prepare(const MelodicQuery& m, const std::vector<const SearchNote*>& seq) {
    Prepared r{m.span(), {}, {}};
    for (const MelodicQuery::Word& w : m.words) r.codes.push_back(word_code(m.kind, w));
    r.features.resize(seq.size());
    const size_t n = seq.size();
    for (size_t i = 0; i < n; ++i) r.features[i] = feature(m.kind, *seq[i], i + 1 < n ? seq[i + 1] : nullptr);
    return r;
}

}  // namespace

size_t MelodicQuery::span() const {
    const bool pairs = kind == INTERVAL || kind == STEP || kind == CONTOUR || kind == CONTOUR_FINE;
    return words.size() + (pairs ? 1 : 0);
}

std::vector<SearchNote> search_notes() {
    std::vector<SearchNote> notes;
    notes.reserve(256);
    bool phrase_open = false;
    for (size_t a = 0; melo[a].hoehe != HOEHE_ENDE; ++a) {  // the compiler always ends melo so
        const EsACnoten& e = melo[a];
        if (e.hoehe < 200) {
            // The same offset of 59 as in the MIDI writer: hoehe 1 is MIDI note 60.
            SearchNote n{false, e.hoehe + 59, e.ypos, 0, 0, e.lang, false};
            bool flat = false, sharp = false;
            for (const char* c = e.esac; *c; ++c) {
                // The first digit from 1 to 8 gives the degree; later ones are passed over because
                // degree is then no longer 0.
                if (*c >= '1' && *c <= '8' && n.degree == 0) n.degree = *c == '8' ? 1 : *c - '0';
                flat = flat || *c == 'b';
                sharp = sharp || *c == '#';
            }
            // As the compiler reads accidentals: "b" before "#".
            n.degree_alter = flat ? -1 : sharp ? 1 : 0;
            notes.push_back(n);
            phrase_open = true;
        } else if (e.hoehe == HOEHE_PAUSE) {
            notes.push_back({true, 0, 0, 0, 0, e.lang, false});
        } else if (e.esac[0] == 'E' && phrase_open) {
            // Rests may stand between the last note and the phrase mark, so the walk back skips
            // them. phrase_open guarantees that there is a note to find. Entries of other kinds
            // fall through and leave no trace in the list.
            for (size_t i = notes.size(); i-- > 0;)
                if (!notes[i].rest) {
                    notes[i].phrase_end = true;
                    break;
                }
            phrase_open = false;
        }
    }
    return notes;
}

// takes_value is also true for an unknown name, so it means something only when the function
// returns true.
bool query_option(const std::string& name, bool& takes_value) {
    takes_value = false;
    for (const char* f : FLAGS)
        if (name == f) return true;
    takes_value = true;
    for (const Kind& k : KINDS)
        if (name == k.option) return true;
    for (const char* f : FILTERS)
        if (name == f) return true;
    return false;
}

bool parse_query(const std::vector<std::pair<std::string, std::string>>& words, SearchQuery& q, std::string& error) {
    q = SearchQuery{};
    // --rests is collected beforehand, because melodic_words needs it and it may come after the
    // query it applies to.
    for (const auto& [option, value] : words)
        if (option == "--rests") q.rests = true;
    for (const auto& [option, value] : words) {
        bool takes_value;
        if (!query_option(option, takes_value)) {
            error = "unknown query word " + quoted(option);
            return false;
        }
        if (!takes_value) {
            if (!value.empty()) {
                error = option + " takes no value: " + quoted(value);
                return false;
            }
            if (option == "--start") q.start = true;
            if (option == "--phrase-end") q.phrase_end = true;
            continue;
        }
        const Kind* kind = nullptr;
        for (const Kind& k : KINDS)
            if (option == k.option) kind = &k;
        if (kind) {
            MelodicQuery m;
            if (!melodic_words(*kind, value, q.rests, m, error)) return false;
            // Repeated melodic options are all kept, even of the same kind, unlike most filters,
            // which may be given once.
            q.melodic.push_back(std::move(m));
        } else if (!filter(option, value, q, error)) {
            return false;
        }
    }
    const bool filters = q.meter_numerator >= 0 || q.mode >= 0 || q.key >= 0 || !q.signature.empty() ||
                         !q.title.empty() || !q.fields.empty();
    if (q.melodic.empty()) {
        // Checked before the lack of any query, so that "--start" alone gets the message about
        // what it needs. Filters do not help here: these three options say something about a place
        // in the melody.
        for (const auto& [option, value] : words)
            if (option == "--start" || option == "--phrase-end" || option == "--rests") {
                error = option + " needs a melodic query (--pitch, --degree, --interval, --step, --contour, "
                                 "--contour-fine or --rhythm)";
                return false;
            }
        if (!filters) {
            error = "no query given (--pitch, --degree, --interval, --step, --contour, --contour-fine, --rhythm, "
                    "--meter, --mode, --key, --signature, --field, --title)";
            return false;
        }
    }
    return true;
}

std::vector<size_t> match_song(const SearchQuery& q, const std::vector<SearchNote>& notes, const Song& song) {
    if (!records_pass(q, song) || !song_passes(q)) return {};
    if (q.melodic.empty()) return {1};
    // seq points into `notes`, which must stay unchanged while the matching runs. A note, a rest
    // and a note get the numbers 1, 2, 2 when rests count; otherwise the rest is left out and its
    // neighbours become adjacent.
    std::vector<const SearchNote*> seq(notes.size());
    std::vector<size_t> number(notes.size());  // the note's place among the notes (a rest: the next note's)
    size_t count = 0, elements = 0;
    for (const SearchNote& n : notes) {
        if (n.rest && !q.rests) continue;
        seq[elements] = &n;
        number[elements++] = count + 1;
        if (!n.rest) ++count;
    }
    seq.resize(elements);
    // The longest query decides where the match ends, which the --phrase-end test uses.
    size_t span = 0;
    for (const MelodicQuery& m : q.melodic) span = std::max(span, m.span());
    std::vector<Prepared> prepared;
    prepared.reserve(q.melodic.size());
    for (const MelodicQuery& m : q.melodic) prepared.push_back(prepare(m, seq));
    std::vector<size_t> places;
    // With --rests the melody may open with rests, and --start means the first real note. If there
    // is none, first equals the size and the loop below does not run.
    size_t first = 0;
    while (first < seq.size() && seq[first]->rest) ++first;
    for (size_t p = q.start ? first : 0; p < seq.size() && (!q.start || p == first); ++p) {
        bool all = true;
        for (const Prepared& m : prepared) all = all && m.holds(p);
        if (!all) continue;
        if (q.phrase_end) {
            // In range, because the query with the longest span has held at p, and holds()
            // requires p + span elements to exist. span is at least 1, since parse_query lets no
            // empty melodic query through.
            const SearchNote& last = *seq[p + span - 1];
            if (last.rest || !last.phrase_end) continue;
        }
        // Consecutive rests share the number of the note after them, so "r" can match twice at one
        // place. Numbers do not fall along seq, so comparing with the last place is enough to drop
        // repeats.
        if (places.empty() || places.back() != number[p]) places.push_back(number[p]);
    }
    return places;
}

std::vector<size_t> search_song(const SearchQuery& q, const Collection& c, const Song& s, std::vector<Variant>* said) {
    // match_song tests the records again; doing it here first saves loading the song. On this path
    // `said` is left as it was.
    if (!records_pass(q, s)) return {};
    // Loading must come before search_notes and match_song, which read the loaded song from global
    // state rather than from `s`.
    std::vector<Variant> v = load_as(c, s, Reading::plain);
    if (said) *said = std::move(v);
    return match_song(q, search_notes(), s);
}

std::string record_utf8(const std::string& bytes) {
    std::string found_in;
    const std::string cp437 = cp437_from_any(bytes, found_in);
    // The comparison relies on the exact label that cp437_from_any writes. Bytes found to be UTF-8
    // are returned untouched, which spares them the detour through code page 437 and its smaller
    // set of characters.
    return found_in == "UTF-8" ? bytes : pc::utf8_from_cp437(cp437);
}
