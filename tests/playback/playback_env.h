// A software PC for playback cases: headless, virtual clock, speaker and MIDI logged to
// files of the case's own folder, devices and sequencer state as at boot.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "melkonv/core/zustand.h"
#include "melkonv/play/sequenzer.h"
#include "pc/clock.h"
#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/hw/pit.h"
#include "pc/settings.h"
#include "pc/hw/vga.h"

namespace playback_test {

struct Event {
    double ms;
    std::string text;
};

// Tick k after the timer was loaded with `divisor` at time 0, in ns.
inline uint64_t tick_ns(uint64_t k, uint32_t divisor) {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(k) * divisor * 1000000000u / pc::PIT_HZ);
}
// The same as the logs print it: milliseconds cut to three decimals.
inline double tick_ms(uint64_t k, uint32_t divisor) { return static_cast<double>(tick_ns(k, divisor) / 1000) / 1000.0; }

struct Note {
    int16_t hoehe;
    int16_t lang;
    int16_t freq = 0;
};

// melo as the compiler would leave it: the entries, then the end marker.
inline void set_melody(std::initializer_list<Note> notes) {
    int i = 0;
    for (const Note& n : notes) {
        melo[i].hoehe = n.hoehe;
        melo[i].lang = n.lang;
        melo[i].freq = n.freq;
        ++i;
    }
    melo[i].hoehe = HOEHE_ENDE;
}

class PlaybackTest : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override { configure("log", "log"); }

    // sound / midi: "log" for a log in the case's folder, or a PC_* value as it stands.
    void configure(const std::string& sound, const std::string& midi, const char* clock = "virtual") {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("playback_" + name + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("PC_VIDEO", "headless", 1);
        setenv("PC_CLOCK", clock, 1);
        setenv("PC_SOUND", (sound == "log" ? "log:" + (dir / "sound.log").string() : sound).c_str(), 1);
        setenv("PC_MIDI", (midi == "log" ? "log:" + (dir / "midi.log").string() : midi).c_str(), 1);
        pc::boot("playback_tests");
        pc::playback_devices_reset();
        pc::video_reset();
        ZZZ = 0;
        ZZaehler = 1;
        Zaehler = 1;
        midid = 0;
        pcpieps = 1;
        MidiTon = 0;
        Klaviatura = 1;
        KlavX = 49;
        KlavY = 359;
        KlavWert = 0;
        FFreq = 100;
        Freq = 40;
    }

    void TearDown() override {
        pc::playback_devices_reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void select_midi() {
        midid = 1;
        pcpieps = 0;
    }

    // Starts playback at virtual time 0, as the front end does at program start.
    void play() {
        ZZZ = 0;
        ZZaehler = 1;
        Zaehler = 1;
        pc::clock_reset();
        StelleTimerEin(NeuerTimer);
    }

    // Lets virtual time run up to just after tick k of the divisor in use.
    void run_to_tick(uint64_t k, uint32_t divisor) {
        uint64_t target = tick_ns(k, divisor) + 1;
        if (target > pc::now_ns()) pc::clock_advance(target - pc::now_ns());
    }

    std::vector<Event> events(const char* log) const {
        std::vector<Event> out;
        std::ifstream in(dir / log);
        std::string line;
        while (std::getline(in, line)) {
            Event e;
            size_t used = 0;
            e.ms = std::stod(line, &used);
            e.text = line.substr(used + 1);
            out.push_back(e);
        }
        return out;
    }
    std::vector<Event> sound_events() const { return events("sound.log"); }
    std::vector<Event> midi_events() const { return events("midi.log"); }
};

}  // namespace playback_test
