// The melody's token rules as tables: where a token ends, and a tree of the tokens met so far
// that finds a token's node and its esac field in one walk over its characters.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
// from the root ends in the token's node, whose row stands for the token in the tables kept
// beside the tree. A node learns what follows it the first time it is met, so the token
// rules are asked once per token, not once per note; and the character that ends a token
// leads straight on to the node of the next one. The tree stops growing when full; the
// tokens it has no room for are worked out from the rules as they come.
class TokenTree {
public:
    static constexpr uint32_t CAPACITY = 2047;  // nodes, so that their rows are numbered in 16 bits
    static constexpr uint32_t CLASSES = 32;     // entries in a node's row
    static constexpr int FIELD = 10;            // characters of a token its esac field keeps

    TokenTree();

    // Hands the melody's tokens to the visitor one after the other: visit.token(row) for a
    // token of the tree, with the row of its node (a multiple of CLASSES), and
    // visit.unlisted(field) with the esac field (FIELD characters and zeros) of one it has no
    // room for. The melody ends at the first character that starts no token (its
    // terminating NUL at the latest). Inline, so that the visitor's state stays in
    // registers from token to token.
    template <class Visitor>
    void walk(const char* p, Visitor& visit) {
        size_t row = ROOT;  // the row of the node of the token's characters read so far
        for (;;) {
            size_t entry = entries_[row + CLASS_OF[static_cast<unsigned char>(*p)]];
            if (!(entry & ENDS)) {
                row = entry;
                ++p;
                continue;
            }
            if (entry >= FROM_ROOT) {  // the next token is read from the root, or not learnt yet
                if (entry == NEW) {
                    if (learn(static_cast<uint32_t>(row), p) == FULL) {
                        char field[FIELD + 1];
                        p = rest(static_cast<uint32_t>(row), p, field);
                        visit.unlisted(field);
                        row = ROOT;
                    }
                    continue;
                }
                if (row == ROOT) return;  // no token starts at the character
                visit.token(row);
                row = ROOT;
                continue;
            }
            // The character that ends the token is the first of the next one.
            visit.token(row);
            row = entry - ENDS;
            ++p;
        }
    }

    // The number of the node of a row.
    static uint32_t node(size_t row) { return static_cast<uint32_t>(row / CLASSES); }
    // A table of one 32-byte row per node, indexed by the node's row in the tree.
    template <class T>
    static T& row_of(T* table, size_t row) {
        static_assert(sizeof(T) == CLASSES);
        using Byte = std::conditional_t<std::is_const_v<T>, const char, char>;
        return *reinterpret_cast<T*>(reinterpret_cast<Byte*>(table) + row);
    }

    // The esac field of the node's token: its first FIELD characters, then zeros.
    const char* field(uint32_t node) const { return fields_[node]; }

private:
    // entries_ holds for each node a row of one entry per class of character: the row of the
    // child the character leads to; or where it ends the token, the row of the node it starts
    // the next token with and ENDS; or FROM_ROOT: the next token is read from the root (no
    // token starts at the character, or the tree has no room for it); or NEW: not learnt yet.
    static constexpr uint32_t ROOT = 0;  // the node (and row) no character has been read into
    static constexpr uint32_t ENDS = 1;
    static constexpr uint16_t FROM_ROOT = 0xFFFD;
    static constexpr uint16_t NEW = 0xFFFF;
    static constexpr uint32_t FULL = 0x10001;  // learn: the token is not in the tree, and no room for it
    static_assert(sizeof token_tree_detail::TOKEN_CHARACTERS <= CLASSES);
    static_assert((CAPACITY - 1) * CLASSES + ENDS < FROM_ROOT && (FROM_ROOT & ENDS) && (NEW & ENDS) && FULL > NEW);
    static constexpr std::array<uint8_t, 256> CLASS_OF = token_tree_detail::classes();

    // The entry of the node's row for the character at c, learnt now; FULL when a node is
    // needed and there is no room for it.
    uint32_t learn(uint32_t row, const char* c);
    uint32_t make(uint8_t state, const char* field, uint8_t depth);
    // The rest of the token whose first characters led to the node's row, from p on: its
    // esac field, and where the next token starts.
    const char* rest(uint32_t row, const char* p, char (&field)[FIELD + 1]) const;

    uint16_t entries_[CAPACITY * CLASSES];
    char fields_[CAPACITY][FIELD + 1];
    uint8_t states_[CAPACITY];  // where the token rules stand after the node's characters
    uint8_t depth_[CAPACITY];   // characters of the field it fills, at most FIELD
    uint32_t size_ = 0;
};
