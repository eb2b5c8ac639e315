// The printer port PRN and what stands at it: a file, a command, the virtual printer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "pc/dos/prn.h"
#include "pc/host/virtual_printer.h"
#include "pc_env.h"

namespace {

// Checks the printer port from the bytes a program writes to the dots on a page. The first tests
// send bytes through stdprn to a file or a command, end the printout with prn_close or
// end_printout, and then look at the result and at stderr. The later ones feed a virtual printer
// directly through Gedruckt, which collects its complete pages, and compare their dots with
// rectangles worked out by hand. PC_PRINTER has to be set before stdprn is called, and results are
// read only after the printout has ended.
std::string lies(const std::string& pfad) {
    // A file that cannot be opened reads as an empty string, so a missing printout shows up as a
    // failed comparison.
    std::ifstream in(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/prnXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        pc::prn_close();
    }
    void TearDown() override {
        // The printer is closed first because its file or command may still be writing into the
        // folder.
        pc::prn_close();
        std::filesystem::remove_all(folder);
    }
    // Closing ends the printout, so the caller can read the result at once; two calls in a row are
    // two separate printouts.
    void drucke(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), pc::stdprn());
        pc::prn_close();
    }
    std::string folder;
};

// Every byte value, line ends and the DOS end-of-file byte among them.
std::string alle_bytes() {
    // The string contains a zero byte, so it has to travel with its length, as fwrite gets it in
    // drucke.
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s + "\r\n\x1A\n";
}

TEST_F(Printer, AFileIsAppendedToByteForByte) {
    const std::string datei = folder + "/drucker.bin";
    pc_test::ScopedEnv env{{{"PC_PRINTER", datei.c_str()}}};
    drucke(alle_bytes());
    drucke("zweiter Auftrag");
    EXPECT_EQ(lies(datei), alle_bytes() + "zweiter Auftrag");
}

TEST_F(Printer, TheDefaultIsPrnOutInTheCurrentFolder) {
    pc_test::ScopedEnv env({});
    // The current folder belongs to the whole process, so it is put back before the check and
    // before TearDown removes the folder.
    const auto vorher = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    drucke("\x1B*rB");
    std::filesystem::current_path(vorher);
    EXPECT_EQ(lies(folder + "/PRN.OUT"), "\x1B*rB");
}

TEST_F(Printer, ACommandGetsTheBytesOnItsInput) {
    const std::string befehl = "|cat > '" + folder + "/aus.bin'";
    pc_test::ScopedEnv env{{{"PC_PRINTER", befehl.c_str()}}};
    drucke(alle_bytes());
    // Ending the printer waits for the command, so the file is complete now.
    EXPECT_EQ(lies(folder + "/aus.bin"), alle_bytes());
}

TEST_F(Printer, APrinterThatGoesAwayOrCannotBeReachedTakesTheRestSilently) {
    // The folder fehlt is not created, so the file in it cannot be opened.
    const std::string nirgends = folder + "/fehlt/drucker.bin";
    for (const std::string& wert : {std::string("|true"), std::string("|exit 3"), nirgends}) {
        pc_test::ScopedEnv env{{{"PC_PRINTER", wert.c_str()}}};
        testing::internal::CaptureStderr();
        FILE* prn = pc::stdprn();
        // Four times 1 MiB is far more than a pipe holds, so the writing is sure to go on after a
        // command that reads nothing has ended.
        const std::string viel(1 << 20, 'x');
        for (int i = 0; i < 4; ++i) std::fwrite(viel.data(), 1, viel.size(), prn);
        // The program sees no error from the port; the one line on stderr is the only sign.
        EXPECT_EQ(std::fflush(prn), 0) << wert;
        pc::prn_close();
        const std::string meldung = testing::internal::GetCapturedStderr();
        EXPECT_NE(meldung.find("pc: cannot print to"), std::string::npos) << wert;
        // The first line feed being the last character means exactly one line, however many writes
        // were lost.
        EXPECT_EQ(meldung.find('\n'), meldung.size() - 1) << wert << ": one line: " << meldung;
    }
}

