// melkonv as a user meets it: the real program under a script, the virtual clock and the
// sound logs; what counts is what the screen, the speaker, the MIDI port and the files show.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <map>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

// Places of the main screen's controls (centres of the buttons).
const char* const kEnde = "85 65";
const char* const kPlay = "85 165";
const char* const kStop = "85 215";
const char* const kPieps = "285 165";
const char* const kSynthi = "285 265";
const char* const kSmf = "525 165";

struct Ereignis {
    double ms;
    std::string was;
};

// "  1234.000 sound 523" -> {1234.0, "sound 523"}
std::vector<Ereignis> ereignisse(const std::string& log) {
    std::vector<Ereignis> e;
    for (const std::string& z : log_lines(log)) {
        std::istringstream in(z);
        Ereignis x;
        in >> x.ms;
        std::getline(in >> std::ws, x.was);
        e.push_back(x);
    }
    return e;
}

// The time of timer tick k at tempo 100 (divisor 29829).
double tick_ms(int k) { return k * 29829.0 / 1193180.0 * 1000.0; }

std::string klick(const char* wo) { return std::string("click ") + wo + "\nwait 100\n"; }

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// The notice of the copyright event: the first 30 characters after its 00 FF 02 1E.
std::string notiz(const std::string& mid) { return mid.substr(22 + 4, 30); }

// The whole file smF writes for the built-in melody at tempo `tempo` (3 bytes, big-endian).
std::string demo_mid(const std::string& hinweis, int tempo_us) {
    std::string s = "MThd" + bytes({0, 0, 0, 6, 0, 1, 0, 2, 0, 0x18});
    const std::string name = "LEER-DATEI";
    std::string t1 = bytes({0, 0xFF, 0x02, 0x1E}) + hinweis;
    t1 += bytes({0, 0xFF, 0x03, static_cast<int>(name.size())}) + name;
    t1 += bytes({0, 0xFF, 0x58, 4, 4, 2, 0x18, 8});
    t1 += bytes({0, 0xFF, 0x51, 3, (tempo_us >> 16) & 0xFF, (tempo_us >> 8) & 0xFF, tempo_us & 0xFF});
    t1 += bytes({0, 0xFF, 0x2F, 0});
    s += "MTrk" + bytes({0, 0, 0, static_cast<int>(t1.size())}) + t1;
    struct Note { int vorher, taste, lang; };
    const Note noten[] = {{0, 0x3C, 24}, {0, 0x40, 24}, {0, 0x43, 24}, {0, 0x48, 24}, {18, 0x47, 12},
                          {0, 0x45, 9},  {0, 0x47, 12}, {0, 0x48, 9},  {0, 0x45, 12}, {0, 0x43, 36}};
    std::string t2;
    for (const Note& n : noten) t2 += bytes({n.vorher, 0x90, n.taste, 0x5C, n.lang, 0x90, n.taste, 0});
    t2 += bytes({0, 0xFF, 0x2F, 0});
    s += "MTrk" + bytes({0, 0, 0, static_cast<int>(t2.size())}) + t2;
    return s + "\x1A";
}

// Pixels of a rectangle of two screenshots that differ.
uint32_t dac_rgb(int r, int g, int b) {
    auto acht = [](int v) { return static_cast<uint32_t>(v * 255 / 63); };
    return (acht(r) << 16) | (acht(g) << 8) | acht(b);
}

}  // namespace

TEST(Melkonv, StartScreenPlaysTheDemoMelodyOnTheSpeaker) {
    ProgramRun l = ProgramRun::make("start");
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 400\nshot start.png\nwait 6000\nkey e\n"), 0) << l.errors;

    // The first note starts on the first tick, a quarter note lasts 24 ticks, the phrase
    // end costs one tick of silence, the rest 18 ticks.
    const std::vector<Ereignis> e = ereignisse(l.read("sound.log"));
    struct Erwartet { int tick; const char* was; };
    const Erwartet erwartet[] = {
        {1, "sound 523"},    {25, "nosound"},   {25, "sound 658"},  {49, "nosound"},
        {49, "sound 783"},   {73, "nosound"},   {73, "sound 1046"}, {97, "nosound"},
        {116, "sound 987"},  {128, "nosound"},  {128, "sound 879"}, {137, "nosound"},
        {137, "sound 987"},  {149, "nosound"},  {149, "sound 1046"}, {158, "nosound"},
        {158, "sound 879"},  {170, "nosound"},  {170, "sound 783"}, {206, "nosound"},
    };
    ASSERT_GE(e.size(), std::size(erwartet));
    for (size_t i = 0; i < std::size(erwartet); i++) {
        EXPECT_EQ(e[i].was, erwartet[i].was) << "event " << i;
        EXPECT_NEAR(e[i].ms, tick_ms(erwartet[i].tick), 0.002) << "event " << i << " " << e[i].was;
    }

    // The start screen, "Aktuell: LEER-DATEI" and the key mark of the first note included.
    Image jetzt = l.image("start.png"), golden = ProgramRun::golden("start.png");
    EXPECT_EQ(differences(jetzt, golden, 0, 0, 639, 479), 0);
}

