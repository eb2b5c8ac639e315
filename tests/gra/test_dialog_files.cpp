// The list chooser, the directory browser and the file name prompt, on a folder of the
// host reached through the DOS layer.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pc/dos/dos.h"
#include "pc/dos/heap.h"
#include "pc/hw/keyboard.h"
#include "pc/hw/mouse.h"
#include "test_dialog_support.h"

namespace {

using dlgtest::Dialog;
using dlgtest::Nutzer;

constexpr int UP = 0x48, DOWN = 0x50, PGUP = 0x49, PGDN = 0x51;

// The DOS layer gives host names in their own case; DOS compares without it.
std::string gross(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string cwd() { return gross(pc::dos_cwd()); }

void mal(Nutzer& n, int scan, int k) {
    for (int i = 0; i < k; ++i) n.erweitert(scan);
}

// ---- GrListe ----

using List = Dialog;

std::string titel(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "Lied Nummer " + std::to_string(i) + (i < n ? "\n" : "");
    return s;
}

TEST_F(List, ReturnsTheNumberOfTheChosenEntryOrZero) {
    struct Fall {
        const char* was;
        std::string liste;
        std::function<void(Nutzer&)> eingabe;
        int ergebnis;
    } faelle[] = {
        {"accepted at once", titel(20), [](Nutzer& n) { n.taste(13); }, 2},
        {"a, b and an empty entry: first row", "a\nb\n", [](Nutzer& n) { n.klick(160, 100 + 24).taste('a'); }, 1},
        {"third row clicked, Accept clicked", titel(20), [](Nutzer& n) { n.klick(160, 100 + 56).klick(390, 125); }, 3},
        {"paged, accepted without a choice", titel(40), [](Nutzer& n) { n.erweitert(PGDN).taste(13); }, 0},
        {"Esc", titel(20), [](Nutzer& n) { n.erweitert(DOWN).taste(27); }, 0},
        {"Cancel clicked", titel(20), [](Nutzer& n) { n.klick(390, 155); }, 0},
        {"Down stops at the last row", titel(40), [](Nutzer& n) { mal(n, DOWN, 20); n.taste(13); }, 14},
        {"paging past the end shows the last 14", titel(30), [](Nutzer& n) { mal(n, PGDN, 5); n.erweitert(DOWN).taste(13); }, 17},
        {"paging before the start shows the first", titel(30), [](Nutzer& n) { n.erweitert(PGDN); mal(n, PGUP, 3); n.erweitert(DOWN).taste(13); }, 1},
        {"Up from the first row stays", titel(30), [](Nutzer& n) { mal(n, UP, 3); n.taste('A'); }, 1},
        {"arrow control pages", titel(30), [](Nutzer& n) { n.klick(405, 100 + 105).erweitert(DOWN).taste(13); }, 14},
        {"'!' leaves the choice", titel(20), [](Nutzer& n) { n.taste('!').warte(100).taste(' ').taste(13); }, 2},
    };
    for (const Fall& f : faelle) {
        std::string text = f.liste;
        {
            Nutzer n;
            n.warte(100);
            f.eingabe(n);
            EXPECT_EQ(GrListe(150, 100, text.data()), f.ergebnis) << f.was;
        }
        EXPECT_EQ(text, f.liste) << f.was;
        EXPECT_EQ(TastaturZeichen, -1) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        EXPECT_EQ(pc::farcoreleft(), frei) << f.was;
        pc::mouse_host_position(1, 1);
    }
}

TEST_F(List, TheNoticeWindowShowsOverTheList) {
    std::vector<uint8_t> liste, notiz;
    std::string text = titel(5);
    Nutzer n;
    n.warte(100).schau(liste).taste('!').warte(100).schau(notiz).taste(' ').taste(27);
    EXPECT_EQ(GrListe(150, 100, text.data()), 0);
    EXPECT_EQ(liste.at(100 * 640 + 150), 3);
    EXPECT_EQ(notiz.at(50 * 640 + 50), 3);
    EXPECT_NE(notiz, liste);
}

TEST_F(List, WithoutMemoryItReturnsMinusOneAndDrawsNothing) {
    knapp(30000);
    std::string text = titel(5);
    EXPECT_EQ(GrListe(150, 100, text.data()), -1);
    EXPECT_EQ(gratest::screen_copy(), vorher);
}

// ---- GrDir and GrWaehleDatei ----

class Files : public Dialog {
protected:
    void SetUp() override {
        Dialog::SetUp();
        std::filesystem::create_directory(folder + "/songs");
        datei("a.qvl", "erste");
        datei("songs/c.qvl", "dritte");
        datei("notes.txt", "nicht");
    }
    void TearDown() override {
        pc::setdisk(2);
        Dialog::TearDown();
    }
    void datei(const std::string& name, const std::string& file_text) {
        std::ofstream(folder + "/" + name, std::ios::binary) << file_text;
    }
    // GrDir over the pattern with the keys; the name it returns ("" for none, "(null)").
    std::string dir(const char* was, const std::function<void(Nutzer&)>& eingabe) {
        char wohin[80] = "alt";
        const char* r;
        {
            Nutzer n;
            n.warte(100);
            eingabe(n);
            r = GrDir(90, 90, was, wohin);
        }
        EXPECT_EQ(gratest::screen_copy(), vorher);
        EXPECT_EQ(pc::farcoreleft(), frei);
        EXPECT_EQ(TastaturZeichen, -1);
        if (!r) return "(null)";
        EXPECT_EQ(r, wohin);
        return gross(r);
    }
    static std::string file_text(const char* dos_name) {
        FILE* f = pc::dos_fopen(dos_name, "rb");
        if (!f) return "(missing)";
        char b[64] = {};
        const size_t n = std::fread(b, 1, sizeof b - 1, f);
        std::fclose(f);
        return std::string(b, n);
    }
};

// The list here: A.QVL, [..], [SONGS], A:\ B:\ C:\ D:\, fillers.
TEST_F(Files, FilesDirectoriesAndDrivesAreListedInTheirOrder) {
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.erweitert(UP).taste(13); }), "A.QVL");
    EXPECT_EQ(cwd(), gross(dos_folder));
    // Accepted at once: the second row, [..], lists the parent; Esc then ends.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.taste(13).warte(100).taste(27); }), "");
    EXPECT_EQ(cwd(), "C:\\TMP");
    pc::dos_chdir(dos_folder.c_str());
    // [SONGS], then its only file on the first row.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.erweitert(DOWN).taste(13).warte(100).taste('a'); }), "C.QVL");
    EXPECT_EQ(cwd(), gross(dos_folder) + "\\SONGS");
    EXPECT_EQ(file_text("C.QVL"), "dritte");
}

