// pfeilwerk as a user meets it: the real program under a script and the virtual clock; what
// counts is what the screen shows, where the live pointer stands and what the files hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

constexpr int X = 639, Y = 479;

// Palette indices as they look: the colour bars at the bottom show each one (colour 2 is white).
uint32_t farbe(const Image& b, int index) { return b.at(20 * index + 30, Y - 50); }

// A click on grid cell (c, r) and the time the editor needs to see its release.
std::string zelle(int c, int r) {
    return "click " + std::to_string(105 + 10 * c) + " " + std::to_string(105 + 10 * r) + "\nwait 20\n";
}

std::string tasten(const char* taste, int mal) {
    std::string s;
    for (int i = 0; i < mal; i++) s += std::string("key ") + taste + "\n";
    return s;
}

// "Lade" with a typed name in place of the proposal "*.CUR".
std::string laden(const std::string& name) {
    return "key l\nwait 100\n" + tasten("Del", 5) + "type " + name + "\nkey Enter\nwait 200\n";
}

std::string speichern(const std::string& name) { return "key s\nwait 100\ntype " + name + "\nkey Enter\nwait 200\n"; }

// The pointer out of the way of what a shot looks at.
const char* const kWeg = "move 300 20\nwait 20\n";

int laeuft(ProgramRun& l, const std::string& skript) { return l.start(PFEILWERK_BIN, "wait 200\n" + skript + "key z\n"); }

// The colour of a cell's marks: the shape outline and the small pointer-mask outline.
uint32_t formmarke(const Image& b, int c, int r) { return b.at(102 + 10 * c, 102 + 10 * r); }
uint32_t zeigermarke(const Image& b, int c, int r) { return b.at(104 + 10 * c, 104 + 10 * r); }
uint32_t vorschau(const Image& b, int c, int r) { return b.at(102 + c, 52 + r); }

// The 34 numbers of a pointer file, after its header and marker.
std::vector<unsigned> werte(const std::string& datei) {
    std::vector<unsigned> w;
    const size_t marke = datei.find('\x1A');
    if (marke == std::string::npos) return w;
    const char* p = datei.c_str() + marke + 1;
    for (;;) {
        char* ende = nullptr;
        const unsigned long v = std::strtoul(p, &ende, 10);
        if (ende == p) return w;
        w.push_back(unsigned(v));
        p = ende;
    }
}

void schreibe(const ProgramRun& l, const char* name, const std::string& text) {
    std::ofstream(std::filesystem::path(l.folder) / name, std::ios::binary) << text;
}

// The names of the pointer files in the run's folder.
std::set<std::string> zeigerdateien(const ProgramRun& l) {
    std::set<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(l.folder))
        if (e.path().extension() == ".CUR") namen.insert(e.path().filename().string());
    return namen;
}

}  // namespace

