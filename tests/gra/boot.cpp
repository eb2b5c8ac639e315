// What every program linking GRA brings: the key register and a booted software PC.
#include <gtest/gtest.h>

#include "pc/machine.h"

int TastaturZeichen = -1;

namespace {

struct Boot : ::testing::Environment {
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        pc::boot("gra_tests");
    }
};

const auto* const boot = ::testing::AddGlobalTestEnvironment(new Boot);

}  // namespace
