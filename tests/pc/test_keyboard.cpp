// Tests of the BIOS keyboard buffer and of the German key map.
#include <gtest/gtest.h>

#include <string_view>

#include "pc/hw/keyboard.h"
#include "pc/io/keymap.h"
#include "tests/pc/pc_env.h"

namespace {

// Checks the keyboard buffer and the key map that supplies its character and scan code pairs. The
// buffer tests push pairs with key_push and read them back through kbhit and getch. The map tests
// go from UTF-8 text over a code page 437 byte to a BiosKey, or from a key name straight to one.
// The buffer is shared by the whole program, so the fixture empties it before and after each test.
class Keyboard : public ::testing::Test {
protected:
    // As a member it is set up before SetUp and undone after TearDown, so both resets run under
    // these settings.
    pc_test::ScopedEnv env{{{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}}};
    void SetUp() override { pc::key_reset(); }
    void TearDown() override { pc::key_reset(); }
};

TEST_F(Keyboard, ExtendedKeyReadsAsZeroThenScanCode) {
    // Character 0 marks a key without a character; this one push therefore takes two reads, 0 and
    // then 0x48.
    pc::key_push(0, 0x48);  // cursor up
    pc::key_push('a', 0x1E);
    EXPECT_TRUE(pc::kbhit());
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_TRUE(pc::kbhit());  // the scan code is still to be read
    EXPECT_EQ(pc::getch(), 0x48);
    EXPECT_EQ(pc::getch(), 'a');
    EXPECT_FALSE(pc::kbhit());
}

TEST_F(Keyboard, CodePage437CharactersReadAsUnsigned) {
    // 0x84 held in a signed char would come back as -124.
    pc::key_push(0x84, 0x28);  // ä
    EXPECT_EQ(pc::getch(), 0x84);
}

TEST_F(Keyboard, FullBufferLosesTheNewKey) {
    // Of the 20 keys 'a' to 't' the first 16, 'a' to 'p', are kept in order and 'q' to 't' are
    // dropped.
    for (int i = 0; i < 20; ++i) pc::key_push(static_cast<uint8_t>('a' + i), 0);
    EXPECT_EQ(pc::key_queue_length(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::getch(), 'a' + i);
    EXPECT_EQ(pc::key_queue_length(), 0);
}

TEST(KeyMap, GermanKeyboardCharactersAndNamedKeys) {
    struct Case {
        const char* utf8;
        uint8_t ch, scan;
    };
    const Case chars[] = {
        {"a", 'a', 0x1E}, {"A", 'A', 0x1E}, {"z", 'z', 0x15}, {"y", 'y', 0x2C}, {"1", '1', 0x02},
        {"!", '!', 0x02}, {" ", ' ', 0x39}, {"-", '-', 0x35}, {"#", '#', 0x2B}, {"@", '@', 0x10},
        {"\xC3\xA4", 0x84, 0x28}, {"\xC3\xB6", 0x94, 0x27}, {"\xC3\xBC", 0x81, 0x1A},
        {"\xC3\x84", 0x8E, 0x28}, {"\xC3\x96", 0x99, 0x27}, {"\xC3\x9C", 0x9A, 0x1A},
        {"\xC3\x9F", 0xE1, 0x0C}, {"\xC3\xA9", 0x82, 0x00},  // é: in the code page, no key of its own
        {"\xC2\xA7", 0x15, 0x04}, {"\xC2\xB6", 0x14, 0x00},  // § and ¶ stand among the control codes
        {"\xC2\xB0", 0xF8, 0x29}, {"\xC2\xB5", 0xE6, 0x32},
    };
    for (const Case& c : chars) {
        SCOPED_TRACE(c.utf8);
        std::string_view text = c.utf8;
        // utf8_next moves the view past what it has read, so an empty view afterwards shows that
        // the whole sequence was taken as one character.
        const uint8_t ch = pc::unicode_to_cp437(pc::utf8_next(text));
        EXPECT_TRUE(text.empty());
        const pc::BiosKey k = pc::key_for_char(ch);
        EXPECT_EQ(k.ch, c.ch);
        EXPECT_EQ(k.scan, c.scan);
    }
    EXPECT_EQ(pc::unicode_to_cp437(0x20AC), 0);  // the euro sign is not in the code page
    EXPECT_EQ(pc::unicode_to_cp437(0x266A), 0);  // a note symbol is no Enter (0x0D)

    const struct {
        const char* name;
        uint8_t ch, scan;
    } names[] = {{"Enter", 13, 0x1C}, {"esc", 27, 0x01}, {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
                 {"Up", 0, 0x48},     {"Down", 0, 0x50}, {"Left", 0, 0x4B},      {"Right", 0, 0x4D},
                 {"PgUp", 0, 0x49},   {"PgDn", 0, 0x51}, {"Home", 0, 0x47},      {"End", 0, 0x4F},
                 {"Ins", 0, 0x52},    {"Del", 0, 0x53},  {"F1", 0, 0x3B},        {"F10", 0, 0x44}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        pc::BiosKey k;
        ASSERT_TRUE(pc::key_for_name(n.name, k));
        EXPECT_EQ(k.ch, n.ch);
        EXPECT_EQ(k.scan, n.scan);
    }
    pc::BiosKey k;
    // Names must match as a whole: "F" lacks its number, and "Enterprise" merely begins with
    // "Enter".
    EXPECT_FALSE(pc::key_for_name("F", k));
    EXPECT_FALSE(pc::key_for_name("Enterprise", k));
}

TEST(KeyMap, MalformedUtf8IsOneBadCharacter) {
    // 0xC3 announces a second byte, but '(' cannot continue a sequence. Only the 0xC3 is consumed,
    // so reading can go on at "(x".
    std::string_view text = "\xC3(x";
    EXPECT_EQ(pc::utf8_next(text), UINT32_MAX);
    EXPECT_EQ(text, "(x");
}

}  // namespace