TEST(Pfeilwerk, StartScreenShowsEveryElementInItsPlace) {
    ProgramRun l = ProgramRun::make("pw-start");
    ASSERT_EQ(laeuft(l, "shot start.png\n"), 0) << l.errors;
    const Image b = l.image("start.png");
    EXPECT_EQ(differences(b, ProgramRun::golden("start.png"), 0, 0, X, Y), 0);

    // The colour bars: 16 bars of 20 x 66 pixels, bar a in colour a.
    for (int a = 1; a < 16; a++) {
        EXPECT_EQ(b.at(20 * a + 20, Y - 80), farbe(b, a)) << "bar " << a;
        EXPECT_EQ(b.at(20 * a + 39, Y - 15), farbe(b, a)) << "bar " << a;
        EXPECT_NE(b.at(20 * a + 39, Y - 14), farbe(b, a)) << "bar " << a;
    }
    // The grid: 17 lines each way in colour 1, cells empty.
    for (int k = 0; k <= 16; k++) {
        EXPECT_EQ(b.at(100 + 10 * k, 183), farbe(b, 1)) << "vertical line " << k;
        EXPECT_EQ(b.at(183, 100 + 10 * k), farbe(b, 1)) << "horizontal line " << k;
    }
    EXPECT_EQ(b.at(105, 105), farbe(b, 0));
    EXPECT_EQ(b.at(261, 180), farbe(b, 0));
    // The preview patch in colour 4, (100, 50)-(119, 68).
    EXPECT_EQ(b.at(100, 50), farbe(b, 4));
    EXPECT_EQ(b.at(119, 68), farbe(b, 4));
    EXPECT_EQ(b.at(99, 50), farbe(b, 0));
    EXPECT_EQ(b.at(120, 69), farbe(b, 0));
    // The hot spot (0, 0): its row and its column marked on both sides of the grid.
    for (int x : {80, 95, 265, 280}) EXPECT_EQ(b.at(x, 105), farbe(b, 1)) << x;
    for (int y : {80, 95, 265, 280}) EXPECT_EQ(b.at(105, y), farbe(b, 1)) << y;
    EXPECT_EQ(b.at(80, 115), farbe(b, 0));
    EXPECT_EQ(b.at(115, 80), farbe(b, 0));
    // Frames of the screen, of the test pad and of the ten buttons: outer line colour 3, then
    // colour 4, the light top edge colour 5.
    struct Rahmen { int x1, y1, x2, y2; };
    const Rahmen rahmen[] = {{0, 0, X, Y},          {360, 310, X - 20, Y - 20},
                             {X - 100, 10, X - 20, 40},   {X - 100, 100, X - 20, 130},
                             {X - 100, 140, X - 20, 170}, {X - 100, 180, X - 20, 210},
                             {X - 100, 220, X - 20, 250}, {X - 100, 260, X - 20, 290},
                             {X - 200, 100, X - 120, 130}, {X - 200, 140, X - 120, 170},
                             {X - 200, 180, X - 120, 210}, {X - 200, 220, X - 120, 250}};
    for (const Rahmen& r : rahmen) {
        const int mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
        EXPECT_EQ(b.at(r.x1, my), farbe(b, 3)) << r.x1 << "," << r.y1;
        EXPECT_EQ(b.at(r.x2, my), farbe(b, 3)) << r.x1 << "," << r.y1;
        EXPECT_EQ(b.at(mx, r.y1 + 1), farbe(b, 4)) << r.x1 << "," << r.y1;
        EXPECT_EQ(b.at(mx, r.y1 + 3), farbe(b, 5)) << r.x1 << "," << r.y1;
        if (r.x1 > 0) {
            EXPECT_NE(b.at(r.x1 - 1, my), farbe(b, 3)) << r.x1 << "," << r.y1;
        }
    }
}

// A pointer drawn in both masks: cells with the shape bit only, with both bits and with the
// pointer bit only.
struct Zelle { int c, r; };
const Zelle kNurForm[] = {{0, 0}, {1, 0}, {2, 1}};
const Zelle kBeide[] = {{1, 1}, {3, 3}};
const Zelle kNurZeiger[] = {{5, 2}, {15, 15}};

std::string zeichnen() {
    std::string s;
    for (const Zelle& z : kNurForm) s += zelle(z.c, z.r);
    for (const Zelle& z : kBeide) s += zelle(z.c, z.r);
    s += "key h\nwait 50\n";  // the mask switch, now "Vdrgd": the pointer mask
    for (const Zelle& z : kBeide) s += zelle(z.c, z.r);
    for (const Zelle& z : kNurZeiger) s += zelle(z.c, z.r);
    return s;
}

