// konfigurator as a user meets it: the real program under scripts and the virtual clock;
// what counts is what the screens show and which files it leaves in its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// One time of day for every run: the dialogs' corners follow from it.
const std::vector<std::string> kUmgebung = {"PC_TIME=10:00:00"};

uint32_t dac_rgb(int r, int g, int b) {
    auto acht = [](int v) { return static_cast<uint32_t>(v * 255 / 63); };
    return (acht(r) << 16) | (acht(g) << 8) | acht(b);
}
const uint32_t kDunkelgrau = dac_rgb(36, 36, 36);  // colour 3, the outer line of a frame
const uint32_t kGrau = dac_rgb(43, 43, 43);        // colour 4, the face of a window
const uint32_t kVordergrund = dac_rgb(58, 61, 16); // colour 1, texts and marks

// Answering a question with a choice and "4.Okay".
std::string antwort(int wahl) {
    return "key " + std::to_string(wahl) + "\nwait 100\nkey 4\nwait 300\n";
}
// The six choice questions of a laser printer, answered with their defaults.
const std::string kFragenMitDefaults = antwort(1) + antwort(1) + antwort(2) + antwort(1) + antwort(3) + antwort(2);
// The two number dialogs confirmed, then "Ja" to saving.
const std::string kRaenderUndSpeichern = "key o\nwait 300\nkey o\nwait 300\nkey j\nwait 300\n";

std::string datei(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void schreibe(const ProgramRun& l, const std::string& name, const std::string& file_text) {
    std::ofstream(fs::path(l.folder) / name, std::ios::binary) << file_text;
}

void ohne_beispiele(const ProgramRun& l) {
    for (const char* n : {"NADEL24.PRT", "NADEL24G.PRT", "NADEL9.PRT"}) fs::remove(fs::path(l.folder) / n);
}

// The top left corner of a dialog window (400 x 200, placed from 21 to 119), found by
// the outer line of its frame; {-1, -1} when no dialog window is on the screen.
struct Ecke {
    int x = -1, y = -1;
    bool operator==(const Ecke& o) const { return x == o.x && y == o.y; }
};
Ecke dialogecke(const Image& b) {
    for (int y = 21; y <= 119; ++y)
        for (int x = 21; x <= 119; ++x)
            if (b.at(x, y) == kDunkelgrau && b.at(x + 400, y) == kDunkelgrau && b.at(x, y + 200) == kDunkelgrau &&
                b.at(x + 400, y + 200) == kDunkelgrau && b.at(x + 1, y + 1) == kGrau)
                return {x, y};
    return {};
}

int differences(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += a.rgb[i] != b.rgb[i];
    return n + static_cast<int>(a.rgb.size() > b.rgb.size() ? a.rgb.size() - b.rgb.size() : b.rgb.size() - a.rgb.size());
}

// Pixels of colour 1 in the place of a choice mark (8 x 16 at (x + 10, y + 57 + 40 k)).
int markenpixel(const Image& b, Ecke e, int k) {
    int n = 0;
    for (int y = e.y + 57 + 40 * k; y < e.y + 73 + 40 * k; ++y)
        for (int x = e.x + 10; x < e.x + 18; ++x) n += b.at(x, y) == kVordergrund;
    return n;
}

// Line 4 + i of QVL.CFG holds the value of setting i after ": " at columns 63 and 64.
std::string wert(const std::string& cfg, int zeile) {
    const std::vector<std::string> z = log_lines(cfg);
    if (static_cast<int>(z.size()) < zeile) return "?";
    const std::string& s = z[zeile - 1];
    return s.size() > 64 ? s.substr(64, s.find('\r') - 64) : "?";
}

}  // namespace

TEST(Konfigurator, TheDefaultsGiveTheGoldenConfiguration) {
    ProgramRun l = ProgramRun::make("konfig-defaults");
    const std::string skript = "wait 300\nshot question1.png\n" + kFragenMitDefaults + kRaenderUndSpeichern;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(l.read("QVL.CFG"), datei(fs::path(E2E_DATA) / "QVL.CFG"));
    EXPECT_FALSE(l.has("STANDARD.PRT"));
    // The title screen with the first question over it.
    EXPECT_EQ(differences(l.image("question1.png"), ProgramRun::golden("question1.png")), 0);
}