TEST(Melkonv, KeysPlayAndEnd) {
    ProgramRun l = ProgramRun::make("tasten");
    // After the melody has ended, "y" plays it again from its start; "e" ends the program.
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 6000\nkey y\nwait 1000\nkey e\n"), 0) << l.errors;
    const std::vector<Ereignis> e = ereignisse(l.read("sound.log"));
    int anfaenge = 0;
    for (const Ereignis& x : e) anfaenge += x.was == "sound 523";
    EXPECT_EQ(anfaenge, 2);
    EXPECT_EQ(e.back().was, "nosound");
}

TEST(Melkonv, SynthiPlaysOnMidiAndPiepsSwitchesBack) {
    ProgramRun l = ProgramRun::make("synthi");
    std::string s = "wait 200\n" + klick(kSynthi) + klick(kPlay) + "wait 700\n" + klick(kStop) +
                    klick(kPieps) + klick(kPlay) + "wait 300\n" + klick(kEnde);
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;

    // plaY first stops every note the keyboard can show (the sweep), then each note goes
    // out on channels 1 and 3 with velocity 127 and stops with velocity 0.
    std::vector<std::string> botschaften;
    for (const Ereignis& x : ereignisse(l.read("midi.log"))) botschaften.push_back(x.was);
    ASSERT_GE(botschaften.size(), 122u + 8u);
    for (int i = 0; i < 122; i++) {
        char erwartet[16];
        snprintf(erwartet, sizeof erwartet, "%02x %02x 00", i % 2 ? 0x92 : 0x90, 36 + i / 2);
        EXPECT_EQ(botschaften[i], erwartet);
    }
    // Before a note starts, the last one stops: at first MidiTon is 0, so note 59.
    const std::vector<std::string> noten(botschaften.begin() + 122, botschaften.begin() + 130);
    EXPECT_EQ(noten, (std::vector<std::string>{"90 3b 00", "92 3b 00", "90 3c 7f", "92 3c 7f",
                                               "90 3c 00", "92 3c 00", "90 40 7f", "92 40 7f"}));
    for (const std::string& b : botschaften) EXPECT_NE(b.substr(0, 1), "8") << "no note-off status is sent";

    // Back on the speaker, the melody sounds there again from its start.
    const std::vector<Ereignis> e = ereignisse(l.read("sound.log"));
    int anfaenge = 0;
    for (const Ereignis& x : e) anfaenge += x.was == "sound 523";
    EXPECT_EQ(anfaenge, 2);
}

TEST(Melkonv, SmfWritesTheCurrentMelodyAtTheChosenTempo) {
    ProgramRun l = ProgramRun::make("smf");
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 200\n" + klick(kSmf) + "key e\n"), 0) << l.errors;
    const std::string mid = l.read("LEER.MID");
    ASSERT_FALSE(mid.empty());
    EXPECT_EQ(mid, demo_mid(notiz(mid), 600000));

    // The tempo slider at 120 (pointer 56 rows above the bottom of its scale) gives 500000.
    ProgramRun t = ProgramRun::make("tempo");
    std::string s = "wait 200\nmove 385 214\npress\nwait 100\nrelease\nwait 100\n" + klick(kSmf) + "key e\n";
    ASSERT_EQ(t.start(MELKONV_BIN, s), 0) << t.errors;
    EXPECT_EQ(t.read("LEER.MID"), demo_mid(notiz(mid), 500000));
}

