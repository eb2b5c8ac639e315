// DOS names of host files: 8.3 checks, short aliases of long names, wildcard matching.
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

#include "pc/cp437.h"
#include "pc/dos/dos_internal.h"
#include "pc/io/keymap.h"

namespace pc::dos_detail {

namespace {

// The letters of code page 437 above 127 that have an upper case there.
constexpr std::pair<unsigned char, unsigned char> CP437_CASES[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
};

char upper(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (static_cast<unsigned char>(c) < 0x80) return c;
    for (const auto& [lower, upper] : CP437_CASES)
        if (static_cast<unsigned char>(c) == lower) return static_cast<char>(upper);
    return c;
}

// Characters a DOS name may hold: letters, digits, a few signs and the bytes above 127.
bool usable(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool all_usable(std::string_view s) {
    for (char c : s)
        if (!usable(c)) return false;
    return true;
}

std::string usable_upper(std::string_view s, size_t limit) {
    std::string out;
    for (char c : s) {
        if (out.size() == limit) break;
        if (usable(c)) out += upper(c);
    }
    return out;
}


// Base and extension; a leading dot starts no extension (".profile" is all base).
void split(std::string_view name, std::string_view& base, std::string_view& ext) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find_first_not_of('.') > dot) {
        base = name;
        ext = {};
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

}  // namespace

std::string cp437_from_host(std::string_view host) {
    std::string out;
    while (!host.empty()) {
        const uint32_t cp = utf8_next(host);
        const uint8_t byte = cp == UINT32_MAX || cp == 0 ? 0 : unicode_to_cp437(cp);
        out += byte ? static_cast<char>(byte) : '_';
    }
    return out;
}

std::string upper_string(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

bool is_short_name(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8 || !all_usable(base)) return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view ext = name.substr(dot + 1);
    return !ext.empty() && ext.size() <= 3 && all_usable(ext);
}

std::vector<Name> dos_names(const std::vector<std::string>& sorted_host_names) {
    std::vector<Name> names;
    names.reserve(sorted_host_names.size());
    // A host name stands as it is when it is short in code page 437 and comes back from
    // it unchanged; any other gets an alias.
    std::vector<std::string> shown;
    shown.reserve(sorted_host_names.size());
    std::vector<bool> stands;
    std::set<std::string> taken;
    for (const std::string& host : sorted_host_names) {
        shown.push_back(cp437_from_host(host));
        stands.push_back(is_short_name(shown.back()) && utf8_from_cp437(shown.back()) == host);
        if (stands.back()) taken.insert(upper_string(shown.back()));
    }

    std::map<std::string, unsigned> next_number;  // per BASE.EXT stem
    for (size_t i = 0; i < sorted_host_names.size(); ++i) {
        Name n{sorted_host_names[i], shown[i], {}};
        if (stands[i]) {
            n.dos = n.cp437;
        } else {
            std::string_view base, ext;
            split(n.cp437, base, ext);
            std::string b = usable_upper(base, 6);
            if (b.empty()) b = "_";
            const std::string e = usable_upper(ext, 3);
            const std::string suffix = e.empty() ? "" : "." + e;
            unsigned& number = next_number[b + suffix];
            for (;;) {
                const std::string tail = "~" + std::to_string(++number);
                if (tail.size() > 7) break;  // no number left: the entry stays unlisted
                std::string candidate = b.substr(0, 8 - tail.size()) + tail + suffix;
                if (taken.insert(candidate).second) {
                    n.dos = std::move(candidate);
                    break;
                }
            }
        }
        names.push_back(std::move(n));
    }
    return names;
}

Pattern::Pattern(std::string_view pattern) {
    std::memset(name_, ' ', sizeof name_);
    std::memset(ext_, ' ', sizeof ext_);
    const size_t dot = pattern.rfind('.');
    const std::string_view base = pattern.substr(0, dot);
    auto fill = [](char* out, size_t size, std::string_view part) {
        for (size_t i = 0; i < part.size() && i < size; ++i) {
            if (part[i] == '*') {
                std::memset(out + i, '?', size - i);
                return;
            }
            out[i] = upper(part[i]);
        }
    };
    fill(name_, sizeof name_, base);
    // As on DOS, a pattern without a dot ("*", "A*") matches names without an extension:
    // the file dialog's search for "*" then lists folders, not every file a second time.
    if (dot != std::string_view::npos) fill(ext_, sizeof ext_, pattern.substr(dot + 1));
}

bool Pattern::matches(std::string_view dos_name) const {
    std::string_view base, ext;
    if (dos_name == "." || dos_name == "..")
        base = dos_name;
    else
        split(dos_name, base, ext);
    if (base.size() > 8 || ext.size() > 3) return false;
    for (size_t i = 0; i < 8; ++i) {
        const char c = i < base.size() ? upper(base[i]) : ' ';
        if (name_[i] != '?' && name_[i] != c) return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        const char c = i < ext.size() ? upper(ext[i]) : ' ';
        if (ext_[i] != '?' && ext_[i] != c) return false;
    }
    return true;
}

}  // namespace pc::dos_detail
