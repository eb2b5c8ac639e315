// The text input field, the colour editor and the help viewer.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/dos/dos.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;

// Scan codes for erweitert(), which pushes character 0 together with the code, the way the PC
// keyboard reports keys that have no character.
constexpr int DEL = 0x53, INS = 0x52, HOME = 0x47, END = 0x4F, LEFT = 0x4B, RIGHT = 0x4D;

// ---- the input field ----

using Input = Dialog;

// One run of the field: anfang is copied into the buffer, tasten queues the keys before the field
// opens, and ergebnis is what the buffer must hold afterwards.
struct Edit {
    const char* was;
    const char* anfang;
    std::function<void(Nutzer&)> tasten;
    const char* ergebnis;  // null: no result (Esc)
};

TEST_F(Input, KeysEditTheFieldAsTheirTableSays) {
    const std::string voll(48, 'A');
    // The cursor starts at position 0, so plain typing goes in front of the text. In the overwrite
    // case Right moves to position 1, Ins switches the mode and X replaces B, giving AXC. Blanks
    // at the end are cut off on Enter while inner ones stay, and a field emptied with Delete comes
    // back as *.*.
    const Edit faelle[] = {
        {"typing before .CUR", ".CUR", [](Nutzer& n) { n.tippe("HELLO").taste(13); }, "HELLO.CUR"},
        {"Delete to nothing", "ABC", [](Nutzer& n) { n.erweitert(DEL).erweitert(DEL).erweitert(DEL).taste(13); }, "*.*"},
        {"End, then typing", "ABC", [](Nutzer& n) { n.erweitert(END).tippe("DE").taste(13); }, "ABCDE"},
        {"Backspace at the end", "ABC", [](Nutzer& n) { n.erweitert(END).taste(8).taste(13); }, "AB"},
        {"Backspace at 0 does nothing", "ABC", [](Nutzer& n) { n.taste(8).taste(13); }, "ABC"},
        {"overwrite", "ABC", [](Nutzer& n) { n.erweitert(RIGHT).erweitert(INS).taste('X').taste(13); }, "AXC"},
        {"Home after moving", "ABC", [](Nutzer& n) { n.erweitert(RIGHT).erweitert(RIGHT).erweitert(HOME).taste('Z').taste(13); }, "ZABC"},
        {"left at 0 stays", "ABC", [](Nutzer& n) { n.erweitert(LEFT).taste('Z').taste(13); }, "ZABC"},
        {"inner blanks stay", "A B   ", [](Nutzer& n) { n.taste(13); }, "A B"},
        {"Esc", "AB  ", [](Nutzer& n) { n.tippe("XYZ").erweitert(DEL).taste(27); }, nullptr},
        {"click ends with the text", "ABC", [](Nutzer& n) { n.tippe("Q").klick(600, 400); }, "QABC"},
        {"other keys do nothing", "ABC", [](Nutzer& n) { n.erweitert(0x3B).erweitert(0x48).taste(13); }, "ABC"},
    };
    for (const Edit& f : faelle) {
        char puffer[80];
        std::strcpy(puffer, f.anfang);
        char* r;
        {
            // The script lives for one call. Its destructor detaches it from the clock before the
            // next case builds its own, and its times count from the moment it is built.
            Nutzer n;
            n.warte(100);
            f.tasten(n);
            // This call blocks until a key or click ends the field. The queued actions fire from
            // the clock while it polls, so the script has to be complete before this line.
            r = GrInputText(20, 100, puffer, "Dateiname: ");
        }
        if (f.ergebnis) {
            // On success the field returns the caller's own buffer, edited in place, so both the
            // pointer and the text are compared.
            EXPECT_EQ(r, puffer) << f.was;
            EXPECT_STREQ(puffer, f.ergebnis) << f.was;
        } else {
            // Esc gives null and leaves the buffer exactly as it was, including the two trailing
            // blanks of "AB  " that Enter would have cut off.
            EXPECT_EQ(r, nullptr) << f.was;
            EXPECT_STREQ(puffer, f.anfang) << f.was;
        }
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        EXPECT_EQ(pc::farcoreleft(), frei) << f.was;
        // The click case leaves the pointer at 600,400. Moving it to the corner lets the next case
        // start away from there.
        pc::mouse_host_position(1, 1);
    }
}