TEST(Konfigurator, EveryValueLineHasItsColonAtColumn63) {
    const std::string cfg = datei(fs::path(E2E_DATA) / "QVL.CFG");
    const std::vector<std::string> z = log_lines(cfg);
    ASSERT_EQ(z.size(), 11u);
    for (const std::string& s : z) EXPECT_EQ(s.back(), '\r') << s;
    EXPECT_EQ(z[0], "Melodiar -- Konfiguration\r");
    EXPECT_EQ(z[2], "\r");
    for (size_t i = 3; i < z.size(); ++i) EXPECT_EQ(z[i].substr(62, 2), ": ") << z[i];
    EXPECT_EQ(z[5].substr(0, 15), "Laseraufl\x94sung ");
}

TEST(Konfigurator, OkayWithoutAChoiceAsksTheSameQuestionAgainInANewWindow) {
    ProgramRun l = ProgramRun::make("konfig-ohne-wahl");
    const std::string skript = "wait 300\nshot vorher.png\nkey 4\nwait 300\nshot message.png\nkey x\nwait 300\n"
                               "shot wieder.png\nkey 2\nwait 100\nkey 3\nwait 100\nshot zwei_drei.png\nkey 4\nwait 300\n" +
                               antwort(1) + antwort(2) + antwort(1) + antwort(3) + antwort(2) + kRaenderUndSpeichern;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("no_choice.png")), 0);

    const Ecke vorher = dialogecke(l.image("vorher.png")), wieder = dialogecke(l.image("wieder.png"));
    ASSERT_NE(vorher, Ecke{});
    ASSERT_NE(wieder, Ecke{});
    EXPECT_FALSE(vorher == wieder) << "the question comes back at a new place";

    const Image zwei_drei = l.image("zwei_drei.png");
    EXPECT_EQ(differences(zwei_drei, ProgramRun::golden("choice_three.png")), 0);
    EXPECT_EQ(markenpixel(zwei_drei, wieder, 0), 0);
    EXPECT_EQ(markenpixel(zwei_drei, wieder, 1), 0);
    EXPECT_GT(markenpixel(zwei_drei, wieder, 2), 10);
    // The five buttons where the layout puts them: the outer lines of their frames.
    const int knoepfe[5][4] = {{20, 50, 130, 80}, {20, 90, 130, 120}, {20, 130, 130, 160},
                               {220, 50, 310, 80}, {220, 90, 310, 120}};
    for (const auto& k : knoepfe)
        for (const auto& [x, y] : {std::pair{k[0], k[1]}, {k[2], k[1]}, {k[0], k[3]}, {k[2], k[3]}})
            EXPECT_EQ(zwei_drei.at(wieder.x + x, wieder.y + y), kDunkelgrau) << x << "," << y;
    EXPECT_EQ(wert(l.read("QVL.CFG"), 4), "3");
}

// A key comes in at any moment of the dialog's round of buttons. "4" confirms and "5"
// cancels, although "2. 24-Nadler" holds a 4 and "1. 75 Dpi" a 5.
TEST(Konfigurator, DigitsOfOkayAndEscCountWheneverTheyComeIn) {
    for (int ms = 0; ms < 12; ++ms) {
        const std::string pause = "wait " + std::to_string(ms) + "\n";
        ProgramRun l = ProgramRun::make("konfig-ziffern-" + std::to_string(ms));
        const std::string skript = "wait 300\n" + antwort(1) + "key 1\n" + pause + "key 4\nwait 300\nkey 3\n" + pause +
                                   "key 5\nwait 300\nkey n\nwait 300\n" + antwort(3) + antwort(1) + antwort(3) + antwort(2) +
                                   kRaenderUndSpeichern;
        ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << ms << " ms: " << l.errors;
        const std::string cfg = l.read("QVL.CFG");
        EXPECT_EQ(wert(cfg, 5), "1") << ms << " ms";
        EXPECT_EQ(wert(cfg, 6), "3") << ms << " ms";
    }
}

