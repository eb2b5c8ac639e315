// The file name prompt, the directory browser and the list chooser.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gra/gra.h"
#include "gra/gra_dialog.h"
#include "pc/dos/dos.h"
#include "pc/dos/heap.h"

namespace {

// The number field of the list dialogs, where the slider prints its own value.
void NummerFeld(int x, int y, int nummer) {
    char text[12];
    std::snprintf(text, sizeof text, "%d", nummer);
    GrFlaeche(x - 15, y - 9, x + 15, y + 10, 4);
    GrCenterTextxy(x, y, text, 0, 0);
}

// The arrow control at (x, y), or the page keys '*' and '/': +1 pages back to earlier
// entries, -1 on to later ones, 0 for nothing; a page key is used up.
int Blaettern(int x, int y) {
    int schritt = GrRegler(x, y, " ", 0);
    if (TastaturZeichen == '*') {
        schritt = 1;
        TastaturZeichen = -1;
    } else if (TastaturZeichen == '/') {
        schritt = -1;
        TastaturZeichen = -1;
    }
    return schritt;
}

// While the pointer holds the slider whose track starts at (x, y), follows it: `pos` is
// the slider's value, `nummer` the first entry it stands for, shown by `zeigen` as it
// moves. false when the pointer is not on the slider.
template <typename Zeigen>
bool Ziehen(int x, int y, int anzahl, int& pos, int& nummer, Zeigen zeigen) {
    if (!GrIstImBereich(x, y, x + 30, y + 150)) return false;
    do {
        pos = GrPoti(x, y, anzahl, pos, " ", 0);
        nummer = anzahl - pos;
        GrMouseOff();
        zeigen();
        GrMouseOn();
    } while (GrIstImBereich(x, y, x + 30, y + 150));
    return true;
}

int Begrenzt(int wert, int unten, int oben) {
    if (wert > oben) wert = oben;
    if (wert < unten) wert = unten;
    return wert;
}

// Opens as a readable file (a directory does not, even where the host would open it).
bool IstDatei(const char* name) {
    FILE* f = pc::dos_fopen(name, "rb");
    if (!f) return false;
    std::fgetc(f);
    const bool datei = !std::ferror(f);
    std::fclose(f);
    return datei;
}

// ---- the directory list of GrDir ----

constexpr int MAX_EINTRAEGE = 400;
constexpr int EINTRAG = 15;  // "[" + 12 + "]" + terminator
constexpr int MIN_EINTRAEGE = 18;
constexpr int DIR_ZEILEN = 16;

struct DirListe {
    char* eintrag[MAX_EINTRAEGE] = {};
    int anzahl = 0;
};

// false when the far heap has no block for the entry.
bool Hinzu(DirListe& l, const char* text) {
    char* e = static_cast<char*>(pc::farmalloc(EINTRAG));
    if (!e) return false;
    std::snprintf(e, EINTRAG, "%s", text);
    l.eintrag[l.anzahl++] = e;
    return true;
}

void Freigeben(DirListe& l) {
    for (int i = 0; i < l.anzahl; ++i) pc::farfree(l.eintrag[i]);
    l.anzahl = 0;
}

// Files matching the pattern, then the subdirectories as [NAME], the drives and fillers.
// A directory with more names than the list holds keeps its folders ([..] first) and the
// drives, so the user can always get out, and cuts the files; a last entry says how many
// names were left out. false when the far heap runs out.
bool Aufbauen(DirListe& l, const char* muster) {
    const int laufwerke = pc::setdisk(pc::getdisk());
    std::vector<std::string> dateien, ordner;
    pc::ffblk ff;
    for (int r = pc::findfirst(muster, &ff, 0); r == 0; r = pc::findnext(&ff))
        if (!(ff.ff_attrib & pc::FA_DIREC)) dateien.emplace_back(ff.ff_name);
    for (int r = pc::findfirst("*.*", &ff, pc::FA_DIREC); r == 0; r = pc::findnext(&ff))
        if ((ff.ff_attrib & pc::FA_DIREC) && std::strcmp(ff.ff_name, ".") != 0)
            ordner.push_back("[" + std::string(ff.ff_name) + "]");

    const size_t namen = dateien.size() + ordner.size();
    size_t platz = static_cast<size_t>(MAX_EINTRAEGE - laufwerke);
    if (namen > platz) --platz;  // for the entry that counts the rest
    const size_t ordner_gelistet = std::min(ordner.size(), platz);
    const size_t dateien_gelistet = std::min(dateien.size(), platz - ordner_gelistet);

    bool ok = true;
    for (size_t i = 0; ok && i < dateien_gelistet; ++i) ok = Hinzu(l, dateien[i].c_str());
    for (size_t i = 0; ok && i < ordner_gelistet; ++i) ok = Hinzu(l, ordner[i].c_str());
    for (int d = 0; ok && d < laufwerke; ++d) {
        const char text[4] = {static_cast<char>('A' + d), ':', '\\', '\0'};
        ok = Hinzu(l, text);
    }
    if (ok && namen > ordner_gelistet + dateien_gelistet) {
        char text[EINTRAG];
        std::snprintf(text, sizeof text, "<%zu more>", namen - ordner_gelistet - dateien_gelistet);
        ok = Hinzu(l, text);
    }
    while (ok && l.anzahl < MIN_EINTRAEGE) ok = Hinzu(l, " ");
    return ok;
}

// The part of the pattern that names files, without drive and directory.
const char* DateiMuster(const char* was) {
    const char* p = std::strrchr(was, '\\');
    if (p) return p + 1;
    return was[0] && was[1] == ':' ? was + 2 : was;
}

struct Dir {
    int x1, y1;
    DirListe liste;
    int nummer = 0, wert = 1, pos = 0;

