// The batch tool as its users run it: golden output for a small collection, exit codes
// and messages.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melodiar_version.h"

namespace {

const std::string DATEN = MELODIE_TESTDATEN;
const std::string MINI = DATEN + "/MINI.QVL";

using Result = CommandResult;

// Fixture for runs of the tool in a working folder. Tests pass bare file names to the command, to
// the helpers and to std::filesystem alike, so all of them have to resolve names in the same
// current folder.
class Esacconv : public Arbeitsordner {
protected:
    // The program path is quoted here, the arguments are not: they reach the shell as written, so
    // a test quotes its own paths and may add a redirection such as >/dev/full.
    Result starte(const std::string& argumente) {
        return run_command(std::string("'") + ESACCONV_PROGRAMM + "' " + argumente);
    }
    // Binary mode keeps CR LF and other control bytes, which the byte comparisons need. A file
    // that cannot be opened yields an empty string, so a missing golden file shows as a difference
    // to the output, not as an error of its own.
    static std::string datei(const std::string& pfad) {
        std::ifstream f(pfad, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(Esacconv, DumpMatchesTheGoldenOutput) {
    for (const char* n : {"1", "2"}) {
        const Result l = starte("dump '" + MINI + "' " + n);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.out, datei(DATEN + "/DUMP" + n + ".TXT")) << "song " << n;
    }
}

TEST_F(Esacconv, ALongSongIsDumpedAndConvertedWhole) {
    std::string melodie;
    for (int i = 0; i < 2000; ++i) melodie += i % 20 == 19 ? "5\r\n    " : "5";
    schreibe("LANG.QVL", "CUT[Lang]\r\nKEY[L0001   4  C 4/4]\r\nMEL[" + melodie + " //]\r\n");
    const Result l = starte("dump LANG.QVL 1");
    EXPECT_EQ(l.status, 0);
    int noten = 0;
    std::istringstream zeilen(l.out);
    for (std::string z; std::getline(zeilen, z);) noten += z.find("\t5\t8\t24\t") != std::string::npos;
    EXPECT_EQ(noten, 2000);
    EXPECT_NE(l.out.find("\t222\t"), std::string::npos) << "the end marker closes the dump";
    EXPECT_EQ(starte("mid LANG.QVL 1").status, 0);
    const std::string mid = lies("L0001.MID");
    size_t an = 0;
    // The MIDI header chunk takes 14 bytes (name 4, length 4, data 6), so the search for the track
    // begins behind it. Without a track i is npos, the loop does not run and the count stays 0.
    // The test on i + 2 keeps the velocity byte inside the string.
    for (size_t i = mid.find("MTrk", 14); i != std::string::npos && i + 2 < mid.size(); ++i)
        an += mid[i] == '\x90' && mid[i + 2] != 0;
    // A note-on with velocity 0 means note off and is left out above. The count relies on a status
    // byte 0x90 being written for each note: with running status the later ones would be missing.
    EXPECT_EQ(an, 2000u);
}

// 32768 is the first number that a signed 16-bit integer cannot hold (its largest is 32767); 33000
// is the last song, so the end of the collection is reached too.
TEST_F(Esacconv, SongNumbersBeyondSixteenBitsAreTaken) {
    std::string d;
    for (int i = 1; i <= 33000; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "KEY[G%05d  4  C 4/4]", i);
        d += std::string("CUT[Lied]\r\n") + key + "\r\nMEL[1 //]\r\n";
    }
    schreibe("GROSS.QVL", d);
    const Result l = starte("dump GROSS.QVL 32768");
    EXPECT_EQ(l.status, 0) << l.errors;
    // The dump repeats the number it loaded. Exit status 0 alone would not tell, because a number
    // the collection lacks also ends with 0 and shows song 1.
    EXPECT_NE(l.out.find("melno\t32768\n"), std::string::npos);
    EXPECT_EQ(starte("mid GROSS.QVL 33000").status, 0);
    EXPECT_EQ(lies("G33000.MID").substr(0, 4), "MThd");
}

// The plain list shows titles as stored, with the closing bracket of CUT[...] where it fits: the
// first title is cut after 23 characters, before its bracket. The -l form in TextForPeople prints
// whole titles without it.
TEST_F(Esacconv, ListPrintsTheTitleList) {
    const Result l = starte("list '" + MINI + "'");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out, "Kuckuck im Walde, ein l\nMolltanz]\nZwoelfachtel]\nFrei]\n");
}

// A song that cannot be written does not stop the run: song 4 still follows song 3, and the
// failure shows in status 1. Warnings, as for songs 2 and 4, leave the status at 0, as the next
// test shows.
TEST_F(Esacconv, WholeCollectionWritesEveryWritableSong) {
    const Result l = starte("mid '" + MINI + "'");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.out, "M0001.MID\nM0002.MID\nM0004.MID\n");
    // The complete text is compared, so the order counts as well: messages come song by song, and
    // for song 3 the note on the misread meter comes before the refusal that follows from it.
    EXPECT_EQ(l.errors,
              "esacconv: song 2 (M0002): meters 6/8 and 2/4 given, only 6/8 written\n"
              "esacconv: " + MINI + " song 3 (M0003): KEY[M0003   8  G 12/8]: melkonv reads "
              "meter 1/-1 where the file says 12/8\n"
              "esacconv: song 3: meter 1/-1 cannot be written as MIDI, M0003.MID not written\n"
              "esacconv: song 4 (M0004): free meter, written as 4/4\n");
    for (const char* name : {"M0001.MID", "M0002.MID", "M0004.MID"})
        EXPECT_EQ(lies(name), datei(DATEN + "/" + name)) << name;
    EXPECT_EQ(dateien(), (std::vector<std::string>{"M0001.MID", "M0002.MID", "M0004.MID"}));
}