TEST(Melkonv, TempoDraggedBelowFortyShowsForty) {
    ProgramRun l = ProgramRun::make("tempo40");
    std::string s = "wait 200\nmove 385 214\npress\nwait 50\nmove 385 268\nwait 50\nrelease\nwait 100\n"
                    "shot tempo.png\n" + klick(kSmf) + "key e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    const std::string mid = l.read("LEER.MID");
    EXPECT_EQ(mid, demo_mid(notiz(mid), 1500000));
    Image jetzt = l.image("tempo.png"), golden = ProgramRun::golden("tempo40.png");
    EXPECT_EQ(differences(jetzt, golden, 360, 100, 410, 305), 0) << "the slider shows 40";
}

TEST(Melkonv, ColourSavedInTheEditorIsReadAtTheNextStart) {
    ProgramRun l = ProgramRun::make("farben");
    // The editor at (80, 80): the background's red slider stands at x 230..260; the pointer
    // at y 150 gives (260 - 150) / 140 * 63 = 49.
    std::string s = "wait 200\nkey c\nwait 100\nmove 245 150\npress\nwait 50\nrelease\nwait 50\n"
                    "key s\nwait 50\nkey Esc\nwait 100\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(l.read("COLOR.UFR"), bytes({58, 49, 2, 61, 21, 16}));

    ASSERT_EQ(l.start(MELKONV_BIN, "wait 200\nshot farbe.png\nkey e\n"), 0) << l.errors;
    EXPECT_EQ(l.image("farbe.png").at(20, 300), dac_rgb(49, 2, 21));
}

TEST(Melkonv, NaechsteWithoutCollectionOnlyBeeps) {
    ProgramRun l = ProgramRun::make("naechste");
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 300\nshot vor.png\nkey n\nwait 300\nshot nach.png\nkey e\n"), 0)
        << l.errors;
    int klingeln = 0;
    for (const Ereignis& x : ereignisse(l.read("sound.log"))) klingeln += x.was == "bell";
    EXPECT_EQ(klingeln, 1);
    // Nothing else changes: the current-song line and the melody go on as before.
    EXPECT_EQ(differences(l.image("vor.png"), l.image("nach.png"), 0, 300, 639, 340), 0);
}

namespace {

// A row of the list chooser at (150, 100), accepted.
std::string zeile_waehlen(int zeile) {
    return "click 200 " + std::to_string(100 + 16 + 16 * zeile + 8) + "\nwait 100\nkey Enter\nwait 300\n";
}

// Laden: a name or pattern typed over the proposal "*.qvl".
std::string laden_mit(const std::string& name) {
    std::string s = "key l\nwait 200\n";
    for (int i = 0; i < 5; i++) s += "key Del\n";
    return s + "type " + name + "\nkey Enter\nwait 300\n";
}

// Laden of a collection, and a row of the list chooser.
std::string laden(int zeile, const std::string& datei = "VOLKSLIE.QVL") { return laden_mit(datei) + zeile_waehlen(zeile); }

// Laden again: the field proposes the name chosen last.
std::string nochmal_laden(int zeile) { return "key l\nwait 200\nkey Enter\nwait 300\n" + zeile_waehlen(zeile); }

// A collection of songs Z0001, Z0002, ... with the given title texts; each song plays the
// degrees 1 2 3.
std::string sammlung(const std::vector<std::string>& titel) {
    std::string s;
    for (size_t i = 0; i < titel.size(); i++) {
        char key[40];
        snprintf(key, sizeof key, "KEY[Z%04zu   4  C 4/4]", i + 1);
        s += "CUT[" + titel[i] + "]\r\n" + key + "\r\nMEL[1 2 3 //]\r\n\r\n";
    }
    return s;
}

void ablegen(const ProgramRun& l, const std::string& name, const std::string& file_text) {
    std::FILE* f = std::fopen((l.folder + "/" + name).c_str(), "wb");
    std::fwrite(file_text.data(), 1, file_text.size(), f);
    std::fclose(f);
}

// The note-on messages of the second track of a MIDI file.
int noten(const std::string& mid) {
    const size_t spur = mid.find("MTrk", 14);
    int n = 0;
    if (spur == std::string::npos) return -1;
    for (size_t i = spur + 8; i + 2 < mid.size(); i++) n += mid[i] == '\x90' && mid[i + 2] != 0;
    return n;
}

// Whether any pixel of the rectangle has one of the key mark's colours (12 and 13).
bool markiert(const Image& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (b.at(x, y) == dac_rgb(0x3F, 0x15, 0x15) || b.at(x, y) == dac_rgb(0x3F, 0x15, 0x3F)) return true;
    return false;
}

constexpr int kZeileOben = 300, kZeileUnten = 340;  // the current-song line

}  // namespace

