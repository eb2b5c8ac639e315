// The screen saver inside the shared poll: its timing, its effects, and the screen and
// colours it gives back.
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "pc/hw/vga.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;

// pc::now_ns() counts in nanoseconds, so limits given in seconds are multiplied by this.
constexpr uint64_t S = 1000000000ull;

std::vector<int> dac(int n) {
    uint8_t rgb[3];
    pc::dac_get(n, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

// Each test starts with a still pointer, an idle time of zero and a record of DAC entries 0 to 16,
// so whatever a poll changes later can be put down to the saver.
class Saver : public Dialog {
protected:
    void SetUp() override {
        Dialog::SetUp();
        // The pointer moves before the poll in the next line takes it in. Otherwise the first poll
        // of a test would see a movement and restart the idle time.
        pc::mouse_host_position(300, 300);
        GrIstImBereich(0, 0, 0, 0);  // the pointer's place is known
        altzeit = neuzeit = pc::time_of_day();
        for (int i = 0; i < 17; ++i) start_dac.push_back(dac(i));
    }
    // Polls as a dialog loop does until `bis_s` virtual seconds; the last poll's result.
    int pollen(double bis_s) {
        // The loop has no wait of its own and relies on virtual time passing while it polls. If
        // `bis_s` is already over, nothing is polled and the result is 0.
        int r = 0;
        while (pc::now_ns() < static_cast<uint64_t>(bis_s * S)) r = GrIstImBereich(0, 0, 639, 479);
        return r;
    }
    void farben_zurueck() {
        for (int i = 0; i < 17; ++i) EXPECT_EQ(dac(i), start_dac[i]) << "DAC " << i;
    }
    std::vector<std::vector<int>> start_dac;
};

// True when every channel that was above 1 has become strictly smaller. Channels at 0 or 1 are
// left out because the fade stops at 1: from 58, 61, 16 the colour 57, 61, 15 fails on its
// unchanged second channel.
bool dunkler(const std::vector<int>& jetzt, const std::vector<int>& vorher) {
    for (int k = 0; k < 3; ++k)
        if (vorher[k] > 1 && jetzt[k] >= vorher[k]) return false;
    return true;
}

TEST_F(Saver, DarkensAfter91IdleSecondsAndShowsAnEffectAfter116) {
    std::vector<int> bei90, bei91, bei100;
    std::vector<uint8_t> bild100, bild115, bild117;
    // The waits add up, so the looks fall at 90.9, 91.2, 100, 115.8 and 117 s and the movement at
    // 118 s, one second before the polling stops.
    Nutzer n(400000);
    n.warte(90900).tu([&] { bei90 = dac(0); });
    n.warte(300).tu([&] { bei91 = dac(0); });
    n.warte(8800).tu([&] { bei100 = dac(1); }).schau(bild100);
    n.warte(15800).schau(bild115).warte(1200).schau(bild117);
    n.warte(1000).bewege(310, 300);
    const int treffer = pollen(119);
    // The movement ends the saver but is no hit, as no button is down.
    EXPECT_EQ(treffer, 0);
    EXPECT_EQ(bei90, start_dac[0]);
    EXPECT_TRUE(dunkler(bei91, start_dac[0]));
    EXPECT_EQ(bei100, (std::vector<int>{1, 1, 1}));  // 58, 61, 16 all the way down
    EXPECT_EQ(bild100, vorher);                      // faded, no effect yet
    EXPECT_EQ(bild115, vorher);
    EXPECT_NE(bild117, vorher);                      // an effect runs
    EXPECT_EQ(gratest::screen_copy(), vorher);
    farben_zurueck();
    EXPECT_EQ(TastaturZeichen, -1);
}

// The input comes at 50 s and the look at 92 s. If the input counts as activity, only 42 s are
// idle and the colours are still full; if not, 92 s are idle and the fade has begun.
TEST_F(Saver, AClickWithoutMovementDoesNotPostponeItAKeyDoes) {
    struct Fall {
        const char* was;
        std::function<void(Nutzer&)> bei50;
        bool dunkel_bei_92;
    } faelle[] = {
        {"click", [](Nutzer& n) { n.knoepfe(1).knoepfe(0); }, true},
        {"right click", [](Nutzer& n) { n.knoepfe(2).knoepfe(0); }, true},
        {"key", [](Nutzer& n) { n.taste('x'); }, false},
        {"movement", [](Nutzer& n) { n.bewege(305, 300); }, false},
    };
    for (const Fall& f : faelle) {
        // pollen() takes absolute times, so every case starts its clock anew. The two activity
        // times must follow, or they would still belong to the previous case's clock.
        pc::clock_reset();
        altzeit = neuzeit = pc::time_of_day();
        std::vector<int> bei92;
        {
            Nutzer n(400000);
            n.warte(50000);
            f.bei50(n);
            // The movement at 92.1 s wakes the screen before polling ends at 93 s, so the colours
            // can be checked after each case.
            n.warte(42000).tu([&] { bei92 = dac(0); }).warte(100).bewege(300, 310);
            pollen(93);
        }
        EXPECT_EQ(dunkler(bei92, start_dac[0]), f.dunkel_bei_92) << f.was;
        farben_zurueck();
        // The pointer goes back and is polled once, so the next case does not begin with a
        // movement left over from this one.
        pc::mouse_host_position(300, 300);
        GrIstImBereich(0, 0, 0, 0);
    }
}

TEST_F(Saver, EachEffectEndsOnAMoveOrAKeyAndGivesTheScreenBack) {
    // The effect is chosen by the second of the latest activity modulo 4.
    for (int wahl = 0; wahl < 4; ++wahl) {
        pc::clock_reset();
        altzeit = neuzeit = pc::time_of_day();
        // With altzeit % 4 = 2 and wahl = 1 this is 4 - 2 + 1 = 3, and a key three seconds later
        // falls on a second with remainder 1. Starting from 4 keeps the result at 1 or more, so
        // the key never lies before the start.
        const int erster = static_cast<int>(4 - altzeit % 4) + wahl;  // second of the key
        std::vector<uint8_t> waehrend;
        long ruhe_seit = 0;
        {
            Nutzer n(400000);
            n.warte(erster * 1000 + 100).taste('q');
            // 118 s after the key an effect is running. altzeit is read at that moment because the
            // waking input will change it.
            n.warte(118000).schau(waehrend).tu([&] { ruhe_seit = altzeit; });
            if (wahl % 2)
                n.warte(2000).taste('k');
            else
                n.warte(2000).bewege(320, 300);
            // The waking input comes at erster + 120.1 s, which leaves 0.9 s of polling to restore
            // the screen.
            pollen(erster + 121);
        }
        EXPECT_EQ(ruhe_seit % 4, wahl);
        EXPECT_NE(waehrend, vorher) << "effect " << wahl;
        EXPECT_EQ(gratest::screen_copy(), vorher) << "effect " << wahl;
        farben_zurueck();
        EXPECT_EQ(pc::farcoreleft(), frei) << "effect " << wahl;
        // The key that woke the screen reaches the dialog.
        EXPECT_EQ(TastaturZeichen, wahl % 2 ? 'k' : -1) << "effect " << wahl;
        // The 'k' of an odd round must not stay, since the round after it expects -1.
        TastaturZeichen = -1;
        pc::mouse_host_position(300, 300);
        GrIstImBereich(0, 0, 0, 0);
    }
}

TEST_F(Saver, OnlyDarkensWithoutMemoryOrOnAMonochromeScreen) {
    struct Fall {
        const char* was;
        // Handed to knapp(). The limit is exclusive: 180000 is too little for an effect, 180001 is
        // enough.
        unsigned long frei;
        int herkules;
        bool effekt;
    } faelle[] = {
        {"180000 free", 180000, 0, false},
        {"180001 free", 180001, 0, true},
        {"monochrome", 400000, 1, false},
    };
    for (const Fall& f : faelle) {
        knapp(f.frei);
        Herkules = f.herkules;
        pc::clock_reset();
        altzeit = neuzeit = pc::time_of_day();
        std::vector<uint8_t> bei120;
        {
            Nutzer n(400000);
            n.warte(120000).schau(bei120).bewege(310, 300);
            pollen(121);
        }
        // The screen copy holds pixel values, not DAC colours, so a screen that is only darkened
        // still equals `vorher`.
        EXPECT_EQ(bei120 != vorher, f.effekt) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        farben_zurueck();
        pc::mouse_host_position(300, 300);
        GrIstImBereich(0, 0, 0, 0);
    }
    // Herkules is shared state outside the fixture's loop and would turn later tests monochrome.
    Herkules = 0;
}

TEST_F(Saver, StoreAllAndRestoreAllGiveBackTheWholeScreen) {
    FensterPuffer p;
    // A key is planted so that the -1 below can only come from GrStoreAll.
    TastaturZeichen = 'x';
    ASSERT_EQ(GrStoreAll(p), 0);
    EXPECT_EQ(TastaturZeichen, -1);
    // 640 x 480 pixels at four bits each take 153600 bytes, which stay allocated until
    // GrRestoreAll frees them.
    EXPECT_LT(pc::farcoreleft(), frei - 150000);
    GrClearArea(0, 0, 639, 479);
    EXPECT_EQ(GrRestoreAll(p), 0);
    EXPECT_EQ(gratest::screen_copy(), vorher);
    EXPECT_EQ(pc::farcoreleft(), frei);
}

TEST_F(Saver, MandelbrotLeavesTheMiddleRowsAndMirrorsTheRest) {
    GrClearArea(0, 0, 639, 479);
    {
        Nutzer n(400000);
        EXPECT_EQ(mandelbrot(), 0);
    }
    const auto bild = gratest::screen_copy();
    auto zeile = [&](int y) { return std::vector<uint8_t>(bild.begin() + y * 640, bild.begin() + y * 640 + 640); };
    EXPECT_EQ(zeile(0), std::vector<uint8_t>(640, 0));
    // Row 1 pairs with 478 and row 239 with 240, so the axis lies between the last two. Rows 0 and
    // 479 keep the black of the cleared screen.
    for (int b = 1; b <= 239; ++b) ASSERT_EQ(zeile(b), zeile(479 - b)) << b;
    EXPECT_EQ(zeile(479), std::vector<uint8_t>(640, 0));
    int bunt = 0;
    for (uint8_t c : bild) bunt += c != 0;
    // An empty picture would be symmetrical as well, hence the minimum of coloured pixels.
    EXPECT_GT(bunt, 10000);
    // Interrupted by a key.
    {
        Nutzer n(400000);
        n.warte(1000).taste(' ');
        EXPECT_EQ(mandelbrot(), 2);
    }
    pc::key_reset();
}

TEST_F(Saver, ComplexArithmetic) {
    Complex x{1, 2}, y{3, 4}, z{};
    mul(x, y, &z);
    EXPECT_DOUBLE_EQ(z.Re, -5);
    EXPECT_DOUBLE_EQ(z.Im, 10);
    add(x, y, &z);
    EXPECT_DOUBLE_EQ(z.Re, 4);
    EXPECT_DOUBLE_EQ(z.Im, 6);
    // mul needs both old parts for each new one. Were Re stored as -3 too early, Im would become
    // -3 * 2 + 2 * -3 = -12 instead of 4.
    mul(x, x, &x);  // the result may be an argument
    EXPECT_DOUBLE_EQ(x.Re, -3);
    EXPECT_DOUBLE_EQ(x.Im, 4);
}

TEST_F(Saver, LcdDisplayIsBlackOnWhite) {
    LCDDisplay();
    EXPECT_EQ(dac(0), (std::vector<int>{63, 63, 63}));
    EXPECT_EQ(dac(1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(GR_ROT + GR_GELB + GR_BLAU, 189);
    EXPECT_EQ(GR_ROTV + GR_GELBV + GR_BLAUV, 0);
}

}  // namespace
