// The melody's token rules as tables: where a token ends, and a tree of the tokens met so far
// that finds a token's number and its esac field in one walk over its characters.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Length of the token that starts at text (0: no token starts there, the melody ends).
size_t token_length(const char* text);

namespace token_tree_detail {
// The characters a token can hold, each a class of its own; the others are class 0.
constexpr char TOKEN_CHARACTERS[] = " (){}E-+0123456789^b#|:_.";
constexpr std::array<uint8_t, 256> classes() {
    std::array<uint8_t, 256> c{};
    for (size_t i = 0; TOKEN_CHARACTERS[i]; ++i) c[static_cast<unsigned char>(TOKEN_CHARACTERS[i])] = static_cast<uint8_t>(i + 1);
    return c;
}
}  // namespace token_tree_detail

// Every token met so far, as a tree of its characters: the walk over a token's characters
// from the root ends in the token's node, whose number stands for the token in the tables
// kept beside the tree. A node learns what follows it the first time it is met, so the
// token rules are asked once per token, not once per note; and the character that ends a
// token leads straight on to the node of the next one. The tree stops growing when full;
// the tokens it has no room for are left to the caller.
class TokenTree {
public:
    static constexpr uint32_t ROOT = 0;  // no token starts there: the melody ends
    static constexpr uint32_t FULL = 0xFFFF;  // the token is not in the tree, and no room for it
    static constexpr uint32_t CAPACITY = 2047;  // nodes, so that their rows are numbered in 16 bits

    TokenTree();

    // A melody's tokens, one after the other.
    class Reader {
    public:
        Reader(TokenTree& tree, const char* text) : tree_(tree), start_(text), p_(text) {}
        // The next token's node. For FULL the caller reads the token at start() on its own
        // and goes on with skip_to() behind it.
        uint32_t next() {
            const char* p = p_;
            size_t row = row_;
            size_t entry;
            for (;; ++p) {
                entry = tree_.entries_[row - GOES_ON + CLASS_OF[static_cast<unsigned char>(*p)]];
                if (!(entry & GOES_ON)) {
                    if (entry != NEW) break;
                    entry = tree_.learn(static_cast<uint32_t>(row - GOES_ON), static_cast<unsigned char>(*p));
                    if (entry == FULL) return FULL;
                    if (!(entry & GOES_ON)) break;
                }
                row = entry;
            }
            start_ = p;
            row_ = entry | GOES_ON;
            p_ = p + (entry != 0);
            return static_cast<uint32_t>(row / CLASSES);
        }
        const char* start() const { return start_; }  // where the token given last starts
        void skip_to(const char* p) {
            start_ = p_ = p;
            row_ = GOES_ON;
        }

    private:
        TokenTree& tree_;
        const char* start_;  // where the token being read starts
        const char* p_;      // the next character to read
        size_t row_ = GOES_ON;  // the entry that led to the node of the characters read
    };

    // The esac field of the node's token: its first 10 characters, then zeros.
    const char* field(uint32_t node) const { return fields_[node]; }

private:
    // entries_ holds for each node a row of one entry per class of character: the row of the
    // child it leads to with GOES_ON, or where the character ends the token, the row of the
    // node it starts the next token with (0: none, the next token is read from the root),
    // or NEW: not learnt yet.
    static constexpr uint32_t CLASSES = 32;
    static constexpr uint32_t GOES_ON = 1;
    static constexpr uint16_t NEW = 0xFFFE;
    static_assert(sizeof token_tree_detail::TOKEN_CHARACTERS <= CLASSES);
    static_assert(CAPACITY * CLASSES <= NEW && NEW % CLASSES != 0 && FULL % CLASSES != 0);
    static constexpr std::array<uint8_t, 256> CLASS_OF = token_tree_detail::classes();
    static constexpr int FIELD = 10;

    uint32_t learn(uint32_t row, unsigned char c);
    uint32_t make(uint8_t state, const char* field, uint8_t depth);

    uint16_t entries_[CAPACITY * CLASSES];
    char fields_[CAPACITY][11];
    uint8_t states_[CAPACITY];  // where the token rules stand after the node's characters
    uint8_t depth_[CAPACITY];   // characters of the field it fills, at most FIELD
    uint32_t size_ = 0;
};
