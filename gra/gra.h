// GRA: the graphics and user-interface library of the suite (16 colours, 640 x 480).
// The one public header of the library.
//
// A program that uses GRA defines the key register TastaturZeichen (below) and calls
// GrInit first; GrInit boots the software PC unless the program has done so with
// pc::boot, and ends the program with status 250 when a font file is missing. The font
// files NORM8X16.FNT, NORM6X12.FNT and NORM8X8.FNT are looked for in the current
// directory, then beside the program.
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

// Printer settings: the laser resolution code, and the needle printer (built in: an ESC/P
// 24-needle printer at 180 dpi, 2 x 2 dots a pixel) that a printer description replaces.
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
// GrLoadMouseCursor with its outcome: 1 read, 0 the file cannot be opened, -1 it holds no
// pointer (no 1Ah marker or fewer than 34 numbers after it); the shape changes only on 1.
int GrLiesMouseCursor(CursorShape shape, const char* name);
void GrGetch();

// The analog clock: shown until a key is pressed; the key, or -1 without memory.
int uhr(int midx, int midy);

// ---- widgets and dialogs: frames, buttons, sliders, windows, input, colours, files, help ----

// Hit test and shared poll: reads keys (GrGetch) and the mouse, runs the idle check of the
// screen saver; 1 when the left button alone is held inside the rectangle (borders included).
int GrIstImBereich(int x1, int y1, int x2, int y2);
void GrRahmen(int x1, int y1, int x2, int y2);                  // bevelled frame
void GrSchalter(int x1, int y1, int x2, int y2, const char* label, int flag);  // 1: draw, 0: press
int GrSchalt(int x1, int y1, int x2, int y2, const char* label);  // 1 when used by key or click
// After GrSchalt answered in a pass over several buttons: 1 when the key it answered to was
// not in TastaturZeichen when the pass began (`vorher`). Every button reads the keyboard, so
// such a key came in while a later button was polled, after the earlier ones had been; the
// caller lets it pass and offers it to the buttons again from the first. 0 for a click.
int GrNeueTaste(int vorher);
int GrPoti(int x1, int y1, int maxval, int val, const char* label, int flag);  // slider: the value
int GrRegler(int x1, int y1, const char* label, int flag);      // up/down: +1, -1 or 0
void GrMarke(int x, int y, int flag);                           // arrow mark: 1 draw, 0 erase
void GrCoreLeft();                                              // free far heap panel

// Framed windows over a saved background; close in the reverse order of opening.
int GrRahmenFensterAuf(int x1, int y1, int x2, int y2, FensterPuffer& puffer);  // 0, or -1
int GrRahmenFensterZu(int x1, int y1, int x2, int y2, FensterPuffer& puffer);   // 0
int GrTextFenster(int x1, int y1, const char* text);  // message box with "Okay"; 0
// 1 for the first button, 0 for the second, -1 when the box cannot be opened.
int GrEntscheidung(int x1, int y1, const char* text, const char* erster, const char* zweiter);
void GrMemoryKrise();

// One-line input of up to 49 characters into `text` (room for 50); null on Esc or no memory.
char* GrInputText(int x1, int y1, char* text, const char* titel);

// Colour editor for colours 0 and 1: 0 when closed, 255 when the screen cannot be saved.
int GrFarben(int x, int y);

// File name prompt and browser: `dat` (80 characters) holds the proposal and gets the result.
char* GrWaehleDatei(int x1, int y1, char* dat);
// Directory browser: `wohin` (13 characters) gets the bare file name or ""; null without memory.
char* GrDir(int x1, int y1, const char* was, char* wohin);
// List chooser over line-feed separated entries: 1-based entry, 0 for none, -1 without memory.
int GrListe(int x1, int y1, char* liste);

// Help viewer: topic `thema` (marker line ":thema") of the help file.
void GrHilfe(const char* datei, int thema);

// Font reloading: the three fonts from prefix + "8X16.FNT", "6X12.FNT", "8X8.FNT";
// -1 when a file was missing, else 0.
int GrLoadFont(const char* prefix);
int GrReLoadFont();

// ---- printing: printer descriptions and screen hardcopy ----

// Reads a printer description (*.PRT) into the needle printer settings: 0 when it was read,
// 1 when it cannot be opened, 2 when it is not a complete description (no marker line, a
// value line without a colon, fewer than nine value lines, a byte list of more than nine
// bytes) or its values cannot print (needles not 8, 16 or 24, needles a pixel not 1 to 4, a
// negative value, a band of the screen's width past 65,535 columns). Only a 0 changes
// settings, and then all of them.
int ladedrucker(const char* dn);

// Hardcopy of the rows y1 .. y2 - 1 of the rectangle, colour 0 white and every other black,
// to the printer device; 0 when the job ran to its end, 1 when the user cancelled it (Esc),
// DRUCKER_FEHLER when it ran to its end but did not reach where the printer puts it (a file
// or folder that cannot be written, a command that fails, stops reading or does not end);
// the software PC has then said why on standard error.
constexpr int DRUCKER_FEHLER = 2;
void setzelaserdpi(int a);  // laserdpi: 0 75 dpi, 1 100 dpi, 2 150 dpi, 3 300 dpi
int laserdrucke(int x1, int y1, int x2, int y2);  // PCL raster rows, no page eject
void laserseiteraus();                            // form feed
int nadeldruck(int x1, int y1, int x2, int y2);   // ESC/P bit-image bands
int nlqdrucke24(int x1, int y1, int x2, int y2);  // the same
int wievielnadeln();                              // screen rows per band: DrNiB / DrNpPV
// The rectangle as a black-and-white PCX file `dn`, whole or not at all; silent on failure.
void machepcxdatei(const char* dn, int x1, int y1, int x2, int y2);

// ---- screen saver ----

// The idle check of every GrIstImBereich, after the poll has read keys and the mouse into
// the idle clock: after more than BildSchirmSchonZeit idle seconds it runs the saver until
// the user comes back. 1 when the saver ran (the poll then reports no hit), else 0.
int GrLeerlauf();

struct Complex {
    double Re, Im;
};
void mul(Complex x, Complex y, Complex* z);  // *z = x * y
void add(Complex x, Complex y, Complex* z);  // *z = x + y

// The effects; they end when a key is waiting or the pointer has moved.
int mandelbrot();      // 0 when the picture is complete, 2 when interrupted
int drehe();           // 2
int linienschoner();   // 2
int schiebeschoner();  // 2

int GrStoreAll(FensterPuffer& puffer);    // whole screen; 0 (TastaturZeichen := -1)
int GrRestoreAll(FensterPuffer& puffer);  // puts it back and releases it; 0
void LCDDisplay();                        // black on white colours

// Idle-time dialog (always at (80, 80)): BildSchirmSchonZeit 10..360 in steps of 10.
void BildSchirmSchoner(int x1, int y1);