    void Zeilen() const {
        for (int r = 0; r < DIR_ZEILEN && nummer + r < liste.anzahl; ++r)
            GrTextxy(x1 + 15, y1 + 20 + 16 * r, liste.eintrag[nummer + r], 0, 0);
    }
    void Rahmen(int c) const { GrRectangle(x1 + 10, y1 + 20 + 16 * wert, x1 + 110, y1 + 35 + 16 * wert, c); }
    void ListeNeu() const {
        GrFlaeche(x1 + 5, y1 + 5, x1 + 120, y1 + 294, 4);
        Zeilen();
        Rahmen(GrMarkFarbe());
    }
    void Regler() { pos = GrPoti(x1 + 130, y1 + 110, liste.anzahl, pos, " ", 1); }
    void Nummer() const { NummerFeld(x1 + 145, y1 + 280, nummer); }
    void Klemmen() { nummer = Begrenzt(nummer, 0, liste.anzahl - DIR_ZEILEN); }
};

// ---- the list chooser ----

constexpr int LISTE_ZEILEN = 14;
constexpr int ZEILE = 26;  // 25 characters and the terminator

struct Liste {
    int x1, y1;
    const char* text;
    int anzahl = 1;
    char zeile[LISTE_ZEILEN][ZEILE] = {};
    int nummer = 0, wahl = 1, pos = 0;

