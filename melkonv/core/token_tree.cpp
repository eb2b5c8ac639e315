// The token rules as a machine over the characters, and the tree of the tokens met so far.
#include "melkonv/core/token_tree.h"

#include <algorithm>
#include <cstring>

namespace {

// The token rules: a space starts a run of spaces; ( ) { } and E stand alone; any other token
// takes its characters in the order - + (digit or ^) b # | : _ . , each at most once but for
// the runs of - + and _. A token goes on while each character stands later in that order than
// the one before it (or at the same place, in a run), so one look-up per character finds
// where it ends.
class TokenRules {
public:
    // States: the token ended, nothing read yet, in a run of spaces, after a lone character,
    // and after a character of each place of the order.
    enum : uint8_t { ENDED, START, SPACES, ALONE, AFTER_PLACE };

    constexpr TokenRules() : next_{} {
        for (int c = 0; c < 256; ++c) {
            const int place = place_of(static_cast<char>(c));
            if (place == 0) continue;
            next_[START][c] = static_cast<uint8_t>(AFTER_PLACE + place);
            for (int before = 1; before <= PLACES; ++before)
                if (place > before || (place == before && in_runs(static_cast<char>(c))))
                    next_[AFTER_PLACE + before][c] = static_cast<uint8_t>(AFTER_PLACE + place);
        }
        next_[START][static_cast<unsigned char>(' ')] = SPACES;
        next_[SPACES][static_cast<unsigned char>(' ')] = SPACES;
        for (char c : {'(', ')', '{', '}', 'E'}) next_[START][static_cast<unsigned char>(c)] = ALONE;
    }
    uint8_t next(uint8_t state, unsigned char c) const { return next_[state][c]; }

private:
    static constexpr int PLACES = 9;
    static constexpr int place_of(char c) {
        switch (c) {
            case '-': return 1;
            case '+': return 2;
            case '^': return 3;
            case 'b': return 4;
            case '#': return 5;
            case '|': return 6;
            case ':': return 7;
            case '_': return 8;
            case '.': return 9;
            default: return c >= '0' && c <= '9' ? 3 : 0;
        }
    }
    static constexpr bool in_runs(char c) { return c == '-' || c == '+' || c == '_'; }
    uint8_t next_[AFTER_PLACE + PLACES + 1][256];
};
constexpr TokenRules rules;

}  // namespace

size_t token_length(const char* t) {
    size_t i = 0;
    for (uint8_t s = TokenRules::START; (s = rules.next(s, static_cast<unsigned char>(t[i]))) != TokenRules::ENDED;) ++i;
    return i;
}

TokenTree::TokenTree() {
    const char none[11] = {};
    make(TokenRules::START, none, 0);
    std::fill_n(windows_, WINDOWS, Window{0, 0, 0});
    static_assert(slot(1) != slot(0));
    windows_[slot(0)].characters = 1;
}

uint32_t TokenTree::make(uint8_t state, const char* field, uint8_t depth) {
    const uint32_t node = size_++;
    states_[node] = state;
    depth_[node] = depth;
    std::memcpy(fields_[node], field, sizeof fields_[node]);
    std::fill_n(entries_ + node * CLASSES, CLASSES, NEW);
    return node;
}

uint32_t TokenTree::learn(uint32_t row, const char* p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const uint32_t node = row / CLASSES;
    const uint8_t state = rules.next(states_[node], c);
    uint32_t entry;
    if (state == TokenRules::ENDED) {
        entry = ENDS;
    } else if (depth_[node] == FIELD && state == states_[node]) {
        // Past the field's characters a run's further characters change nothing: its node
        // stands for all of them.
        entry = row;
    } else {
        if (size_ == CAPACITY) return FULL;
        char field[FIELD + 1];
        std::memcpy(field, fields_[node], sizeof field);
        if (depth_[node] < FIELD) field[depth_[node]] = static_cast<char>(c);
        entry = make(state, field, static_cast<uint8_t>(std::min(depth_[node] + 1, FIELD))) * CLASSES;
    }
    // The characters of class 0 share their entry: each ends a token and starts none.
    entries_[row + CLASS_OF[c]] = static_cast<uint16_t>(entry);
    return entry;
}

const char* TokenTree::rest(uint32_t row, const char* p, char (&field)[FIELD + 1]) const {
    const uint32_t node = row / CLASSES;
    std::memcpy(field, fields_[node], sizeof field);
    int depth = depth_[node];
    for (uint8_t s = states_[node]; (s = rules.next(s, static_cast<unsigned char>(*p))) != TokenRules::ENDED; ++p)
        if (depth < FIELD) field[depth++] = *p;
    return p;
}

const char* TokenTree::padded(const char* text, size_t length) {
    if (text_.size() < length + sizeof(Window::characters)) text_.resize(length + sizeof(Window::characters));
    // What stands behind the terminating NUL does not matter: the NUL ends the token.
    std::memcpy(text_.data(), text, length + 1);
    return text_.data();
}

TokenTree::Found TokenTree::find(const char* p) {
    Found f{};
    uint32_t row = ROOT;
    for (const char* c = p;;) {
        const uint16_t entry = entries_[row + CLASS_OF[static_cast<unsigned char>(*c)]];
        if (!(entry & 1)) {
            row = entry;
            ++c;
        } else if (entry == ENDS) {
            if (row == ROOT) return f;
            keep(p, static_cast<size_t>(c - p), row);
            return {c, row, {}};
        } else if (learn(row, c) == FULL) {
            f.next = rest(row, c, f.field);
            f.row = UNLISTED;
            return f;
        }
    }
}

void TokenTree::keep(const char* p, size_t length, uint32_t row) {
    Window w{};
    if (length >= sizeof w.characters) return;
    std::memcpy(&w.characters, p, sizeof w.characters);
    w.row = static_cast<uint16_t>(row);
    w.length = static_cast<uint8_t>(length);
    windows_[slot(w.characters)] = w;
}
