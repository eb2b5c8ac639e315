// mkfnt: turns a Linux console font (PSF1 or PSF2, gzip-compressed) into one of GRA's
// font files: a header text, the byte 0x1A, two lead bytes (width, height) and 256 glyphs
// in code page 437 order, one byte per pixel row, bit 7 the leftmost pixel.
//
//   mkfnt OUTPUT.FNT HEIGHT SOURCE.psf.gz [SOURCE.psf.gz | half:SOURCE.psf.gz ...]
//
// Each code page 437 character gets the glyph that the Unicode table of the first source
// holding its code point with a glyph of its own gives it; the first source is the font
// proper, the others fill its gaps. A source marked half: has twice the height and is halved (row pairs ORed),
// for symbols no font of the small size has. Only when no source has the code point is a
// look-alike from the fallback list below taken.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Code page 437 byte -> Unicode code point; 0x00-0x1F and 0x7F are the screen symbols
// the text screen shows for them.
const uint16_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
    for (uint16_t other : cp437) {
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
    if (argc < 4) fail("usage: mkfnt OUTPUT.FNT HEIGHT SOURCE.psf.gz [half:]SOURCE.psf.gz...");
    unsigned height = unsigned(std::atoi(argv[2]));
    std::vector<Font> fonts;
    for (int i = 3; i < argc; ++i) {
        std::string path = argv[i];
        bool half = path.rfind("half:", 0) == 0;
        if (half) path = path.substr(5);
        fonts.push_back(parse_psf(read_gzip(path.c_str()), half));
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
        const std::vector<uint8_t>* g = code == 0 ? nullptr : find_glyph(fonts, cp437[code]);
        if (code != 0 && !g) {
            std::fprintf(stderr, "mkfnt: no glyph for code 0x%02X (U+%04X)\n", code, cp437[code]);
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
