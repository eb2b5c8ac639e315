// The settings of the software PC, read from PC_* environment variables at boot.
#pragma once
#include <string>

namespace pc {

struct Settings {
    enum class Video { Sdl, Headless } video = Video::Sdl;
    int scale = 0;               // PC_SCALE 1..4; 0: fit the host screen
    std::string script;          // PC_SCRIPT: file of scripted input, empty: none
    bool virtual_clock = false;  // PC_CLOCK=virtual (default when a script is given)
    std::string sound = "sdl";   // PC_SOUND: sdl | wav:FILE | log:FILE | none
    std::string midi;            // PC_MIDI: fluidsynth[:SF2] | alsa[:CLIENT:PORT] | log:FILE | none; empty: default
    std::string printer = "PRN.OUT";  // PC_PRINTER: FILE | |COMMAND | pdf:FILE | png:FOLDER
    unsigned long heap = 500000; // PC_HEAP: bytes of far heap
    std::string time = "12:00:00";    // PC_TIME: time of day at start under the virtual clock
    std::string timing;          // PC_TIMING: log:FILE, each tick's lateness in real time; empty: none
    std::string mpu401 = "present";   // PC_MPU401: present | absent | silent | chatty | babbling
    std::string portlog;         // PC_PORTLOG: file logging every access to the MPU-401's ports; empty: none
};

const Settings& settings();

// Reads the environment again (tests change it between cases).
void load_settings();

}  // namespace pc
