// The tick handler walking melo, seen through the speaker and MIDI logs.
#include "melkonv/core/compiler.h"
#include "melkonv/main/texte.h"
#include "melkonv/play/klaviatur.h"
#include "pc/hw/mpu401.h"
#include "pc/hw/ports.h"
#include "playback_env.h"

namespace playback_test {
namespace {

// 1193182 / 40 = 29829.55, cut to a whole divisor, so a tick lasts a shade under 25 ms.
constexpr uint32_t D40 = 29829;  // divisor at Freq 40
using Want = std::vector<std::pair<uint64_t, std::string>>;

// Times can be compared exactly because tick_ms cuts to microseconds as the log does. A wrong
// count returns from this helper alone, before got could be indexed past its end; the calling test
// carries on.
void expect_events(const std::vector<Event>& got, const Want& want,
                   uint32_t divisor = D40) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].ms, tick_ms(want[i].first, divisor)) << "event " << i << ": " << got[i].text;
        EXPECT_EQ(got[i].text, want[i].second) << "event " << i;
    }
}

// What a stop sends while MIDI is selected: velocity 0 for each of the 61 notes 36 to 96, on
// status 90 and then 92, so 122 lines at one tick.
Want sweep_at(uint64_t tick) {
    Want lines;
    char text[16];
    for (int note = 36; note <= 96; ++note)
        for (int status : {0x90, 0x92}) {
            std::snprintf(text, sizeof text, "%02x %02x 00", status, note);
            lines.emplace_back(tick, text);
        }
    return lines;
}

// A braced list cannot be an operand of +, hence the Want{...} around the lists that a sweep is
// joined to.
Want operator+(Want a, const Want& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The timer is loaded at time 0 and first fires one whole period later, so the first entry starts
// on tick 1, not at 0.
TEST_F(PlaybackTest, BuiltInMelodyStartsOnTheFirstTick) {
    bauearray(kDemoMelodie);
    ASSERT_LT(melo[0].hoehe, 200);
    play();
    run_to_tick(1, D40);
    auto got = sound_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].ms, tick_ms(1, D40));
    EXPECT_EQ(got[0].text, "sound " + std::to_string(melo[0].freq));
}

TEST_F(PlaybackTest, QuarterNoteLasts24TicksOf25ms) {
    set_melody({{1, 24, 261}, {3, 24, 293}});
    play();
    run_to_tick(60, D40);
    // An entry of 24 ticks begun on tick 1 ends on tick 25, and that same tick starts the next
    // one, off before on. The end marker is reached on tick 49.
    expect_events(sound_events(), {{1, "sound 261"}, {25, "nosound"}, {25, "sound 293"}, {49, "nosound"}});
    // 24 periods of 29829 counts come to about 599.989 ms, hence the tolerance.
    EXPECT_NEAR(tick_ms(25, D40) - tick_ms(1, D40), 600.0, 0.02);
}

TEST_F(PlaybackTest, SilentEntryCostsOneTickWithTheSpeakerOff) {
    set_melody({{1, 24, 261}, {HOEHE_STUMM, 0}, {1, 24, 261}});
    play();
    run_to_tick(60, D40);
    // The silent entry uses up tick 25, so all that follows moves by one tick: the second note
    // runs from 26 to 26 + 24 = 50.
    expect_events(sound_events(), {{1, "sound 261"}, {25, "nosound"}, {26, "sound 261"}, {50, "nosound"}});
}

TEST_F(PlaybackTest, SilentEntryKeepsTheMidiNoteSounding) {
    set_melody({{1, 24}, {HOEHE_STUMM, 0}, {3, 24}});
    select_midi();
    play();
    run_to_tick(26, D40);
    // hoehe plus 59 is the MIDI note: 1 gives 60 (3c), 3 gives 62 (3e). Nothing is sent on tick
    // 25, where the silent entry is read; note 60 ends only when 62 is about to start.
    expect_events(midi_events(), {{1, "90 3b 00"}, {1, "92 3b 00"}, {1, "90 3c 7f"}, {1, "92 3c 7f"},
                                  {26, "90 3c 00"}, {26, "92 3c 00"}, {26, "90 3e 7f"}, {26, "92 3e 7f"}});
}

TEST_F(PlaybackTest, ZeroLengthEntryLastsOneTick) {
    set_melody({{1, 0, 261}, {HOEHE_PAUSE, 0}, {3, 24, 293}});
    play();
    run_to_tick(30, D40);
    // A length of 0 counts as 1: the note fills tick 1, the rest tick 2, and the last note runs
    // from 3 to 27.
    expect_events(sound_events(), {{1, "sound 261"}, {2, "nosound"}, {3, "sound 293"}, {27, "nosound"}});
}

