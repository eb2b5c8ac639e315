// The melody's token rules as tables: where a token ends, and a tree of the tokens met so far
// that finds a token's node and its esac field, most often by the four characters at its start.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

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
// rules are asked once per token, not once per note. The tree stops growing when full; the
// tokens it has no room for are worked out from the rules as they come.
//
// Most tokens are a few characters long, and the character that ends a token is the one
// behind it; so the four characters at a token's start tell a token of up to three
// characters, and where it ends, at once. The tree keeps the node and the length of such a
// token by those four characters in a small table of its own, and the walk over its
// characters is made only the first time, or when another four characters took its place.
class TokenTree {
public:
    static constexpr uint32_t CAPACITY = 2047;  // nodes, so that their rows are numbered in 16 bits
    static constexpr uint32_t CLASSES = 32;     // entries in a node's row
    static constexpr int FIELD = 10;            // characters of a token its esac field keeps

    TokenTree();

    // Hands the melody's tokens (text, of the length given) to the visitor one after the
    // other: visit.token(row) for a token of the tree, with the row of its node (a multiple of
    // CLASSES), and visit.unlisted(field) with the esac field (FIELD characters and zeros) of
    // one it has no room for. The melody ends at the first character that starts no token
    // (its end at the latest). Inline, so that the visitor's state stays in registers from
    // token to token.
    template <class Visitor>
    void walk(const char* text, size_t length, Visitor& visit) {
        const char* p = padded(text, length);
        for (;;) {
            uint32_t characters;
            std::memcpy(&characters, p, sizeof characters);
            const Window& w = windows_[slot(characters)];
            if (w.characters == characters) [[likely]] {
                p += w.length;
                visit.token(w.row);
                continue;
            }
            const Found f = find(p);
            if (!f.next) return;
            if (f.row == UNLISTED) visit.unlisted(f.field);
            else visit.token(f.row);
            p = f.next;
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
    // child the character leads to; or ENDS: the character ends the token (or starts none,
    // at the root); or NEW: not learnt yet.
    static constexpr uint32_t ROOT = 0;  // the node (and row) no character has been read into
    static constexpr uint16_t ENDS = 0xFFFD;
    static constexpr uint16_t NEW = 0xFFFF;
    static constexpr uint32_t FULL = 0x10001;  // learn: the token is not in the tree, and no room for it
    static_assert(sizeof token_tree_detail::TOKEN_CHARACTERS <= CLASSES);
    static_assert((CAPACITY - 1) * CLASSES < ENDS && (ENDS & 1) && (NEW & 1) && FULL > NEW);
    static constexpr std::array<uint8_t, 256> CLASS_OF = token_tree_detail::classes();

    // The entry of the node's row for the character at c, learnt now; FULL when a node is
    // needed and there is no room for it.
    uint32_t learn(uint32_t row, const char* c);
    uint32_t make(uint8_t state, const char* field, uint8_t depth);
    // The rest of the token whose first characters led to the node's row, from p on: its
    // esac field, and where the next token starts.
    const char* rest(uint32_t row, const char* p, char (&field)[FIELD + 1]) const;

    // The token at p, read from the root: where the next one starts (nullptr: no token starts
    // at p, the melody ends), and the row of its node, or UNLISTED with its esac field where
    // the tree has no room for it. Its window is kept where it fits.
    static constexpr uint32_t UNLISTED = 0xFFFFFFFF;
    struct Found {
        const char* next;
        uint32_t row;
        char field[FIELD + 1];
    };
    Found find(const char* p);

    // The token found at p, of the length given, by the four characters at p, where they
    // hold the character that ends it. An empty slot holds characters that belong in another
    // slot, so that no look-up finds it.
    struct Window {
        uint32_t characters;
        uint16_t row;
        uint8_t length;
    };
    static constexpr size_t WINDOWS = 4096;
    static constexpr size_t slot(uint32_t characters) { return (characters * 0x9E3779B1u) >> 20; }
    static_assert(WINDOWS == size_t{1} << 12);
    void keep(const char* p, size_t length, uint32_t row);

    // The melody's text, with its NUL, copied where the window at its last character can
    // be read too.
    const char* padded(const char* text, size_t length);

    Window windows_[WINDOWS];  // first, where the walk finds it most often
    uint16_t entries_[CAPACITY * CLASSES];
    char fields_[CAPACITY][FIELD + 1];
    uint8_t states_[CAPACITY];  // where the token rules stand after the node's characters
    uint8_t depth_[CAPACITY];   // characters of the field it fills, at most FIELD
    uint32_t size_ = 0;
    std::vector<char> text_;  // its room kept from melody to melody
};
