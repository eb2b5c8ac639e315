// Tests of the MTeX writer: the song file and the macro file.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"

namespace {

// Sets up one song in the global state that mtexconvert reads, so each test builds only its melody
// with bauearray and compares the files written, byte for byte.
class Mtex : public Arbeitsordner {
protected:
    void SetUp() override {
        Arbeitsordner::SetUp();
        // The .MID ending and the text behind the bracket in cut are there to be replaced and cut
        // off: the first test expects G0001.TEX and CUT[Ein Lied afterwards.
        std::strcpy(signatur, "G0001.MID");
        std::strcpy(cut, "CUT[Ein Lied] x\n");
        std::strcpy(EsACTonArt, " G");
        EsACGrundTon = 8;
        EsACklmet = 8;
        taktzae = 3;
    }
    // The head every song file starts with. The caller passes only the line with clef, key and
    // meter; the two hint lines come from tex_hinweis, so a new wording there needs no change
    // here.
    static std::string kopf(const char* vorzeichen_und_takt) {
        return std::string("\\input melmacro\r\n") + std::string(40, '%') + "\r\n" +
               "%%%       Liedsetzer -- Konverter      %%%\r\n" + tex_hinweis[0] + "\r\n" + tex_hinweis[1] +
               "\r\n" + std::string(40, '%') + "\r\n" + "\\melodie{10.000000 cm}{0.000000 cm}%\r\n" +
               "{Ein Lied}{}{%\r\n" + vorzeichen_und_takt + "\r\n";
    }
};

// Steps 1, 3 and 5 come out as 2, 4 and 6 in G. The blank after 1_ becomes the bar line, and the
// rest 0 leaves nothing in the text. The first E closes its phrase and opens a new melodie without
// title or meter; the last E only closes.
TEST_F(Mtex, SongFileWithPhrasesBarsAndNotes) {
    bauearray("1_ 3__.0E5___E");
    EXPECT_EQ(mtexconvert(), TEX_GESCHRIEBEN);
    EXPECT_STREQ(signatur, "G0001.TEX");
    EXPECT_STREQ(cut, "CUT[Ein Lied");
    EXPECT_EQ(lies("G0001.TEX"),
              kopf("\\vio\\G\\meter{3}/{4}%") +
                  "{\\v{2}}%\r\n\\|%%\r\n{\\v{4}}%\r\n"  // a dotted half takes the macro of the note before
                  "% --------> Phrase 1 ***********************\r\n\\|}\r\n"
                  "\\melodie{10.000000 cm}{0.000000 cm}{}{}{%\r\n\\vio\\G%\r\n"
                  "{\\g{6}}%\r\n% --------> Phrase 2 ***********************\r\n\\|}\r\n");
    const std::string makro = lies("MELMACRO.TEX");
    // 40 percent signs and CR LF make 42 characters.
    EXPECT_EQ(makro.substr(0, 42), std::string(40, '%') + "\r\n");
    // These 14 characters are the file's end: no line break follows the input line.
    EXPECT_EQ(makro.substr(makro.size() - 14), "}\r\n\\input mtex");
}

TEST_F(Mtex, MacroFileIsWrittenWholeOnEveryCall) {
    const std::string erwartet =
        std::string(40, '%') + "\r\n" + "%%%       Liedsetzer -- Konverter      %%%\r\n" +
        "%%%         Das Melodie Macro        %%%\r\n" + tex_hinweis[0] + "\r\n" + tex_hinweis[1] + "\r\n" +
        std::string(40, '%') + "\r\n" +
        "\\def\\melodie#1#2#3#4#5{\r\n"
        "  \\par\r\n"
        "  {\\universal\r\n"
        "    \\hsize#1\r\n"
        "    \\parindent#2\r\n"
        "    \\nointerlineskip\r\n"
        "    \\title{\\hskip#2{#3}}\r\n"
        "    \\composer{#4}\r\n"
        "    \\beginsong%\r\n"
        "    #5%\r\n"
        "    \\endsong}\r\n"
        "  \\vskip -2 true cm\r\n"
        "  \\par\r\n"
        "}\r\n"
        "\\input mtex";
    for (const char* h : tex_hinweis) {
        const std::string zeile = h;
        EXPECT_EQ(zeile.size(), 40u) << h;
        EXPECT_EQ(zeile.substr(0, 3), "%%%") << h;
        EXPECT_EQ(zeile.substr(37), "%%%") << h;
    }
    // Old content must be gone, not added to, and a second writing must give the same bytes.
    schreibe("MELMACRO.TEX", "alt");
    bauearray("1");
    EXPECT_EQ(mtexconvert(), TEX_GESCHRIEBEN);
    EXPECT_EQ(lies("MELMACRO.TEX"), erwartet);
    EXPECT_EQ(texmacroaus(), TEX_GESCHRIEBEN);
    EXPECT_EQ(lies("MELMACRO.TEX"), erwartet);
}

TEST_F(Mtex, EmptyMelodyGivesHeadAndClosingOnly) {
    bauearray("");
    // Without a closing bracket the title must still lose its line end, as the head is the same.
    std::strcpy(cut, "CUT[Ein Lied\n");
    mtexconvert();
    EXPECT_EQ(lies("G0001.TEX"), kopf("\\vio\\G\\meter{3}/{4}%") + "\\|}\r\n");
}

// Single letters stand behind a blank. B alone gives H and Bb gives B, as in German note names; an
// empty key gives C.
TEST_F(Mtex, KeyMacroByTonicAndMode) {
    struct Fall {
        const char* tonart;
        int16_t moll;
        const char* makro;
    } faelle[] = {{" C", 0, "\\C"},   {" B", 0, "\\H"},    {"Bb", 0, "\\B"},   {"F#", 1, "\\mfis"},
                  {"Ab", 1, "\\mcis"}, {"Cb", 0, "\\Ces"}, {"Cb", 1, "\\C"},   {"C#", 1, "\\C"},
                  {" H", 1, "\\mh"},  {"", 0, "\\C"}};
    for (const Fall& f : faelle) {
        // EsACGrundTon stays 8 throughout, so the macro follows from the key's text and the mode.
        std::strcpy(EsACTonArt, f.tonart);
        EsACMoll = f.moll;
        EXPECT_STREQ(mtexvorz(), f.makro) << f.tonart << f.moll;
    }
}

}  // namespace