TEST(Konfigurator, EscLeadsToTheQuitQuestion) {
    ProgramRun l = ProgramRun::make("konfig-esc");
    schreibe(l, "QVL.CFG", "alt\r\n");
    const std::string skript = "wait 300\n" + antwort(2) + "shot erst.png\nkey 5\nwait 300\nshot frage.png\nkey n\nwait 300\n"
                               "shot wieder.png\nkey 5\nwait 300\nkey j\nwait 300\n";
    EXPECT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 222) << l.errors;
    EXPECT_EQ(differences(l.image("frage.png"), ProgramRun::golden("quit.png")), 0);
    // "Nein" asks the printer question again.
    const Image wieder = l.image("wieder.png");
    const Ecke e = dialogecke(wieder);
    ASSERT_NE(e, Ecke{});
    EXPECT_FALSE(e == dialogecke(l.image("erst.png"))) << "a new window at a new place";
    EXPECT_EQ(differences(wieder, ProgramRun::golden("question2_again.png")), 0);
    EXPECT_EQ(l.read("QVL.CFG"), "alt\r\n");
    EXPECT_FALSE(l.has("STANDARD.PRT"));
}

TEST(Konfigurator, EscInTheNumberDialogAsksToQuitAndThenStartsFromTheSameValue) {
    ProgramRun l = ProgramRun::make("konfig-esc-wert");
    const std::string skript = "wait 300\n" + kFragenMitDefaults + "type +++\nwait 100\nkey e\nwait 300\nkey n\nwait 300\n"
                               "key Down\nwait 100\n" + kRaenderUndSpeichern;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(wert(l.read("QVL.CFG"), 8), "55");
}

TEST(Konfigurator, ClosingTheWindowWritesNothing) {
    ProgramRun l = ProgramRun::make("konfig-schliessen");
    EXPECT_EQ(l.start(KONFIGURATOR_BIN, "wait 300\n" + antwort(1) + "close\nwait 300\n", kUmgebung), 222) << l.errors;
    EXPECT_FALSE(l.has("QVL.CFG"));
}

TEST(Konfigurator, OneTimeOfDayPlacesTheWindowsTheSameWay) {
    auto ecke = [](const std::string& zeit, const char* name) {
        ProgramRun l = ProgramRun::make(name);
        l.start(KONFIGURATOR_BIN, "wait 300\nshot f.png\n", {"PC_TIME=" + zeit});
        return dialogecke(l.image("f.png"));
    };
    const Ecke a = ecke("10:00:00", "konfig-zeit-a"), b = ecke("10:00:00", "konfig-zeit-b");
    const Ecke c = ecke("10:00:01", "konfig-zeit-c");
    ASSERT_NE(a, Ecke{});
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
}

// ---- the number dialogs ----

std::string oft(const std::string& zeile, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += zeile;
    return s;
}

// A click on the upper or the lower arrow of a number dialog at corner e.
std::string pfeil(Ecke e, bool hoch) {
    return "click " + std::to_string(e.x + 135) + " " + std::to_string(e.y + (hoch ? 65 : 85)) + "\nwait 100\n";
}

// The corners of the two number dialogs after the six default answers, from a first run.
std::pair<Ecke, Ecke> zahlenecken() {
    static std::pair<Ecke, Ecke> ecken;
    if (ecken.first == Ecke{}) {
        ProgramRun l = ProgramRun::make("konfig-zahlenecken");
        l.start(KONFIGURATOR_BIN, "wait 300\n" + kFragenMitDefaults + "shot a.png\nkey o\nwait 300\nshot b.png\n", kUmgebung);
        ecken = {dialogecke(l.image("a.png")), dialogecke(l.image("b.png"))};
    }
    return ecken;
}