// A command that takes nothing, or does not end after its printout, holds the program for
// a few seconds at most: then the printout is abandoned with a line that says why, and the
// command is stopped.
TEST_F(Printer, ACommandThatTakesNothingOrDoesNotEndIsAbandonedAfterAFewSeconds) {
    const std::string viel(1 << 20, 'x');  // more than a pipe holds
    // The rows fail at different points: sleep reads nothing, so the full pipe stalls the writing,
    // while the second command takes every byte and then stays alive after its input has ended.
    struct Fall {
        const char* befehl;
        std::string bytes;
        const char* grund;
    } faelle[] = {
        {"|sleep 25", viel, "the command took nothing for 5 s"},
        {"|cat >/dev/null; sleep 25", "\x1B*rB", "the command did not end within 5 s"},
    };
    for (const Fall& f : faelle) {
        pc_test::ScopedEnv env{{{"PC_PRINTER", f.befehl}}};
        testing::internal::CaptureStderr();
        const auto anfang = std::chrono::steady_clock::now();
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), pc::stdprn());
        EXPECT_FALSE(pc::end_printout()) << f.befehl;
        const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
        pc::prn_close();
        const std::string meldung = testing::internal::GetCapturedStderr();
        // 20 s leaves room for the waits of 5 s and for stopping the command, yet lies below the
        // 25 s it would sleep.
        EXPECT_LT(sekunden, 20.0) << f.befehl << ": it must not wait for the command's 25 s";
        EXPECT_EQ(meldung, std::string("pc: cannot print to ") + f.befehl + ": " + f.grund + "\n") << f.befehl;
    }
}

// Each printout is a run of the command of its own, whose end is the printout's outcome.
TEST_F(Printer, EachPrintoutIsARunOfTheCommand) {
    // cat returns only at the end of its input, so each "Ende" marks one finished run; >> keeps
    // the first run's output when the second starts.
    const std::string befehl = "|cat >> '" + folder + "/aus.bin'; echo Ende >> '" + folder + "/aus.bin'";
    pc_test::ScopedEnv env{{{"PC_PRINTER", befehl.c_str()}}};
    std::fputs("eins ", pc::stdprn());
    EXPECT_TRUE(pc::end_printout());
    EXPECT_EQ(lies(folder + "/aus.bin"), "eins Ende\n") << "there as soon as the printout has ended";
    std::fputs("zwei ", pc::stdprn());
    EXPECT_TRUE(pc::end_printout());
    pc::prn_close();
    EXPECT_EQ(lies(folder + "/aus.bin"), "eins Ende\nzwei Ende\n");
}

// A current folder that is gone cannot be named: a printer named in it fails its printouts
// and says so, and nothing breaks.
TEST_F(Printer, APrinterInACurrentFolderThatIsGoneFailsItsPrintouts) {
    const auto vorher = std::filesystem::current_path();
    for (const char* wert : {"PRN.OUT", "pdf:druck.pdf", "png:seiten"}) {
        pc_test::ScopedEnv env{{{"PC_PRINTER", wert}}};
        std::filesystem::create_directory(folder + "/weg");
        // Linux lets a process's current folder be removed, which leaves it in a folder without a
        // path.
        std::filesystem::current_path(folder + "/weg");
        std::filesystem::remove(folder + "/weg");
        testing::internal::CaptureStderr();
        // One raster row with one dot, so that the pdf and png printers have a page to deliver and
        // must try to write it.
        std::fputs("\x1B*t100R\x1B*b1W\x80\x1B*rB", pc::stdprn());
        EXPECT_FALSE(pc::end_printout()) << wert;
        pc::prn_close();
        const std::string meldung = testing::internal::GetCapturedStderr();
        std::filesystem::current_path(vorher);
        // rfind from position 0 finds the text only at the very start of the message.
        EXPECT_EQ(meldung.rfind("pc: cannot print to ", 0), 0u) << wert << ": " << meldung;
    }
}

TEST_F(Printer, SettingsNameTheVirtualPrinters) {
    // "pdf:" without a file name is not accepted, so the default stays.
    pc_test::ScopedEnv env{{{"PC_PRINTER", "pdf:"}}};
    EXPECT_EQ(pc::settings().printer, "PRN.OUT");
    setenv("PC_PRINTER", "png:seiten", 1);
    // The variable was changed behind the settings' back, so they have to be read anew.
    pc::load_settings();
    EXPECT_EQ(pc::settings().printer, "png:seiten");
}

// ---- the virtual printer's reading ----

struct Gedruckt {
    std::vector<pc::Page> seiten;
    // Feeds `strom` in pieces of `stueck` bytes and ends the printer.
    Gedruckt(const std::string& strom, size_t stueck = 1 << 20) {
        // The printer is local to the constructor. Its end delivers a last page that had no form
        // feed, so seiten is full once the constructor returns.
        auto drucker = pc::make_virtual_printer("test", [this](const pc::Page& p, bool complete) {
            if (complete) seiten.push_back(p);
            return std::string();
        });
        for (size_t i = 0; i < strom.size(); i += stueck)
            drucker->write(reinterpret_cast<const uint8_t*>(strom.data()) + i, std::min(stueck, strom.size() - i));
    }
    // The dots of a page as (x, y) pairs.
    std::vector<std::pair<int, int>> punkte(size_t n = 0) const {
        std::vector<std::pair<int, int>> v;
        const pc::Page& p = seiten.at(n);
        // Going row by row yields the dots sorted by y and then x, the order that rechteck and und
        // keep to.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.dot(x, y)) v.push_back({x, y});
        return v;
    }
};

