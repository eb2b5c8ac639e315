// pfeilwerk, the editor of 16 x 16 mouse pointers: the pointer being edited, the screen's
// places and the editor's operations.
#pragma once
#include <cstdint>

// The pointer being edited: words 0-15 the shape mask, 16-31 the pointer mask; word r is
// pixel row r, bit 15 - c pixel column c.
extern uint16_t cursor[32];
extern int hsx, hsy;  // hot spot column and row; a file may bring values above 15
extern int farbe;     // colour of the latest grid mark drawn

// Places on the screen, whose largest x and y are X and Y (the VGA mode GrInit sets).
constexpr int X = 639, Y = 479;
constexpr int RASTER = 100;           // top left corner of the grid, both axes
constexpr int ZELLE = 10;             // side of a grid cell
constexpr int RASTER_ENDE = 258;      // a press counts on the grid up to here
constexpr int VORSCHAU_X = 102, VORSCHAU_Y = 52;  // pixel (0, 0) of the preview
constexpr int FORMMASKE = 0, ZEIGERMASKE = 16;    // first word of each mask in `cursor`

struct Feld {
    int x1, y1, x2, y2;
};
// The buttons, a right and a left column, and the test pad.
constexpr int RECHTS = X - 100, LINKS = X - 200;
constexpr Feld ZURUECK{RECHTS, 10, RECHTS + 80, 40}, INITCUR{RECHTS, 100, RECHTS + 80, 130},
    RESET{RECHTS, 140, RECHTS + 80, 170}, MALENEU{RECHTS, 180, RECHTS + 80, 210},
    SPEICHER{RECHTS, 220, RECHTS + 80, 250}, LADE{RECHTS, 260, RECHTS + 80, 290},
    HOTSPX{LINKS, 100, LINKS + 80, 130}, HOTSPY{LINKS, 140, LINKS + 80, 170},
    LOESCHE{LINKS, 180, LINKS + 80, 210}, MASKE{LINKS, 220, LINKS + 80, 250};
constexpr Feld TESTFELD{360, 310, X - 20, Y - 20};

// Button labels; the capitals are the shortcuts.
inline constexpr char T_ZURUECK[] = "Zur\x81" "ck";
inline constexpr char T_INITCUR[] = "InitCur";
inline constexpr char T_RESET[] = "Reset";
inline constexpr char T_MALENEU[] = "MaleNeu";
inline constexpr char T_SPEICHER[] = "Speicher";
inline constexpr char T_LADE[] = "Lade";
inline constexpr char T_HOTSPX[] = "hotspX";
inline constexpr char T_HOTSPY[] = "hotspY";
inline constexpr char T_LOESCHE[] = "l\x94sChe";
// Labels of the mask switch: it shows "Hintgrd" while the shape mask is edited.
inline constexpr char HINTERGRUND[] = "Hintgrd";
inline constexpr char VORDERGRUND[] = "Vdrgd";

bool bit(int wort, int c);                  // bit 15 - c of cursor[wort]
void bildschirm(const char* maskenlabel);   // the whole screen, pointer hidden around it
void formmarke(int c, int r);               // the shape mark of cell (c, r) from `cursor`
void zeigermarke(int c, int r);             // the pointer-mask mark of cell (c, r)
void malecursor();                          // all marks and the preview from `cursor`
void zeigehs();                             // the hot spot marks of (hsx, hsy)
void initcursor();                          // `cursor` with the hot spot as the live pointer
void lade();                                // a *.CUR file chosen by the user
void speichere();                           // the pointer into a *.CUR file named by the user
void editor();                              // the editor loop, until "Zurück"