TEST_F(PlaybackTest, RestEndsTheMidiNoteAndTheKeyMark) {
    klaviatur(KlavX, KlavY);
    // Copied before playback, because the tick handler marks keys in the framebuffer itself while
    // Klaviatura is 1.
    std::vector<uint8_t> drawn(pc::framebuffer(), pc::framebuffer() + pc::SCREEN_W * pc::SCREEN_H);
    set_melody({{1, 24}, {HOEHE_PAUSE, 24}, {3, 24}});
    select_midi();
    play();
    run_to_tick(1, D40);
    EXPECT_NE(0, std::memcmp(drawn.data(), pc::framebuffer(), drawn.size())) << "no mark drawn";
    run_to_tick(25, D40);
    EXPECT_EQ(0, std::memcmp(drawn.data(), pc::framebuffer(), drawn.size())) << "mark left at the rest";
    expect_events(midi_events(), {{1, "90 3b 00"}, {1, "92 3b 00"}, {1, "90 3c 7f"}, {1, "92 3c 7f"},
                                  {25, "90 3c 00"}, {25, "92 3c 00"}});
    EXPECT_EQ(sound_events().size(), 0u);
}

TEST_F(PlaybackTest, NotesOutsideTheKeyboardKeepTimeAndMarkButSendNothing) {
    klaviatur(KlavX, KlavY);
    set_melody({{-30, 24}, {38, 24}, {1, 24}});  // MIDI notes 29, 97, 60
    select_midi();
    play();
    run_to_tick(1, D40);
    EXPECT_EQ(KlavWert, 29);
    // Left edge 57, inset 5, then three white keys of 14 columns. Note 29 lies below the lowest
    // key, 36, so its mark lands an octave up, on 41.
    EXPECT_EQ(pc::getpixel(57 + 5 + 42, KlavY + 50), 12);  // F of the lowest octave
    run_to_tick(25, D40);
    EXPECT_EQ(KlavWert, 97);
    run_to_tick(49, D40);
    EXPECT_EQ(KlavWert, 60);
    // Notes 29 and 97 get neither note-on nor note-off. That 60 still goes out shows that a note
    // out of range is not taken for a failing interface, which would have cleared midid.
    expect_events(midi_events(), {{1, "90 3b 00"}, {1, "92 3b 00"}, {49, "90 3c 7f"}, {49, "92 3c 7f"}});
}

TEST_F(PlaybackTest, EndMarkerStopsWithZZZ0AndTheNoteOffSweep) {
    set_melody({{1, 24}});
    select_midi();
    play();
    run_to_tick(30, D40);
    EXPECT_EQ(ZZZ, 0);
    EXPECT_EQ(pc::getvect(8), pc::bios_timer_handler);
    EXPECT_EQ(pc::pit_divisor(), 65536u);
    // The handler ends the last note before the stop sweeps, so the note-offs for 60 appear twice
    // on tick 25.
    expect_events(midi_events(), Want{
                                     {1, "90 3b 00"}, {1, "92 3b 00"}, {1, "90 3c 7f"}, {1, "92 3c 7f"},
                                     {25, "90 3c 00"}, {25, "92 3c 00"}} + sweep_at(25));
}

TEST_F(PlaybackTest, MelodyOfOnlyTheEndMarkerStopsOnTheFirstTick) {
    set_melody({});
    select_midi();
    play();
    run_to_tick(1, D40);
    EXPECT_EQ(pc::getvect(8), pc::bios_timer_handler);
    // MidiTon is still 0: the last-note-off names note 59.
    expect_events(midi_events(),
                  Want{{1, "90 3b 00"}, {1, "92 3b 00"}} + sweep_at(1));
}

TEST_F(PlaybackTest, StoppingWhenNothingPlaysStillSweepsMidi) {
    select_midi();
    KorrigiereTimer();
    // No melody entry was read, so no last-note-off precedes the sweep.
    expect_events(midi_events(), sweep_at(0));
}

TEST_F(PlaybackTest, OutputSwitchTakesEffectAtTheNextNote) {
    set_melody({{1, 24, 261}, {3, 24, 293}, {5, 24, 329}});
    play();
    run_to_tick(10, D40);
    // Both flags change with interrupts off, so no tick can find both outputs selected, or
    // neither.
    pc::disable();
    midid = 1;
    pcpieps = 0;
    pc::enable();
    run_to_tick(80, D40);
    expect_events(sound_events(), {{1, "sound 261"}, {25, "nosound"}});
    // The first note went to the speaker, so MidiTon is still 0 and the first note-off names 59.
    expect_events(midi_events(), Want{{25, "90 3b 00"}, {25, "92 3b 00"}, {25, "90 3e 7f"}, {25, "92 3e 7f"},
                                      {49, "90 3e 00"}, {49, "92 3e 00"}, {49, "90 40 7f"}, {49, "92 40 7f"},
                                      {73, "90 40 00"}, {73, "92 40 00"}} + sweep_at(73));
}

