// What every program linking GRA brings: the key register and a booted software PC.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/machine.h"

int TastaturZeichen = -1;

namespace {

struct Boot : ::testing::Environment {
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Headless and silent, and time passes only as the tests let it.
        setenv("PC_VIDEO", "headless", 0);
        setenv("PC_SOUND", "none", 0);
        setenv("PC_MIDI", "none", 0);
        setenv("PC_CLOCK", "virtual", 1);
        pc::boot("gra_tests");
    }
};

const auto* const boot = ::testing::AddGlobalTestEnvironment(new Boot);

}  // namespace
