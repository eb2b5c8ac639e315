// The main of every test program: the software PC without window or sound and with the
// virtual clock, unless a test's environment says otherwise. (Settings given to CTest as
// a list reach a discovered test only with their first entry.)
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("PC_VIDEO", "headless", 0);
    setenv("PC_SOUND", "none", 0);
    setenv("PC_MIDI", "none", 0);
    setenv("PC_CLOCK", "virtual", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