TEST_F(Esacconv, NumberedSongsWarnOneLineEach) {
    const Result l = starte("mid '" + MINI + "' 2 4 --tempo 120");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out, "M0002.MID\nM0004.MID\n");
    EXPECT_EQ(l.errors,
              "esacconv: song 2 (M0002): meters 6/8 and 2/4 given, only 6/8 written\n"
              "esacconv: song 4 (M0004): free meter, written as 4/4\n");
    // A MIDI tempo event holds microseconds per quarter: 60,000,000 / 120 = 500,000 = 0x07A120.
    // The seven bytes are delta time 0, FF 51, the length 03 and that value. The offset is fixed
    // at 81, so any change to what is written ahead of the tempo shifts it. The explicit length 7
    // is needed because the text starts with a zero byte.
    EXPECT_EQ(lies("M0002.MID").substr(14 + 8 + 34 + 17 + 8, 7), std::string("\0\xFF\x51\x03\x07\xA1\x20", 7));
    // The free-meter song's file is the one the whole collection gives: the warning only
    // tells, it does not change the bytes.
    starte("mid '" + MINI + "' 4");
    EXPECT_EQ(lies("M0004.MID"), datei(DATEN + "/M0004.MID"));
}

TEST_F(Esacconv, NumberedSongWithAnUnwritableMeterFails) {
    const Result l = starte("mid '" + MINI + "' 3");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(l.errors, "esacconv: " + MINI + " song 3 (M0003): KEY[M0003   8  G 12/8]: melkonv reads "
                        "meter 1/-1 where the file says 12/8\n"
                        "esacconv: song 3: meter 1/-1 cannot be written as MIDI, M0003.MID not written\n");
    EXPECT_TRUE(dateien().empty());
}

// A collection named like the file of one of its songs stays; that song is not written.
TEST_F(Esacconv, OutputThatWouldReplaceTheCollectionIsRefused) {
    schreibe("M0002.MID", datei(MINI));
    const Result l = starte("mid M0002.MID");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.out, "M0001.MID\nM0004.MID\n");
    EXPECT_NE(l.errors.find("esacconv: song 2 (M0002): cannot write M0002.MID: Permission denied\n"),
              std::string::npos)
        << l.errors;
    EXPECT_EQ(lies("M0002.MID"), datei(MINI));
    EXPECT_EQ(lies("M0001.MID"), datei(DATEN + "/M0001.MID"));
}

TEST_F(Esacconv, TexWritesMacroAndSongFile) {
    const Result l = starte("tex '" + MINI + "' 1");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out, "M0001.TEX\n");
    EXPECT_EQ(dateien(), (std::vector<std::string>{"M0001.TEX", "MELMACRO.TEX"}));
}

TEST_F(Esacconv, WrongUsageAndUnreadableFilesExitWithTwo) {
    schreibe("OHNE.QVL", "KEY[A0001   4  C 4/4]\r\nMEL[1]\r\n");
    // Each case pairs the arguments with a part of the message that identifies the reason. The
    // tempo cases lie one step outside the permitted range of 40 to 300, at 39 and 301.
    struct Fall {
        std::string argumente, meldung;
    } faelle[] = {
        {"", "no command"},
        {"play '" + MINI + "'", "unknown command"},
        {"list", "no collection file"},
        {"dump '" + MINI + "'", "one song number"},
        {"dump '" + MINI + "' x", "not a song number"},
        {"mid '" + MINI + "' --tempo 39", "40 to 300"},
        {"mid '" + MINI + "' --tempo 301", "40 to 300"},
        {"list '" + MINI + "' --tempo 100", "belongs to the mid"},
        {"list FEHLT.QVL", "cannot be read"},
        {"mid OHNE.QVL", "no titles"},
        {"dump OHNE.QVL 1", "no titles"},
    };
    for (const Fall& f : faelle) {
        const Result l = starte(f.argumente);
        EXPECT_EQ(l.status, 2) << f.argumente;
        EXPECT_NE(l.errors.find(f.meldung), std::string::npos) << f.argumente << ": " << l.errors;
        EXPECT_EQ(l.out, "") << f.argumente;
    }
}

TEST_F(Esacconv, HelpExplainsTheCommands) {
    const Result l = starte("--help");
    EXPECT_EQ(l.status, 0);
    for (const char* wort : {"list FILE", "dump FILE N", "mid FILE [N ...] [--tempo T]", "tex FILE N", "Exit status",
                             "-o DIR", "--output", "--cp437", "-l", "mid FILE...", "Example: esacconv mid -o",
                             "beyond the last song loads song 1", "--version", "abc FILE [N ...]",
                             "mei FILE [N ...]", "esacconv abc LIEDER1.QVL -", "html FILE... -o DIR"})
        EXPECT_NE(l.out.find(wort), std::string::npos) << wort;
}