using Punkte = std::vector<std::pair<int, int>>;

Punkte rechteck(int x0, int y0, int w, int h) {
    Punkte v;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) v.push_back({x, y});
    return v;
}

// Sorts by y before x, since the plain order of pairs would put x first and not match punkte().
// Doubled dots are kept, so the rectangles joined here must not overlap.
Punkte und(Punkte a, const Punkte& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end(), [](auto p, auto q) { return std::tie(p.second, p.first) < std::tie(q.second, q.first); });
    return a;
}

// Builds the string byte by byte because zero bytes are common in the streams and would end a
// plain literal.
std::string b(std::initializer_list<int> bytes) {
    std::string s;
    for (int v : bytes) s += char(v);
    return s;
}

// Kept apart from what follows, since a hex escape swallows hex digits: in "\x1BE" the E would
// become part of the number.
const std::string ESC = "\x1B";

TEST_F(Printer, PclRasterRowsAreDotsAtTheirResolution) {
    // 100 dpi on a 300 dpi page: a dot is 3 x 3; the second row one raster row lower.
    const Gedruckt g(ESC + "*t100R" + ESC + "*b2W" + b({0x80, 0x01}) + ESC + "*b1W" + b({0x40}) + ESC + "*rB\x0C");
    ASSERT_EQ(g.seiten.size(), 1u);
    EXPECT_EQ(g.seiten[0].dpi, 300);
    EXPECT_EQ(g.seiten[0].width, 2480);
    EXPECT_EQ(g.seiten[0].height, 3508);
    // 0x80 0x01 sets dots 0 and 15, and 15 * 3 = 45; 0x40 in the next row sets dot 1, at x = 3 and
    // y = 3.
    EXPECT_EQ(g.punkte(), und(und(rechteck(0, 0, 3, 3), rechteck(45, 0, 3, 3)), rechteck(3, 3, 3, 3)));
}

// The page has 360 dots an inch, so needle 23 at 180 dpi lies at 23 * 2 = 46. At 1/144 inch a
// needle is 2.5 dots high: the first covers 2 rows, and the sixteenth runs from 37.5 to 40 and
// covers rows 37 to 39.
TEST_F(Printer, EscPBitImagesFollowTheirModesAndTheLineSpacing) {
    struct Fall {
        const char* was;
        std::string strom;
        // The same ESC 3 24 gives different steps: 24/180 inch is 48 dots with 24 needles, 24/216
        // inch is 40 dots with 8. The unit follows the kind of image, not the command.
        Punkte punkte;
    } faelle[] = {
        {"24 needles at 180 dpi: top and bottom needle, 2 x 2 on a 360 dpi page; ESC 3 24 and LF go 48 down",
         ESC + "3\x18" + ESC + "*\x27" + b({1, 0, 0x80, 0, 0x01}) + "\n" + ESC + "*\x27" + b({1, 0, 0x80, 0, 0}),
         und(und(rechteck(0, 0, 2, 2), rechteck(0, 46, 2, 2)), rechteck(0, 48, 2, 2))},
        {"8 needles at 60 dpi (ESC K): a needle every 1/72 inch, ESC 3 in 1/216 inch",
         ESC + "3\x18" + ESC + "K" + b({2, 0, 0x81, 0x80}) + "\n" + ESC + "K" + b({1, 0, 0x80}),
         und(und(und(rechteck(0, 0, 6, 5), rechteck(0, 35, 6, 5)), rechteck(6, 0, 6, 5)), rechteck(0, 40, 6, 5))},
        {"16 needles (mode 17): two bytes a column at 120 dpi, a needle every 1/144 inch",
         ESC + "*\x11" + b({1, 0, 0x80, 0x01}), und(rechteck(0, 0, 3, 2), rechteck(0, 37, 3, 3))},
        {"CR goes back to the left edge, the same strike over again", ESC + "*\x27" + b({1, 0, 0x80, 0, 0}) + "\r" +
             ESC + "*\x27" + b({2, 0, 0, 0, 0, 0x80, 0, 0}), und(rechteck(0, 0, 2, 2), rechteck(2, 0, 2, 2))},
        {"blank columns move on", ESC + "*\x27" + b({3, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}), rechteck(4, 0, 2, 2)},
        {"ESC J moves down at once", ESC + "J\x0C" + ESC + "*\x27" + b({1, 0, 0x80, 0, 0}), rechteck(0, 24, 2, 2)},
    };
    for (const Fall& f : faelle) {
        const Gedruckt g(f.strom);
        ASSERT_EQ(g.seiten.size(), 1u) << f.was;
        EXPECT_EQ(g.seiten[0].dpi, 360) << f.was;
        EXPECT_EQ(g.punkte(), f.punkte) << f.was;
    }
}

