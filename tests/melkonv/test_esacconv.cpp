// The batch tool as its users run it: golden output for a small collection, exit codes
// and messages.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "hilfen.h"

namespace {

const std::string DATEN = MELODIE_TESTDATEN;
const std::string MINI = DATEN + "/MINI.QVL";

struct Lauf {
    int status;
    std::string aus, fehler;
};

class Esacconv : public Arbeitsordner {
protected:
    Lauf starte(const std::string& argumente) {
        const std::string befehl =
            std::string("'") + ESACCONV_PROGRAMM + "' " + argumente + " 2>STDERR.TXT";
        FILE* p = popen(befehl.c_str(), "r");
        Lauf l{};
        char puffer[4096];
        size_t n;
        while ((n = fread(puffer, 1, sizeof puffer, p)) > 0) l.aus.append(puffer, n);
        const int s = pclose(p);
        l.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        l.fehler = lies("STDERR.TXT");
        std::remove("STDERR.TXT");
        return l;
    }
    static std::string datei(const std::string& pfad) {
        std::ifstream f(pfad, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(Esacconv, DumpMatchesTheGoldenOutput) {
    for (const char* n : {"1", "2"}) {
        const Lauf l = starte("dump '" + MINI + "' " + n);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.aus, datei(DATEN + "/DUMP" + n + ".TXT")) << "song " << n;
    }
}

TEST_F(Esacconv, ALongSongIsDumpedAndConvertedWhole) {
    std::string melodie;
    for (int i = 0; i < 2000; ++i) melodie += i % 20 == 19 ? "5\r\n    " : "5";
    schreibe("LANG.QVL", "CUT[Lang]\r\nKEY[L0001   4  C 4/4]\r\nMEL[" + melodie + " //]\r\n");
    const Lauf l = starte("dump LANG.QVL 1");
    EXPECT_EQ(l.status, 0);
    int noten = 0;
    std::istringstream zeilen(l.aus);
    for (std::string z; std::getline(zeilen, z);) noten += z.find("\t5\t8\t24\t") != std::string::npos;
    EXPECT_EQ(noten, 2000);
    EXPECT_NE(l.aus.find("\t222\t"), std::string::npos) << "the end marker closes the dump";
    EXPECT_EQ(starte("mid LANG.QVL 1").status, 0);
    const std::string mid = lies("L0001.MID");
    size_t an = 0;
    for (size_t i = mid.find("MTrk", 14); i != std::string::npos && i + 2 < mid.size(); ++i)
        an += mid[i] == '\x90' && mid[i + 2] != 0;
    EXPECT_EQ(an, 2000u);
}

TEST_F(Esacconv, SongNumbersBeyondSixteenBitsAreTaken) {
    std::string d;
    for (int i = 1; i <= 33000; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "KEY[G%05d  4  C 4/4]", i);
        d += std::string("CUT[Lied]\r\n") + key + "\r\nMEL[1 //]\r\n";
    }
    schreibe("GROSS.QVL", d);
    const Lauf l = starte("dump GROSS.QVL 32768");
    EXPECT_EQ(l.status, 0) << l.fehler;
    EXPECT_NE(l.aus.find("melno\t32768\n"), std::string::npos);
    EXPECT_EQ(starte("mid GROSS.QVL 33000").status, 0);
    EXPECT_EQ(lies("G33000.MID").substr(0, 4), "MThd");
}

TEST_F(Esacconv, ListPrintsTheTitleList) {
    const Lauf l = starte("list '" + MINI + "'");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.aus, "Kuckuck im Walde, ein l\nMolltanz]\nZwoelfachtel]\nFrei]\n");
}

TEST_F(Esacconv, WholeCollectionWritesEveryWritableSong) {
    const Lauf l = starte("mid '" + MINI + "'");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.aus, "M0001.MID\nM0002.MID\nM0004.MID\n");
    EXPECT_EQ(l.fehler, "esacconv: song 3: meter 1/-1 cannot be written as MIDI, M0003.MID not written\n");
    for (const char* name : {"M0001.MID", "M0002.MID", "M0004.MID"})
        EXPECT_EQ(lies(name), datei(DATEN + "/" + name)) << name;
    EXPECT_EQ(dateien(), (std::vector<std::string>{"M0001.MID", "M0002.MID", "M0004.MID"}));
}