TEST_F(Files, DrivesAreChosenAndOneThatCannotBeEnteredListsTheSameAgain) {
    // A:\ is the fourth entry: it cannot be entered, the same folder comes back.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { mal(n, DOWN, 2); n.taste(13).warte(100).taste(13); }), "A.QVL");
    EXPECT_EQ(pc::getdisk(), 2);
    // D:\ the seventh: the home folder becomes current.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { mal(n, DOWN, 5); n.taste(13).warte(100).taste(27); }), "");
    EXPECT_EQ(pc::getdisk(), 3);
    pc::setdisk(2);
    // C:\ lists drive C's current directory.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { mal(n, DOWN, 4); n.taste(13).warte(100).erweitert(UP).taste(13); }), "A.QVL");
    EXPECT_EQ(cwd(), gross(dos_folder));
}

TEST_F(Files, AFillerListsTheSameFolderAgain) {
    // No match: [..], [SONGS], four drives and 12 fillers.
    EXPECT_EQ(dir("*.XYZ", [](Nutzer& n) { mal(n, DOWN, 10); n.taste(13).warte(100).taste(27); }), "");
    EXPECT_EQ(cwd(), gross(dos_folder));
}

TEST_F(Files, PagingStopsAtBothEndsOfTheList) {
    for (int i = 0; i < 30; ++i) datei("f" + std::to_string(10 + i) + ".qvl", "f");
    // 31 files, [..], [SONGS], 4 drives: 37 entries. Paging on shows the last 16,
    // whose last row is D:\.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { mal(n, PGDN, 3); mal(n, DOWN, 20); n.taste(13).warte(100).taste(27); }), "");
    EXPECT_EQ(pc::getdisk(), 3);
    pc::setdisk(2);
    const std::string zweite = dir("*.QVL", [](Nutzer& n) { n.taste(13); });
    EXPECT_FALSE(zweite.empty());
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.erweitert(PGDN); mal(n, PGUP, 3); n.taste(13); }), zweite);
    // The arrow control pages as the keys do.
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.klick(265, 235).klick(265, 215).taste(13); }), zweite);
}

TEST_F(Files, LongHostNamesAreListedShortAndOpenTheRightFile) {
    std::filesystem::remove(folder + "/a.qvl");
    datei("Die lange Sammlung.qvl", "lang");
    const std::string name = dir("*.QVL", [](Nutzer& n) { n.erweitert(UP).taste(13); });
    EXPECT_LE(name.size(), 12u);
    EXPECT_NE(name.find('~'), std::string::npos) << name;
    EXPECT_EQ(file_text(name.c_str()), "lang");
}

TEST_F(Files, WithoutMemoryTheBrowserGivesNoResultAndPutsTheScreenBack) {
    // The two halves of the background take 2 x 15724 bytes; the rest is too little for
    // the entries.
    for (const unsigned long bytes : {20000ul, 31448ul + 200})  {
        knapp(bytes);
        EXPECT_EQ(dir("*.QVL", [](Nutzer&) {}), "(null)") << bytes;
        EXPECT_EQ(cwd(), gross(dos_folder));
    }
}