    // Copies the entries from `nummer` on into the rows; rows past the end stay blank.
    void Holen() {
        for (auto& z : zeile) std::strcpy(z, "  ");
        const char* p = text;
        for (int i = 0; i < nummer && p; ++i) {
            p = std::strchr(p, '\n');
            if (p) ++p;
        }
        for (int r = 0; r < LISTE_ZEILEN && nummer + r < anzahl && p; ++r) {
            const char* ende = std::strchr(p, '\n');
            const size_t laenge = ende ? static_cast<size_t>(ende - p) : std::strlen(p);
            const size_t kopie = laenge < ZEILE - 1 ? laenge : ZEILE - 1;
            std::memcpy(zeile[r], p, kopie);
            zeile[r][kopie] = '\0';
            p = ende ? ende + 1 : nullptr;
        }
    }
    void Zeilen() const {
        for (int r = 0; r < LISTE_ZEILEN; ++r) GrTextxy(x1 + 10, y1 + 16 + 16 * r, zeile[r], 0, 0);
    }
    void Rahmen(int r, int c) const { GrRectangle(x1 + 6, y1 + 16 + 16 * r, x1 + 200, y1 + 31 + 16 * r, c); }
    void ListeNeu() const {
        GrFlaeche(x1 + 5, y1 + 10, x1 + 200, y1 + 245, 4);
        Zeilen();
    }
    void Regler() { pos = GrPoti(x1 + 210, y1 + 70, anzahl, pos, " ", 1); }
    void Nummer() const { NummerFeld(x1 + 225, y1 + 240, nummer); }
    void Klemmen() { nummer = Begrenzt(nummer, 0, anzahl - LISTE_ZEILEN); }
    void Waehlen(int neu) {
        neu = Begrenzt(neu, 0, LISTE_ZEILEN - 1);
        GrMouseOff();
        if (wahl >= 0) Rahmen(wahl, 4);
        wahl = neu;
        Rahmen(wahl, GrMarkFarbe());
        GrMouseOn();
    }
};

}  // namespace

char* GrDir(int x1, int y1, const char* was, char* wohin) {
    wohin[0] = '\0';
    const int y2 = y1 + 300, m = (y1 + y2) / 2;
    Haelften h;
    if (GrHaelftenSichern(x1, y1, x1 + 200, m, y2, h) != 0) return nullptr;
    GrMouseOff();
    GrClearArea(x1, y1, x1 + 200, y2);
    GrFlaeche(x1 + 5, y1 + 5, x1 + 195, y1 + 294, 4);
    GrRahmen(x1, y1, x1 + 200, y2);

    Dir d{x1, y1, {}};
    bool ok = Aufbauen(d.liste, was);
    if (ok) {
        d.pos = d.liste.anzahl;
        d.Zeilen();
        GrSchalter(x1 + 130, y1 + 10, x1 + 190, y1 + 40, "Accept", 1);
        GrSchalter(x1 + 130, y1 + 60, x1 + 190, y1 + 90, "Cancel", 1);
        GrRegler(x1 + 160, y1 + 110, " ", 1);
        d.Regler();
        d.Nummer();
        d.Rahmen(GrMarkFarbe());
    }
    GrMouseOn();
    TastaturZeichen = -1;

    while (ok) {
        if (GrIstImBereich(x1 + 130, y1 + 10, x1 + 190, y1 + 40)) TastaturZeichen = 'A';
        if (GrIstImBereich(x1 + 130, y1 + 60, x1 + 190, y1 + 90)) TastaturZeichen = 'C';
        GrGetch();
        if (TastaturZeichen == 13 || TastaturZeichen == 'a') TastaturZeichen = 'A';
        if (TastaturZeichen == 27 || TastaturZeichen == 'c') TastaturZeichen = 'C';

        if (Ziehen(x1 + 130, y1 + 110, d.liste.anzahl, d.pos, d.nummer, [&] { d.Nummer(); })) {
            d.Klemmen();
            GrMouseOff();
            d.ListeNeu();
            d.Nummer();  // the clamped first entry, as the rows show it
            GrMouseOn();
        }

        int neu = d.wert;
        if (GrIstImBereich(x1 + 10, y1 + 20, x1 + 110, y1 + 275)) neu = (MOUSE_Y - y1 - 20) / 16;
        if (TastaturZeichen == '-') {
            neu = d.wert + 1;
            TastaturZeichen = -1;
        } else if (TastaturZeichen == '+') {
            neu = d.wert - 1;
            TastaturZeichen = -1;
        }
        neu = Begrenzt(neu, 0, DIR_ZEILEN - 1);
        if (neu != d.wert) {
            GrMouseOff();
            d.Rahmen(4);
            d.wert = neu;
            d.Rahmen(GrMarkFarbe());
            GrMouseOn();
        }

        const int schritt = Blaettern(x1 + 160, y1 + 110);
        if (schritt != 0) {
            d.nummer -= 15 * schritt;
            d.Klemmen();
            d.pos = d.liste.anzahl - d.nummer;
            GrMouseOff();
            d.Regler();
            d.Nummer();
            d.ListeNeu();
            GrMouseOn();
        }

        if (GrSchalt(x1 + 130, y1 + 60, x1 + 190, y1 + 90, "Cancel")) break;
        if (!GrSchalt(x1 + 130, y1 + 10, x1 + 190, y1 + 40, "Accept")) continue;
        const char* gewaehlt = d.liste.eintrag[d.nummer + d.wert];
        if (IstDatei(gewaehlt)) {
            std::strcpy(wohin, gewaehlt);
            break;
        }
        // A directory, a drive or a filler: change into it (if that fails, the same
        // directory is listed again) and list anew.
        GrMouseOff();
        if (gewaehlt[0] && gewaehlt[1] == ':') {
            pc::setdisk(std::toupper(static_cast<unsigned char>(gewaehlt[0])) - 'A');
        } else {
            char verzeichnis[EINTRAG];
            int n = 0;
            for (const char* p = gewaehlt[0] ? gewaehlt + 1 : gewaehlt; *p; ++p)
                if (*p != ']') verzeichnis[n++] = *p;
            verzeichnis[n] = '\0';
            pc::dos_chdir(verzeichnis);
        }
        Freigeben(d.liste);
        ok = Aufbauen(d.liste, DateiMuster(was));
        if (ok) {
            d.nummer = d.wert = 0;
            d.pos = d.liste.anzahl;
            d.ListeNeu();
            d.Regler();
            d.Nummer();
        }
        GrMouseOn();
        TastaturZeichen = -1;
    }

    GrMouseOff();
    GrHaelftenZurueck(x1, y1, m, h);
    GrMouseOn();
    Freigeben(d.liste);
    TastaturZeichen = -1;
    return ok ? wohin : nullptr;
}