// Three songs, the first and the last with signatures that differ only in letter case, and
// a title with an umlaut.
const char DOPPELT[] =
    "CUT[H\x84nschen klein]\nKEY[Q0041b  4  C 4/4]\nMEL[1 2 3 4 //]\n\n"
    "CUT[Zweites]\nKEY[Q0041c  4  C 4/4]\nMEL[5 4 3 2 //]\n\n"
    "CUT[Drittes]\nKEY[Q0041B  4  C 4/4]\nMEL[1_ 1_ //]\n";

// One call and all it must leave behind. Both texts are compared whole. The files are the state of
// the folder after the call, not what the call added: within a test, files of earlier rows stay
// and have to be listed again in later ones.
struct Aufruf {
    std::string argumente;
    int status;
    std::string out, errors;
    std::vector<std::string> dateien;  // what the run leaves in the folder, subfolders as "DIR/NAME"
};

// Adds standard inputs and obstacles to the folder and checks a call against an Aufruf. The
// collections lie in the folder itself, so messages carry the short name MINI.QVL and not the path
// of the test data.
class EsacconvTable : public Esacconv {
protected:
    void SetUp() override {
        Esacconv::SetUp();
        schreibe("MINI.QVL", datei(MINI));
        schreibe("DOPPELT.QVL", crlf(DOPPELT));
        ASSERT_EQ(mkfifo("FIFO", 0600), 0);
        schreibe("KEINORDNER", "");
        // A folder sits where the MIDI file of song 1 would go, and KEINORDNER above is a plain
        // file to be given as output folder.
        std::filesystem::create_directories("sperre/M0001.MID");
    }
    // The files of the folder behind the fixtures, subfolders included.
    std::vector<std::string> neue_dateien() const {
        std::vector<std::string> namen;
        for (const auto& e : std::filesystem::recursive_directory_iterator(ordner_)) {
            const std::string name = std::filesystem::relative(e.path(), ordner_);
            // Folders are left out, so an output folder that stays empty does not show, nor does
            // the folder sperre/M0001.MID. The fixture names are matched against the whole
            // relative path: a file of the same name in a subfolder would be listed.
            if (!e.is_directory() && name != "MINI.QVL" && name != "DOPPELT.QVL" && name != "FIFO" &&
                name != "KEINORDNER")
                namen.push_back(name);
        }
        // The iterator gives no fixed order. Sorting goes by byte value, so expected lists put
        // capitals first: x/Q0041B.musicxml stands before x/Q0041b.musicxml.
        std::sort(namen.begin(), namen.end());
        return namen;
    }
    // EXPECT and not ASSERT, so one wrong row reports all its differences and the rows after it
    // still run; the arguments name the row.
    void pruefe(const Aufruf& a) {
        const Result l = starte(a.argumente);
        EXPECT_EQ(l.status, a.status) << a.argumente;
        EXPECT_EQ(l.out, a.out) << a.argumente;
        EXPECT_EQ(l.errors, a.errors) << a.argumente;
        EXPECT_EQ(neue_dateien(), a.dateien) << a.argumente;
    }
};

