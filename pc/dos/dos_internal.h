// DOS names of host files: 8.3 checks, short aliases of long names, wildcard patterns
// (dos*.cpp only).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.h"

namespace pc::dos_detail {

// Letters without regard to case: ASCII and the code page 437 letters that have both
// cases there (ä Ä, ö Ö, ü Ü, é É, ...).
bool same_name(std::string_view a, std::string_view b);

// Host names are UTF-8, DOS names code page 437. A character that code page 437 lacks,
// or a byte that is no UTF-8, becomes '_'.
std::string cp437_from_host(std::string_view host);  // the way back: utf8_from_cp437 (pc/cp437.h)

// Whether a name in code page 437 can stand as it is in 8.3 form (lowercase letters and
// the bytes above 127 are fine).
bool is_short_name(std::string_view name);

struct Name {
    std::string host;
    std::string cp437;  // the host name in code page 437
    std::string dos;    // that name itself, or its alias; empty when no alias was left
};
// The DOS names of one folder's entries, given in sorted order: short names stay as they
// are, each long one gets BASE~N.EXT, numbered in that order, clear of the names in use.
std::vector<Name> dos_names(const std::vector<std::string>& sorted_host_names);

// A search pattern in the 8 + 3 template form: '*' fills the rest of its part with '?',
// and '?' also matches the blank a shorter name leaves.
class Pattern {
public:
    explicit Pattern(std::string_view pattern);
    bool matches(std::string_view dos_name) const;

private:
    char name_[8];
    char ext_[3];
};

// A name in the upper case that same_name compares by.
std::string upper_string(std::string_view s);

// The DOS names of a host folder's entries (sorted by host name), from the folder's index.
std::vector<Name> folder_names(const std::string& folder);

// The host entry a typed name (code page 437) means: the same host name, else the first
// host name equal without regard to case in code page 437, else the entry with that alias.
std::optional<std::string> find_entry(const std::string& folder, const std::string& typed);

// The program itself has just made the entry `host_name` in `folder` (dos_index.cpp).
void folder_gained(const std::string& folder, const std::string& host_name);

// Splits a search pattern into the host folder its drive and directory name and the
// pattern of names; `root` tells whether that folder is a drive's root. False when the
// folder does not exist.
bool search_place(const char* pattern, std::string& folder, bool& root, std::string& names);

}  // namespace pc::dos_detail