TEST(Pfeilwerk, DrawnPointerIsSavedClearedAndLoadedAgain) {
    ProgramRun l = ProgramRun::make("pw-zeichnen");
    std::string s = zeichnen() + tasten("x", 10) + tasten("y", 16) + kWeg + "shot gezeichnet.png\n";
    s += speichern("TEST") + "key c\nwait 100\n" + kWeg + "shot leer.png\n";
    s += laden("TEST.CUR") + kWeg + "shot loaded.png\n";
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;

    // The file: the header line, the marker, the 32 words and the hot spot (10, 0).
    const std::string datei = l.read("TEST.CUR");
    EXPECT_EQ(datei.substr(0, datei.find('\x1A')), "Mauszeiger aus pfeilwerk, Melodiar (frei) 2026\r\n");
    std::vector<unsigned> erwartet(34, 0);
    erwartet[0] = 0xC000;            // shape row 0: columns 0 and 1
    erwartet[1] = 0x2000 | 0x4000;   // shape row 1: columns 2 and 1
    erwartet[3] = 0x1000;            // shape row 3: column 3
    erwartet[16 + 1] = 0x4000;       // pointer rows 1, 2, 3 and 15
    erwartet[16 + 2] = 0x0400;
    erwartet[16 + 3] = 0x1000;
    erwartet[16 + 15] = 0x0001;
    erwartet[32] = 10;
    erwartet[33] = 0;
    EXPECT_EQ(werte(datei), erwartet);
    EXPECT_NE(datei.find("\x1A" "49152\r\n24576\r\n0\r\n4096\r\n"), std::string::npos);

    const Image g = l.image("gezeichnet.png"), leer = l.image("leer.png"), geladen = l.image("loaded.png");
    const uint32_t weiss = farbe(g, 2), grund = farbe(g, 0), grau = farbe(g, 4);
    for (const Zelle& z : kNurForm) {
        EXPECT_EQ(formmarke(g, z.c, z.r), weiss);
        EXPECT_EQ(zeigermarke(g, z.c, z.r), grund);
        EXPECT_EQ(vorschau(g, z.c, z.r), grund);
    }
    for (const Zelle& z : kBeide) {
        EXPECT_EQ(formmarke(g, z.c, z.r), weiss);
        EXPECT_EQ(zeigermarke(g, z.c, z.r), weiss);
        EXPECT_EQ(vorschau(g, z.c, z.r), weiss);
    }
    for (const Zelle& z : kNurZeiger) {
        EXPECT_EQ(formmarke(g, z.c, z.r), grund);
        EXPECT_EQ(zeigermarke(g, z.c, z.r), weiss);
        EXPECT_EQ(vorschau(g, z.c, z.r), weiss);
    }
    EXPECT_EQ(vorschau(g, 2, 0), grau);
    // Ten presses of hotspX give column 10, sixteen of hotspY row 0 again.
    EXPECT_EQ(g.at(205, 80), farbe(g, 1));
    EXPECT_EQ(g.at(205, 280), farbe(g, 1));
    EXPECT_EQ(g.at(105, 80), grund);
    EXPECT_EQ(g.at(80, 105), farbe(g, 1));

    // lösChe empties grid and preview; the hot spot marks stay.
    const Image start = ProgramRun::golden("start.png");
    EXPECT_EQ(differences(leer, start, 100, 100, 260, 260), 0);
    EXPECT_EQ(differences(leer, start, 100, 50, 119, 68), 0);
    EXPECT_EQ(differences(leer, g, 80, 80, 95, 280), 0);
    EXPECT_EQ(differences(leer, g, 100, 265, 260, 280), 0);
    // C is lösChe's: the live pointer is still the driver's arrow, not the drawn one.
    EXPECT_EQ(differences(leer, g, 300, 20, 316, 36), 0);

    // Loaded again: grid, preview and hot spot as drawn.
    EXPECT_EQ(differences(geladen, g, 80, 50, 280, 280), 0);
}