// The field holds 49 characters at positions 0 to 48, and the cursor can go one further, to 49,
// where typing is ignored. In the last case 55 presses of Right stop at 49, so Z is dropped. Left
// then goes to 48 and Y lands there, with the 48 positions walked over filled with blanks.
TEST_F(Input, TheFieldEndsAtPosition48) {
    struct Fall {
        const char* was;
        std::string anfang;
        std::function<void(Nutzer&)> tasten;
        std::string ergebnis;
    } faelle[] = {
        // End stops after position 47's character: the cursor stands on 48.
        {"insert at 48 replaces the last", std::string(49, 'A'), [](Nutzer& n) { n.erweitert(END).taste('Z').taste(13); },
         std::string(48, 'A') + "Z"},
        {"nothing is taken at 49", std::string(49, 'A'),
         [](Nutzer& n) { n.erweitert(END).tippe("ZY").taste(13); }, std::string(48, 'A') + "Z"},
        {"insert pushes the last one out", std::string(49, 'A'), [](Nutzer& n) { n.taste('Q').taste(13); },
         "Q" + std::string(48, 'A')},
        {"right stops at 49", "", [](Nutzer& n) { for (int i = 0; i < 55; ++i) n.erweitert(RIGHT); n.taste('Z').erweitert(LEFT).taste('Y').taste(13); },
         std::string(48, ' ') + "Y"},
    };
    for (const auto& f : faelle) {
        char puffer[80];
        std::strcpy(puffer, f.anfang.c_str());
        {
            Nutzer n;
            n.warte(100);
            f.tasten(n);
            ASSERT_EQ(GrInputText(20, 100, puffer, "Dateiname: "), puffer) << f.was;
        }
        EXPECT_EQ(std::string(puffer), f.ergebnis) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
    }
}

// The field's picture moves with the edits: after typing it looks the same as a field
// opened with the edited text and the cursor walked to the same place.
TEST_F(Input, EditedFieldLooksLikeAFieldOpenedWithItsText) {
    // Runs one field and returns the screen as it looked 50 ms after the last key's own pause. The
    // Esc that follows merely ends the call, so its result is ignored. The script writes into b by
    // reference, so b has to exist until GrInputText returns.
    auto bild = [](const char* anfang, const std::function<void(Nutzer&)>& tasten) {
        std::vector<uint8_t> b;
        char puffer[80];
        std::strcpy(puffer, anfang);
        Nutzer n;
        n.warte(100);
        tasten(n);
        n.warte(50).schau(b).taste(27);
        GrInputText(20, 100, puffer, "Dateiname: ");
        return b;
    };
    // Walks the cursor k positions to the right, to bring the reference field's cursor to where
    // the edits left the other one.
    auto rechts = [](Nutzer& n, int k) { for (int i = 0; i < k; ++i) n.erweitert(RIGHT); };
    // Five inserted letters leave the cursor at position 5, in front of the dot.
    EXPECT_EQ(bild(".CUR", [](Nutzer& n) { n.tippe("HELLO"); }),
              bild("HELLO.CUR", [&](Nutzer& n) { rechts(n, 5); }));
    // From position 2 Delete removes C, then Backspace removes B and steps back, which leaves ADEF
    // with the cursor at 1.
    EXPECT_EQ(bild("ABCDEF", [&](Nutzer& n) { rechts(n, 2); n.erweitert(DEL).taste(8); }),
              bild("ADEF", [&](Nutzer& n) { rechts(n, 1); }));
    // With Ins pressed, X and Y replace A and B and the cursor ends at 2. The reference field is
    // still in insert mode, so the picture must not depend on the mode.
    EXPECT_EQ(bild("ABC", [&](Nutzer& n) { n.erweitert(INS).tippe("XY"); }),
              bild("XYC", [&](Nutzer& n) { rechts(n, 2); }));
}