TEST_F(Esacconv, NumberedSongsWarnOneLineEach) {
    const Lauf l = starte("mid '" + MINI + "' 2 4 --tempo 120");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.aus, "M0002.MID\nM0004.MID\n");
    EXPECT_EQ(l.fehler,
              "esacconv: song 2: ACHTUNG!!! Von den Taktarten 6/8 und 2/4 wurde nur 6/8 \x81" "bernommen\n"
              "esacconv: song 4: ACHTUNG!!! Melodie ist Taktfrei und wurde f\x81r Midi in 4/4 geschrieben!\n");
    EXPECT_EQ(lies("M0002.MID").substr(14 + 8 + 34 + 17 + 8, 7), std::string("\0\xFF\x51\x03\x07\xA1\x20", 7));
    // The free-meter song's file is the one the whole collection gives: the warning only
    // tells, it does not change the bytes.
    starte("mid '" + MINI + "' 4");
    EXPECT_EQ(lies("M0004.MID"), datei(DATEN + "/M0004.MID"));
}

TEST_F(Esacconv, NumberedSongWithAnUnwritableMeterFails) {
    const Lauf l = starte("mid '" + MINI + "' 3");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.aus, "");
    EXPECT_EQ(l.fehler, "esacconv: song 3: meter 1/-1 cannot be written as MIDI, M0003.MID not written\n");
    EXPECT_TRUE(dateien().empty());
}

// A collection named like the file of one of its songs stays; that song is not written.
TEST_F(Esacconv, OutputThatWouldReplaceTheCollectionIsRefused) {
    schreibe("M0002.MID", datei(MINI));
    const Lauf l = starte("mid M0002.MID");
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.aus, "M0001.MID\nM0004.MID\n");
    EXPECT_NE(l.fehler.find("esacconv: song 2: Die Datei M0002.MID konnte nicht geschrieben werden!\n"),
              std::string::npos)
        << l.fehler;
    EXPECT_EQ(lies("M0002.MID"), datei(MINI));
    EXPECT_EQ(lies("M0001.MID"), datei(DATEN + "/M0001.MID"));
}

TEST_F(Esacconv, TexWritesMacroAndSongFile) {
    const Lauf l = starte("tex '" + MINI + "' 1");
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.aus, "M0001.TEX\n");
    EXPECT_EQ(dateien(), (std::vector<std::string>{"M0001.TEX", "MELMACRO.TEX"}));
}

TEST_F(Esacconv, WrongUsageAndUnreadableFilesExitWithTwo) {
    schreibe("OHNE.QVL", "KEY[A0001   4  C 4/4]\r\nMEL[1]\r\n");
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
        {"list .", "cannot be read: Is a directory"},
        {"mid OHNE.QVL", "no titles"},
        {"dump OHNE.QVL 1", "no titles"},
    };
    for (const Fall& f : faelle) {
        const Lauf l = starte(f.argumente);
        EXPECT_EQ(l.status, 2) << f.argumente;
        EXPECT_NE(l.fehler.find(f.meldung), std::string::npos) << f.argumente << ": " << l.fehler;
        EXPECT_EQ(l.aus, "") << f.argumente;
    }
}

TEST_F(Esacconv, HelpExplainsTheCommands) {
    const Lauf l = starte("--help");
    EXPECT_EQ(l.status, 0);
    for (const char* wort : {"list FILE", "dump FILE N", "mid FILE [N ...] [--tempo T]", "tex FILE N", "Exit status"})
        EXPECT_NE(l.aus.find(wort), std::string::npos) << wort;
}

}  // namespace