TEST(Pfeilwerk, EachMaskKeepsItsOwnMarksAndAClearedShapeBitShowsColourZeroUntilMaleNeu) {
    ProgramRun l = ProgramRun::make("pw-masken");
    // V does nothing while the switch shows "Hintgrd"; H switches to the pointer mask, V back.
    std::string s = "key v\nwait 50\n" + zelle(4, 4) + zelle(6, 6) + "key h\nwait 50\n" + zelle(4, 4) + kWeg +
                    "shot zeiger.png\n";
    s += "key v\nwait 50\n" + zelle(4, 4) + zelle(6, 6) + kWeg + "shot form.png\n";
    s += "key m\nwait 100\n" + std::string(kWeg) + "shot neu.png\n";
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    const Image zeiger = l.image("zeiger.png"), form = l.image("form.png"), neu = l.image("neu.png");
    const uint32_t weiss = farbe(zeiger, 2), grund = farbe(zeiger, 0), grau = farbe(zeiger, 4);

    // Setting the pointer bit of (4, 4) left its shape mark.
    EXPECT_EQ(formmarke(zeiger, 4, 4), weiss);
    EXPECT_EQ(zeigermarke(zeiger, 4, 4), weiss);
    EXPECT_EQ(zeigermarke(zeiger, 6, 6), grund);
    // Clearing the shape bits left the pointer mark of (4, 4); both preview pixels show colour 0.
    EXPECT_EQ(formmarke(form, 4, 4), grund);
    EXPECT_EQ(zeigermarke(form, 4, 4), weiss);
    EXPECT_EQ(formmarke(form, 6, 6), grund);
    EXPECT_EQ(vorschau(form, 4, 4), grund);
    EXPECT_EQ(vorschau(form, 6, 6), grund);
    // MaleNeu paints the preview from the masks: the pointer pixel white, the empty one grey.
    EXPECT_EQ(vorschau(neu, 4, 4), weiss);
    EXPECT_EQ(vorschau(neu, 6, 6), grau);
}

// The pointer over colour bar 5 (x 120-139, y 399-464), hot spot at (130, 420).
const char* const kUeberBalken = "move 130 420\nwait 20\n";

TEST(Pfeilwerk, InitCurMakesTheEditedPointerLiveAndResetBringsTheArrowBack) {
    ProgramRun l = ProgramRun::make("pw-initcur");
    // Empty pointer first; then one with a black, a white and an inverted pixel from the hot
    // spot (2, 1) on, and the driver's arrow again.
    std::string s = std::string(kUeberBalken) + "shot pfeil.png\nkey i\nwait 50\n" + kUeberBalken + "shot leer.png\n";
    s += zelle(2, 1) + zelle(3, 1) + "key h\nwait 50\n" + zelle(3, 1) + zelle(4, 1);
    s += tasten("x", 2) + tasten("y", 1) + "key i\nwait 50\n" + kUeberBalken + "shot eigen.png\n";
    s += "key r\nwait 50\nshot zurueck.png\n";
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    const Image pfeil = l.image("pfeil.png"), leer = l.image("leer.png"), eigen = l.image("eigen.png"),
               zurueck = l.image("zurueck.png");
    const uint32_t balken = farbe(leer, 5);

    EXPECT_EQ(pfeil.at(130, 420), farbe(pfeil, 0)) << "the arrow's tip";
    for (int y = 399; y <= 464; y++)
        for (int x = 120; x <= 139; x++) ASSERT_EQ(leer.at(x, y), balken) << "an empty pointer shows nothing";

    EXPECT_EQ(eigen.at(130, 420), farbe(eigen, 0));   // shape bit alone: colour 0
    EXPECT_EQ(eigen.at(131, 420), farbe(eigen, 15));  // both bits: colour 15
    EXPECT_EQ(eigen.at(132, 420), farbe(eigen, 10));  // pointer bit alone: 5 XOR 15
    EXPECT_EQ(eigen.at(133, 420), balken);
    EXPECT_EQ(eigen.at(130, 419), balken);
    EXPECT_EQ(eigen.at(129, 420), balken);

    // Reset: the arrow, tip at the same place.
    EXPECT_EQ(differences(zurueck, pfeil, 120, 399, 139, 464), 0);
}