struct Raender {
    const char* name;
    // Script lines in the dialog of the left and of the right margin, given its corner.
    std::string (*links)(Ecke);
    std::string (*rechts)(Ecke);
    const char *linker_wert, *rechter_wert;
};

class Numbers : public ::testing::TestWithParam<Raender> {};

TEST_P(Numbers, StayWithin15And240AndReachTheFile) {
    const Raender& r = GetParam();
    const auto [links, rechts] = zahlenecken();
    ASSERT_NE(links, Ecke{});
    ASSERT_NE(rechts, Ecke{});
    ProgramRun l = ProgramRun::make(std::string("konfig-zahlen-") + r.name);
    const std::string skript = "wait 300\n" + kFragenMitDefaults + r.links(links) + "key o\nwait 300\n" + r.rechts(rechts) +
                               "key o\nwait 300\nkey j\nwait 300\n";
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    const std::string cfg = l.read("QVL.CFG");
    EXPECT_EQ(wert(cfg, 8), r.linker_wert);
    EXPECT_EQ(wert(cfg, 9), r.rechter_wert);
}

INSTANTIATE_TEST_SUITE_P(
    Konfigurator, Numbers,
    ::testing::Values(
        Raender{"plus_und_minus", [](Ecke) { return "type " + std::string(40, '+') + "\nwait 100\n"; },
                [](Ecke) { return "type " + std::string(12, '-') + "\nwait 100\n"; }, "240", "15"},
        Raender{"vom_rand_zurueck", [](Ecke) { return "type " + std::string(37, '+') + "-\nwait 100\n"; },
                [](Ecke) { return "type " + std::string(10, '-') + "+\nwait 100\n"; }, "235", "20"},
        Raender{"cursortasten", [](Ecke) { return oft("key Up\n", 3) + "key Down\nwait 100\n"; },
                [](Ecke) { return oft("key Down\n", 2) + "wait 100\n"; }, "70", "50"},
        Raender{"pfeile", [](Ecke e) { return oft(pfeil(e, true), 2); }, [](Ecke e) { return pfeil(e, false); }, "70", "55"}),
    [](const ::testing::TestParamInfo<Raender>& i) { return std::string(i.param.name); });

TEST(Konfigurator, TheNumberDialogShowsItsValueWhereItIsDrawn) {
    ProgramRun l = ProgramRun::make("konfig-zahlenbild");
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, "wait 300\n" + kFragenMitDefaults + "key Up\nwait 100\nshot value.png\n" + kRaenderUndSpeichern,
                       kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("value.png"), ProgramRun::golden("value.png")), 0);
}

// ---- printer descriptions ----

// The printer question answered with "24-Nadler"; the list of descriptions follows.
const std::string kBisZurListe = "wait 300\n" + antwort(1) + antwort(2);
// The rest of the run with defaults after the list and whatever it showed.
const std::string kNachDerListe = antwort(1) + antwort(3) + antwort(2) + kRaenderUndSpeichern;
// A click on row r of the list at (30, 30), then Enter.
std::string zeile(int r) { return "click 80 " + std::to_string(30 + 16 + 16 * r + 8) + "\nwait 100\nkey Enter\nwait 300\n"; }

TEST(Konfigurator, TheChosenDescriptionBecomesStandardPrt) {
    ProgramRun l = ProgramRun::make("konfig-drucker");
    schreibe(l, "LANG.PRT", "Ein Drucker mit einem sehr langen Namen\r\nzweite Zeile\r\n----------\r\n");
    const std::string skript = kBisZurListe + "shot list.png\n" + zeile(3) + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    // LANG, NADEL24, NADEL24G, NADEL9 in the order of the directory: the fourth is NADEL9.
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("list.png")), 0);
    EXPECT_EQ(l.read("STANDARD.PRT"), datei(fs::path(RUNTIME_DIR) / "data" / "NADEL9.PRT"));
    const std::string cfg = l.read("QVL.CFG");
    EXPECT_EQ(wert(cfg, 5), "2");
    EXPECT_EQ(wert(cfg, 6), "2") << "the resolution keeps its default";
}