TEST_F(EsacconvTable, SongNumbersOutsideTheCollectionWriteNothing) {
    // Numbers are checked before anything is written: in the second row song 1 exists, yet the 0
    // behind it leaves the folder empty. 99999999999 is too large for 32 bits and still has to
    // come back unchanged in the message.
    const Aufruf faelle[] = {
        {"mid MINI.QVL 999", 2, "", "esacconv: no song 999: MINI.QVL has 4 songs\n", {}},
        {"mid MINI.QVL 1 0", 2, "", "esacconv: no song 0: MINI.QVL has 4 songs\n", {}},
        {"mid MINI.QVL 99999999999", 2, "", "esacconv: no song 99999999999: MINI.QVL has 4 songs\n", {}},
        {"tex MINI.QVL 5", 2, "", "esacconv: no song 5: MINI.QVL has 4 songs\n", {}},
        {"mid -o out MINI.QVL DOPPELT.QVL 1", 2, "",
         "esacconv: song numbers go with a single collection file (see esacconv --help)\n", {}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
}

TEST_F(EsacconvTable, DumpKeepsTheConvertersRuleForNumbers) {
    // MINI.QVL has four songs. Where mid and tex refuse such a number with status 2, dump falls
    // back to song 1 and ends with 0, and its output matches the dump of song 1 to the byte.
    for (const char* n : {"5", "999"}) {
        const Result l = starte(std::string("dump MINI.QVL ") + n);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.out, datei(DATEN + "/DUMP1.TXT")) << "song " << n << " loads song 1";
    }
}

TEST_F(EsacconvTable, SongsWritingOneFileAreToldAndTheLaterIsKept) {
    // Both names are printed, but one file remains: it has the name from song 1 and the content of
    // song 3. The clash is a warning, so the status stays 0.
    pruefe({"kern DOPPELT.QVL 1 3", 0, "Q0041b.krn\nQ0041B.krn\n",
            "esacconv: song 1 (Q0041b) and song 3 (Q0041B) both write Q0041b.krn: song 3 is kept\n", {"Q0041b.krn"}});
    std::filesystem::remove("Q0041b.krn");
    pruefe({"mid DOPPELT.QVL", 0, "Q0041b.MID\nQ0041c.MID\nQ0041B.MID\n",
            "esacconv: song 1 (Q0041b) and song 3 (Q0041B) both write Q0041b.MID: song 3 is kept\n",
            {"Q0041b.MID", "Q0041c.MID"}});
    const std::string dritte = lies("Q0041b.MID");
    starte("mid DOPPELT.QVL 3 -o einzeln");
    EXPECT_EQ(dritte, lies("einzeln/Q0041B.MID"));
    // A file of the folder in other letters is the same file for the DOS programs.
    pruefe({"mid DOPPELT.QVL 2 -o einzeln", 0, "Q0041c.MID\n", "", {"Q0041b.MID", "Q0041c.MID", "einzeln/Q0041B.MID", "einzeln/Q0041c.MID"}});
    // With the correctly spelled file removed below, the folder holds this name in other letters
    // only. The run must fill the existing file, keeping its spelling, while it prints the name
    // Q0041c.MID.
    schreibe("einzeln/q0041C.mid", "alt");
    std::filesystem::remove("einzeln/Q0041c.MID");
    pruefe({"mid DOPPELT.QVL 2 -o einzeln", 0, "Q0041c.MID\n", "",
            {"Q0041b.MID", "Q0041c.MID", "einzeln/Q0041B.MID", "einzeln/q0041C.mid"}});
    EXPECT_EQ(lies("einzeln/q0041C.mid"), lies("Q0041c.MID"));
}

// A signature with code page 437 letters names its file as "Alle" does: in UTF-8 on the
// host, and one file with the same name in other letters.
TEST_F(EsacconvTable, SignaturesWithUmlautsNameTheFilesAsAlleDoes) {
    // Bytes 0x84 and 0x8E are the small and the capital a with umlaut in code page 437, so the two
    // signatures differ in letter case alone, and outside ASCII.
    schreibe("UMLAUT.QVL", crlf("CUT[Eins]\nKEY[S\x84tze   4  C 4/4]\nMEL[1 //]\n\nCUT[Zwei]\nKEY[S\x8Etze   4  C 4/4]\nMEL[2 //]\n"));
    pruefe({"mid -o u UMLAUT.QVL", 0, "S\u00e4tze.MID\nS\u00c4tze.MID\n",
            "esacconv: song 1 (S\x84tze) and song 2 (S\x8Etze) both write S\u00e4tze.MID: song 2 is kept\n",
            {"UMLAUT.QVL", "u/S\u00e4tze.MID"}});
    // Every output is named so, those without a DOS name too (two files), and the names
    // are printed as the host has them.
    pruefe({"xml -o u UMLAUT.QVL", 0, "S\u00e4tze.musicxml\nS\u00c4tze.musicxml\n", "",
            {"UMLAUT.QVL", "u/S\u00c4tze.musicxml", "u/S\u00e4tze.MID", "u/S\u00e4tze.musicxml"}});
    EXPECT_EQ(starte("kern UMLAUT.QVL -").out.rfind("!!!!SEGMENT: S\u00e4tze.krn\n", 0), 0u);
}

// A file that cannot be written is blamed by its own name and reason: what it is when it
// is no plain file, and MELMACRO.TEX when the song's file was written but the macros not.
TEST_F(EsacconvTable, TargetsThatCannotBeWrittenAreNamedWithTheirReason) {
    std::filesystem::create_directories("makro/MELMACRO.TEX");
    std::filesystem::create_directories("fifo");
    // Opening a FIFO for writing normally waits until somebody reads, so the tool has to learn
    // what the target is before it opens it.
    ASSERT_EQ(mkfifo("fifo/M0001.MID", 0600), 0);
    std::filesystem::create_directories("nurlesen");
    schreibe("nurlesen/MELMACRO.TEX", "alt");
    chmod("nurlesen/MELMACRO.TEX", 0444);
    // A song file written before the failure stays and is still listed on standard output, but the
    // missing macros make the status 1.
    const Aufruf faelle[] = {
        {"mid MINI.QVL 1 -o fifo", 1, "", "esacconv: song 1 (M0001): cannot write M0001.MID: is a FIFO (named pipe)\n",
         {"fifo/M0001.MID", "nurlesen/MELMACRO.TEX"}},
        {"tex MINI.QVL 1 -o makro", 1, "M0001.TEX\n",
         "esacconv: song 1 (M0001): cannot write MELMACRO.TEX: is a folder\n",
         {"fifo/M0001.MID", "makro/M0001.TEX", "nurlesen/MELMACRO.TEX"}},
        {"tex MINI.QVL 2 -o nurlesen", 1, "M0002.TEX\n",
         "esacconv: song 2 (M0002): cannot write MELMACRO.TEX: Permission denied\n",
         {"fifo/M0001.MID", "makro/M0001.TEX", "nurlesen/M0002.TEX", "nurlesen/MELMACRO.TEX"}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
}

// The current folder may be one the host cannot name (removed), or deeper than PATH_MAX.
// Nothing is written anywhere else then: the run says so once and ends with 1; a deep
// folder is written into as any other.
TEST_F(EsacconvTable, TheCurrentFolderDecidesWhereFilesGoOrNothingIsWritten) {
    const std::string programm = std::string("'") + ESACCONV_PROGRAMM + "'";
    const std::string hier = ordner_.string();
    const std::string sammlung = hier + "/UMLAUT.QVL";
    schreibe("UMLAUT.QVL", crlf("CUT[Eins]\nKEY[ZZCWD3  4  C 4/4]\nMEL[1 //]\n"));
    // The shell goes to the folder first; messages land beside the collection.
    const auto im_ordner = [&](const std::string& wohin) { return run_command("cd '" + hier + "' && " + wohin); };
    for (const char* befehl : {"mid", "xml"}) {
        // The shell removes the folder it stands in. The process keeps it as current folder, but
        // asking for its path then fails with No such file or directory.
        const Result l = im_ordner("mkdir weg && cd weg && rmdir ../weg && " + programm + " " + befehl + " '" + sammlung + "'");
        EXPECT_EQ(l.status, 1) << befehl;
        EXPECT_EQ(l.out, "") << befehl;
        EXPECT_EQ(l.errors, "esacconv: the current folder cannot be named: No such file or directory, nothing written\n")
            << befehl;
        // An empty folder name joined with /ZZCWD3.MID would be a path in the root folder, so that
        // is where a stray file is looked for.
        EXPECT_FALSE(std::filesystem::exists("/ZZCWD3.MID"));
        EXPECT_FALSE(std::filesystem::exists("/ZZCWD3.musicxml"));
    }
    // Each name is 200 zeros; 25 of them with their slashes are 25 * 201 = 5025 characters, more
    // than the 4096 of PATH_MAX on Linux. cd goes down one step at a time, as the whole path is
    // too long for one call. Status 9 sets a failed setup apart from a failed run.
    const Result l = im_ordner("p=$(printf '%0200d' 0); for i in $(seq 25); do mkdir $p && cd -P $p || exit 9; done && " +
                               programm + " mid '" + sammlung + "' && " + programm + " xml '" + sammlung + "' && ls");
    EXPECT_EQ(l.status, 0) << l.errors;
    EXPECT_EQ(l.out, "ZZCWD3.MID\nZZCWD3.musicxml\nZZCWD3.MID\nZZCWD3.musicxml\n");
    EXPECT_EQ(std::system(("rm -rf '" + hier + "/" + std::string(200, '0') + "'").c_str()), 0);
}

TEST_F(EsacconvTable, OutputFolderAndSeveralCollections) {
    // Covers the three ways to name the folder, and folders that do not exist yet, nested ones
    // included. With several collections the messages begin with the collection's name, since a
    // song number alone would be ambiguous, and the failure of song 3 in the first does not stop
    // the second.
    const Aufruf faelle[] = {
        {"mid -o out/neu MINI.QVL 1", 0, "M0001.MID\n", "", {"out/neu/M0001.MID"}},
        {"tex --output=tex MINI.QVL 1 2", 0, "M0001.TEX\nM0002.TEX\n", "",
         {"out/neu/M0001.MID", "tex/M0001.TEX", "tex/M0002.TEX", "tex/MELMACRO.TEX"}},
        {"mid --output alle MINI.QVL DOPPELT.QVL", 1,
         "M0001.MID\nM0002.MID\nM0004.MID\nQ0041b.MID\nQ0041c.MID\nQ0041B.MID\n",
         "esacconv: MINI.QVL song 2 (M0002): meters 6/8 and 2/4 given, only 6/8 written\n"
         "esacconv: MINI.QVL song 3 (M0003): KEY[M0003   8  G 12/8]: melkonv reads meter 1/-1 "
         "where the file says 12/8\n"
         "esacconv: MINI.QVL song 3: meter 1/-1 cannot be written as MIDI, M0003.MID not written\n"
         "esacconv: MINI.QVL song 4 (M0004): free meter, written as 4/4\n"
         "esacconv: DOPPELT.QVL song 1 (Q0041b) and DOPPELT.QVL song 3 (Q0041B) both write Q0041b.MID: "
         "DOPPELT.QVL song 3 is kept\n",
         {"alle/M0001.MID", "alle/M0002.MID", "alle/M0004.MID", "alle/Q0041b.MID", "alle/Q0041c.MID",
          "out/neu/M0001.MID", "tex/M0001.TEX", "tex/M0002.TEX", "tex/MELMACRO.TEX"}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
    EXPECT_EQ(lies("alle/M0001.MID"), datei(DATEN + "/M0001.MID"));
}

TEST_F(EsacconvTable, InputsAndOutputsThatAreNotWhatTheySeem) {
    // Opening a FIFO nobody writes to would wait, and /dev/zero never ends, so inputs have to be
    // recognised before reading. A folder as second input spoils the whole call, MINI.QVL
    // included. Writes to /dev/full fail with No space left on device; a song file written by then
    // stays, yet the status is 1.
    const Aufruf faelle[] = {
        {"list FIFO", 2, "", "esacconv: FIFO: is a FIFO (named pipe), not a collection file\n", {}},
        {"mid FIFO", 2, "", "esacconv: FIFO: is a FIFO (named pipe), not a collection file\n", {}},
        {"list /dev/zero", 2, "", "esacconv: /dev/zero: is a character device, not a collection file\n", {}},
        {"list .", 2, "", "esacconv: .: is a folder, not a collection file\n", {}},
        {"mid MINI.QVL .", 2, "", "esacconv: .: is a folder, not a collection file\n", {}},
        {"list MINI.QVL >/dev/full", 1, "", "esacconv: cannot write standard output: No space left on device\n", {}},
        {"kern MINI.QVL - >/dev/full", 1, "", "esacconv: cannot write standard output: No space left on device\n", {}},
        {"mei MINI.QVL - >/dev/full", 1, "", "esacconv: cannot write standard output: No space left on device\n", {}},
        {"mid MINI.QVL 1 -o out >/dev/full", 1, "",
         "esacconv: cannot write standard output: No space left on device\n", {"out/M0001.MID"}},
        {"--version >/dev/full", 1, "", "esacconv: cannot write standard output: No space left on device\n",
         {"out/M0001.MID"}},
        {"mid MINI.QVL 1 -o KEINORDNER", 2, "", "esacconv: KEINORDNER: Not a directory, nothing written\n",
         {"out/M0001.MID"}},
        // What the graphical program shows in a message window stays out of the batch
        // tool's messages, which are English.
        {"mid MINI.QVL 1 -o sperre", 1, "", "esacconv: song 1 (M0001): cannot write M0001.MID: is a folder\n",
         {"out/M0001.MID"}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
}

TEST_F(EsacconvTable, TextForPeople) {
    // The default converts titles to UTF-8, --cp437 passes the stored byte 0x84 through. The
    // warning for song 3 goes to standard error, so the lines of list -l stay one per song.
    const Aufruf faelle[] = {
        {"list DOPPELT.QVL", 0, "H\u00e4nschen klein]\nZweites]\nDrittes]\n", "", {}},
        {"list --cp437 DOPPELT.QVL", 0, "H\x84nschen klein]\nZweites]\nDrittes]\n", "", {}},
        {"list -l MINI.QVL", 0,
         "1\tM0001\tKuckuck im Walde, ein langer Titel\n2\tM0002\tMolltanz\n3\tM0003\tZwoelfachtel\n4\tM0004\tFrei\n",
         "esacconv: MINI.QVL song 3 (M0003): KEY[M0003   8  G 12/8]: melkonv reads meter 1/-1 "
         "where the file says 12/8\n",
         {}},
        {"list --long DOPPELT.QVL", 0, "1\tQ0041b\tH\u00e4nschen klein\n2\tQ0041c\tZweites\n3\tQ0041B\tDrittes\n", "", {}},
        {"--version", 0, "esacconv " MELODIAR_VERSION " (Melodiar " MELODIAR_YEAR ")\n", "", {}},
        {"list -l MINI.QVL 1", 2, "", "esacconv: list takes one file (see esacconv --help)\n", {}},
        {"mid -l MINI.QVL", 2, "", "esacconv: -l belongs to the list command (see esacconv --help)\n", {}},
        {"list -o x MINI.QVL", 2, "",
         "esacconv: -o belongs to the commands that write files (see esacconv --help)\n", {}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
    const Result l = starte("dump DOPPELT.QVL 1");
    // 33 bytes reach to the end of the second line: 8 for the first and 25 for the second, where
    // the umlaut takes two bytes in UTF-8.
    EXPECT_EQ(l.out.substr(0, 33), "melno\t1\ncut\tCUT[H\u00e4nschen klein]\n");
}

TEST_F(EsacconvTable, KernAndXmlWriteAsMidDoes) {
    const Aufruf faelle[] = {
        {"kern MINI.QVL 2 4", 0, "M0002.krn\nM0004.krn\n", "", {"M0002.krn", "M0004.krn"}},
        // No DOS name: names in other letters are two files.
        {"xml -o x DOPPELT.QVL", 0, "Q0041b.musicxml\nQ0041c.musicxml\nQ0041B.musicxml\n", "",
         {"M0002.krn", "M0004.krn", "x/Q0041B.musicxml", "x/Q0041b.musicxml", "x/Q0041c.musicxml"}},
        {"xml MINI.QVL 7", 2, "", "esacconv: no song 7: MINI.QVL has 4 songs\n",
         {"M0002.krn", "M0004.krn", "x/Q0041B.musicxml", "x/Q0041b.musicxml", "x/Q0041c.musicxml"}},
        {"xml MINI.QVL -", 2, "",
         "esacconv: - (standard output) belongs to the kern, abc and mei commands (see esacconv --help)\n",
         {"M0002.krn", "M0004.krn", "x/Q0041B.musicxml", "x/Q0041b.musicxml", "x/Q0041c.musicxml"}},
        {"kern MINI.QVL - 1", 2, "",
         "esacconv: - stands alone: all songs of the file onto standard output (see esacconv --help)\n",
         {"M0002.krn", "M0004.krn", "x/Q0041B.musicxml", "x/Q0041b.musicxml", "x/Q0041c.musicxml"}},
        {"kern --tempo 90 MINI.QVL", 2, "", "esacconv: --tempo belongs to the mid command (see esacconv --help)\n",
         {"M0002.krn", "M0004.krn", "x/Q0041B.musicxml", "x/Q0041b.musicxml", "x/Q0041c.musicxml"}},
    };
    for (const Aufruf& a : faelle) pruefe(a);
    // The song whose meter melkonv's columns cannot read (12/8 as 1/-1) has its meter in
    // the notation files, and no word is said about it there.
    const Result k = starte("kern MINI.QVL 3");
    EXPECT_EQ(k.status, 0);
    EXPECT_EQ(k.errors, "");
    EXPECT_NE(lies("M0003.krn").find("*M12/8\n"), std::string::npos) << lies("M0003.krn");
    EXPECT_EQ(starte("xml MINI.QVL 3").status, 0);
    EXPECT_NE(lies("M0003.musicxml").find("<time><beats>12</beats><beat-type>8</beat-type></time>"), std::string::npos)
        << lies("M0003.musicxml");
}

TEST_F(EsacconvTable, KernStreamHoldsEveryPieceOfTheFile) {
    const Result l = starte("kern DOPPELT.QVL -");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.errors, "");
    // Songs 1 and 3 go into separate folders: in one folder their names, which differ in letter
    // case alone, would share a file and song 3 would replace song 1.
    starte("kern -o einzeln DOPPELT.QVL 1 2");
    starte("kern -o drittes DOPPELT.QVL 3");
    EXPECT_EQ(l.out, "!!!!SEGMENT: Q0041b.krn\n" + lies("einzeln/Q0041b.krn") + "!!!!SEGMENT: Q0041c.krn\n" +
                         lies("einzeln/Q0041c.krn") + "!!!!SEGMENT: Q0041B.krn\n" + lies("drittes/Q0041B.krn"));
    EXPECT_EQ(starte("kern DOPPELT.QVL - >/dev/full").status, 1);
}

// ABC and MEI are written as kern is: a file per song, and with - a tune book of every
// song (each tune as in its own file) or an MEI corpus of them, titled by the file name.
TEST_F(EsacconvTable, AbcAndMeiWriteAsKernDoes) {
    pruefe({"abc DOPPELT.QVL 2 -o a", 0, "Q0041c.abc\n", "", {"a/Q0041c.abc"}});
    pruefe({"mei MINI.QVL 1", 0, "M0001.mei\n", "", {"M0001.mei", "a/Q0041c.abc"}});
    const Result book = starte("abc DOPPELT.QVL -");
    EXPECT_EQ(book.status, 0);
    EXPECT_EQ(book.errors, "");
    starte("abc -o einzeln DOPPELT.QVL 1 2");
    starte("abc -o drittes DOPPELT.QVL 3");
    // A tune book has the version line once, at its top, while each single file has its own. The
    // lambda cuts these 9 bytes off, so the rest can be joined and compared.
    const std::string version = "%abc-2.1\n";
    const auto tune = [&](const std::string& path) { return lies(path).substr(version.size()); };
    EXPECT_EQ(book.out, version + tune("einzeln/Q0041b.abc") + tune("einzeln/Q0041c.abc") + tune("drittes/Q0041B.abc"));
    // 16 bytes: 9 for the version line, 1 for the blank line, 4 for X:1 with its line end and 2
    // for T:.
    EXPECT_EQ(lies("einzeln/Q0041b.abc").substr(0, 16), "%abc-2.1\n\nX:1\nT:");

    const Result corpus = starte("mei DOPPELT.QVL -");
    EXPECT_EQ(corpus.status, 0);
    EXPECT_EQ(corpus.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    for (const char* part : {"<meiCorpus xmlns=\"http://www.music-encoding.org/ns/mei\" meiversion=\"5.0\">",
                             "<title>DOPPELT.QVL</title>", "<identifier>Q0041B</identifier>", "xml:id=\"s3n1\""})
        EXPECT_NE(corpus.out.find(part), std::string::npos) << part;
    size_t songs = 0;
    // The search text goes on to the attribute, so the enclosing meiCorpus tag is not counted.
    // Starting again at i + 1 moves past the match just found.
    for (size_t i = corpus.out.find("<mei meiversion"); i != std::string::npos; i = corpus.out.find("<mei meiversion", i + 1))
        ++songs;
    EXPECT_EQ(songs, 3u);
    EXPECT_TRUE(corpus.out.ends_with("</mei>\n</meiCorpus>\n"));
    EXPECT_EQ(starte("mei DOPPELT.QVL - >/dev/full").status, 1);
}

// Every song of the sample collection still gives the files it gave before the batch tool
// grew its options.
TEST_F(Esacconv, SampleCollectionFilesStayByteForByte) {
    const std::string probe = std::string(PROJECT_QUELLEN) + "/data/VOLKSLIE.QVL";
    const std::string gold = DATEN + "/volkslie/";
    ASSERT_EQ(starte("mid '" + probe + "' -o mid").status, 0);
    ASSERT_EQ(starte("tex '" + probe + "' -o tex").status, 0);
    size_t anzahl = 0;
    for (const auto& e : std::filesystem::directory_iterator(gold)) {
        const std::string name = e.path().filename();
        const std::string ordner = name.ends_with(".MID") ? "mid/" : "tex/";
        EXPECT_EQ(lies(ordner + name), datei(e.path())) << name;
        ++anzahl;
    }
    // Without the count a golden folder with files missing would pass, since the loop then has
    // less to compare.
    EXPECT_EQ(anzahl, 31u);
}

}  // namespace

// A song of 300,000 notes (0.4 MB) within an address space of 80 MB: kern and xml stream
// their text into the file and keep only the song's notation (the MusicXML text alone is
// 54 MB). In 24 MB the song cannot be converted: a message names it and the run ends with
// 1, never with an abort, and no file or temporary file is left.
TEST_F(Esacconv, HugeSongsFitALimitedMemoryOrAreToldNotToFit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    std::string melodie;
    for (int takt = 0; takt < 75000; ++takt) melodie += takt % 16 == 15 ? "1234 \r\n    " : "1234 ";
    schreibe("GROSS.QVL", "CUT[Gross]\r\nKEY[G0001   4  C 4/4]\r\nMEL[" + melodie + " //]\r\n");
    // Runs the program in a child process because the limit holds for the process that sets it and
    // is kept over exec; the test itself stays unlimited. Returns the raw status of waitpid, to be
    // read with WIFEXITED before WEXITSTATUS.
    const auto begrenzt = [](const char* befehl, rlim_t bytes) {
        const pid_t kind = fork();
        if (kind == 0) {
            // Soft and hard limit are the same, so an ordinary user's program cannot raise it
            // again.
            const rlimit grenze{bytes, bytes};
            setrlimit(RLIMIT_AS, &grenze);
            const int fehler = open("FEHLER.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0666);
            dup2(fehler, 2);
            const int nichts = open("/dev/null", O_WRONLY);
            dup2(nichts, 1);
            execl(ESACCONV_PROGRAMM, "esacconv", befehl, "GROSS.QVL", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child at once, without the exit handlers
            // and buffered output inherited from the test program; 127 is not among the statuses
            // expected below.
            _exit(127);
        }
        int s = 0;
        waitpid(kind, &s, 0);
        return s;
    };
    for (const char* befehl : {"kern", "xml"}) {
        const std::string datei = std::string("G0001.") + (befehl[0] == 'k' ? "krn" : "musicxml");
        int s = begrenzt(befehl, 80u << 20);
        EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << befehl << ": " << lies("FEHLER.TXT");
        // A lower bound on the size tells a complete file from a truncated one; for xml it is more
        // than half of the whole memory limit.
        EXPECT_GT(std::filesystem::file_size(datei), befehl[0] == 'k' ? 1000000u : 50000000u) << befehl;
        std::filesystem::remove(datei);
        s = begrenzt(befehl, 24u << 20);
        // An abort would end the child by a signal, and WIFEXITED is false for that.
        EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 1) << befehl << ": status " << s;
        EXPECT_EQ(lies("FEHLER.TXT"), "esacconv: song 1: not enough memory to convert it, nothing written for it\n")
            << befehl;
        std::filesystem::remove("FEHLER.TXT");
        EXPECT_EQ(dateien(), std::vector<std::string>{"GROSS.QVL"}) << befehl;
    }
}

TEST_F(EsacconvTable, HtmlWritesOnlyIntoItsFolder) {
    const Aufruf faelle[] = {
        {"html MINI.QVL", 2, "", "esacconv: html needs -o DIR, the folder of the site (see esacconv --help)\n", {}},
        {"html MINI.QVL 2 -o site", 2, "", "esacconv: html takes whole collection files (see esacconv --help)\n", {}},
        {"html FIFO -o site", 2, "", "esacconv: FIFO: is a FIFO (named pipe), not a collection file\n", {}},
        {"html MINI.QVL -o KEINORDNER", 2, "", "esacconv: KEINORDNER: Not a directory, nothing written\n", {}},
        {"html MINI.QVL -o site --tempo 90", 2, "", "esacconv: --tempo belongs to the mid command (see esacconv --help)\n",
         {}},
    };
    for (const Aufruf& a : faelle) pruefe(a);

    // A meter no MIDI file can hold: the song's page offers the other files.
    schreibe("FUENF.QVL", "CUT[Fuenf]\nKEY[F0001   4  C 3/5]\nMEL[1 2 3 //] >>\n");
    // The status is 0 though a song has no MIDI file: unlike mid, html does not count that as a
    // failure. Standard output names the start page alone.
    const Result l = starte("html MINI.QVL FUENF.QVL -o site");
    EXPECT_EQ(l.status, 0) << l.errors;
    EXPECT_EQ(l.out, "site/index.html\n");
    const std::vector<std::string> neu = neue_dateien();
    for (const std::string& d : neu) {
        if (d == "FUENF.QVL") continue;
        EXPECT_EQ(d.rfind("site/", 0), 0u) << d;
    }
    // Inside the site a folder is named after the collection without its extension, and the files
    // after the song number, not the signature.
    for (const char* d : {"site/index.html", "site/data/catalog.js", "site/assets/site.css", "site/assets/song.js",
                          "site/MINI/1.html", "site/MINI/1.mid", "site/MINI/1.krn", "site/MINI/1.musicxml",
                          "site/MINI/4.html", "site/FUENF/1.html", "site/FUENF/1.musicxml"})
        EXPECT_NE(std::find(neu.begin(), neu.end(), d), neu.end()) << d;
    // A MIDI time signature stores its lower number as a power of two, so the 5 of 3/5 has no form
    // there: the song gets no .mid file and its page no link to one.
    EXPECT_EQ(std::find(neu.begin(), neu.end(), "site/FUENF/1.mid"), neu.end());
    EXPECT_EQ(lies("site/FUENF/1.html").find(".mid\""), std::string::npos);
    EXPECT_NE(lies("site/MINI/1.html").find(".mid\""), std::string::npos);
    EXPECT_EQ(lies("site/MINI/1.mid"), datei(DATEN + "/M0001.MID"));
    // The downloads are the files esacconv's own commands write.
    for (const auto& [befehl, endung, eigene] : {std::tuple{"kern", ".krn", "M0002.krn"}, {"xml", ".musicxml", "M0002.musicxml"},
                                                  {"abc", ".abc", "M0002.abc"}, {"mei", ".mei", "M0002.mei"}}) {
        ASSERT_EQ(starte(std::string(befehl) + " MINI.QVL 2 -o eigen").status, 0) << befehl;
        EXPECT_EQ(lies(std::string("site/MINI/2") + endung), lies(std::string("eigen/") + eigene)) << befehl;
    }
}