TEST(Melkonv, LoadPlayStopAndNextSong) {
    ProgramRun l = ProgramRun::make("laden");
    std::string s = "wait 200\n" + laden(0) + "shot loaded.png\n" + klick(kPlay) + "wait 3000\n" +
                    "shot spielt.png\n" + klick(kStop) + "shot gestoppt.png\n";
    for (int i = 0; i < 15; i++) s += "key n\nwait 50\n";
    s += "shot rundum.png\nkey n\nwait 50\nshot zweites.png\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;

    const Image geladen = l.image("loaded.png");
    EXPECT_EQ(differences(geladen, ProgramRun::golden("loaded.png"), 0, kZeileOben, 639, kZeileUnten), 0)
        << "Aktuell: CUT[Alle meine Entchen]";

    // plaY plays the loaded song: C D E F G, quarter notes (klmet 4).
    std::vector<std::string> toene;
    bool nach_play = false;
    for (const Ereignis& x : ereignisse(l.read("sound.log"))) {
        if (x.ms > 700) nach_play = true;
        if (nach_play && x.was.rfind("sound ", 0) == 0) toene.push_back(x.was);
    }
    ASSERT_GE(toene.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(toene.begin(), toene.begin() + 5),
              (std::vector<std::string>{"sound 523", "sound 587", "sound 658", "sound 698", "sound 783"}));

    // A key is marked while it sounds; after stOp the keyboard shows no mark.
    EXPECT_TRUE(markiert(l.image("spielt.png"), 49, 350, 575, 440));
    EXPECT_FALSE(markiert(l.image("gestoppt.png"), 49, 350, 575, 440));

    // Fifteen times Nächste from song 1 of fifteen comes back to song 1; once more, song 2.
    EXPECT_EQ(differences(l.image("rundum.png"), geladen, 0, kZeileOben, 639, kZeileUnten), 0);
    EXPECT_GT(differences(l.image("zweites.png"), geladen, 0, kZeileOben, 639, kZeileUnten), 0);
}

TEST(Melkonv, AlleWritesEverySongWithoutWarnings) {
    ProgramRun l = ProgramRun::make("alle");
    // A warning window would wait for a key, and "e" would only close it: the run ending
    // with status 0 shows that none came.
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 200\n" + laden(0) + "key a\nwait 500\nkey e\n"), 0) << l.errors;
    for (int i = 1; i <= 15; i++) {
        char name[16];
        snprintf(name, sizeof name, "V%04d.MID", i);
        const std::string mid = l.read(name);
        EXPECT_EQ(mid.substr(0, 4), "MThd") << name;
        EXPECT_EQ(mid.back(), '\x1A') << name;
    }
}

TEST(Melkonv, SmfWarnsOfASecondMeter) {
    ProgramRun l = ProgramRun::make("taktarten");
    // Song 14 has the meters 4/4 and 2/4; it is the last row of the chooser's first page.
    std::string s = "wait 200\n" + laden(13) + klick(kSmf) + "wait 200\nshot warning.png\nkey Enter\n"
                    "wait 200\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("warning.png"), ProgramRun::golden("warning.png"), 0, 0, 639, 479), 0);
    const std::string mid = l.read("V0014.MID");
    ASSERT_GT(mid.size(), 60u);
    EXPECT_NE(mid.find(bytes({0, 0xFF, 0x58, 4, 4, 2, 0x18, 8})), std::string::npos) << "written in 4/4";
}

