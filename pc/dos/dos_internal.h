// DOS names of host files: 8.3 checks, short aliases of long names, wildcard patterns
// (dos*.cpp only).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos_detail {

bool same_name(std::string_view a, std::string_view b);  // ASCII letters without regard to case

// Whether a host name can stand as it is in 8.3 form (lowercase letters are fine).
bool is_short_name(std::string_view name);

struct Name {
    std::string host;
    std::string dos;  // the name itself, or its alias; empty when no alias was left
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

// The DOS names of a host folder's entries (sorted by host name).
std::vector<Name> folder_names(const std::string& folder);

// Splits a search pattern into the host folder its drive and directory name and the
// pattern of names; `root` tells whether that folder is a drive's root. False when the
// folder does not exist.
bool search_place(const char* pattern, std::string& folder, bool& root, std::string& names);

}  // namespace pc::dos_detail
