// Printer descriptions: what ladedrucker takes from a *.PRT file into the printer settings.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gra_fixture.h"

namespace {

using gratest::GraTest;

// The printer settings as one value, so that a whole state can be compared and printed at once.
// init stands before klein here, while a description file gives the small line feed first and the
// init sequence after it.
struct Werte {
    int ph, pv, nib, rlip, dpp;
    std::string init, klein, zeilen, graph;
    bool operator==(const Werte&) const = default;
};

// The sequences consist mostly of control bytes, so a failure message shows them as decimal
// numbers, as they are written in a description.
std::string folge_text(const std::string& f) {
    std::string t;
    for (unsigned char c : f) t += std::to_string(c) + " ";
    return t;
}

void PrintTo(const Werte& w, std::ostream* os) {
    *os << w.ph << "/" << w.pv << "/" << w.nib << "/" << w.rlip << "/" << w.dpp << " init[" << folge_text(w.init)
        << "] klein[" << folge_text(w.klein) << "] zeilen[" << folge_text(w.zeilen) << "] graph["
        << folge_text(w.graph) << "]";
}

// Copies the globals into strings. A byte list therefore counts up to its first zero byte, and
// what an array holds behind that is not compared.
Werte jetzt() {
    return {DrNpPH, DrNpPV, DrNiB, DrRLiP, DrDpP, DrInitDruck, DrKleinAbstand, DrZeilenAbstand, DrGraphDruck};
}

// Settings unlike the built-in ones, so that every value a file sets shows.
void anders() {
    // These values must stay the same as in ANDERS, which the tests use to show that nothing was
    // changed.
    DrNpPH = 7, DrNpPV = 7, DrNiB = 7, DrRLiP = 7, DrDpP = 7;
    std::strcpy(DrInitDruck, "\x07\x07");
    std::strcpy(DrKleinAbstand, "\x07\x07\x07\x07\x07\x07");
    std::strcpy(DrZeilenAbstand, "\x07\x07\x07\x07\x07\x07");
    std::strcpy(DrGraphDruck, "\x07\x07\x07\x07\x07\x07");
}
const Werte ANDERS{7, 7, 7, 7, 7, "\x07\x07", "\x07\x07\x07\x07\x07\x07", "\x07\x07\x07\x07\x07\x07",
                   "\x07\x07\x07\x07\x07\x07"};

// The value part for the built-in 24-needle printer, labels as a user would write them.
const std::string WERTE =
    "Spalten je Punkt: 2\r\n"
    "Nadeln je Punkt: 2\r\n"
    "Nadeln im Kopf: 24\r\n"
    "linker Rand: 125\r\n"
    "Zusatzanschlaege: 0\r\n"
    "Kleiner Abstand: 27, 51, 1\r\n"
    "Init: 0\r\n"
    "Zeilenabstand: 27,51,24\r\n"
    "Grafik: 27, 42, 39\r\n";
// The line of ten hyphens is the marker. What stands before it is free text, and the nine value
// lines begin after it.
const std::string KOPF = "24-Nadel-Drucker (eingebaute Werte)\r\nzweite Zeile\r\n----------\r\n";
// What KOPF + WERTE describes, with 27, 51 and 42 as the bytes 1B, 33 and 2A. "Init: 0" is an
// empty list.
const Werte EINGEBAUT{2, 2, 24, 125, 0, "", "\x1B\x33\x01", "\x1B\x33\x18", "\x1B\x2A\x27"};

using Drucker = GraTest;

TEST_F(Drucker, DescriptionsAreReadAsTheirLinesSay) {
    // Lines are taken in pieces of 98 characters. After these 99 the last x and the hyphens form
    // the second piece, which still holds the marker. In the same case "a:2" and 95 blanks fill a
    // piece, so the ":2" behind them counts as the next value line.
    const std::string lang(99, 'x');
    // Values are matched by position, not by label. Numbers wrap to 16 bits, 70000 - 65536 = 4464,
    // and list entries to a byte, so 300 becomes 2C and 256 becomes 0, which ends the list. A list
    // that starts with 0 or has no number leaves the old sequence, seen here as 07 07.
    struct Fall {
        const char* was;
        std::string datei;
        int ergebnis;
        Werte danach;
    } faelle[] = {
        {"the built-in printer", KOPF + WERTE, 0, {2, 2, 24, 125, 0, "\x07\x07", "\x1B\x33\x01", "\x1B\x33\x18", "\x1B\x2A\x27"}},
        {"LF line ends and anything after the ninth value line", "Titel\n----------\n1\xAD:3\n:1\n:8\n:0\n:1\n:13\n:27, 64\n:10\n:27, 75\nRest: 99\n", 0,
         {3, 1, 8, 0, 1, "\x1B\x40", "\x0D", "\x0A", "\x1B\x4B"}},
        {"27, 64 replaces a longer sequence", KOPF + "a:1\nb:1\nc:8\nd:0\ne:0\nf:27, 64\ng:27, 64\nh:27, 64\ni:27, 64\n", 0,
         {1, 1, 8, 0, 0, "\x1B\x40", "\x1B\x40", "\x1B\x40", "\x1B\x40"}},
        {"256 gives the byte 0 and ends the list", KOPF + "a:1\nb:1\nc:8\nd:0\ne:0\nf:27, 256, 5\ng:0\nh:300, 1\ni:  27,   42 ,  4\n", 0,
         {1, 1, 8, 0, 0, "\x07\x07", "\x1B", "\x2C\x01", "\x1B\x2A\x04"}},
        {"the marker anywhere in a line, nine hyphens are none", "Titel\n---------\nx: 5\nwie ---------- hier\n:4\n:4\n:24\n:3\n:70000\n:1\n:2\n:3\n:4\n", 0,
         {4, 4, 24, 3, 4464, "\x02", "\x01", "\x03", "\x04"}},
        {"a second colon is part of the value", KOPF + "Rand: 1:2\nb: +2abc\nc: 16\nd:: 5\ne: abc\nf: 27:51, 3\ng:\nh: 27 ,51\ni:27,, 42\n", 0,
         {1, 2, 16, 0, 0, "\x07\x07", "\x1B\x03", "\x1B\x33", "\x1B"}},
        {"a line of more than 98 characters is read in pieces", lang + "----------\n" + "a:2" + std::string(95, ' ') + ":2\n:24\n:0\n:1\n:2\n:3\n:4\n:5\n", 0,
         {2, 2, 24, 0, 1, "\x03", "\x02", "\x04", "\x05"}},
        {"no marker: nothing changes", "Titel\n---------\n:1\n:1\n:8\n:0\n:0\n:1\n:2\n:3\n:4\n", 2, ANDERS},
        // A description that is not complete changes nothing, not even what it gave before it ended.
        {"a value line without a colon ends the reading", KOPF + "a:3\nb:3\nNadeln 8\nd:9\ne:9\nf:1\ng:1\nh:1\ni:1\n", 2, ANDERS},
        {"a file that ends after seven value lines", KOPF + "a:1\nb:1\nc:8\nd:0\ne:0\nf:5\ng:6", 2, ANDERS},
        {"a byte list of ten ends the reading", KOPF + "a:1\nb:1\nc:8\nd:0\ne:0\nf:1,2,3,4,5,6,7,8,9,10\ng:6\nh:6\ni:6\n", 2, ANDERS},
        {"nine bytes are a whole list", KOPF + "a:1\nb:1\nc:8\nd:0\ne:0\nf:1,2,3,4,5,6,7,8,9\ng:6\nh:6\ni:6\n", 0,
         {1, 1, 8, 0, 0, "\x06", "\x01\x02\x03\x04\x05\x06\x07\x08\x09", "\x06", "\x06"}},
        {"an empty file", "", 2, ANDERS},
    };
    for (const Fall& f : faelle) {
        // Sets the settings afresh for each case, because a refused file or an empty list keeps
        // what was there and would otherwise show the previous case's values.
        anders();
        gratest::write_file("TEST.PRT", f.datei);
        // The file is written in capitals and opened in small letters, so the name is matched
        // without regard to case as under DOS.
        EXPECT_EQ(ladedrucker("test.prt"), f.ergebnis) << f.was;
        EXPECT_EQ(jetzt(), f.danach) << f.was;
    }
}

// Values no needle printout can be made with are refused whole, however well the file is
// formed: the band of a hostile description would never end or its column count wrap.
TEST_F(Drucker, ValuesThatCannotPrintAreRefusedAndChangeNothing) {
    // A row of numbers with the result ladedrucker must give, 0 for taken and 2 for refused. The
    // limit on columns counts 640 pixels times ph plus the margin: 102 * 640 + 255 = 65535 is
    // still accepted, and a margin of 256 makes 65536 and is refused. 8, 16 and 24 needles pass,
    // with 1 to 4 needles a pixel.
    struct Fall {
        const char* was;
        int ph, pv, nib, rlip, dpp;
        int ergebnis;
    } faelle[] = {
        {"the built-in values", 2, 2, 24, 125, 0, 0},
        {"8 and 16 needles, 1 and 4 a pixel", 1, 4, 16, 0, 3, 0},
        {"8 needles, 1 a pixel", 1, 1, 8, 45, 1, 0},
        {"a screen's band of 65,535 columns", 102, 2, 24, 255, 0, 0},
        {"65,536 columns", 102, 2, 24, 256, 0, 2},
        {"32767 everywhere it counts", 32767, 2, 24, 32767, 32767, 2},
        {"9 needles", 1, 1, 9, 0, 0, 2},
        {"0 needles a pixel", 1, 0, 24, 0, 0, 2},
        {"5 needles a pixel", 1, 5, 24, 0, 0, 2},
        {"negative columns a pixel", -1, 2, 24, 0, 0, 2},
        {"a negative margin", 2, 2, 24, -3, 0, 2},
        {"negative strikes", 2, 2, 24, 125, -1, 2},
    };
    for (const Fall& f : faelle) {
        anders();
        char zahlen[120];
        std::snprintf(zahlen, sizeof zahlen, "a:%d\nb:%d\nc:%d\nd:%d\ne:%d\n", f.ph, f.pv, f.nib, f.rlip, f.dpp);
        gratest::write_file("TEST.PRT", KOPF + zahlen + "f:1\ng:2\nh:3\ni:4\n");
        EXPECT_EQ(ladedrucker("test.prt"), f.ergebnis) << f.was;
        // The sixth value line, f:1, is the small line feed and the seventh, g:2, the init
        // sequence, hence 02 before 01 in this order.
        const Werte gelesen{f.ph, f.pv, f.nib, f.rlip, f.dpp, "\x02", "\x01", "\x03", "\x04"};
        // A refusal must leave the old settings whole, including the byte lists, although those
        // lines are well formed.
        EXPECT_EQ(jetzt(), f.ergebnis == 0 ? gelesen : ANDERS) << f.was;
    }
}

TEST_F(Drucker, AFileThatCannotBeOpenedChangesNothing) {
    anders();
    // 1 stands for a file that cannot be opened, as distinct from 2 for one whose contents are
    // refused.
    EXPECT_EQ(ladedrucker("FEHLT.PRT"), 1);
    EXPECT_EQ(jetzt(), ANDERS);
}

TEST_F(Drucker, TheBuiltInValuesAreThoseOfTheSampleDescription) {
    // Checked before anything is loaded, so these are the program's own start values.
    EXPECT_EQ(jetzt(), EINGEBAUT);
    // 24 needles at 2 a pixel print 12 pixel rows in one pass.
    EXPECT_EQ(wievielnadeln(), 12);
    gratest::write_file("STANDARD.PRT", KOPF + WERTE);
    anders();
    // "Init: 0" does not clear the sequence, so the 07 07 from anders() has to be removed by hand
    // for the comparison to hold.
    std::strcpy(DrInitDruck, "");
    EXPECT_EQ(ladedrucker("STANDARD.PRT"), 0);
    EXPECT_EQ(jetzt(), EINGEBAUT);
}

TEST_F(Drucker, TheSampleDescriptionsAreComplete) {
    // As konfigurator installs them: copied into the current folder.
    for (const char* name : {"NADEL24.PRT", "NADEL9.PRT", "NADEL24G.PRT"})
        std::filesystem::copy_file(std::string(MELODIAR_SOURCE_DIR) + "/data/" + name, folder + "/" + name);
    struct Fall {
        const char* name;
        Werte werte;
    } faelle[] = {
        {"NADEL24.PRT", EINGEBAUT},
        {"NADEL9.PRT", {1, 1, 8, 45, 1, "\x1B\x40", "\x1B\x33\x01", "\x1B\x33\x18", "\x1B\x2A\x06"}},
    };
    for (const Fall& f : faelle) {
        gratest::reset_globals();  // as a program starts: an empty list keeps what was there
        EXPECT_EQ(ladedrucker(f.name), 0) << f.name;
        EXPECT_EQ(jetzt(), f.werte) << f.name;
    }
    EXPECT_EQ(ladedrucker("nadel24g.prt"), 0);
    EXPECT_EQ(DrNpPV, 3);
    // With 3 needles a pixel a pass covers 8 rows instead of 12.
    EXPECT_EQ(wievielnadeln(), 8);
}

}  // namespace
