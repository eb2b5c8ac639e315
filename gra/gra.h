// GRA: the graphics and user-interface library of the suite (16 colours, 640 x 480).
// The one public header of the library.
#pragma once
#include <cstdint>

// ---- core: set-up, palette, primitives, images, fonts and text, mouse and keyboard, clock ----

// The key register: defined by every program that links GRA (initial value -1 = no key).
extern int TastaturZeichen;

// Colours 0 (background) and 1 (foreground) as red, green, blue DAC intensities 0..63.
extern int GR_ROT, GR_GELB, GR_BLAU;
extern int GR_ROTV, GR_GELBV, GR_BLAUV;
extern uint8_t vordergrundfarbe[3];  // DAC register 0 as found before the graphics mode
extern uint8_t hintergrundfarbe[3];  // DAC register 1 as found before the graphics mode
extern uint16_t gx, gy;              // largest x and y of the screen
extern int curdisk;                  // drive current at start, 0 = A:
extern char curdir[80];              // directory current at start
extern long neuzeit, altzeit;        // idle clock, seconds since 1970
extern uint8_t* font8x16;
extern uint8_t* font6x12;
extern uint8_t* font8x8;
extern int CharSize;                 // cell height and glyph stride of the 8 x 16 font
extern char errormsg[20];
extern int Hercules;                 // monochrome text rule
extern int Herkules;                 // monochrome frame and saver rule
extern char GrNotiz[120];            // the maker's notice
extern char cprt[20];                // the maker's name
extern int BildSchirmSchonZeit;      // idle seconds before the screen saver starts
extern int pressed;                  // auto-repeat state of the up/down control
extern uint16_t MOUSE_X, MOUSE_Y, altmausx, altmausy;

// Printer settings.
extern int laserdpi;
extern int16_t DrNpPH, DrNpPV, DrNiB, DrRLiP, DrDpP;
extern char DrInitDruck[10], DrKleinAbstand[10], DrZeilenAbstand[10], DrGraphDruck[10];

// A saved screen rectangle as four quarter images (heap blocks), put back and released
// by the matching restore.
struct FensterPuffer {
    void* teil[4];
};

// Mouse pointer: words 0-15 shape mask, 16-31 pointer mask, 32/33 hot spot x/y.
using CursorShape = uint16_t[34];

// Set-up and end.
void GrInit();
void GrClose();
void GrInitColors();
void IstHercKarte();
int IstHercules();

// Palette (DAC registers, 6-bit intensities).
void GrPalette(int r, int g, int b, int n);
void GrSetPalette(int r, int g, int b, int n);
void GrGetPalette(int n, uint8_t out[3]);

// Drawing primitives; the colour comes last.
void GrPlot(unsigned x, unsigned y, int c);
void GrHLine(int x1, int x2, int y, int c);
void GrLine(int x1, int y1, int x2, int y2, int c);
void GrFettLine(int x1, int y1, int x2, int y2, int c);
void GrRectangle(int x1, int y1, int x2, int y2, int c);
void GrCircle(int x, int y, int r, int c);
int GrGet(int x, int y);
void GrClear(int color);
void GrClearArea(int x1, int y1, int x2, int y2);

// Images of screen rectangles.
unsigned GrImageSize(int x1, int y1, int x2, int y2);
void GrGetImage(int x1, int y1, int x2, int y2, void* buffer);
void GrPutImage(int x, int y, const void* buffer, int attrib);

// Text in GRA's bitmap fonts. zahl / attrib: bit 0 bold, bit 1 slanted.
void GrCharxy(int x, int y, int cc, int c, int zahl);
void GrChar8x8xy(int x, int y, int cc, int c, int zahl);
void GrChar6x12xy(int x, int y, int cc, int c, int zahl);
void GrCharBxy(int x, int y, int cc, int c);
void GrTextxy(int x, int y, const char* text, int c, int attrib);
void GrText8x8xy(int x, int y, const char* text, int c, int attrib);
void GrText6x12xy(int x, int y, const char* text, int c, int attrib);
void GrTextBxy(int x, int y, const char* text, int c);
void GrCenterTextxy(int x, int y, const char* text, int c, int attrib);
void GrCenterText8x8xy(int x, int y, const char* text, int c, int attrib);
void GrCenterText6x12xy(int x, int y, const char* text, int c, int attrib);
void GrCenterTextBxy(int x, int y, const char* text, int c);

// Text through the BIOS teletype and its text cursor.
void GrChar(int ch, int c);
void GrText(const char* text, int c);
void GrCursor(int x, int y);

// Mouse and keyboard.
void GrInitMouse();
void GrMouseOff();
void GrMouseOn();
void GrReInitMouse();
void GrMouseCursor(const CursorShape shape);  // null does nothing
void GrLoadMouseCursor(CursorShape shape, const char* name);
void GrGetch();

// The analog clock: shown until a key is pressed; the key, or -1 without memory.
int uhr(int midx, int midy);

// ---- widgets and dialogs: frames, buttons, sliders, windows, input, colours, files, help ----

// ---- screen saver ----