TEST_F(Input, WithoutMemoryForTheBackgroundThereIsNoField) {
    // There is no script here: the call has to come back by itself. knapp() also lowers frei to
    // 3000, so the heap check in TearDown measures against the reduced amount.
    knapp(3000);
    char puffer[80] = "ABC";
    EXPECT_EQ(GrInputText(20, 100, puffer, "Dateiname: "), nullptr);
    EXPECT_STREQ(puffer, "ABC");
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

// ---- the colour editor ----

using Farben = Dialog;

// Reads a whole file as raw bytes, zero bytes included. A file that cannot be opened gives an
// empty string.
std::string lies(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Arguments come in the order background then foreground, three components each. GrInitColors has
// to follow the assignments, since the globals alone do not change the palette the tests read back
// with dac().
void farben_setzen(int r, int g, int b, int rv, int gv, int bv) {
    GR_ROT = r, GR_GELB = g, GR_BLAU = b, GR_ROTV = rv, GR_GELBV = gv, GR_BLAUV = bv;
    GrInitColors();
}

// Same order as the arguments of farben_setzen, so the lists in the tests can be compared
// directly.
std::vector<int> farben() { return {GR_ROT, GR_GELB, GR_BLAU, GR_ROTV, GR_GELBV, GR_BLAUV}; }

// Reads one palette entry from the emulated VGA. Entry 0 carries the three background values and
// entry 1 the three foreground ones, with GR_GELB and GR_GELBV in the green place.
std::vector<int> dac(int n) {
    uint8_t rgb[3];
    pc::dac_get(n, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

TEST_F(Farben, CancelAfterResetBringsBackTheColoursOfTheStart) {
    farben_setzen(10, 20, 30, 40, 50, 60);
    Nutzer n;
    // The checks inside tu() run while the editor is open, 50 ms after the reset key. They show
    // that a reset reaches the globals and the palette at once, before anything is accepted.
    n.warte(100).taste('r').tu([] {
        EXPECT_EQ(farben(), (std::vector<int>{11, 2, 21, 58, 61, 16}));
        EXPECT_EQ(dac(0), (std::vector<int>{11, 2, 21}));
    });
    n.taste('c');
    EXPECT_EQ(GrFarben(80, 80), 0);
    EXPECT_EQ(farben(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(dac(0), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(dac(1), (std::vector<int>{40, 50, 60}));
    EXPECT_EQ(gratest::screen_copy(), vorher);
    EXPECT_FALSE(std::filesystem::exists(folder + "/COLOR.UFR"));
}

TEST_F(Farben, SaveWritesTheMovedValuesAndCancelStillGoesBack) {
    farben_setzen(10, 20, 30, 40, 50, 60);
    Nutzer n;
    // Drag the background's blue slider down to its bottom.
    n.warte(100).bewege(80 + 245, 80 + 100).knoepfe(1);
    // Eight steps of 10 pixels with the button held, 50 ms apart, so the editor polls in between
    // and sees a drag and not a jump. Coordinates are relative to the window's corner at 80,80.
    for (int y = 110; y <= 180; y += 10) n.bewege(80 + 245, 80 + y);
    n.tu([] {
        EXPECT_EQ(GR_BLAU, 0);
        EXPECT_EQ(dac(0), (std::vector<int>{10, 20, 0}));
    });
    // The button is released and the pointer taken off the slider before the keys, so the save
    // sees the final value.
    n.knoepfe(0).bewege(1, 1).taste('s').taste('c');
    EXPECT_EQ(GrFarben(80, 80), 0);
    // The bytes are foreground red, background red, background green, foreground green, background
    // blue, foreground blue: 40, 10, 20, 50, 0, 60. The explicit length is needed because the
    // fifth byte is zero and would end a plain C string.
    EXPECT_EQ(lies(folder + "/COLOR.UFR"), std::string("\x28\x0A\x14\x32\x00\x3C", 6));
    EXPECT_FALSE(std::filesystem::exists(folder + "/COLOR.$$$"));
    // Cancel returns to the colours from before the editor opened, not to those just saved: blue
    // is 30 again while the file holds 0.
    EXPECT_EQ(farben(), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(dac(0), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Farben, EscKeepsTheColoursLikeAccept) {
    farben_setzen(10, 20, 30, 40, 50, 60);
    Nutzer n;
    // Capital R resets like the small one, and Esc then leaves the reset colours in force.
    n.warte(100).taste('R').taste(27);
    EXPECT_EQ(GrFarben(80, 80), 0);
    EXPECT_EQ(farben(), (std::vector<int>{11, 2, 21, 58, 61, 16}));
    EXPECT_EQ(dac(1), (std::vector<int>{58, 61, 16}));
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Farben, WithoutMemoryTheEditorDoesNotOpen) {
    knapp(20000);
    // 255 means the editor did not open. The other tests get 0, whether the editor ends by cancel
    // or by Esc.
    EXPECT_EQ(GrFarben(80, 80), 255);
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

// ---- the help viewer ----

using Hilfe = Dialog;

// First pixel row of the viewer's text area, which holds 16 lines of 16 pixels, rows 20 to 275.
constexpr int ZEILE0 = 20;

// A topic of `n` lines "Zeile k", k from `erste` on.
std::string thema(int nummer, int erste, int n) {
    std::string s = ":" + std::to_string(nummer) + "\r\n";
    // Starting at a later number lets a reference topic's first page look like a later page of a
    // long topic.
    for (int k = erste; k < erste + n; ++k) s += "Zeile " + std::to_string(k) + "\r\n";
    return s;
}

// The text area (rows of the 16 lines) of the viewer's screen after the actions.
std::vector<uint8_t> seite(const char* datei, int nummer, const std::function<void(Nutzer&)>& tasten) {
    std::vector<uint8_t> b;
    Nutzer n;
    n.warte(100);
    tasten(n);
    n.warte(50).schau(b).taste(27);
    GrHilfe(datei, nummer);
    std::vector<uint8_t> text;
    // Cuts columns 16 to 469 out of the text rows. The control page lies outside this cut, so two
    // calls compare equal when their text does, whatever topic or file was opened.
    for (int y = ZEILE0; y < ZEILE0 + 16 * 16; ++y)
        text.insert(text.end(), b.begin() + y * 640 + 16, b.begin() + y * 640 + 470);
    return text;
}

void blaettern(Nutzer& n, int ab, int auf = 0) {
    // Scan code 0x51 is Page Down and 0x49 Page Up. The downward steps are queued first.
    for (int i = 0; i < ab; ++i) n.erweitert(0x51);
    for (int i = 0; i < auf; ++i) n.erweitert(0x49);
}

TEST_F(Hilfe, PagesStepBy15AndStopAt84) {
    gratest::write_file("T.HLP", "Kopf\r\n" + thema(7, 0, 100) + ":8\r\nanders\r\n");
    gratest::write_file("R.HLP", thema(1, 84, 16) + thema(2, 90, 10) + thema(3, 0, 16));
    // Seven pages down: 15, 30, ..., 90, then 105 which gives 84.
    EXPECT_EQ(seite("T.HLP", 7, [](Nutzer& n) { blaettern(n, 7); }), seite("R.HLP", 1, [](Nutzer&) {}));
    EXPECT_EQ(seite("T.HLP", 7, [](Nutzer& n) { blaettern(n, 6); }), seite("R.HLP", 2, [](Nutzer&) {}));
    EXPECT_EQ(seite("T.HLP", 7, [](Nutzer& n) { blaettern(n, 0, 2); }), seite("R.HLP", 3, [](Nutzer&) {}));
    // Three pages down and two up is 45 - 30 = 15, the same place as one page down. The page up
    // before showed that the first page cannot be left upwards.
    EXPECT_EQ(seite("T.HLP", 7, [](Nutzer& n) { blaettern(n, 3, 2); }), seite("T.HLP", 7, [](Nutzer& n) { blaettern(n, 1); }));
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Hilfe, ATopicEndsAtTheNextMarkerAndPagesPastItsEndAreEmpty) {
    gratest::write_file("T.HLP", thema(1, 0, 20) + thema(2, 20, 5));
    gratest::write_file("R.HLP", thema(1, 15, 5) + thema(3, 0, 16));
    EXPECT_EQ(seite("T.HLP", 1, [](Nutzer& n) { blaettern(n, 1); }), seite("R.HLP", 1, [](Nutzer&) {}));
    EXPECT_EQ(seite("T.HLP", 1, [](Nutzer& n) { blaettern(n, 1, 1); }), seite("R.HLP", 3, [](Nutzer&) {}));
    // The arrows of the control page as the keys do.
    EXPECT_EQ(seite("T.HLP", 1, [](Nutzer& n) { n.klick(560, 320); }), seite("R.HLP", 1, [](Nutzer&) {}));
}

TEST_F(Hilfe, MarkersMustMatchExactly) {
    gratest::write_file("L.HLP", ":9\r\n");
    // A topic with a marker and no lines gives the picture of an empty text area, the reference
    // for topics that are not found.
    const auto ohne_text = seite("L.HLP", 9, [](Nutzer&) {});
    gratest::write_file("T.HLP", ":5 \r\nZeile 1\r\n:6\r\n:7");
    EXPECT_EQ(seite("T.HLP", 5, [](Nutzer&) {}), ohne_text);  // trailing blank
    EXPECT_EQ(seite("T.HLP", 7, [](Nutzer&) {}), ohne_text);  // last line without a break
    EXPECT_EQ(seite("T.HLP", 4, [](Nutzer&) {}), ohne_text);  // no marker at all
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Hilfe, NothingBehindTheEndOfFileByteIsShown) {
    gratest::write_file("R.HLP", thema(1, 0, 2));
    struct Fall { const char* name; std::string file_text; };
    // The byte 0x1A ends the text at the start of a line, in the middle of one, or before the
    // first marker. In the middle case the characters in front of it still count as a line.
    const Fall faelle[] = {
        {"ZEILE.HLP", thema(1, 0, 2) + "\x1AZeile 2\r\nZeile 3\r\n"},
        {"MITTE.HLP", thema(1, 0, 1) + "Zeile 1\x1A" + "Zeile 2\r\nZeile 3\r\n"},
        {"THEMA.HLP", "\x1A" + thema(1, 0, 2)},
    };
    const auto erwartet = seite("R.HLP", 1, [](Nutzer&) {});
    const auto leer = seite("R.HLP", 9, [](Nutzer&) {});
    for (const Fall& f : faelle) gratest::write_file(f.name, f.file_text);
    EXPECT_EQ(seite("ZEILE.HLP", 1, [](Nutzer&) {}), erwartet);
    EXPECT_EQ(seite("MITTE.HLP", 1, [](Nutzer&) {}), erwartet);
    EXPECT_EQ(seite("THEMA.HLP", 1, [](Nutzer&) {}), leer) << "a topic behind the byte is not found";
}

TEST_F(Hilfe, MissingFileShowsTheMessageBox) {
    std::vector<uint8_t> b;
    Nutzer n;
    n.warte(100).schau(b).taste(' ');
    // The corner at 236,190 fits a box that starts at 20,20: 27 characters of 8 pixels are 216
    // wide.
    GrHilfe("KEINE.HLP", 1);
    // "*** FATAL ERROR ***" is the longest of the three lines: 19 + 8 characters wide.
    EXPECT_EQ(b.at(190 * 640 + 236), 3);
    EXPECT_EQ(b.at(190 * 640 + 237), vorher.at(190 * 640 + 237));
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Hilfe, LongLinesStayInsideTheWindow) {
    gratest::write_file("T.HLP", ":1\r\n" + std::string(150, 'W') + "\r\nkurz\r\n");
    std::vector<uint8_t> b;
    Nutzer n;
    n.warte(100).schau(b).taste('o');
    GrHilfe("T.HLP", 1);
    // The window covers x 10 to 581 and y 10 to 341. Pixels outside it must be those from before
    // the call, even with a line of 150 characters.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x < 10 || x > 581 || y < 10 || y > 341) {
                ASSERT_EQ(b[y * 640 + x], vorher[y * 640 + x]) << x << "," << y;
            }
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

TEST_F(Hilfe, TheProjectsHelpFileOpensItsTopics) {
    const std::string quelle = std::filesystem::path(__FILE__).parent_path().parent_path() / "data/gra/HILFE.HLP";
    ASSERT_EQ(std::system(("cp " + quelle + " " + folder + "/").c_str()), 0);
    // Topic 99 stands for one the file does not have, so its empty page is what topics 1 to 4 must
    // differ from.
    const auto leer = seite("HILFE.HLP", 99, [](Nutzer&) {});
    for (int t = 1; t <= 4; ++t) EXPECT_NE(seite("HILFE.HLP", t, [](Nutzer&) {}), leer) << t;
}

}  // namespace
