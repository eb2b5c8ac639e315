// The VGA card in its 640 x 480 16-colour mode, the VGA BIOS services GRA uses, and a
// drawing layer shaped like the graphics kernel the old programs linked.
//
// The framebuffer holds palette indices 0..15. Index i reaches the 256-entry DAC through
// the VGA default attribute mapping: 0-5 and 7 direct, 6 -> 20, 8..15 -> 56..63.
// All drawing is clipped to the screen and, when clipping is on, to the viewport;
// coordinates given to drawing calls are relative to the viewport's top left.
#pragma once
#include <cstdint>

#include "pc/io/frame.h"

namespace pc {

// Graphics mode. graph_open enters it (and opens the window on the SDL backend); returns 0,
// or a negative code when no display can be opened. graph_close goes back to the text screen.
int graph_open();
void graph_close();
bool graph_active();
int getmaxx();                 // 639
int getmaxy();                 // 479
const char* getdrivername();   // "EGAVGA"

void setcolor(int c);
int getcolor();
void putpixel(int x, int y, int c);
// The pixels of a row whose bits are set, from x on: bit 15 of `bits` at x, bit 14 at x + 1,
// ...; as many putpixel calls, in one step (a glyph's row).
void putpixels(int x, int y, uint16_t bits, int c);
int getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);                // current colour
void rectangle(int left, int top, int right, int bottom); // current colour
void circle(int x, int y, int radius);                    // current colour, aspect-corrected (1:1 on VGA)
// Outline in the current colour, inside filled with the fill style. Angles in degrees,
// counter-clockwise from 3 o'clock; any integers (taken modulo 360).
void pieslice(int x, int y, int start_angle, int end_angle, int radius);

enum FillPattern { EMPTY_FILL = 0, SOLID_FILL = 1 };
void setfillstyle(int pattern, int color);
void floodfill(int x, int y, int border);  // fills with the fill style up to `border`

void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();  // viewport to colour 0, current position to its origin

// Images: a 4-byte header (width - 1, height - 1 as little-endian 16-bit) and the pixels.
// imagesize gives the byte count the old planar format needed, 4 + 4 * ((w + 7) / 8) * h,
// or 0xFFFF when that exceeds 64 KB - 1 (the old kernel's answer).
enum PutOp { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// VGA BIOS, INT 10h: one DAC register (6-bit components), teletype, text cursor.
void dac_set(int reg, int r, int g, int b);
void dac_get(int reg, uint8_t rgb[3]);
int attribute_to_dac(int index);
// The character set the teletype draws with: 256 glyphs of 16 rows, bit 7 the leftmost
// pixel (as INT 10h function 11h loads a user font). This machine has no character ROM:
// until a set is loaded, the teletype only moves the text cursor.
void bios_load_character_set(const uint8_t* glyphs);
// In the graphics mode draws the character's 8 x 16 cell at the text cursor (colour
// `color` on 0, as the BIOS does) and advances the cursor; BEL, BS, CR and LF only move it.
void bios_teletype(int ch, int color);
void bios_set_cursor(int page, int row, int column);

// Host side.
const uint8_t* framebuffer();     // SCREEN_W * SCREEN_H palette indices
uint64_t video_generation();      // changes whenever a pixel or a visible DAC entry changes
void render_rgb(uint32_t* out);   // the framebuffer through the DAC as 0x00RRGGBB, no pointer
void video_reset();               // tests: black screen, default DAC, full viewport

}  // namespace pc
