// The text logs the settings name (PC_SOUND, PC_MIDI, PC_PORTLOG log files): a log that
// cannot be created or written says so once, naming its setting and the reason.
#include <gtest/gtest.h>

#include <string>

#include "pc/eventlog.h"

namespace {

TEST(EventLog, ALogThatCannotBeCreatedNamesItsSettingAndTheReason) {
    const std::pair<const char*, const char*> faelle[] = {
        {"PC_MIDI", "pc: PC_MIDI: cannot create the log /nonexistent/midi: No such file or directory\n"},
        {"PC_PORTLOG", "pc: PC_PORTLOG: cannot create the log /nonexistent/ports: No such file or directory\n"},
    };
    for (const auto& [setting, meldung] : faelle) {
        const std::string pfad = std::string("/nonexistent/") + (setting[3] == 'M' ? "midi" : "ports");
        testing::internal::CaptureStderr();
        EXPECT_EQ(pc::event_log(pfad, setting), nullptr);
        pc::event_log_line(nullptr, "90 3c 64");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), meldung);
    }
}

TEST(EventLog, AWriteThatFailsIsToldOnceAndTheLogStops) {
    testing::internal::CaptureStderr();
    pc::EventLog* log = pc::event_log("/dev/full", "PC_MIDI");
    ASSERT_NE(log, nullptr);
    for (int i = 0; i < 3; ++i) pc::event_log_line(log, "90 3c 64");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pc: PC_MIDI: cannot write the log /dev/full: No space left on device\n");
}

}  // namespace
