// Tests of the EsAC collection reader: title scan, song load and the key line.
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"

namespace {

class Leser : public Arbeitsordner {
protected:
    // Scans and loads song n of a collection written for the test.
    void lade(const std::string& file_text, int16_t n) {
        std::strcpy(dateiname, schreibe("LIEDER.QVL", file_text).c_str());
        holetitel(dateiname);
        ladelied(n);
    }
    std::string melodietext() const {
        std::string t;
        for (int i = 0; melo[i].hoehe != HOEHE_ENDE; ++i) t += melo[i].esac;
        return t;
    }
};

TEST_F(Leser, TitleListCutsLongTitlesAndKeepsShortOnesWithTheirBracket) {
    const std::string t22(22, 'a'), t23(23, 'b');
    std::strcpy(dateiname, schreibe("T.QVL", crlf("CUT[" + t22 + "]\nx CUT[nicht]\nCUT[" + t23 + "]\nCUT[kurz]")).c_str());
    EXPECT_EQ(holetitel(dateiname), 3);
    EXPECT_EQ(maxmel, 3);
    EXPECT_EQ(std::string(titelliste()), t22 + "]\n" + t23 + "\nkurz]");
    // The whole titles, for lists that find a song by its name.
    EXPECT_EQ(titeltext(1), t22);
    EXPECT_EQ(titeltext(2), t23);
    EXPECT_EQ(titeltext(3), "kurz");
}

// A FIFO would block the reader and a device feed it for ever: only plain files are read.
TEST_F(Leser, OnlyPlainFilesAreCollections) {
    ASSERT_EQ(mkfifo("FIFO.QVL", 0600), 0);
    for (const char* name : {"FIFO.QVL", "/dev/zero", "."}) {
        EXPECT_EQ(holetitel(name), 0) << name;
        std::strcpy(dateiname, name);
        melo[0].hoehe = 1;
        ladelied(1);
        EXPECT_EQ(melo[0].hoehe, 1) << name << ": nothing loaded";
    }
}

TEST_F(Leser, MissingFileOrNoTitlesGivesZero) {
    maxmel = 5;
    EXPECT_EQ(holetitel("GIBTSNICHT.QVL"), 0);
    EXPECT_EQ(maxmel, 0);
    EXPECT_EQ(holetitel(schreibe("LEER.QVL", crlf("KEY[x]\nMEL[1]\n")).c_str()), 0);
    EXPECT_STREQ(titelliste(), "");
}

TEST_F(Leser, ThousandsOfTitlesAreAllListed) {
    std::string d;
    for (int i = 0; i < 3000; ++i) d += "CUT[Lied " + std::to_string(i) + " mit einem langen Titel]\r\n";
    EXPECT_EQ(holetitel(schreibe("VIELE.QVL", d).c_str()), 3000);
    EXPECT_EQ(std::strlen(titelliste()), 3000u * 24);
}

TEST_F(Leser, SongNumbersGoBeyondSixteenBits) {
    std::string d;
    for (int i = 1; i <= 40000; ++i) {
        char key[40];
        std::snprintf(key, sizeof key, "KEY[S%05d  4  C 4/4]", i);
        d += "CUT[" + std::to_string(i) + "]\r\n" + key + "\r\nMEL[";
        d += i == 40000 ? "5 //]\r\n" : "1 //]\r\n";
    }
    std::strcpy(dateiname, schreibe("GROSS.QVL", d).c_str());
    EXPECT_EQ(holetitel(dateiname), 40000);
    EXPECT_EQ(maxmel, 40000);
    holenaechste(40000);
    EXPECT_EQ(melno, 40000);
    EXPECT_STREQ(cut, "CUT[40000]\n");
    EXPECT_STREQ(signatur, "S40000");
    EXPECT_EQ(melodietext(), "5E");
    holenaechste(40001);
    EXPECT_EQ(melno, 1);
}

TEST_F(Leser, LongLinesArriveInPiecesOf398Characters) {
    // The second piece of the long line starts with a tag and so counts as a title line.
    const std::string lang = std::string(398, 'x') + "CUT[versteckt]";
    std::strcpy(dateiname, schreibe("L.QVL", crlf(lang + "\nCUT[echt]\n")).c_str());
    EXPECT_EQ(holetitel(dateiname), 2);
    EXPECT_STREQ(titelliste(), "versteckt]\necht]\n");
    // A long melody line: each piece ends a phrase, and the first four characters of every
    // piece are taken for the tag or indentation.
    lade(crlf("CUT[a]\nKEY[S0001   4  C 4/4]\nMEL[" + std::string(394, '1') + "2345" + std::string(398, '6') +
              "7//]\n"),
         1);
    EXPECT_EQ(melodietext(), std::string(394, '1') + "E" + std::string(394, '6') + "E7E");
}

// Where the pieces of a long line begin, a title tag counts as one; elsewhere in a line it
// is the line's text.
TEST_F(Leser, TitlesAreFoundWherePiecesBegin) {
    const std::string x397(397, 'x'), x398(398, 'x');
    struct Fall {
        std::string text;
        const char* titles;
    } faelle[] = {
        {"CUT[a]\nx CUT[b]\n  CUT[c]\nCUT[d]\n", "a]\nd]\n"},
        {x398 + "CUT[b]\n", "b]\n"},
        {x398 + x398 + "CUT[c]\n", "c]\n"},
        {x398 + "xCUT[b]" + std::string(391, 'x') + "CUT[c]\n", "c]\n"},
        // A piece of 398 characters whose last is a CR ends its line with the LF behind it.
        {x397 + "\r\nCUT[b]\n", "b]\n"},
        {x397 + "\rCUT[b]\n", "b]\n"},  // a lone CR is a character of the line
        {x398 + "\r\nCUT[b]\n", "b]\n"},
        {"\xEF\xBB\xBF" + x398 + "CUT[b]\n", "b]\n"},
        {"\xEF\xBB\xBF" "CUT[a]\r\n\xEF\xBB\xBF" "CUT[b]\r\n", "a]\n"},
        {"CUT[a]\rCUT[b]\n", "a]\rCUT[b]\n"},
        {"CUT", ""},
        {"CUT[", ""},
        {"CUT[a]\nCUT[", "a]\n"},
        {"[CUT[a]\n", ""},
    };
    for (const Fall& f : faelle) {
        const std::string name = schreibe("T.QVL", f.text);
        holetitel(name.c_str());
        EXPECT_EQ(std::string(titelliste()), f.titles) << f.text.substr(0, 40);
    }
}

TEST_F(Leser, MelodyRecordLinesEachEndAPhrase) {
    struct Fall {
        const char* mel;
        const char* text;
    } faelle[] = {
        {"MEL[1 2 3]\n", "1 2 3E"},
        {"MEL[1 2\n    3 4 //]\n", "1 2E3 4E"},
        {"MEL[1 2 / //  ]\n", "1 2E"},
        {"MEL[1\n   / ]\n", "1EE"},
        {"MEL[1 \n    2]\n", "1 E2E"},  // only the last line loses its blanks and strokes
        {"MEL[]\n", "E"},
        {"MEL[1 2\n    3 4\n", "1 2E3 4EbE"},  // an open record runs on over the next title
    };
    for (const Fall& f : faelle) {
        zustand_zuruecksetzen();
        lade(crlf(std::string("CUT[a]\nKEY[S0001   4  C 4/4]\n") + f.mel + "CUT[b]\nMEL[5]\n"), 1);
        EXPECT_EQ(melodietext(), f.text) << f.mel;
    }
}

TEST_F(Leser, ThreeBAnywhereInTheRecordMakesTheSongMinor) {
    lade(crlf("CUT[a]\nKEY[S0001   4  C 4/4]\nMEL[1 2\n    5 //3b]\nCUT[b]\nMEL[1]\n"), 1);
    EXPECT_EQ(EsACMoll, 1);
    ladelied(2);
    EXPECT_EQ(EsACMoll, 0);
}

TEST_F(Leser, SongLoadFillsTitleKeyAndMelody) {
    lade(crlf("VOLKSLIE\nCUT[Erstes]\nKEY[A0001  16  G 3/4]\nMEL[5 1 //]\n\nCUT[Zweites]\nTRD[x]\n"
              "KEY[B0002   8 Bb 6/8]\nMEL[1]\n"),
         2);
    EXPECT_STREQ(cut, "CUT[Zweites]\n");
    EXPECT_STREQ(key, "KEY[B0002   8 Bb 6/8]\n");
    EXPECT_STREQ(signatur, "B0002");
    EXPECT_EQ(EsACklmet, 8);
    EXPECT_STREQ(EsACTonArt, "Bb");
    EXPECT_EQ(EsACGrundTon, 11);
    EXPECT_EQ(taktzae, 6);
    EXPECT_EQ(taktnen, 8);
    EXPECT_EQ(melodietext(), "1E");
    EXPECT_EQ(melo[0].hoehe, 11);
    EXPECT_EQ(neudat, 1);
}

TEST_F(Leser, SongWithoutMelodyTakesTheNextOneAndWithoutKeyTheOldKey) {
    const std::string d = crlf("CUT[a]\nKEY[A0001   4  C 4/4]\nCUT[b]\nKEY[B0002   4  D 3/4]\nMEL[3]\nCUT[c]\nMEL[5]\n");
    lade(d, 1);
    EXPECT_STREQ(cut, "CUT[a]\n");
    EXPECT_STREQ(signatur, "B0002");
    EXPECT_EQ(melodietext(), "3E");
    ladelied(3);
    EXPECT_STREQ(signatur, "B0002");  // song c has no key line of its own
    EXPECT_EQ(EsACGrundTon, 3);
    EXPECT_EQ(melodietext(), "5E");
}

TEST_F(Leser, SongZeroLoadsFromTheFirstLineUnlessItIsATitle) {
    lade(crlf("SAMMLUNG\nCUT[a]\nKEY[A0001   4  C 4/4]\nMEL[1 2]\n"), 0);
    EXPECT_STREQ(cut, "SAMMLUNG\n");
    EXPECT_EQ(melodietext(), "1 2E");
    zustand_zuruecksetzen();
    lade(crlf("CUT[a]\nKEY[A0001   4  C 4/4]\nMEL[1 2]\n"), 0);
    EXPECT_STREQ(cut, "LEER-DATEI");
    EXPECT_EQ(melo[0].hoehe, HOEHE_ENDE);
}

TEST_F(Leser, NumbersBeyondTheTitlesLeaveAnEmptyMelody) {
    lade(crlf("CUT[a]\nKEY[A0001   4  C 4/4]\nMEL[1 2]\n"), 1);
    ladelied(2);
    EXPECT_STREQ(cut, "CUT[a]\n");
    EXPECT_EQ(melo[0].hoehe, HOEHE_ENDE);
    EXPECT_STREQ(signatur, "A0001");
}

TEST_F(Leser, NextSongAfterTheLastStartsAgainAtOne) {
    lade(crlf("CUT[a]\nMEL[1]\nCUT[b]\nMEL[2]\n"), 1);
    holenaechste(2);
    EXPECT_EQ(melno, 2);
    holenaechste(3);
    EXPECT_EQ(melno, 1);
    EXPECT_EQ(melodietext(), "1E");
}

TEST_F(Leser, UnreadableFileChangesNothing) {
    lade(crlf("CUT[a]\nMEL[1]\n"), 1);
    std::strcpy(dateiname, "WEG.QVL");
    ladelied(1);
    EXPECT_STREQ(cut, "CUT[a]\n");
    EXPECT_EQ(melodietext(), "1E");
}

TEST_F(Leser, AFolderOrTheEmptyNameIsNoCollection) {
    lade(crlf("CUT[a]\nMEL[1]\n"), 1);
    std::filesystem::create_directory(ordner_ / "ORDNER.QVL");
    for (const char* name : {"", "ORDNER.QVL", "."}) {
        std::strcpy(dateiname, name);
        ladelied(1);
        EXPECT_STREQ(cut, "CUT[a]\n") << '"' << name << '"';
        EXPECT_EQ(melodietext(), "1E") << '"' << name << '"';
        EXPECT_EQ(holetitel(name), 0) << '"' << name << '"';
    }
}

TEST_F(Leser, EachLineIsOneTitleWhateverBytesItHolds) {
    using namespace std::string_literals;
    lade(crlf("CUT[Erst\0es]\nMEL[1]\nCUT[Zweit\0\0es]\nMEL[2]\nCUT[Drittes]\nMEL[3\0 4]\n"s), 3);
    EXPECT_EQ(maxmel, 3);
    EXPECT_STREQ(titelliste(), "Erst es]\nZweit  es]\nDrittes]\n");
    EXPECT_EQ(melodietext(), "3  4E");
    ladelied(1);
    EXPECT_STREQ(cut, "CUT[Erst es]\n");    // A NUL before the record's end is a blank there too, and goes with the others.
    lade(crlf("CUT[a]\nKEY[S0001   4  C 4/4]\nMEL[1 \0/\0]\n"s), 1);
    EXPECT_EQ(melodietext(), "1E");
}

TEST_F(Leser, AByteOrderMarkBeforeTheFirstTitleIsSkipped) {
    lade(crlf("\xEF\xBB\xBF" "CUT[a]\nKEY[A0001   4  C 4/4]\nMEL[1]\nCUT[b]\nMEL[2]\n"), 1);
    EXPECT_EQ(maxmel, 2);
    EXPECT_STREQ(titelliste(), "a]\nb]\n");
    EXPECT_STREQ(cut, "CUT[a]\n");
    EXPECT_EQ(melodietext(), "1E");
    // Only at the start of the file: elsewhere the bytes are a title's own.
    lade(crlf("CUT[x\xEF\xBB\xBF]\nMEL[1]\n"), 1);
    EXPECT_STREQ(titelliste(), "x\xEF\xBB\xBF]\n");
    // A file of the mark alone holds no titles.
    EXPECT_EQ(holetitel(schreibe("BOM.QVL", "\xEF\xBB\xBF").c_str()), 0);
}

TEST_F(Leser, ChangedFileIsReadAsItNowIs) {
    lade(crlf("CUT[a]\nMEL[1]\nCUT[b]\nMEL[2]\nCUT[c]\nMEL[3]\n"), 3);
    EXPECT_EQ(melodietext(), "3E");
    // Same length, other content: the title offsets no longer hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    schreibe("LIEDER.QVL", crlf("CUT[a]\nMEL[7]\nMEL[8]\nMEL[9]\nCUT[c]\nMEL[6]\n"));
    ladelied(2);
    EXPECT_STREQ(cut, "CUT[c]\n");
    EXPECT_EQ(melodietext(), "6E");
}

TEST_F(Leser, KeyLineFieldsFromTheirFixedPositions) {
    struct Fall {
        const char* key;
        const char* signatur;
        int16_t klmet, zae, nen, frei, tz2, tn2, tz3, tn3;
        const char* tonart;
        int16_t grundton;
    } faelle[] = {
        {"KEY[A0001  16  G 3/4]\n", "A0001", 16, 3, 4, 0, 0, 0, 0, 0, " G", 8},
        {"KEY[A00012 16  G 3/4]\n", "A00012", 16, 3, 4, 0, 0, 0, 0, 0, " G", 8},
        {"KEY[A0001   8 F# 3/4 2/4 6/8]\n", "A0001", 8, 3, 4, 0, 2, 4, 6, 8, "F#", 7},
        {"KEY[A0001  04 Cb FREI]\n", "A0001", 4, 4, 4, 1, 0, 0, 0, 0, "Cb", 0},
        {"KEY[A0001   4  H f]\n", "A0001", 4, 4, 4, 1, 0, 0, 0, 0, " H", 12},
        {"KEY[A0001   4  B 12/8]\n", "A0001", 4, 1, -1, 0, 0, 0, 0, 0, " B", 12},
        {"KEY[A0001  x4  E 4/4 /]\n", "A0001", 0, 4, 4, 0, -16, 45, 0, 0, " E", 5},
        {"KEY[AB", "AB", 0, -48, -48, 0, 0, 0, 0, 0, "", 1},
    };
    for (const Fall& f : faelle) {
        zustand_zuruecksetzen();
        std::strcpy(key, f.key);
        zerlegekey();
        EXPECT_STREQ(signatur, f.signatur) << f.key;
        EXPECT_EQ(EsACklmet, f.klmet) << f.key;
        EXPECT_EQ(taktzae, f.zae) << f.key;
        EXPECT_EQ(taktnen, f.nen) << f.key;
        EXPECT_EQ(taktfrei, f.frei) << f.key;
        EXPECT_EQ(tz2, f.tz2) << f.key;
        EXPECT_EQ(tn2, f.tn2) << f.key;
        EXPECT_EQ(tz3, f.tz3) << f.key;
        EXPECT_EQ(tn3, f.tn3) << f.key;
        EXPECT_STREQ(EsACTonArt, f.tonart) << f.key;
        EXPECT_EQ(EsACGrundTon, f.grundton) << f.key;
    }
}

TEST_F(Leser, TonicWithoutAKnownLetterKeepsTheOldOneThenAppliesItsSign) {
    struct Fall {
        const char* feld;
        int16_t vorher, danach;
    } faelle[] = {{" C", 8, 1}, {"Db", 8, 2}, {"Bb", 1, 11}, {" b", 8, 7}, {" #", 8, 9}, {"x ", 8, 8}};
    for (const Fall& f : faelle) {
        EsACGrundTon = f.vorher;
        std::strcpy(key, (std::string("KEY[A0001   4 ") + f.feld + " 4/4]").c_str());
        zerlegekey();
        EXPECT_EQ(EsACGrundTon, f.danach) << f.feld;
    }
}

}  // namespace
