// mkfnt: turns a Linux console font (PSF1 or PSF2, gzip-compressed) into one of GRA's
// font files: a header text, the byte 0x1A, two lead bytes (width, height) and 256 glyphs
// in code page 437 order, one byte per pixel row, bit 7 the leftmost pixel.
//
//   mkfnt OUTPUT.FNT HEIGHT [without:HEX,HEX,...:]SOURCE.psf.gz [[half:|without:...:]SOURCE.psf.gz ...]
//
// Each code page 437 character gets the glyph that the Unicode table of the first source
// holding its code point with a glyph of its own gives it; the first source is the font
// proper, the others fill its gaps. A source marked half: has twice the height and is halved (row pairs ORed),
// for symbols no font of the small size has. A source marked without: followed by code
// points in hex and a colon gives no glyph for those code points: some fonts draw a few
// characters wrongly (another character's shape in their place). Only when no source has
// the code point is a look-alike from the fallback list below taken.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

using pc::CP437_UNICODE;

// Look-alikes for code points a font may lack, tried in order.
const std::multimap<uint32_t, uint32_t> fallbacks = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03A9, 0x2126}, {0x2219, 0x00B7},
    {0x2219, 0x2022}, {0x00A0, 0x0020}, {0x2022, 0x25CF}, {0x25D8, 0x25D9},
    {0x263B, 0x263A}, {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x25AC, 0x2580},
    {0x2302, 0x0394}, {0x2310, 0x00AC}, {0x20A7, 0x0050}, {0x03C6, 0x0278},
    {0x03B5, 0x2208}, {0x2261, 0x003D}, {0x207F, 0x006E}, {0x221F, 0x2514},
    {0x03A3, 0x2211}, {0x03C0, 0x220F}, {0x2320, 0x222B}, {0x2321, 0x222B},
};