TEST(Pfeilwerk, TestPadDrawsWhileTheButtonIsHeldInsideIt) {
    ProgramRun l = ProgramRun::make("pw-testfeld");
    std::string s = "move 380 340\nwait 20\npress\nwait 20\nmove 420 360\nwait 20\nmove 340 360\nwait 20\n";
    s += "move 430 370\nwait 20\nrelease\nwait 20\nmove 440 380\nwait 20\n";
    s += "move 300 340\nwait 20\npress\nwait 20\nmove 300 350\nwait 20\nrelease\nwait 20\n";
    s += std::string(kWeg) + "shot testfeld.png\n";
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    const Image b = l.image("testfeld.png");
    for (const Zelle& p : {Zelle{380, 340}, Zelle{420, 360}, Zelle{430, 370}})
        EXPECT_EQ(b.at(p.c, p.r), farbe(b, 1)) << p.c << "," << p.r;
    for (const Zelle& p : {Zelle{340, 360}, Zelle{440, 380}, Zelle{300, 340}, Zelle{300, 350}})
        EXPECT_EQ(b.at(p.c, p.r), farbe(b, 0)) << p.c << "," << p.r;
    // Nothing else changed on the pad or around it.
    const Image start = ProgramRun::golden("start.png");
    EXPECT_EQ(differences(b, start, 280, 300, X, Y), 3);
}

TEST(Pfeilwerk, EscInTheNameFieldWritesNothingAndAReleaseBesideTheGridChangesNothing) {
    ProgramRun l = ProgramRun::make("pw-nichts");
    // Presses on cells at the grid's edges, released left of, right of and below the grid.
    std::string s = "move 105 155\npress\nwait 20\nmove 95 155\nwait 20\nrelease\nwait 20\n";
    s += "move 255 155\npress\nwait 20\nmove 265 155\nwait 20\nrelease\nwait 20\n";
    s += "move 155 255\npress\nwait 20\nmove 155 262\nwait 20\nrelease\nwait 20\n";
    s += std::string(kWeg) + "shot raster.png\n";
    s += "key s\nwait 100\ntype ABC\nkey Esc\nwait 100\n" + speichern("LEER");
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("raster.png"), ProgramRun::golden("start.png"), 80, 50, 280, 280), 0);
    EXPECT_FALSE(l.has("ABC.CUR"));
    EXPECT_FALSE(l.has(".CUR"));
    EXPECT_EQ(werte(l.read("LEER.CUR")), std::vector<unsigned>(34, 0));
}

TEST(Pfeilwerk, AFileThatIsNoPointerIsReportedAndChangesNothing) {
    ProgramRun l = ProgramRun::make("pw-kaputt");
    schreibe(l, "KAPUTT.CUR", "kein Zeiger\r\n\x1A" "1\r\n2\r\nzwei\r\n");
    std::string s = zelle(7, 7) + "key x\n" + kWeg + "shot vorher.png\n" + laden("KAPUTT.CUR") +
                    kWeg + "shot message.png\nkey Enter\nwait 200\n" + kWeg + "shot nachher.png\n" + speichern("NACH");
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("no_pointer.png"), 0, 0, X, Y), 0);
    EXPECT_EQ(differences(l.image("nachher.png"), l.image("vorher.png"), 0, 0, X, Y), 0);
    std::vector<unsigned> erwartet(34, 0);
    erwartet[7] = 0x0100;
    erwartet[32] = 1;
    EXPECT_EQ(werte(l.read("NACH.CUR")), erwartet);
}

TEST(Pfeilwerk, AFileThatCannotBeWrittenIsReported) {
    ProgramRun l = ProgramRun::make("pw-unschreibbar");
    const std::set<std::string> vorher = zeigerdateien(l);
    // The empty name gives "*.*"; a folder that does not exist takes no file either.
    std::string s = "key s\nwait 100\n" + tasten("Del", 4) + "key Enter\nwait 200\n" + kWeg + "shot message.png\n";
    s += std::string("key Enter\nwait 200\n") + kWeg + "shot nachher.png\n" + speichern("NIX\\A") + "key Enter\nwait 200\n";
    ASSERT_EQ(laeuft(l, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("not_written.png"), 0, 0, X, Y), 0);
    EXPECT_EQ(differences(l.image("nachher.png"), ProgramRun::golden("start.png"), 0, 40, X, Y), 0);
    EXPECT_EQ(zeigerdateien(l), vorher);
}

