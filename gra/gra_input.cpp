// The one-line text input field for file names.
#include <cstring>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"

namespace {

// Edits one line of text in a small window and writes the result back into the caller's buffer.
// GrInputText saves the screen, fills the field and hands each key to Eingabe::Taste, which
// changes the characters and repaints the cells concerned. The cursor box lies over saved pixels,
// so it is taken off before a key acts, while pos still names its cell, and shown again
// afterwards. Enter or a mouse button accepts the text; Esc returns null and leaves the caller's
// text unchanged.
constexpr int FELD = 50;      // positions 0..48 editable, 49 the terminator
constexpr int LETZTE = 48;

struct Eingabe {
    char feld[FELD];
    int pos = 0;
    bool einfuegen = true;
    int x0 = 0, sy = 0;       // left edge of position 0, text row
    void* zelle = nullptr;    // the cell under the cursor box

    int sx(int p) const { return x0 + 8 * p; }

    void CursorZeigen() {
        // The box is 9 by 19 pixels, the size zelle is allocated for, and reaches one column into
        // the next cell.
        GrGetImage(sx(pos), sy - 2, sx(pos) + 8, sy + 16, zelle);
        GrRectangle(sx(pos), sy - 2, sx(pos) + 8, sy + 16, GrMarkFarbe());
    }
    void CursorLoeschen() { GrPutImage(sx(pos), sy - 2, zelle, 0); }

    void ZelleSchreiben(int p) {
        GrFlaeche(sx(p), sy - 2, sx(p) + 7, sy + 16, 4);
        const char c[2] = {feld[p], '\0'};
        GrTextxy(sx(p), sy, c, GrMarkFarbe(), 0);
    }

    // Moves the picture of the cells von..bis by one cell to the right (richtung 1) or
    // left (-1). Without a block for the picture the cells are drawn anew from the field,
    // which gives the same picture.
    void Schieben(int von, int bis, int richtung) {
        if (von > bis) return;
        const int x1 = sx(von), x2 = sx(bis) + 7;
        void* bild = pc::farmalloc(GrImageSize(x1, sy - 2, x2, sy + 16));
        if (bild) {
            GrGetImage(x1, sy - 2, x2, sy + 16, bild);
            GrPutImage(x1 + 8 * richtung, sy - 2, bild, 0);
            pc::farfree(bild);
        } else {
            // Draws from feld, so callers must shift the characters before they shift the picture.
            for (int p = von + richtung; p <= bis + richtung; ++p) ZelleSchreiben(p);
        }
    }

    void Piep() { pc::bell(); }

    void Zeichen(char c) {
        // pos may rest on 49, behind the last cell, but that byte is the terminator and must not
        // be overwritten.
        if (pos == FELD - 1) {
            Piep();
            return;
        }
        if (einfuegen && pos < LETZTE) {
            // The character in cell 48 drops out. At pos 45 the three bytes 45..47 go to 46..48,
            // and Schieben moves the same three cells.
            std::memmove(feld + pos + 1, feld + pos, LETZTE - pos);
            feld[pos] = c;
            Schieben(pos, LETZTE - 1, 1);
        } else {
            // In the last cell there is nothing to push along: insert mode beeps, then overwrites.
            if (einfuegen) Piep();
            feld[pos] = c;
        }
        ZelleSchreiben(pos);
        ++pos;
    }

    void Loeschen(int p) {
        std::memmove(feld + p, feld + p + 1, LETZTE - p);
        feld[LETZTE] = ' ';
        Schieben(p + 1, LETZTE, -1);
        ZelleSchreiben(LETZTE);
    }

    int Ende() const {
        // Starts at 47, so a full field puts the cursor on cell 48, not behind it.
        for (int p = LETZTE - 1; p >= 0; --p)
            if (feld[p] != ' ') return p + 1;
        return 0;
    }

    // Acts on one key; false when the key ends the input.
    bool Taste(int c, bool& abbruch) {
        if (c == 13) return false;
        if (c == 27) {
            abbruch = true;
            return false;
        }
        if (c == 0) {
            // An extended key takes two reads, 0 and then its code. The second is fetched even for
            // keys without a use here, or it would be taken as a character next time.
            switch (pc::getch()) {
            case 0x53:
                if (pos < FELD - 1) Loeschen(pos);
                break;
            case 0x52: einfuegen = !einfuegen; break;
            case 0x47: pos = 0; break;
            case 0x4F: pos = Ende(); break;
            case 0x4B:
                if (pos > 0) --pos; else Piep();
                break;
            case 0x4D:
                if (pos < FELD - 1) ++pos; else Piep();
                break;
            default: break;
            }
            return true;
        }
        if (c == 8) {
            if (pos > 0) Loeschen(--pos);
            return true;
        }
        if (c >= 28 && c <= 254) Zeichen(static_cast<char>(c));
        return true;
    }
};

}  // namespace

char* GrInputText(int x1, int y1, char* text, const char* titel) {
    const int x2 = x1 + 500, y2 = y1 + 30, m = y1 + 15;
    Haelften h;
    if (GrHaelftenSichern(x1, y1, x2, m, y2, h) != 0) return nullptr;
    Eingabe e;
    // With a title of 11 characters the box at position 49 ends at x1 + 98 + 392 + 8 = x1 + 498,
    // just inside the saved area; longer titles do not fit.
    e.x0 = x1 + 8 * static_cast<int>(std::strlen(titel)) + 10;
    e.sy = y1 + 8;
    e.zelle = pc::farmalloc(GrImageSize(0, 0, 8, 18));
    if (!e.zelle) {
        GrHaelftenZurueck(x1, y1, m, h);
        return nullptr;
    }

    GrMouseOff();
    GrClearArea(x1, y1, x2, y2);
    GrFlaeche(x1 + 5, y1 + 5, x1 + 495, y1 + 24, 4);
    GrRahmen(x1, y1, x2, y2);
    GrTextxy(x1 + 10, y1 + 8, titel, 0, 0);

    std::memset(e.feld, ' ', LETZTE + 1);
    e.feld[FELD - 1] = '\0';
    const size_t laenge = std::strlen(text);
    std::memcpy(e.feld, text, laenge < FELD - 1 ? laenge : FELD - 1);
    GrTextxy(e.x0, e.sy, e.feld, GrMarkFarbe(), 0);
    e.CursorZeigen();

    bool abbruch = false;
    for (;;) {
        if (GrMausKnoepfe() != 0) break;
        if (!pc::kbhit()) continue;
        const int c = pc::getch();
        e.CursorLoeschen();
        const bool weiter = e.Taste(c, abbruch);
        if (!weiter) break;
        e.CursorZeigen();
    }

    GrHaelftenZurueck(x1, y1, m, h);
    GrMouseOn();
    pc::farfree(e.zelle);
    if (abbruch) return nullptr;

    int ende = LETZTE;
    while (ende >= 0 && e.feld[ende] == ' ') --ende;
    e.feld[ende + 1] = '\0';
    // text needs room for 50 bytes, 49 characters and the terminator. In a blank field ende is -1
    // and the pattern for all files is returned.
    std::strcpy(text, ende < 0 ? "*.*" : e.feld);
    return text;
}
