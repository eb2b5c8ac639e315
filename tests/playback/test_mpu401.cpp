// The MPU-401 model and melkonv's MIDI output through it.
#include <algorithm>

#include "pc/host/drivers.h"
#include "pc/hw/mpu401.h"
#include "pc/hw/ports.h"
#include "playback_env.h"

namespace playback_test {
namespace {

using pc::MPU_DATA;
using pc::MPU_STATUS;
using pc::PortAccess;

std::vector<std::string> texts(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.text);
    return out;
}

TEST_F(PlaybackTest, StatusAndAcknowledge) {
    uint8_t status = pc::inportb(MPU_STATUS);
    EXPECT_EQ(status & 0x40, 0) << "ready for a byte";
    EXPECT_NE(status & 0x80, 0) << "nothing to read";
    pc::outportb(MPU_STATUS, 0xD0);
    EXPECT_EQ(pc::inportb(MPU_STATUS) & 0x80, 0);
    EXPECT_EQ(pc::inportb(MPU_DATA), 0xFE);
    EXPECT_NE(pc::inportb(MPU_STATUS) & 0x80, 0);
}

TEST_F(PlaybackTest, AbsentInterfaceReadsFF) {
    pc::mpu401_behave(pc::MpuBehaviour::Absent);
    pc::outportb(MPU_STATUS, 0xD0);
    EXPECT_EQ(pc::inportb(MPU_STATUS), 0xFF);
    EXPECT_EQ(pc::inportb(MPU_DATA), 0xFF);
}

TEST_F(PlaybackTest, DataBytesBecomeMidiMessages) {
    const uint8_t bytes[] = {0x90, 0x3C, 0x7F, 0x3E, 0x7F,       // running status: two notes
                             0xC0, 0x05,                          // program change
                             0xB0, 0x07, 0xF8, 0x64,              // clock byte inside a message
                             0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7,  // system exclusive
                             0x3C, 0x00,                          // no running status after it
                             0xE1, 0x00, 0x40};
    for (uint8_t b : bytes) pc::outportb(MPU_DATA, b);
    EXPECT_EQ(texts(midi_events()), (std::vector<std::string>{"90 3c 7f", "90 3e 7f", "c0 05", "f8", "b0 07 64",
                                                               "f0 7e 7f 09 01 f7", "e1 00 40"}));
}

TEST_F(PlaybackTest, TonPutsItsByteSequenceOnThePorts) {
    pc::mpu401_trace_start();
    EXPECT_EQ(ton(60, 127), 1);
    std::vector<PortAccess> trace = pc::mpu401_trace_take();
    // Every write waits for bit 6 clear, every acknowledge for bit 7 clear.
    std::vector<PortAccess> moves;
    for (size_t i = 0; i < trace.size(); ++i) {
        const PortAccess& a = trace[i];
        if (a.port == MPU_STATUS && !a.write) continue;
        ASSERT_GT(i, 0u);
        const PortAccess& before = trace[i - 1];
        ASSERT_TRUE(before.port == MPU_STATUS && !before.write) << "access " << i << " without a status read";
        EXPECT_EQ(before.value & (a.write ? 0x40 : 0x80), 0) << "access " << i;
        moves.push_back(a);
    }
    const std::vector<PortAccess> want = {
        {MPU_STATUS, true, 0xD0}, {MPU_DATA, false, 0xFE}, {MPU_DATA, true, 0x90}, {MPU_DATA, true, 0x3C},
        {MPU_DATA, true, 0x7F},   {MPU_STATUS, true, 0xD0}, {MPU_DATA, false, 0xFE}, {MPU_DATA, true, 0x92},
        {MPU_DATA, true, 0x3C},   {MPU_DATA, true, 0x7F}};
    EXPECT_EQ(moves, want);
}

TEST_F(PlaybackTest, TonSendsOnlyTheKeyboardsNotes) {
    for (int8_t note : {35, 36, 96, 97, -60}) ton(note, 127);
    ton(60, 0);
    EXPECT_EQ(texts(midi_events()),
              (std::vector<std::string>{"90 24 7f", "92 24 7f", "90 60 7f", "92 60 7f", "90 3c 00", "92 3c 00"}));
}

// A system exclusive message that never ends (status F0h, then data only, as a caller that
// passes bytes on unchecked can send) is held up to 64 KiB and then dropped whole; the
// next status starts afresh.
TEST_F(PlaybackTest, EndlessExclusiveIsDroppedAndTheNextMessageArrives) {
    pc::outportb(MPU_DATA, 0xF0);
    for (int i = 0; i < 200000; ++i) pc::outportb(MPU_DATA, static_cast<uint8_t>(i & 0x7F));
    pc::outportb(MPU_DATA, 0xF7);
    for (uint8_t b : {0x90, 0x3C, 0x7F, 0xF0, 0x01, 0xF7}) pc::outportb(MPU_DATA, b);
    EXPECT_EQ(texts(midi_events()), (std::vector<std::string>{"90 3c 7f", "f0 01 f7"}));
}

TEST_F(PlaybackTest, OtherBytesBeforeTheAcknowledgeAreDropped) {
    pc::mpu401_behave(pc::MpuBehaviour::ChattyAck);
    select_midi();
    EXPECT_EQ(ton(60, 127), 1);
    EXPECT_EQ(midid, 1);
    EXPECT_EQ(texts(midi_events()), (std::vector<std::string>{"90 3c 7f", "92 3c 7f"}));
}

TEST_F(PlaybackTest, SilentInterfaceLosesTheMessageAndSelectsTheSpeaker) {
    for (pc::MpuBehaviour b : {pc::MpuBehaviour::Absent, pc::MpuBehaviour::NoAck, pc::MpuBehaviour::Babbling}) {
        pc::mpu401_behave(b);
        select_midi();
        EXPECT_EQ(ton(60, 127), 0);
        EXPECT_EQ(midid, 0);
        EXPECT_EQ(pcpieps, 1);
    }
    EXPECT_TRUE(midi_events().empty());
}

// Without a sequencer device the ALSA sink is not had, says so in one line of its own, and
// the interface still takes every byte; with one, a client opens.
TEST_F(PlaybackTest, AlsaSinkOpensASequencerClientOrFailsCleanly) {
    const bool device = access("/dev/snd/seq", R_OK | W_OK) == 0;
    ::testing::internal::CaptureStderr();
    std::unique_ptr<pc::MidiSink> quiet = pc::open_alsa_sink("", false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(quiet != nullptr, device);

    configure("log", "alsa");
    select_midi();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ton(60, 127), 1);
    EXPECT_EQ(ton(60, 0), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(midid, 1);
    if (device) {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_EQ(said.rfind("cannot open the ALSA sequencer: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

}  // namespace
}  // namespace playback_test