TEST(Pfeilwerk, AHotSpotBeyondTheGridIsMarkedWhereItFallsUntilHotspXWrapsIt) {
    ProgramRun l = ProgramRun::make("pw-hotspot");
    // Column 50: its lower mark at x 605 crosses the "Lade" button.
    std::string datei = "weit\x1A";
    for (int i = 0; i < 32; i++) datei += "0 ";
    schreibe(l, "WEIT.CUR", datei + "50 3");
    ASSERT_EQ(laeuft(l, laden("WEIT.CUR") + kWeg + "shot weit.png\nkey x\nwait 100\n" + kWeg + "shot null.png\n"), 0)
        << l.errors;
    const Image weit = l.image("weit.png"), null = l.image("null.png"), start = ProgramRun::golden("start.png");
    EXPECT_EQ(weit.at(605, 80), farbe(weit, 1));
    EXPECT_EQ(weit.at(605, 270), farbe(weit, 1));
    EXPECT_EQ(weit.at(80, 135), farbe(weit, 1));
    EXPECT_EQ(weit.at(105, 80), farbe(weit, 0));
    // hotspX wraps 50 to 0: the marks at column 50 are gone and the button is whole again.
    EXPECT_EQ(differences(null, start, 539, 260, 619, 290), 0);
    EXPECT_EQ(null.at(605, 80), farbe(null, 0));
    EXPECT_EQ(null.at(105, 80), farbe(null, 1));
}

TEST(Pfeilwerk, TheSamplePointersAreWhatItDrawsFromTheirPictures) {
    namespace fs = std::filesystem;
    ProgramRun l = ProgramRun::make("pw-beispiele");
    const fs::path quelle(SOURCE_DIR);
    int gezeichnet = 0;
    for (const auto& e : fs::directory_iterator(quelle / "tools" / "pointers")) {
        const std::string name = e.path().stem().string() + ".CUR";
        fs::remove(fs::path(l.folder) / name);
        const std::string befehl = "sh '" + (quelle / "tools" / "pointers.sh").string() + "' '" BUILD_DIR "' '" +
                                   e.path().string() + "' '" + l.folder + "'";
        ASSERT_EQ(std::system(befehl.c_str()), 0) << befehl;
        ProgramRun beispiel;
        beispiel.folder = (quelle / "data").string();
        EXPECT_EQ(l.read(name), beispiel.read(name)) << name;
        EXPECT_EQ(werte(l.read(name)).size(), 34u) << name;
        ++gezeichnet;
    }
    EXPECT_EQ(gezeichnet, 4);
}

TEST(Pfeilwerk, CClearsTheGridWheneverItComesInDuringAPass) {
    // A pass polls the ten buttons, the test pad and the grid in a few milliseconds of the
    // virtual clock: keys typed whole milliseconds apart come in at every poll of it.
    for (int ms = 0; ms < 40; ++ms) {
        ProgramRun l = ProgramRun::make("pw-c-" + std::to_string(ms));
        const std::string s = std::string(kWeg) + "shot pfeil.png\n" + zelle(0, 0) + "wait " + std::to_string(ms) +
                              "\nkey c\nwait 100\n" + kWeg + "shot nach.png\n";
        ASSERT_EQ(laeuft(l, s), 0) << ms << " ms: " << l.errors;
        const Image nach = l.image("nach.png");
        EXPECT_EQ(formmarke(nach, 0, 0), farbe(nach, 0)) << ms << " ms: the grid is cleared";
        EXPECT_EQ(differences(nach, l.image("pfeil.png"), 300, 20, 316, 36), 0) << ms << " ms: the arrow is still live";
    }
}

TEST(Pfeilwerk, ANameTypedWithItsExtensionGetsNoSecondOne) {
    ProgramRun l = ProgramRun::make("pw-endung");
    std::set<std::string> erwartet = zeigerdateien(l);
    erwartet.insert({"HAND.CUR", "ZWEI.CUR"});
    ASSERT_EQ(laeuft(l, zelle(0, 0) + speichern("HAND.CUR") + speichern("neu.cur") + speichern("ZWEI")), 0) << l.errors;
    EXPECT_EQ(zeigerdateien(l), erwartet);
    EXPECT_EQ(werte(l.read("HAND.CUR")).at(0), 0x8000u);
    EXPECT_EQ(werte(l.read("neu.cur")).at(0), 0x8000u);
}