TEST_F(PlaybackTest, ANoteStartedOnMidiIsStoppedThereWhenTheSpeakerIsSelected) {
    set_melody({{1, 24, 261}, {3, 24, 293}});
    select_midi();
    play();
    run_to_tick(10, D40);
    // The clock stands 1 ns past tick 10, which the log cuts off, so the note-off is logged at
    // tick 10. The note is not taken up by the speaker, which stays silent until tick 25.
    WaehleAusgabe(0);
    run_to_tick(60, D40);
    expect_events(midi_events(), Want{{1, "90 3b 00"}, {1, "92 3b 00"}, {1, "90 3c 7f"}, {1, "92 3c 7f"},
                                      {10, "90 3c 00"}, {10, "92 3c 00"}});
    expect_events(sound_events(), {{25, "sound 293"}, {49, "nosound"}});
}

// The flags switched without the stop (as a failing interface does): the speaker's next
// note, or a stop of playback, still stops the note on the synthesizer, once.
class StillSounding : public PlaybackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StillSounding, TheNoteOnMidiIsStoppedByTheNextEntryOrTheStop) {
    const bool anhalten = GetParam();
    set_melody({{1, 24, 261}, {3, 24, 293}});
    select_midi();
    play();
    run_to_tick(10, D40);
    pc::disable();
    midid = 0;
    pcpieps = 1;
    pc::enable();
    if (anhalten) KorrigiereTimer();
    run_to_tick(60, D40);
    // The stop acts at once, on tick 10; otherwise the note lasts until the next entry is read on
    // tick 25. Neither way brings a sweep, as midid is 0 by then.
    const uint64_t aus = anhalten ? 10 : 25;
    expect_events(midi_events(), Want{{1, "90 3b 00"}, {1, "92 3b 00"}, {1, "90 3c 7f"}, {1, "92 3c 7f"},
                                      {aus, "90 3c 00"}, {aus, "92 3c 00"}});
}
INSTANTIATE_TEST_SUITE_P(Stops, StillSounding, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "by_the_stop" : "by_the_next_entry"; });

// An interface that is not there or never answers costs a few milliseconds once; the
// melody goes on through the speaker.
class FaultyInterface : public PlaybackTest, public ::testing::WithParamInterface<pc::MpuBehaviour> {};

TEST_P(FaultyInterface, SwitchesToTheSpeaker) {
    pc::mpu401_behave(GetParam());
    set_melody({{1, 24, 261}, {3, 24, 293}});
    select_midi();
    play();
    run_to_tick(1, D40);
    EXPECT_EQ(midid, 0);
    EXPECT_EQ(pcpieps, 1);
    run_to_tick(60, D40);
    // The first note is lost with its message but keeps its 24 ticks, so the second still starts
    // on tick 25.
    expect_events(sound_events(), {{25, "sound 293"}, {49, "nosound"}});
}
INSTANTIATE_TEST_SUITE_P(Faults, FaultyInterface,
                         ::testing::Values(pc::MpuBehaviour::Absent, pc::MpuBehaviour::NoAck,
                                           pc::MpuBehaviour::Babbling),
                         [](const auto& info) {
                             // Test names must be unique: another behaviour added to the values
                             // needs a case here, or it shares the default's name.
                             switch (info.param) {
                             case pc::MpuBehaviour::Absent: return "absent";
                             case pc::MpuBehaviour::NoAck: return "never_acknowledges";
                             default: return "babbles_without_acknowledge";
                             }
                         });

// However the program ends, the timer goes back and the MIDI notes stop.
TEST_F(PlaybackTest, ExitWhilePlayingGivesTheTimerBack) {
    set_melody({{1, 240}});
    // The child inherits dir when forked, so the parent can read its log. std::exit skips
    // TearDown, which would remove the folder.
    EXPECT_EXIT(
        {
            select_midi();
            play();
            run_to_tick(3, D40);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    auto got = midi_events();
    // Four messages from tick 1, then the sweep, with no separate note-off for 60 between them.
    ASSERT_EQ(got.size(), 4u + 122u);
    EXPECT_EQ(got[4].text, "90 24 00");
    EXPECT_EQ(got.back().text, "92 60 00");
}

}  // namespace
}  // namespace playback_test