struct Font {
    std::string name;
    unsigned width = 0, height = 0, row_bytes = 0;
    std::vector<std::vector<uint8_t>> glyphs;
    std::map<uint32_t, size_t> by_code;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "mkfnt: %s\n", what.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_gzip(const char* path) {
    gzFile in = gzopen(path, "rb");
    if (!in) fail(std::string("cannot open ") + path);
    std::vector<uint8_t> data;
    uint8_t chunk[16384];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    gzclose(in);
    if (n < 0) fail(std::string("cannot read ") + path);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

// One UTF-8 sequence at d[pos]; advances pos. Returns 0xFFFFFFFF on a broken sequence.
uint32_t utf8(const std::vector<uint8_t>& d, size_t& pos, size_t end) {
    uint8_t b = d[pos++];
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
    if (b >= 0x80 && more == 0) return 0xFFFFFFFF;
    for (; more > 0; --more) {
        if (pos >= end || (d[pos] & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = cp << 6 | (d[pos++] & 0x3F);
    }
    return cp;
}

Font parse_psf(const std::vector<uint8_t>& d, bool half) {
    Font f;
    size_t count, bytes_per_glyph, glyphs_at;
    bool unicode, psf2;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        psf2 = false;
        count = (d[2] & 0x01) ? 512 : 256;
        unicode = d[2] & 0x02;
        f.height = bytes_per_glyph = d[3];
        f.width = 8;
        glyphs_at = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572) {
        psf2 = true;
        glyphs_at = le32(d, 8);
        unicode = le32(d, 12) & 0x01;
        count = le32(d, 16);
        bytes_per_glyph = le32(d, 20);
        f.height = le32(d, 24);
        f.width = le32(d, 28);
    } else {
        fail("not a PSF font");
    }
    f.row_bytes = (f.width + 7) / 8;
    if (f.width == 0 || f.width > 8 || f.height == 0 || bytes_per_glyph < f.height * f.row_bytes)
        fail("unsupported glyph size");
    if (d.size() < glyphs_at + count * bytes_per_glyph) fail("font data cut short");
    for (size_t g = 0; g < count; ++g) {
        const uint8_t* p = d.data() + glyphs_at + g * bytes_per_glyph;
        std::vector<uint8_t> rows(f.height);
        uint8_t mask = uint8_t(0xFF << (8 - f.width));
        for (unsigned r = 0; r < f.height; ++r) rows[r] = p[r * f.row_bytes] & mask;
        f.glyphs.push_back(rows);
    }
    if (!unicode) fail("font has no Unicode table");
    if (half) {
        f.height /= 2;
        for (auto& rows : f.glyphs) {
            for (unsigned r = 0; r < f.height; ++r) rows[r] = rows[2 * r] | rows[2 * r + 1];
            rows.resize(f.height);
        }
    }
    size_t pos = glyphs_at + count * bytes_per_glyph;
    for (size_t g = 0; g < count && pos < d.size(); ++g) {
        bool in_sequence = false;  // combining sequences name no single code point
        if (psf2) {
            while (pos < d.size() && d[pos] != 0xFF) {
                if (d[pos] == 0xFE) { in_sequence = true; ++pos; continue; }
                uint32_t cp = utf8(d, pos, d.size());
                if (!in_sequence && cp != 0xFFFFFFFF) f.by_code.emplace(cp, g);
            }
            ++pos;
        } else {
            while (pos + 1 < d.size()) {
                uint16_t v = d[pos] | d[pos + 1] << 8;
                pos += 2;
                if (v == 0xFFFF) break;
                if (v == 0xFFFE) { in_sequence = true; continue; }
                if (!in_sequence) f.by_code.emplace(v, g);
            }
        }
    }
    return f;
}

// Some fonts save space by drawing several characters alike (double box lines as single
// ones), and some carry a wrong copy of another glyph in a character's place. A glyph that
// looks like what any source draws for another code page 437 character is such a
// stand-in; a later source that has a glyph of the character's own is preferred. Latin
// letters and signs are what every font is made for: they are never stand-ins, a copy of
// one elsewhere is.
bool stand_in(const std::vector<Font>& fonts, const std::vector<uint8_t>& glyph, uint32_t cp) {
    if (cp < 0x0250) return false;
    for (uint16_t other : CP437_UNICODE) {
        if (other == cp || other == 0x0000 || other == 0x0020 || other == 0x00A0) continue;
        for (const Font& f : fonts) {
            auto it = f.by_code.find(other);
            if (it != f.by_code.end() && f.glyphs[it->second] == glyph) return true;
        }
    }
    return false;
}

const std::vector<uint8_t>* exact_glyph(const std::vector<Font>& fonts, uint32_t cp) {
    const std::vector<uint8_t>* first = nullptr;
    for (const Font& f : fonts) {
        auto it = f.by_code.find(cp);
        if (it == f.by_code.end()) continue;
        const std::vector<uint8_t>& glyph = f.glyphs[it->second];
        if (!stand_in(fonts, glyph, cp)) {
            if (&f != &fonts.front() && std::getenv("MKFNT_VERBOSE"))
                std::fprintf(stderr, "mkfnt: U+%04X taken from %s\n", unsigned(cp), f.name.c_str());
            return &glyph;
        }
        if (!first) first = &glyph;
    }
    return first;
}

// The glyph for a code point, trying the look-alikes; null when there is none.
const std::vector<uint8_t>* find_glyph(const std::vector<Font>& fonts, uint32_t cp) {
    if (const std::vector<uint8_t>* g = exact_glyph(fonts, cp)) return g;
    auto [lo, hi] = fallbacks.equal_range(cp);
    for (auto alt = lo; alt != hi; ++alt) {
        if (const std::vector<uint8_t>* g = exact_glyph(fonts, alt->second)) {
            if (std::getenv("MKFNT_VERBOSE"))
                std::fprintf(stderr, "mkfnt: U+%04X drawn as U+%04X\n", unsigned(cp), unsigned(alt->second));
            return g;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) fail("usage: mkfnt OUTPUT.FNT HEIGHT SOURCE.psf.gz [half:|without:HEX,...:]SOURCE.psf.gz...");
    unsigned height = unsigned(std::atoi(argv[2]));
    std::vector<Font> fonts;
    for (int i = 3; i < argc; ++i) {
        std::string path = argv[i];
        bool half = path.rfind("half:", 0) == 0;
        if (half) path = path.substr(5);
        std::vector<uint32_t> without;
        if (path.rfind("without:", 0) == 0) {
            const size_t colon = path.find(':', 8);
            if (colon == std::string::npos) fail("without: needs code points and a colon before the font");
            for (size_t at = 8; at < colon;) {
                char* end = nullptr;
                without.push_back(uint32_t(std::strtoul(path.c_str() + at, &end, 16)));
                if (end == path.c_str() + at) fail("bad code point in " + path);
                at = size_t(end - path.c_str()) + 1;  // past the comma
            }
            path = path.substr(colon + 1);
        }
        fonts.push_back(parse_psf(read_gzip(path.c_str()), half));
        for (uint32_t cp : without) fonts.back().by_code.erase(cp);
        fonts.back().name = argv[i];
        if (fonts.back().height != height || fonts.back().width != fonts.front().width)
            fail(path + " does not have the size of the font proper");
    }
    const Font& f = fonts.front();
    std::string source = argv[3];
    source = source.substr(source.find_last_of('/') + 1);
    source = source.substr(0, source.find('.'));
    std::string out;
    out += "Melodiar screen font " + std::to_string(f.width) + "x" + std::to_string(f.height) +
           ", code page 437, made from the console font " + source + "\r\n";
    for (char& ch : out) if (ch == 0x1A) ch = ' ';
    out += char(0x1A);
    out += char(f.width);
    out += char(f.height);
    bool complete = true;
    for (int code = 0; code < 256; ++code) {
        const std::vector<uint8_t>* g = code == 0 ? nullptr : find_glyph(fonts, CP437_UNICODE[code]);
        if (code != 0 && !g) {
            std::fprintf(stderr, "mkfnt: no glyph for code 0x%02X (U+%04X)\n", code, CP437_UNICODE[code]);
            complete = false;
        }
        for (unsigned r = 0; r < height; ++r) out += char(g ? (*g)[r] : 0);
    }
    if (!complete) fail("font incomplete");
    FILE* o = std::fopen(argv[1], "wb");
    if (!o || std::fwrite(out.data(), 1, out.size(), o) != out.size() || std::fclose(o) != 0)
        fail(std::string("cannot write ") + argv[1]);
    return 0;
}