TEST(Melkonv, AFileThatIsNoCollectionKeepsTheCurrentSong) {
    ProgramRun l = ProgramRun::make("keine");
    std::string s = "wait 200\nshot vorher.png\n" + laden_mit("NOTIZEN.TXT") +
                    "shot message.png\nkey Enter\nwait 300\nshot nachher.png\nkey f\nwait 100\nkey e\n";
    {
        std::FILE* f = std::fopen((l.folder + "/NOTIZEN.TXT").c_str(), "wb");
        std::fputs("Einkaufen: Brot, Milch\r\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("message.png"), 0, 0, 639, 479), 0);
    EXPECT_EQ(differences(l.image("vorher.png"), l.image("nachher.png"), 0, kZeileOben, 639, kZeileUnten), 0);
    // The built-in melody is still the current one.
    const std::string mid = l.read("LEER.MID");
    EXPECT_EQ(mid, demo_mid(notiz(mid), 600000));
}

TEST(Melkonv, ClosingTheWindowEndsCleanlyWhilePlaying) {
    ProgramRun l = ProgramRun::make("schliessen");
    // Playing on MIDI: the close gives the timer back, which stops every note.
    ASSERT_EQ(l.start(MELKONV_BIN, "wait 200\n" + klick(kSynthi) + klick(kPlay) + "wait 300\nclose\n"), 0)
        << l.errors;
    std::vector<std::string> botschaften;
    for (const Ereignis& x : ereignisse(l.read("midi.log"))) botschaften.push_back(x.was);
    ASSERT_GE(botschaften.size(), 122u);
    EXPECT_EQ(botschaften.back(), "92 60 00") << "the sweep of KorrigiereTimer ends with note 96";
    EXPECT_EQ(ereignisse(l.read("sound.log")).back().was, "nosound");
}

TEST(Melkonv, AlleReportsAFileItCannotWriteOnceAndCountsThemAtTheEnd) {
    ProgramRun l = ProgramRun::make("sperre");
    // Folders stand where the first two files would go.
    ASSERT_EQ(std::system(("mkdir '" + l.folder + "/V0001.MID' '" + l.folder + "/V0002.MID'").c_str()), 0);
    // One message to acknowledge, then the count at the end; a third one would swallow the
    // "e" and the run would not end.
    std::string s = "wait 200\n" + laden(0) + "key a\nwait 300\nshot message.png\nkey Enter\nwait 300\n"
                    "shot anzahl.png\nkey Enter\nwait 300\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("not_written.png"), 120, 120, 440, 270), 0);
    EXPECT_EQ(differences(l.image("anzahl.png"), ProgramRun::golden("two_of_15.png"), 0, 0, 639, 479), 0)
        << "2 von 15 Liedern wurden nicht geschrieben!";
    for (int i = 3; i <= 15; i++) {
        char name[16];
        snprintf(name, sizeof name, "V%04d.MID", i);
        EXPECT_EQ(l.read(name).substr(0, 4), "MThd") << name;
    }
}

TEST(Melkonv, ACancelledLoadKeepsTheCollectionForNaechsteAndAlle) {
    ProgramRun l = ProgramRun::make("abbruch");
    ablegen(l, "DREI.QVL", sammlung({"Erstes", "Zweites", "Drittes"}));
    // Esc in the selector's name prompt cancels the load.
    std::string s = "wait 200\n" + laden(0, "DREI.QVL") + "key l\nwait 200\nkey Esc\nwait 300\n" +
                    "key n\nwait 100\nshot zweites.png\n" + klick(kPlay) + "wait 1500\n" + klick(kSmf) +
                    "key a\nwait 300\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    // Nächste went on to song 2, which plays and is written with its notes; Alle wrote all three.
    std::vector<std::string> toene;
    for (const Ereignis& x : ereignisse(l.read("sound.log")))
        if (x.ms > 1500 && x.was.rfind("sound ", 0) == 0) toene.push_back(x.was);
    EXPECT_EQ(toene, (std::vector<std::string>{"sound 523", "sound 587", "sound 658"}));
    for (const char* name : {"Z0001.MID", "Z0002.MID", "Z0003.MID"}) EXPECT_EQ(noten(l.read(name)), 3) << name;
}

TEST(Melkonv, TheEmptyRowBehindTheTitlesKeepsTheCurrentSong) {
    ProgramRun l = ProgramRun::make("leerzeile");
    ablegen(l, "ZWEI.QVL", sammlung({"Erstes", "Zweites"}));
    std::string s = "wait 200\n" + laden(1, "ZWEI.QVL") + "shot vorher.png\n" + nochmal_laden(2) +
                    "shot nachher.png\n" + klick(kSmf) + "key e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("vorher.png"), l.image("nachher.png"), 0, kZeileOben, 639, kZeileUnten), 0);
    EXPECT_EQ(noten(l.read("Z0002.MID")), 3);
}

TEST(Melkonv, ATitleWithANulByteIsOneRowOfTheList) {
    ProgramRun l = ProgramRun::make("nul");
    using namespace std::string_literals;
    ablegen(l, "NUL.QVL", sammlung({"Erst\0es"s, "Zweites", "Drittes"}));
    std::string s = "wait 200\n" + laden_mit("NUL.QVL") + "shot list.png\n" + zeile_waehlen(2) + klick(kSmf) + "key e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("nul_list.png"), 150, 100, 400, 400), 0);
    EXPECT_EQ(noten(l.read("Z0003.MID")), 3) << "the third row is the third song";
}

TEST(Melkonv, PiepsWhilePlayingOnSynthiEndsTheNoteThere) {
    ProgramRun l = ProgramRun::make("umschalten");
    std::string s = "wait 200\n" + klick(kSynthi) + klick(kPlay) + "wait 700\n" + klick(kPieps) + "wait 6000\n" +
                    klick(kEnde);
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    // Every note started on a channel is stopped there again.
    std::map<std::string, int> klingend;
    int angefangen = 0;
    for (const Ereignis& x : ereignisse(l.read("midi.log"))) {
        const std::string taste = x.was.substr(0, 5);
        if (x.was.substr(6) == "7f") {
            klingend[taste]++;
            angefangen++;
        } else if (klingend[taste] > 0) {
            klingend[taste]--;
        }
    }
    EXPECT_GT(angefangen, 0);
    for (const auto& [taste, n] : klingend) EXPECT_EQ(n, 0) << taste << " still sounds";
    // The rest of the melody sounds on the speaker.
    int toene = 0;
    for (const Ereignis& x : ereignisse(l.read("sound.log"))) toene += x.ms > 1000 && x.was.rfind("sound ", 0) == 0;
    EXPECT_GT(toene, 3);
}

TEST(Melkonv, ColourValuesAboveSixtyThreeStayInsideTheEditor) {
    ProgramRun l = ProgramRun::make("farbe64");
    ablegen(l, "COLOR.UFR", bytes({0x7A, 0x4B, 0x42, 0xFD, 0x55, 0x50}));
    std::string s = "wait 200\nshot vorher.png\nkey c\nwait 100\nshot editor.png\nkey Esc\nwait 100\n"
                    "shot nachher.png\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    // The colours are the file's six bits: foreground (58, 61, 16), background (11, 2, 21).
    EXPECT_EQ(l.image("vorher.png").at(20, 300), dac_rgb(11, 2, 21));
    EXPECT_EQ(differences(l.image("editor.png"), ProgramRun::golden("colour_editor.png"), 0, 0, 639, 479), 0);
    // Left of the free-memory box and above the keyboard, whose mark moves with the melody.
    EXPECT_EQ(differences(l.image("vorher.png"), l.image("nachher.png"), 0, 0, 480, 345), 0)
        << "no knob is left on the main screen";
}

TEST(Melkonv, ColourSaveThatCannotWriteSaysSo) {
    ProgramRun l = ProgramRun::make("farbsperre");
    ASSERT_EQ(std::system(("mkdir '" + l.folder + "/COLOR.UFR'").c_str()), 0);
    std::string s = "wait 200\nkey c\nwait 100\nkey s\nwait 100\nshot message.png\nkey Enter\nwait 100\n"
                    "key Esc\nwait 100\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("message.png"), ProgramRun::golden("colours_not_written.png"), 0, 0, 639, 479), 0)
        << "COLOR.UFR could not be written";
}

TEST(Melkonv, ALongTitleIsCutAtTheFrameAndLeavesNothingBehind) {
    ProgramRun l = ProgramRun::make("langtitel");
    ablegen(l, "LANG.QVL", sammlung({std::string(74, 'W'), "Kurz"}));
    std::string s = "wait 200\n" + laden(0, "LANG.QVL") + "shot lang.png\nkey n\nwait 100\nshot kurz.png\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    // "Aktuell: CUT[WWW..." ends at the frame's inner edge; the frame (x 634 to 639) is whole.
    EXPECT_EQ(differences(l.image("lang.png"), ProgramRun::golden("long_title.png"), 0, 0, 639, 479), 0);
    const Image kurz = l.image("kurz.png");
    const Image start = ProgramRun::golden("start.png");
    EXPECT_EQ(differences(kurz, start, 634, 0, 639, 479), 0) << "the frame";
    // Behind "Aktuell: CUT[Kurz]" the rows are the background up to the frame.
    for (int y = kZeileOben + 15; y <= kZeileOben + 34; y++)
        for (int x = 49 + 8 * 19; x < 634; x++) ASSERT_EQ(kurz.at(x, y), start.at(20, 300)) << x << ", " << y;
}

TEST(Melkonv, TheBrowserOfABigFolderKeepsItsFoldersToGetOut) {
    ProgramRun l = ProgramRun::make("grosserordner");
    for (int i = 0; i < 410; i++) ablegen(l, "X" + std::to_string(1000 + i) + ".QVL", "");
    ASSERT_EQ(std::system(("mkdir '" + l.folder + "/unter'").c_str()), 0);
    ablegen(l, "unter/LIED.QVL", "CUT[Unten]\r\nKEY[U0001   4  C 4/4]\r\nMEL[1 2 3 //]\r\n");
    std::string s = "wait 200\n" + laden_mit("*.QVL");
    for (int i = 0; i < 30; i++) s += "key PgDn\n";
    s += "wait 100\nshot ende.png\n";
    // [UNTER] is the eleventh row of the last page; the selection starts on the second.
    for (int i = 0; i < 9; i++) s += "key Down\n";
    s += "key Enter\nwait 300\nshot unter.png\nkey Enter\nwait 300\n" + zeile_waehlen(0) + klick(kSmf) + "key e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("ende.png"), ProgramRun::golden("big_folder.png"), 90, 90, 290, 390), 0)
        << "393 files, [..], [UNTER], A: to D: and <18 more>";
    EXPECT_EQ(noten(l.read("unter/U0001.MID")), 3) << "the song of the subfolder, written where it was loaded";
}

TEST(Melkonv, GermanHostNamesAreListedOpenedAndCreatedAsTyped) {
    ProgramRun l = ProgramRun::make("umlaute");
    ablegen(l, "M\xC3\xBCller Lieder.QVL", "CUT[M\x81ller]\r\nKEY[L\x84nge   4  C 4/4]\r\nMEL[1 2 3 //]\r\n");
    // The browser lists the collection under its alias, with its Ü.
    std::string s = "wait 200\n" + laden_mit("*.QVL") + "shot list.png\nkey Esc\nwait 300\n";
    // Its name typed as it stands on the host opens it; smF writes the signature L\x84nge.
    s += "key l\nwait 200\n";
    for (int i = 0; i < 12; i++) s += "key Backspace\n";
    s += "type m\xC3\xBCller lieder.qvl\nkey Enter\nwait 300\n" + zeile_waehlen(0) + klick(kSmf) + "key e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_EQ(differences(l.image("list.png"), ProgramRun::golden("umlaut_list.png"), 90, 90, 290, 390), 0)
        << "M\x9ALLER~1.QVL";
    EXPECT_EQ(noten(l.read("L\xC3\xA4nge.MID")), 3);
}

TEST(Melkonv, F1ShowsTheProgramsHelpAndPutsTheScreenBack) {
    ProgramRun l = ProgramRun::make("hilfe");
    // The help file lies beside the program, not in the working folder.
    std::string s = "wait 200\nkey Esc\nwait 100\nshot vorher.png\nkey F1\nwait 200\nshot seite1.png\nkey PgDn\n"
                    "wait 200\nshot seite2.png\nkey Esc\nwait 200\nshot nachher.png\nkey e\n";
    ASSERT_EQ(l.start(MELKONV_BIN, s), 0) << l.errors;
    EXPECT_FALSE(l.has("MELKONV.HLP"));
    EXPECT_EQ(differences(l.image("seite1.png"), ProgramRun::golden("help1.png"), 10, 10, 580, 340), 0);
    EXPECT_EQ(differences(l.image("seite2.png"), ProgramRun::golden("help2.png"), 10, 10, 580, 340), 0);
    EXPECT_EQ(differences(l.image("vorher.png"), l.image("nachher.png"), 0, 0, 639, 345), 0);
}

TEST(Start, WithoutADisplayOneLineSaysWhatToSet) {
    ProgramRun l = ProgramRun::make("ohne-bildschirm");
    // A window asked for where there is no display, and no library gets a word in first.
    const std::string cmd = "cd '" + l.folder + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "
                            "-u SDL_VIDEODRIVER -u PC_SCRIPT PC_VIDEO=sdl PC_SOUND=none PC_MIDI=none '" MELKONV_BIN
                            "' >out.txt 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    EXPECT_EQ(l.read("out.txt"),
              "*** Fatal Error *** cannot open the graphics screen: no display (set DISPLAY or WAYLAND_DISPLAY, "
              "or run headless with PC_VIDEO=headless and a PC_SCRIPT)\n");
}