// "3. anderen" lists the descriptions too; the file names it 3 although its line names only
// 1 and 2, and the resolution that was not asked keeps its default.
TEST(Konfigurator, AnotherPrinterChoosesADescriptionAndIsWrittenAsThree) {
    ProgramRun l = ProgramRun::make("konfig-anderer-drucker");
    const std::string skript = "wait 300\n" + antwort(1) + antwort(3) + "shot list.png\n" + zeile(0) + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("list_three.png")), 0);
    EXPECT_EQ(l.read("STANDARD.PRT"), datei(fs::path(RUNTIME_DIR) / "data" / "NADEL24.PRT"));
    const std::string cfg = l.read("QVL.CFG");
    EXPECT_EQ(wert(cfg, 5), "3");
    EXPECT_EQ(wert(cfg, 6), "2");
}

TEST(Konfigurator, AnExistingStandardPrtIsNotListedAndAnEmptyEntryCopiesNothing) {
    ProgramRun l = ProgramRun::make("konfig-nur-standard");
    ohne_beispiele(l);
    schreibe(l, "standard.prt", "Alter Drucker\r\n");
    const std::string skript = kBisZurListe + "shot list.png\nkey Enter\nwait 300\nshot message.png\nkey x\nwait 300\n" + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("list_empty.png")), 0);
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("operation_failed.png")), 0);
    EXPECT_EQ(l.read("standard.prt"), "Alter Drucker\r\n");
}

TEST(Konfigurator, CancelledListLeavesStandardPrtAsItWas) {
    ProgramRun l = ProgramRun::make("konfig-abbruch");
    schreibe(l, "STANDARD.PRT", "Alter Drucker\r\n");
    const std::string skript = kBisZurListe + "key Esc\nwait 300\nshot message.png\nkey x\nwait 300\n" + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("operation_failed.png")), 0);
    EXPECT_EQ(l.read("STANDARD.PRT"), "Alter Drucker\r\n");
}

TEST(Konfigurator, ADescriptionWithoutAFirstLineKeepsItsPlaceInTheList) {
    ProgramRun l = ProgramRun::make("konfig-leere-beschreibung");
    ohne_beispiele(l);
    schreibe(l, "A.PRT", "");
    schreibe(l, "B.PRT", "\x1A" "B hinter dem Dateiende\r\n");
    schreibe(l, "C.PRT", "Drucker C\r\n--------- neun\r\n----------\r\nx: 1\r\n");
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, kBisZurListe + "shot list.png\n" + zeile(2) + kNachDerListe, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("list_gaps.png")), 0);
    EXPECT_EQ(l.read("STANDARD.PRT"), "Drucker C\r\n--------- neun\r\n----------\r\nx: 1\r\n");
}

// A row that shows nothing would look like the empty entry after the last: a description
// whose first line is empty is listed by its file name; an empty file is not installed.
TEST(Konfigurator, ADescriptionWithAnEmptyFirstLineIsListedByItsNameAndAnEmptyOneIsNotInstalled) {
    const std::string ohne_titel = "\r\n----------\r\nx: 1\r\n";
    for (int r = 0; r < 2; ++r) {
        ProgramRun l = ProgramRun::make("konfig-ohne-titel-" + std::to_string(r));
        ohne_beispiele(l);
        schreibe(l, "LEER.PRT", "");
        schreibe(l, "OHNE.PRT", ohne_titel);
        schreibe(l, "STANDARD.PRT", "Alter Drucker\r\n");
        const std::string meldung = r == 0 ? "move 320 240\nwait 50\nshot message.png\nkey x\nwait 300\n" : "";
        const std::string skript = kBisZurListe + "shot list.png\n" + zeile(r) + meldung + kNachDerListe;
        ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
        EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("list_untitled.png")), 0);
        if (r == 0) {
            EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("operation_failed.png")), 0);
            EXPECT_EQ(l.read("STANDARD.PRT"), "Alter Drucker\r\n");
        } else {
            EXPECT_EQ(l.read("STANDARD.PRT"), ohne_titel);
        }
    }
}

