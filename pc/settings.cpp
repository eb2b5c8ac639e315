// PC_* environment variables. A bad value is reported and the default kept, so a typo
// never stops a program from starting.
#include "pc/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace pc {

namespace {

// The settings in force. load_settings() fills a fresh Settings and copies it here only at the
// end, and settings() hands out a reference to this one object, so a later reload changes what
// earlier callers see through theirs.
Settings current;
bool loaded = false;

void complain(const char* name, const char* value, const char* expected) {
    std::fprintf(stderr, "pc: %s=%s is not valid (expected %s); using the default\n",
                 name, value, expected);
}

// strtoul would skip blanks and take a sign, turning "-1" into a huge number, so the text must
// begin with a digit. errno is cleared first because strtoul sets it on overflow but never resets
// it; "4x" fails on the rest behind the number. On failure out is left as it was.
bool parse_number(const char* text, unsigned long min, unsigned long max, unsigned long& out) {
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool has_prefix(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool valid_sound(const char* v) {
    if (!std::strcmp(v, "sdl") || !std::strcmp(v, "none")) return true;
    return (has_prefix(v, "wav:") || has_prefix(v, "log:")) && v[4] != '\0';
}

bool valid_midi(const char* v) {
    if (!std::strcmp(v, "none") || !std::strcmp(v, "fluidsynth") || !std::strcmp(v, "alsa"))
        return true;
    if (has_prefix(v, "fluidsynth:")) return v[11] != '\0';
    if (has_prefix(v, "log:")) return v[4] != '\0';
    if (has_prefix(v, "alsa:")) {
        // alsa:CLIENT:PORT, the client a number or a name, the port a number.
        const char* client = v + 5;
        // The last colon splits off the port, so a client name may hold colons itself:
        // "alsa:a:b:0" has the client "a:b" and port 0. "alsa::0" fails for its empty client.
        const char* colon = std::strrchr(client, ':');
        unsigned long port;
        return colon && colon != client && parse_number(colon + 1, 0, 255, port);
    }
    return false;
}

bool valid_printer(const char* v) {
    if (!std::strcmp(v, "|")) return false;
    return !(has_prefix(v, "pdf:") || has_prefix(v, "png:")) || v[4] != '\0';
}

bool valid_time(const char* v) {
    int h, m, s;
    char tail;
    // Length and colons alone would pass "12:00:0x"; there %c takes the x, the count becomes 4 and
    // the time is refused. %2d also reads a sign, so "-1:00:00" is stopped only by h >= 0.
    return std::strlen(v) == 8 && v[2] == ':' && v[5] == ':' &&
           std::sscanf(v, "%2d:%2d:%2d%c", &h, &m, &s, &tail) == 3 &&
           h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

bool valid_mpu401(const char* v) {
    for (const char* name : {"present", "absent", "silent", "chatty", "babbling"})
        if (!std::strcmp(v, name)) return true;
    return false;
}

}  // namespace

void load_settings() {
    Settings s;
    auto env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        // A variable set to the empty text counts as unset: the default stays, without a
        // complaint.
        return v && *v ? v : nullptr;
    };

    if (const char* v = env("PC_SCRIPT")) s.script = v;
    // Must come before video and clock, whose defaults follow from it: a script alone means
    // headless and virtual, and PC_VIDEO or PC_CLOCK can still override either.
    const bool scripted = !s.script.empty();

    s.video = scripted ? Settings::Video::Headless : Settings::Video::Sdl;
    if (const char* v = env("PC_VIDEO")) {
        if (!std::strcmp(v, "sdl")) s.video = Settings::Video::Sdl;
        else if (!std::strcmp(v, "headless")) s.video = Settings::Video::Headless;
        else complain("PC_VIDEO", v, "sdl or headless");
    }

    if (const char* v = env("PC_SCALE")) {
        unsigned long n;
        if (parse_number(v, 1, 4, n)) s.scale = static_cast<int>(n);
        else complain("PC_SCALE", v, "1..4");
    }

    s.virtual_clock = scripted;
    if (const char* v = env("PC_CLOCK")) {
        if (!std::strcmp(v, "real")) s.virtual_clock = false;
        else if (!std::strcmp(v, "virtual")) s.virtual_clock = true;
        else complain("PC_CLOCK", v, "real or virtual");
    }

    if (const char* v = env("PC_SOUND")) {
        if (valid_sound(v)) s.sound = v;
        else complain("PC_SOUND", v, "sdl, wav:FILE, log:FILE or none");
    }

    if (const char* v = env("PC_MIDI")) {
        if (valid_midi(v)) s.midi = v;
        else complain("PC_MIDI", v, "fluidsynth[:SF2], alsa[:CLIENT:PORT], log:FILE or none");
    }

    if (const char* v = env("PC_PRINTER")) {
        if (valid_printer(v)) s.printer = v;
        else complain("PC_PRINTER", v, "FILE, |COMMAND, pdf:FILE or png:FOLDER");
    }

    if (const char* v = env("PC_HEAP")) {
        unsigned long n;
        if (parse_number(v, 1, 1UL << 30, n)) s.heap = n;
        else complain("PC_HEAP", v, "a number of bytes, 1..1073741824");
    }

    if (const char* v = env("PC_TIMING")) {
        // An accepted value keeps its "log:" prefix, while "none" leaves the text empty.
        if (has_prefix(v, "log:") && v[4] != '\0') s.timing = v;
        else if (std::strcmp(v, "none") != 0) complain("PC_TIMING", v, "log:FILE or none");
    }

    if (const char* v = env("PC_TIME")) {
        if (valid_time(v)) s.time = v;
        else complain("PC_TIME", v, "HH:MM:SS");
    }

    if (const char* v = env("PC_MPU401")) {
        if (valid_mpu401(v)) s.mpu401 = v;
        else complain("PC_MPU401", v, "present, absent, silent, chatty or babbling");
    }

    if (const char* v = env("PC_PORTLOG")) s.portlog = v;

    // Since s began with the defaults, a variable removed since the last load is back at its
    // default here.
    current = s;
    loaded = true;
}

const Settings& settings() {
    if (!loaded) load_settings();
    return current;
}

}  // namespace pc
