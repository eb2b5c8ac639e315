// What a MIDI sink shared with other programs stops at its end: the notes it started and
// has not stopped, each once, and nothing on a channel as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/sounding_notes.h"

namespace {

// Feeds raw MIDI messages into SoundingNotes and checks which notes it reports when the program
// ends. Each Case becomes one test: its messages go in one by one, then end() calls back for every
// note still sounding, and the "channel note" strings must match in order. The name also becomes
// the test's suffix, so it must be unique and hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> stopped;  // "channel note", in order
};

// googletest finds this overload by argument type and prints the name in place of the raw bytes of
// the vectors.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SoundingNotesAtTheEnd : public testing::TestWithParam<Case> {};

TEST_P(SoundingNotesAtTheEnd, StopOnlyWhatThisProgramStarted) {
    pc::SoundingNotes notes;
    for (const std::vector<uint8_t>& message : GetParam().sent) notes.sent(message.data(), message.size());
    std::vector<std::string> stopped;
    notes.end([&](int channel, int note) { stopped.push_back(std::to_string(channel) + " " + std::to_string(note)); });
    EXPECT_EQ(stopped, GetParam().stopped);
    std::vector<std::string> again;
    // The first end() must also empty the record, or this second call would report the same notes
    // again.
    notes.end([&](int channel, int note) { again.push_back(std::to_string(channel) + " " + std::to_string(note)); });
    EXPECT_TRUE(again.empty()) << "each note is stopped once";
}

// The low four bits of a status byte are the channel, so 0x9F starts a note on channel 15. In the
// velocity case 60 ends by a note-on of velocity 0 and 62 by a 0x80 message, which leaves only "0
// 64".
INSTANTIATE_TEST_SUITE_P(
    Messages, SoundingNotesAtTheEnd,
    testing::Values(
        Case{"nothing_sent_stops_nothing", {}, {}},
        Case{"started_notes_on_two_channels", {{0x90, 60, 100}, {0x9F, 127, 1}}, {"0 60", "15 127"}},
        Case{"velocity_0_and_note_off_stop",
             {{0x90, 60, 100}, {0x90, 62, 100}, {0x90, 64, 100}, {0x90, 60, 0}, {0x80, 62, 64}},
             {"0 64"}},
        Case{"a_note_struck_twice_stops_once", {{0x93, 72, 100}, {0x93, 72, 90}}, {"3 72"}},
        Case{"other_messages_start_nothing", {{0xE0, 0, 64}, {0xB0, 7, 100}, {0xC0, 5}}, {}},
        Case{"all_notes_off_ends_that_channel_only", {{0x90, 60, 100}, {0x91, 60, 100}, {0xB0, 123, 0}}, {"1 60"}},
        Case{"all_sound_off_ends_that_channel", {{0x92, 1, 1}, {0xB2, 120, 0}}, {}},
        Case{"system_reset_ends_everything", {{0x90, 60, 100}, {0x9A, 1, 1}, {0xFF}}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