TEST(Konfigurator, TheCopyIsADosTextFile) {
    ProgramRun l = ProgramRun::make("konfig-textkopie");
    ohne_beispiele(l);
    // Line feeds alone become CR LF, a line of 150 characters stays one line, and the copy
    // ends at the end mark 1Ah.
    const std::string lang(150, 'x');
    schreibe(l, "UNIX.PRT", "Drucker\n" + lang + "\nletzte\r\n\x1A" "danach\r\n");
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, kBisZurListe + zeile(0) + kNachDerListe, kUmgebung), 0) << l.errors;
    EXPECT_EQ(l.read("STANDARD.PRT"), "Drucker\r\n" + lang + "\r\nletzte\r\n");
}

TEST(Konfigurator, AStandardPrtThatCannotBeReplacedStaysWhole) {
    ProgramRun l = ProgramRun::make("konfig-schreibschutz");
    schreibe(l, "STANDARD.PRT", "Alter Drucker\r\n");
    fs::permissions(fs::path(l.folder) / "STANDARD.PRT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string skript = kBisZurListe + zeile(0) + "move 320 240\nwait 50\nshot message.png\nkey x\nwait 300\n" + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("operation_failed.png")), 0);
    EXPECT_EQ(l.read("STANDARD.PRT"), "Alter Drucker\r\n");
    for (const auto& e : fs::directory_iterator(l.folder))
        EXPECT_NE(e.path().filename().string().rfind(".~", 0), 0u) << "temporary file left: " << e.path();
}

struct VieleBeschreibungen {
    const char* name;
    int dateien, titellaenge;  // files P001.PRT ... with first lines of this length
    int gelistet;              // descriptions that fit the list
};

class Many : public ::testing::TestWithParam<VieleBeschreibungen> {};

// The last listed description is copied; the entry after it is the empty one.
TEST_P(Many, TheListHoldsThoseThatFit) {
    const VieleBeschreibungen& v = GetParam();
    ProgramRun l = ProgramRun::make(std::string("konfig-viele-") + v.name);
    ohne_beispiele(l);
    auto name = [](int i) {
        char n[16];
        std::snprintf(n, sizeof n, "P%03d.PRT", i);
        return std::string(n);
    };
    for (int i = 1; i <= v.dateien; ++i) {
        std::string titel = name(i);
        titel.resize(v.titellaenge, '.');
        schreibe(l, name(i), titel + "\r\n");
    }
    // Page to the end ('/' shows 13 entries further on); the last 14 entries are shown,
    // the last listed description in row 12 above the empty entry.
    const std::string skript = kBisZurListe + oft("key /\nwait 50\n", 10) + "shot ende.png\n" + zeile(12) + kNachDerListe;
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(l.read("STANDARD.PRT"), l.read(name(v.gelistet)));
}

INSTANTIATE_TEST_SUITE_P(Konfigurator, Many,
                         ::testing::Values(VieleBeschreibungen{"hundert_namen", 105, 8, 100},
                                           VieleBeschreibungen{"zweitausend_zeichen", 90, 30, 83}),
                         [](const ::testing::TestParamInfo<VieleBeschreibungen>& i) { return std::string(i.param.name); });

// ---- saving ----

TEST(Konfigurator, NeinToSavingLeavesQvlCfgButTheCopiedDescriptionStays) {
    ProgramRun l = ProgramRun::make("konfig-nein");
    schreibe(l, "QVL.CFG", "alt\r\n");
    const std::string skript = kBisZurListe + zeile(0) + antwort(1) + antwort(3) + antwort(2) + "key o\nwait 300\nkey o\nwait 300\n"
                               "shot save.png\nkey n\nwait 300\n";
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("save.png"), ProgramRun::golden("save.png")), 0);
    EXPECT_EQ(l.read("QVL.CFG"), "alt\r\n");
    EXPECT_EQ(l.read("STANDARD.PRT"), datei(fs::path(RUNTIME_DIR) / "data" / "NADEL24.PRT"));
}

