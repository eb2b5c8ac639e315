// Tests that change PC_* settings: the variables as the case needs them, and the
// environment, settings and clock as they were afterwards.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/settings.h"

namespace pc_test {

class ScopedEnv {
public:
    // Every PC_* variable is cleared, then `vars` are set.
    explicit ScopedEnv(std::vector<std::pair<const char*, const char*>> vars) {
        for (const char* name : NAMES) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        for (const auto& [name, value] : vars) setenv(name, value, 1);
        pc::load_settings();
        pc::clock_reset();
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
        pc::load_settings();
        pc::clock_reset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    static constexpr const char* NAMES[] = {"PC_VIDEO", "PC_SCALE", "PC_SCRIPT", "PC_CLOCK", "PC_SOUND",
                                            "PC_MIDI", "PC_PRINTER", "PC_HEAP", "PC_TIME", "PC_MPU401", "PC_PORTLOG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace pc_test