char* GrWaehleDatei(int x1, int y1, char* dat) {
    size_t n = std::strlen(dat);
    while (n > 0 && dat[n - 1] == ' ') dat[--n] = '\0';
    // Esc in the name prompt (or no memory for it) ends the selection like "Cancel".
    if (!GrInputText(x1, y1, dat, "Dateiname: ")) {
        dat[0] = '\0';
        return dat;
    }
    char arbeit[80];
    std::snprintf(arbeit, sizeof arbeit, "%s", dat);
    for (char* p = arbeit; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (IstDatei(arbeit)) {
        std::strcpy(dat, arbeit);
        return dat;
    }
    if (arbeit[0] && arbeit[1] == ':') pc::setdisk(arbeit[0] - 'A');
    // Once in the pattern's directory, the browser searches it by the file part alone:
    // the whole text would name a directory below it when it was relative. A pattern in
    // a root ("\\*.QVL", "C:\\*.QVL") changes to that root, so that the files it lists
    // are the ones that open.
    const char* muster = arbeit;
    char* schraeg = std::strrchr(arbeit, '\\');
    if (schraeg) {
        const bool wurzel = schraeg == arbeit || (schraeg == arbeit + 2 && arbeit[1] == ':');
        char* ende = wurzel ? schraeg + 1 : schraeg;
        const char rest = *ende;
        *ende = '\0';
        if (pc::dos_chdir(arbeit) == 0) muster = schraeg + 1;
        *ende = rest;
    }
    char wohin[80];
    const char* ergebnis = GrDir(x1, y1, muster, wohin);
    std::strcpy(dat, ergebnis ? ergebnis : "");
    return dat;
}

int GrListe(int x1, int y1, char* liste) {
    const int x2 = x1 + 280, y2 = y1 + 256;
    Stueck stueck[4];
    GrFensterStuecke(x1, y1, x2, y2, stueck);
    FensterPuffer puffer;
    if (GrPufferSichern(stueck, puffer) != 0) return -1;

    Liste l{x1, y1, liste};
    for (const char* p = liste; *p; ++p)
        if (*p == '\n') ++l.anzahl;
    l.Holen();
    l.pos = l.anzahl;

    GrMouseOff();
    GrClearArea(x1, y1, x2, y2);
    GrFlaeche(x1 + 5, y1 + 5, x1 + 275, y1 + 250, 4);
    GrRahmen(x1, y1, x2, y2);
    GrSchalter(x1 + 210, y1 + 10, x1 + 270, y1 + 40, "Accept", 1);
    GrSchalter(x1 + 210, y1 + 40, x1 + 270, y1 + 70, "Cancel", 1);
    GrRegler(x1 + 240, y1 + 70, " ", 1);
    l.Regler();
    l.Nummer();
    l.Zeilen();
    GrMouseOn();
    TastaturZeichen = -1;

    bool annehmen = false, abbrechen = false;
    for (;;) {
        if (TastaturZeichen == 13 || TastaturZeichen == 'a' || TastaturZeichen == 'A') {
            annehmen = true;
            TastaturZeichen = 'A';
        }
        if (TastaturZeichen == 27 || TastaturZeichen == 'c' || TastaturZeichen == 'C') {
            abbrechen = true;
            TastaturZeichen = 'C';
        }
        if (TastaturZeichen == '!') {
            GrTextFenster(50, 50, GrNotiz);
            TastaturZeichen = -1;
        }

        if (GrIstImBereich(x1 + 5, y1 + 16, x1 + 200, y1 + 239)) l.Waehlen((MOUSE_Y - y1 - 16) / 16);
        if (TastaturZeichen == '-') {
            l.Waehlen(l.wahl + 1);
            TastaturZeichen = -1;
        } else if (TastaturZeichen == '+') {
            l.Waehlen(l.wahl - 1);
            TastaturZeichen = -1;
        }

        const int schritt = Blaettern(x1 + 240, y1 + 70);
        if (schritt != 0) {
            l.nummer -= 13 * schritt;
            l.Klemmen();
            l.Holen();
            l.pos = l.anzahl - l.nummer;
            GrMouseOff();
            l.ListeNeu();
            l.Regler();
            l.Nummer();
            l.Rahmen(0, 4);
            GrMouseOn();
            l.wahl = -1;
        }

        if (Ziehen(x1 + 210, y1 + 70, l.anzahl, l.pos, l.nummer, [&] { l.Nummer(); })) {
            l.nummer = l.anzahl - l.pos;
            l.Klemmen();
            l.Holen();
            GrMouseOff();
            l.ListeNeu();
            l.pos = l.anzahl - l.nummer;
            // The slider writes its own value where the number field is: the field last.
            l.Regler();
            l.Nummer();
            GrMouseOn();
            l.wahl = -1;
        }

        if (GrIstImBereich(x1 + 210, y1 + 10, x1 + 270, y1 + 40)) annehmen = true;
        if (GrIstImBereich(x1 + 210, y1 + 40, x1 + 270, y1 + 70)) abbrechen = true;
        if (GrSchalt(x1 + 210, y1 + 10, x1 + 270, y1 + 40, "Accept")) {
            annehmen = true;
            break;
        }
        if (GrSchalt(x1 + 210, y1 + 40, x1 + 270, y1 + 70, "Cancel")) {
            abbrechen = true;
            break;
        }
    }

    int index = -1;
    if (annehmen && l.wahl != -1) index = l.nummer + l.wahl;
    if (abbrechen) index = -1;
    GrMouseOff();
    GrPufferZurueck(stueck, puffer);
    GrMouseOn();
    TastaturZeichen = -1;
    return index + 1;
}