TEST_F(Files, FoldersWithADotAreListedAndEntered) {
    std::filesystem::remove_all(folder + "/songs");
    std::filesystem::create_directory(folder + "/neu.dir");
    datei("neu.dir/d.qvl", "vierte");
    datei("LIESMICH", "keine Endung");
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { n.erweitert(DOWN).taste(13).warte(100).taste(13); }), "D.QVL");
    EXPECT_EQ(cwd(), gross(dos_folder) + "\\NEU.DIR");
}

TEST_F(Files, AFolderOfMoreThan400NamesStillListsTheDrives) {
    for (int i = 0; i < 410; ++i) datei("x" + std::to_string(1000 + i) + ".qvl", "");
    // The last row counts the names left out; the drives stand above it, D: last (the
    // selection starts on the second row).
    EXPECT_EQ(dir("*.QVL", [](Nutzer& n) { mal(n, PGDN, 30); mal(n, DOWN, 13); n.taste(13).warte(100).taste(27); }), "");
    EXPECT_EQ(pc::getdisk(), 3);
}

TEST_F(Files, AFolderOfMoreThan400NamesKeepsItsFoldersAndCutsTheFiles) {
    for (int i = 0; i < 410; ++i) datei("x" + std::to_string(1000 + i) + ".qvl", "");
    std::filesystem::create_directory(folder + "/unter");
    datei("unter/lied.qvl", "CUT[x]");
    // 393 files, [..], [UNTER], the four drives, "<17 more>": the last page shows entries
    // 384 to 399, [UNTER] (394) on its eleventh row; in UNTER its only file is the first row.
    const std::string gewaehlt = dir("*.QVL", [](Nutzer& n) {
        mal(n, PGDN, 30);
        mal(n, DOWN, 9);
        n.taste(13).warte(100);
        mal(n, UP, 20);
        n.taste(13);
    });
    EXPECT_EQ(gross(gewaehlt), "LIED.QVL");
    EXPECT_EQ(cwd(), gross(dos_folder) + "\\UNTER");
}

TEST_F(Files, NamePromptReturnsAFileAtOnceOrBrowsesThePattern) {
    struct Fall {
        const char* was;
        std::string vorschlag;
        std::function<void(Nutzer&)> eingabe;
        std::string ergebnis;
        std::string verzeichnis;  // below the test folder
    } faelle[] = {
        {"existing file, any case", "a.qvl   ", [](Nutzer& n) { n.taste(13); }, "A.QVL", ""},
        {"pattern, then the file", "*.QVL", [](Nutzer& n) { n.taste(13).warte(100).erweitert(UP).taste(13); }, "A.QVL", ""},
        {"pattern with a folder", "songs\\*.qvl", [](Nutzer& n) { n.taste(13).warte(100).erweitert(UP).taste(13); }, "C.QVL", "\\SONGS"},
        {"Cancel in the browser", "*.QVL", [](Nutzer& n) { n.taste(13).warte(100).taste(27); }, "", ""},
        {"Esc in the prompt", "*.QVL", [](Nutzer& n) { n.taste(27); }, "", ""},
    };
    for (const Fall& f : faelle) {
        pc::dos_chdir(dos_folder.c_str());
        char dat[80];
        std::strcpy(dat, f.vorschlag.c_str());
        {
            Nutzer n;
            n.warte(100);
            f.eingabe(n);
            EXPECT_EQ(GrWaehleDatei(90, 90, dat), dat);
        }
        EXPECT_EQ(gross(dat), f.ergebnis) << f.was;
        EXPECT_EQ(cwd(), gross(dos_folder) + f.verzeichnis) << f.was;
        EXPECT_EQ(gratest::screen_copy(), vorher) << f.was;
        EXPECT_EQ(pc::farcoreleft(), frei) << f.was;
    }
    // A full path with drive and folder.
    pc::dos_chdir("C:\\");
    const std::string pfad = dos_folder + "\\SONGS\\*.QVL";
    char dat[80];
    std::strcpy(dat, pfad.c_str());
    {
        Nutzer n;
        n.warte(100).taste(13).warte(100).taste(27);
        GrWaehleDatei(90, 90, dat);
    }
    EXPECT_EQ(cwd(), gross(dos_folder) + "\\SONGS");
    const std::string datei_pfad = dos_folder + "\\SONGS\\C.QVL";
    std::strcpy(dat, datei_pfad.c_str());
    {
        Nutzer n;
        n.warte(100).taste(13);
        GrWaehleDatei(90, 90, dat);
    }
    EXPECT_EQ(gross(dat), gross(datei_pfad));
}

}  // namespace