TEST(Konfigurator, AQvlCfgThatCannotBeWrittenIsReportedAndStaysWhole) {
    ProgramRun l = ProgramRun::make("konfig-cfg-schutz");
    schreibe(l, "QVL.CFG", "alt\r\n");
    fs::permissions(fs::path(l.folder) / "QVL.CFG", fs::perms::owner_read);
    const std::string skript = "wait 300\n" + kFragenMitDefaults + "key o\nwait 300\nkey o\nwait 300\nkey j\nwait 300\n"
                               "shot fehler.png\nkey x\nwait 300\n";
    ASSERT_EQ(l.start(KONFIGURATOR_BIN, skript, kUmgebung), 0) << l.errors;
    EXPECT_EQ(differences(l.image("fehler.png"), ProgramRun::golden("cfg_failed.png")), 0);
    EXPECT_EQ(l.read("QVL.CFG"), "alt\r\n");
}

// Started in a folder that was removed: the software PC says so on standard error, the
// save fails as any failed save is shown, and no file lands anywhere else (the host's
// root, where drive C:'s folder would otherwise stay).
TEST(Konfigurator, InAFolderThatWasRemovedNothingIsWrittenElsewhere) {
    ASSERT_FALSE(fs::exists("/QVL.CFG"));
    ProgramRun l = ProgramRun::make("konfig-weg");
    const std::string skript = "wait 300\n" + kFragenMitDefaults + "key o\nwait 300\nkey o\nwait 300\nkey j\nwait 300\n"
                               "shot " + l.folder + "/fehler.png\nkey x\nwait 300\n";
    std::ofstream(fs::path(l.folder) / "skript.txt") << skript;
    const std::string befehl = "cd '" + l.folder + "' && mkdir weg && cd weg && rmdir ../weg && env PC_SCRIPT='" +
                               l.folder + "/skript.txt' PC_VIDEO=headless PC_CLOCK=virtual PC_SOUND=none PC_MIDI=none "
                               "PC_TIME=10:00:00 '" KONFIGURATOR_BIN "' 2>'" + l.folder + "/stderr.txt'";
    const int status = std::system(befehl.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << l.read("stderr.txt");
    EXPECT_EQ(l.read("stderr.txt"),
              "pc: the current folder cannot be named (No such file or directory): no file is read from it or "
              "written into it\n");
    EXPECT_EQ(differences(l.image("fehler.png"), ProgramRun::golden("cfg_failed.png")), 0);
    EXPECT_FALSE(fs::exists("/QVL.CFG"));
    if (fs::exists("/QVL.CFG") && !l.has("QVL.CFG")) fs::remove("/QVL.CFG");
}

// ---- without memory for the windows ----

TEST(Konfigurator, WithoutMemoryForTheWindowsTheProgramEndsAfterThreeTries) {
    ProgramRun l = ProgramRun::make("konfig-speicher");
    // Enough for the memory message and "Sie sollten etwas wählen", not for a dialog.
    const std::string skript = "wait 300\nshot memory.png\nkey x\nwait 100\nshot sollten.png\n" + oft("key x\nwait 100\n", 5);
    EXPECT_EQ(l.start(KONFIGURATOR_BIN, skript, {"PC_TIME=10:00:00", "PC_HEAP=40000"}), 222) << l.errors;
    EXPECT_EQ(differences(l.image("memory.png"), ProgramRun::golden("memory.png")), 0);
    // After the failed window the pointer is back (at the centre, where it started).
    EXPECT_EQ(differences(l.image("sollten.png"), ProgramRun::golden("no_choice.png")), 0);
    EXPECT_FALSE(l.has("QVL.CFG"));
    // Without memory even for the messages it ends at once.
    ProgramRun k = ProgramRun::make("konfig-kein-speicher");
    EXPECT_EQ(k.start(KONFIGURATOR_BIN, "wait 300\n", {"PC_TIME=10:00:00", "PC_HEAP=20000"}), 222) << k.errors;
    EXPECT_FALSE(k.has("QVL.CFG"));
}