TEST_F(Printer, CommandsItDoesNotKnowAreSkipped) {
    // Several of these commands carry data of their own, some of it 0x0C or letters, which must be
    // skipped by its stated length and not read as form feeds or text.
    const std::string fremd = ESC + "E" + ESC + "&l0O" + ESC + "(s3B" + ESC + "(" + "G" + b({2, 0}) + "xy" +
                              ESC + "!" + "\x0C" + "Text ist kein Image" + ESC + "*" + b({99, 2, 0}) + "ab" +
                              ESC + "*v3W" + "\x0C\x0C\x0C" + ESC + "*p100X" + b({0, 7, 8, 9});
    const Gedruckt g(fremd + ESC + "*t300R" + ESC + "*b1W" + b({0x80}));
    ASSERT_EQ(g.seiten.size(), 1u);
    // The one real dot still lands at the top left, so nothing that was skipped moved the
    // position.
    EXPECT_EQ(g.punkte(), rechteck(0, 0, 1, 1));
}

TEST_F(Printer, PagesComeAtFormFeedsAtTheBottomAndAtTheEnd) {
    const std::string zeile = ESC + "*b1W" + b({0x80});
    // Two form feeds in a row and nothing at all give no empty page.
    EXPECT_EQ(Gedruckt("\x0C\x0C").seiten.size(), 0u);
    // The first form feed ends a page, the second finds nothing printed, and the last row comes
    // out when the printer ends: two pages.
    EXPECT_EQ(Gedruckt(zeile + "\x0C\x0C" + zeile).seiten.size(), 2u);
    // 75 dpi: 877 rows fill 11.69 inches; the row after them starts the next page at its top.
    std::string lang;
    // No resolution is set, so a dot is 4 x 4 on the 300 dpi page and 877 * 4 = 3508 rows fill it
    // exactly; row 878 opens page two.
    for (int i = 0; i < 878; ++i) lang += zeile;
    const Gedruckt g(lang);
    ASSERT_EQ(g.seiten.size(), 2u);
    EXPECT_EQ(g.punkte(1), rechteck(0, 0, 4, 4));
}

TEST_F(Printer, TheBytesMayArriveInAnyPieces) {
    std::string strom = ESC + "3\x18";
    // The counter also passes through 10, 12 and 13, which as image data must not act as line
    // feed, form feed or carriage return.
    for (int i = 0; i < 20; ++i) strom += ESC + "*\x27" + b({3, 0, i, 0x55, 0xAA, 1, 2, 3, 0xFF, 0, 0xFF}) + "\r\n";
    strom += ESC + "*t150R" + ESC + "*b3W" + b({0xF0, 0x0F, 0x3C}) + "\x0C";
    const Gedruckt ganz(strom);
    // With pieces of one byte each command is cut at every possible place, so the reading has to
    // keep its state from one write to the next.
    for (size_t stueck : {1, 2, 7, 100}) {
        const Gedruckt g(strom, stueck);
        ASSERT_EQ(g.seiten.size(), ganz.seiten.size()) << stueck;
        for (size_t i = 0; i < g.seiten.size(); ++i) EXPECT_EQ(g.seiten[i].bits, ganz.seiten[i].bits) << stueck;
    }
}

TEST_F(Printer, AnyBytesAtAllNeverBreakIt) {
    // A fixed seed gives the same stream on every run, so a failure can be repeated.
    std::mt19937 zufall(1234);
    std::string strom;
    // Random bytes, with every command's first bytes often among them.
    const std::string anfaenge[] = {ESC + "*", ESC + "*b", ESC + "*t", ESC + "3", ESC + "K", ESC + "(", "\x0C", "\n"};
    while (strom.size() < (2u << 20)) {
        // About every fourth round adds a command start, as pure chance would seldom form one; the
        // 8 must stay the length of anfaenge.
        if (zufall() % 4 == 0) strom += anfaenge[zufall() % 8];
        strom += char(zufall() % 256);
    }
    const Gedruckt g(strom, 4096);
    for (const pc::Page& p : g.seiten) {
        // 300 dpi pages come from PCL and 360 dpi pages from ESC/P; no input may lead to a third
        // kind.
        EXPECT_TRUE(p.dpi == 300 || p.dpi == 360);
        EXPECT_EQ(p.bits.size(), size_t(p.stride) * p.height);
    }
}

}  // namespace
