// Tests of the melody compiler: pitches, lengths, frequencies, staff positions, the end marker.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpers.h"
#include "melkonv/core/melcore.h"

namespace {

class Compiler : public ::testing::Test {
protected:
    void SetUp() override { zustand_zuruecksetzen(); }
    int ende() const {
        int i = 0;
        while (melo[i].hoehe != HOEHE_ENDE) ++i;
        return i;
    }
};

TEST_F(Compiler, BuiltInMelodyGivesTheDocumentedEntries) {
    bauearray("1___3___5___+1___E0__.7__6_.7__+1_.6__5___.");
    const int16_t hoehe[] = {1, 5, 8, 13, 221, 220, 12, 10, 12, 13, 10, 8, 222};
    const int16_t lang[] = {24, 24, 24, 24, 3, 18, 12, 9, 12, 9, 12, 36};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(melo[i].hoehe, hoehe[i]) << i;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(melo[i].lang, lang[i]) << i;
    EXPECT_STREQ(melo[5].esac, "0__.");
    EXPECT_EQ(melo[0].freq, 523);
}

TEST_F(Compiler, TokensFollowTheFirstRuleThatApplies) {
    struct Fall {
        const char* text;
        std::vector<std::string> tokens;
    } faelle[] = {
        {"", {}},
        {"   5", {"   ", "5"}},
        {"(3)E{", {"(", "3", ")", "E", "{"}},
        {"--+5b#|:_.x7", {"--+5b#|:_."}},
        {"5E6", {"5", "E", "6"}},
        {"bb_", {"b", "b_"}},
        {"1/2", {"1"}},
        {"1\t2", {"1"}},
        {"^__ 9", {"^__", " ", "9"}},
        {"-----------5", {"----------"}},  // longer than the entry holds
    };
    for (const Fall& f : faelle) {
        zustand_zuruecksetzen();
        bauearray(f.text);
        ASSERT_EQ(ende(), static_cast<int>(f.tokens.size())) << f.text;
        for (size_t i = 0; i < f.tokens.size(); ++i) EXPECT_EQ(melo[i].esac, f.tokens[i]) << f.text;
        char puffer[11];
        for (size_t i = 0; i < f.tokens.size(); ++i)
            EXPECT_STREQ(einzel(f.text, puffer, static_cast<int16_t>(i)), f.tokens[i].c_str()) << f.text;
        EXPECT_EQ(einzel(f.text, puffer, static_cast<int16_t>(f.tokens.size())), nullptr) << f.text;
    }
}

TEST_F(Compiler, PitchOfATokenFromOctaveDegreeAndSign) {
    struct Fall {
        const char* token;
        int16_t ton, hoehe;
    } faelle[] = {
        {"1", 1, 1},    {"2", 1, 3},    {"3", 1, 5},    {"4", 1, 6},     {"5", 1, 8},
        {"6", 1, 10},   {"7", 1, 12},   {"8", 1, 13},   {"+1", 1, 13},   {"++1", 1, 25},
        {"+++1", 1, 37}, {"-1", 1, -11}, {"--1", 1, -23}, {"---1", 1, -35}, {"---1b", 0, -37},
        {"-+5", 1, 20}, {"3b", 1, 4},   {"4#", 1, 7},   {"3b#", 1, 4},   {"1", 8, 8},
        {"0", 1, 220},  {"-0_", 1, 220}, {"9", 1, 221}, {"^", 1, 221},   {" ", 1, 221},
        {"E", 1, 221},  {"b", 1, 221},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Ermittle_Ad_Lib_Ton(f.token, f.ton), f.hoehe) << f.token;
}

TEST_F(Compiler, DurationFromSmallestValueUnderscoresDotAndTriplet) {
    struct Fall {
        const char* token;
        int16_t klmet, lang;
    } faelle[] = {
        {"1", 32, 3},  {"1", 16, 6},       {"1", 8, 12},          {"1", 4, 24},       {"1", 2, 48},
        {"1", 1, 96},  {"1_____", 16, 192}, {"1______", 16, 192}, {"1__", 16, 24},    {"1_.", 8, 36},
        {"1.", 32, 4}, {"1", 12, 0},        {"1___", 0, 0},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Ermittle_Ton_Lang(f.token, f.klmet), f.lang) << f.token << " " << f.klmet;
}

TEST_F(Compiler, StaffPositionFromOctaveStepAndTonicLetter) {
    struct Fall {
        const char* token;
        const char* tonart;
        int16_t ypos;
    } faelle[] = {
        {"1", " C", -2}, {"1", " D", -1}, {"1", " E", 0},  {"1", " F", 1},   {"1", " G", 2},
        {"1", " A", 3},  {"1", " H", 4},  {"1", " B", 5},  {"1", "Bb", 5},   {"1", "F#", 1},
        {"8", " C", 5},  {"+3", " C", 7}, {"-5", " C", -5}, {"-+5", " C", -5}, {"---2", " E", -20},
        {"1", "", 0},    {"1", " X", 0},
    };
    for (const Fall& f : faelle) EXPECT_EQ(systemeintrag(f.token, f.tonart), f.ypos) << f.token << f.tonart;
}

TEST_F(Compiler, DegreeIsTheHighestDigitFromTwoToEight) {
    struct Fall {
        const char* esac;
        int16_t stufe;
    } faelle[] = {{"", 0}, {"1", 0}, {"0_", 0}, {"9", 0}, {"2", 1}, {"-5b_.", 4}, {"8", 7},
                  {"82", 7}, {"28", 7}, {"395", 4}, {"E", 0}};
    for (const Fall& f : faelle) EXPECT_EQ(tokenstufe(f.esac), f.stufe) << f.esac;
}

TEST_F(Compiler, AccidentalsFollowKeyAndMode) {
    struct Fall {
        const char* token;
        const char* tonart;
        int16_t moll;
        char zeichen;
    } faelle[] = {
        {"7", " G", 0, ' '},  {"7b", " G", 0, 'a'}, {"7#", " G", 0, 'x'}, {"4", " G", 0, ' '},
        {"4#", " G", 0, '#'}, {"4b", " G", 0, 'b'}, {"3b#", " C", 0, '#'}, {"4", " F", 0, ' '},
        {"4b", " F", 0, 'y'}, {"4#", " F", 0, 'a'}, {"7", " B", 0, ' '},  {"1", "Cb", 0, ' '},
        {"3", " A", 1, '#'},  {"3b", " A", 1, ' '}, {"3#", " A", 1, 'x'}, {"6", " D", 1, 'a'},
        {"6b", " D", 1, ' '}, {"6#", " D", 1, '#'}, {"3", "D#", 1, 'x'}, {"3b", "D#", 1, ' '},
        {"7", "G#", 1, ' '},  {"7b", "G#", 1, 'a'}, {"7", "D#", 1, 'x'}, {"7", "G#", 0, ' '},
        {"7b", "Db", 1, 'b'}, {"8b", " G", 0, 'b'}, {"8#", "C#", 0, '#'}, {"0b", " G", 0, 'b'},
        {"5b", "", 0, 'b'},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(alteration(f.token, f.tonart, f.moll), f.zeichen) << f.token << "|" << f.tonart << "|" << f.moll;
}

TEST_F(Compiler, TieLengthensTheNearestSoundingNoteWithinFourEntries) {
    struct Fall {
        const char* text;
        int index;
        int16_t lang;
        std::vector<MeloTie> ties;  // as melo_ties lists them
    } faelle[] = {
        {"1_ ^_", 0, 96, {{2, 0}}},  // across a bar line
        {"^_1", 1, 24, {}},          // first token: nothing before it
        {"1 E ^", 0, 48, {{4, 0}}},  // four entries back
        {"1 EE ^", 0, 24, {}},       // five back: out of reach
        {"0 ^", 0, 24, {}},          // a rest is no sounding note
        {"1^2^^", 0, 48, {{1, 0}, {3, 2}, {4, 2}}},
    };
    for (const Fall& f : faelle) {
        zustand_zuruecksetzen();
        EsACklmet = 4;
        bauearray(f.text);
        EXPECT_EQ(melo[f.index].lang, f.lang) << f.text;
        ASSERT_EQ(melo_ties.size(), f.ties.size()) << f.text;
        for (size_t i = 0; i < f.ties.size(); ++i) {
            EXPECT_EQ(melo_ties[i].entry, f.ties[i].entry) << f.text;
            EXPECT_EQ(melo_ties[i].note, f.ties[i].note) << f.text;
        }
    }
}

TEST_F(Compiler, OpenTripletGoesOnIntoTheNextMelody) {
    EsACklmet = 8;
    bauearray("(1_.2");
    EXPECT_EQ(melo[1].lang, 24);  // 36 at two thirds
    EXPECT_EQ(melo[2].lang, 8);
    EXPECT_EQ(EsACIstTriole, 1);
    bauearray("1");
    EXPECT_EQ(melo[0].lang, 8);
    bauearray(")1");
    EXPECT_EQ(melo[1].lang, 12);
}

TEST_F(Compiler, FrequencyIsTheSpeakerPitchAnOctaveAboveInEveryKey) {
    std::strcpy(EsACTonArt, " G");
    EsACGrundTon = 8;
    bauearray("1");
    EXPECT_EQ(melo[0].hoehe + 59, 67);
    EXPECT_EQ(melo[0].freq, 783);
    std::strcpy(EsACTonArt, " F");
    EsACGrundTon = 6;
    bauearray("-5+5");
    EXPECT_EQ(melo[0].freq, 523);
    EXPECT_EQ(melo[1].freq, 2092);
    // A tonic field with a sign but no letter moves the tonic on at every load; pitches far
    // above any speaker's range keep the largest frequency instead of overflowing.
    EsACGrundTon = 150;
    bauearray("1+++7");
    EXPECT_EQ(melo[0].hoehe, 150);
    EXPECT_EQ(melo[0].freq, 32767);
    EXPECT_EQ(melo[1].freq, 32767);
}

TEST_F(Compiler, LongMelodiesAreCompiledWhole) {
    for (size_t n : {size_t(1199), size_t(1200), size_t(5000), size_t(70000)}) {
        bauearray(std::string(n, '1').c_str());
        EXPECT_EQ(ende(), static_cast<int>(n)) << n;
        EXPECT_EQ(melo[n - 1].hoehe, 1) << n;
    }
    // A shorter one afterwards ends at its own marker in the grown melody.
    bauearray("1 2");
    EXPECT_EQ(ende(), 3);
    EXPECT_GE(melo.size(), 70001u);
}

TEST_F(Compiler, RestsAndSilentEntriesKeepWhatTheSlotHeld) {
    bauearray("5 5");
    bauearray("0 E");
    EXPECT_EQ(melo[0].hoehe, 220);
    EXPECT_EQ(melo[0].freq, 783);
    EXPECT_EQ(melo[2].ypos, melo[0].ypos);
    EXPECT_EQ(melo[3].hoehe, HOEHE_ENDE);
    bauearray("");
    EXPECT_EQ(melo[0].hoehe, HOEHE_ENDE);
    EXPECT_EQ(melo[1].hoehe, 221);  // the old melody stays behind the end marker
}

// A token is found again by the characters at its start, which hold what follows it: the
// same token before other characters, at the end of a melody, after a longer melody, before
// characters that start none, and tokens that begin alike, each as the rules say, however
// they come one after another.
TEST_F(Compiler, ATokenIsTheSameWhateverFollowsItAndWhateverCameBefore) {
    const char* const melodien[] = {
        "5_3_", "5_", "5", "5_3", "5__ 5___ 5__", "5___", "5____", "5__", "1/2", "1/2_", "1_/", "21_2_ 21_2",
        "3_.21_2_ 3_.2", "(1_2_3_)4__", "(1_2_3_)4", "5__^_ 5__^", "-5_.-5_", "-5_.", "++1", "+++1_",
        "b#b#", "  5   ", " ", "E5E", "5E", "5\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF", "\x01", "5\x01", "5\x01\x01\x01", "0__.7__.0__", "1___3___5___+1___E0__.7__6_.7__+1_.6__5___.",
    };
    // Each melody twice in a row, and the list twice: the second time from what was kept.
    for (int runde = 0; runde < 2; ++runde)
        for (const char* m : melodien)
            for (int mal = 0; mal < 2; ++mal) {
                bauearray(m);
                size_t i = 0;
                for (const char* t = m; *t && tokenlaenge(t) > 0; ++i) {
                    const size_t l = tokenlaenge(t);
                    ASSERT_LT(static_cast<int>(i), ende()) << m;
                    EXPECT_EQ(std::string(melo[i].esac), std::string(t, std::min<size_t>(l, 10))) << m << " " << i;
                    t += l;
                }
                EXPECT_EQ(ende(), static_cast<int>(i)) << m;
            }
}

// Behind more different tokens than the compiler keeps in mind, tokens new to it still open
// and close a triplet and tie, as their rules say.
TEST_F(Compiler, TripletsAndTiesHoldBehindMoreTokensThanAreKeptInMind) {
    std::string melodie;
    size_t eintraege = 0;
    for (char kern : std::string("0123456789^"))
        for (int plus = 0; plus <= 3; ++plus)
            for (int zeichen = 0; zeichen < 16; ++zeichen) {
                std::string t = std::string(plus, '+') + kern;
                for (int k = 0; k < 4; ++k)
                    if (zeichen & (1 << k)) t += "b#|:"[k];
                melodie += t + "__ ";
                eintraege += 2;
            }
    EsACklmet = 8;
    bauearray((melodie + "(-1__ ^ -2__ -3__.) -4__").c_str());
    const struct {
        const char* esac;
        int16_t lang;
    } erwartet[] = {{"(", 8},     {"-1__", 40}, {" ", 8},     {"^", 8},  {" ", 8}, {"-2__", 32},
                    {" ", 8},     {"-3__.", 48}, {")", 12},   {" ", 12}, {"-4__", 48}};
    for (size_t i = 0; i < std::size(erwartet); ++i) {
        EXPECT_STREQ(melo[eintraege + i].esac, erwartet[i].esac) << i;
        EXPECT_EQ(melo[eintraege + i].lang, erwartet[i].lang) << i;
    }
    EXPECT_EQ(melo[eintraege + std::size(erwartet)].hoehe, HOEHE_ENDE);
    EXPECT_EQ(EsACIstTriole, 0);
}

// Thousands of different tokens (more than the compiler keeps in mind) under more song key
// fields than it keeps results for: each entry is still what the token's own rules give.
TEST_F(Compiler, EveryTokenGivesWhatItsRulesSayHoweverManyThereAre) {
    std::vector<std::string> tokens;
    for (int minus = 0; minus <= 3; ++minus)
        for (int plus = 0; plus <= 3; ++plus)
            for (const char* kern : {"", "0", "1", "4", "7", "8", "9", "^"})
                for (int zeichen = 0; zeichen < 16; ++zeichen)
                    for (int striche = 0; striche <= 3; ++striche)
                        for (const char* punkt : {"", "."}) {
                            std::string t = std::string(minus, '-') + std::string(plus, '+') + kern;
                            for (int k = 0; k < 4; ++k)
                                if (zeichen & (1 << k)) t += "b#|:"[k];
                            t += std::string(striche, '_') + punkt;
                            if (!t.empty()) tokens.push_back(t.substr(0, 10));
                        }
    // Each token and a space; a tie lengthens the note two or four entries before it.
    const auto pruefen = [&](size_t anzahl) {
        std::string melodie;
        for (size_t i = 0; i < anzahl; ++i) melodie += tokens[i] + ' ';
        bauearray(melodie.c_str());
        ASSERT_EQ(ende(), static_cast<int>(2 * anzahl));
        const auto bindet = [&](size_t i) { return i < anzahl && tokens[i].find('^') != std::string::npos; };
        for (size_t i = 0; i < anzahl; ++i) {
            const EsACnoten& n = melo[2 * i];
            ASSERT_STREQ(n.esac, tokens[i].c_str());
            ASSERT_EQ(n.hoehe, Ermittle_Ad_Lib_Ton(n.esac, EsACGrundTon)) << n.esac;
            if (!bindet(i + 1) && !bindet(i + 2)) {
                ASSERT_EQ(n.lang, Ermittle_Ton_Lang(n.esac, EsACklmet)) << n.esac;
            }
            if (n.hoehe < 200) {
                ASSERT_EQ(n.ypos, systemeintrag(n.esac, EsACTonArt)) << n.esac;
                ASSERT_EQ(n.alterat, alteration(n.esac, EsACTonArt, EsACMoll)) << n.esac;
            }
        }
    };
    for (int16_t ton : {1, 4, 9}) {
        EsACGrundTon = ton;
        pruefen(tokens.size());
    }
    for (int16_t ton = 1; ton <= 80; ++ton) {
        EsACGrundTon = ton;
        EsACklmet = static_cast<int16_t>(ton % 2 ? 8 : 16);
        pruefen(300);
    }
}

}  // namespace
