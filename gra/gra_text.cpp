// Text in GRA's bitmap fonts, drawn pixel by pixel and transparent, and text through the
// BIOS teletype.
#include <cstring>

#include "gra/gra.h"
#include "gra/gra_internal.h"
#include "pc/hw/vga.h"

namespace {

struct FontShape {
    uint8_t* const* data;  // the loaded font; glyph g, row k at 2 + height * g + k
    int height;
    int columns;           // from bit 7 down
    int first_row;         // cell row of the first drawn row; row r shows glyph row max(r - 1, 0)
    int last_row;
};

const FontShape shape_8x16 = {&font8x16, 16, 8, 0, 16};
const FontShape shape_8x8 = {&font8x8, 8, 8, 1, 8};
const FontShape shape_6x12 = {&font6x12, 12, 6, 1, 12};

// The glyph bytes of character cc (negative values are code page 437 bytes above 127);
// null for a value outside the glyph table or before the fonts are loaded.
const uint8_t* glyph(const FontShape& font, int cc) {
    int g = cc < 0 ? cc + 256 : cc;
    if (g < 0 || g > 255 || !*font.data) return nullptr;
    return *font.data + 2 + font.height * g;
}

void draw_char(const FontShape& font, int x, int y, int cc, int c, int zahl) {
    const uint8_t* bytes = glyph(font, cc);
    if (!bytes) return;
    const int colour = gra::text_colour(c);
    int s = 0;  // slant offset
    // The glyph's columns from the row's top bit; bold (zahl & 1) sets each pixel's right
    // neighbour too.
    const uint16_t columns = static_cast<uint16_t>(0xFFFF << (16 - font.columns));
    for (int r = font.first_row; r <= font.last_row; ++r) {
        const uint16_t row = static_cast<uint16_t>((bytes[r > 0 ? r - 1 : 0] << 8) & columns);
        pc::putpixels(x + s, y + r, zahl & 1 ? static_cast<uint16_t>(row | row >> 1) : row, colour);
        if ((zahl & 2) && r % 4 == 1) --s;
    }
}

using CharFunction = void (*)(int x, int y, int cc, int c, int zahl);

void draw_text(CharFunction draw, int advance, int x, int y, const char* text, int c, int attrib) {
    for (int i = 0; text[i]; ++i) draw(x + advance * i, y, static_cast<signed char>(text[i]), c, attrib);
}

int length(const char* text) { return int(std::strlen(text)); }

}  // namespace

void GrCharxy(int x, int y, int cc, int c, int zahl) { draw_char(shape_8x16, x, y, cc, c, zahl); }

void GrChar8x8xy(int x, int y, int cc, int c, int zahl) { draw_char(shape_8x8, x, y, cc, c, zahl); }

void GrChar6x12xy(int x, int y, int cc, int c, int zahl) { draw_char(shape_6x12, x, y, cc, c, zahl); }

// Double size: each glyph pixel becomes a diagonal pair in a 2 x 2 block.
void GrCharBxy(int x, int y, int cc, int c) {
    const uint8_t* bytes = glyph(shape_8x16, cc);
    if (!bytes) return;
    const int colour = gra::text_colour(c);
    for (int r = 0; r <= 16; ++r) {
        const uint8_t row = bytes[r > 0 ? r - 1 : 0];
        for (int i = 0; i < 8; ++i) {
            if (!(row & (0x80 >> i))) continue;
            pc::putpixel(x + 2 * i, y + 2 * r, colour);
            pc::putpixel(x + 2 * i + 1, y + 2 * r + 1, colour);
        }
    }
}

void GrTextxy(int x, int y, const char* text, int c, int attrib) { draw_text(GrCharxy, 8, x, y, text, c, attrib); }

void GrText8x8xy(int x, int y, const char* text, int c, int attrib) {
    draw_text(GrChar8x8xy, 8, x, y, text, c, attrib);
}

void GrText6x12xy(int x, int y, const char* text, int c, int attrib) {
    draw_text(GrChar6x12xy, 6, x, y, text, c, attrib);
}

void GrTextBxy(int x, int y, const char* text, int c) {
    for (int i = 0; text[i]; ++i) GrCharBxy(x + 16 * i, y, static_cast<signed char>(text[i]), c);
}

void GrCenterTextxy(int x, int y, const char* text, int c, int attrib) {
    GrTextxy(x - 4 * length(text), y - 8, text, c, attrib);
}

void GrCenterText8x8xy(int x, int y, const char* text, int c, int attrib) {
    GrText8x8xy(x - 4 * length(text), y - 4, text, c, attrib);
}

void GrCenterText6x12xy(int x, int y, const char* text, int c, int attrib) {
    GrText6x12xy(x - 3 * length(text), y - 4, text, c, attrib);
}

void GrCenterTextBxy(int x, int y, const char* text, int c) { GrTextBxy(x - 8 * length(text), y - 8, text, c); }

void GrChar(int ch, int c) { pc::bios_teletype(ch, gra::text_colour(c)); }

void GrText(const char* text, int c) {
    for (int i = 0; text[i]; ++i) GrChar(static_cast<unsigned char>(text[i]), c);
}

void GrCursor(int x, int y) { pc::bios_set_cursor(0, y, x); }
