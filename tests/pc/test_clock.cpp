// Tests of the clocks: the virtual clock's delays, idle polls and ticks, and the real one.
#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/hw/keyboard.h"
#include "pc/machine.h"
#include "tests/pc/pc_env.h"

namespace {

constexpr uint64_t MS = 1000000;

// A periodic source that notes the clock at every tick it is asked to deliver.
struct FakeTicks : pc::TickSource {
    uint64_t next, period;
    std::vector<uint64_t> fired;
    FakeTicks(uint64_t first, uint64_t every) : next(first), period(every) {}
    uint64_t next_due_ns() override { return next; }
    void fire() override {
        fired.push_back(pc::now_ns());
        next += period;
    }
};

class VirtualClock : public ::testing::Test {
protected:
    pc_test::ScopedEnv env{{{"PC_VIDEO", "headless"}, {"PC_CLOCK", "virtual"}, {"PC_TIME", "08:30:00"}}};
    void TearDown() override { pc::set_tick_source(nullptr); }
};

TEST_F(VirtualClock, AdvanceFiresEveryTickAtItsExactTime) {
    ASSERT_TRUE(pc::clock_is_virtual());
    FakeTicks ticks(3 * MS, 3 * MS);
    pc::set_tick_source(&ticks);
    pc::clock_advance(10 * MS);
    EXPECT_EQ(ticks.fired, (std::vector<uint64_t>{3 * MS, 6 * MS, 9 * MS}));
    EXPECT_EQ(pc::now_ns(), 10 * MS);
    // A tick due exactly at the end of the step is delivered within it.
    pc::clock_advance(2 * MS);
    EXPECT_EQ(ticks.fired.back(), 12 * MS);
    EXPECT_EQ(pc::now_ns(), 12 * MS);
}

TEST_F(VirtualClock, DelayAndIdlePollsMoveTimeAndFireTicks) {
    FakeTicks ticks(2500000, 5 * MS);  // 2.5 ms, 7.5 ms, ...
    pc::set_tick_source(&ticks);
    pc::delay(10);
    EXPECT_EQ(pc::now_ns(), 10 * MS);
    EXPECT_EQ(ticks.fired, (std::vector<uint64_t>{2500000, 7500000}));
    pc::key_reset();
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(pc::kbhit());  // an empty poll is 0.1 ms
    EXPECT_EQ(pc::now_ns(), 13 * MS);
    EXPECT_EQ(ticks.fired.back(), 12500000u);
    pc::poll_host(false);  // a busy poll lets no time pass
    EXPECT_EQ(pc::now_ns(), 13 * MS);
}

TEST_F(VirtualClock, SourceReprogrammedInsideItsTickAndSourceWithNothingDue) {
    struct Slowing : FakeTicks {
        using FakeTicks::FakeTicks;
        void fire() override {
            FakeTicks::fire();
            period *= 2;
        }
    } ticks(1 * MS, 1 * MS);
    pc::set_tick_source(&ticks);
    pc::clock_advance(20 * MS);
    EXPECT_EQ(ticks.fired, (std::vector<uint64_t>{1 * MS, 2 * MS, 4 * MS, 8 * MS, 16 * MS}));

    FakeTicks idle(UINT64_MAX, 0);
    pc::set_tick_source(&idle);
    pc::clock_advance(5 * MS);
    EXPECT_TRUE(idle.fired.empty());
    EXPECT_EQ(pc::now_ns(), 25 * MS);
}

TEST_F(VirtualClock, TimeOfDayStartsAtTheSetTimeAndFollowsTheClock) {
    int h, m, s;
    pc::local_time(h, m, s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 83000);
    const long start = pc::time_of_day();
    pc::clock_advance(61500 * MS);
    pc::local_time(h, m, s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 83101);
    EXPECT_EQ(pc::time_of_day() - start, 61);
}

TEST(RealClock, DelayLetsAtLeastTheTimePassAndAdvanceIsIgnored) {
    pc_test::ScopedEnv env({{"PC_VIDEO", "headless"}, {"PC_CLOCK", "real"}});
    ASSERT_FALSE(pc::clock_is_virtual());
    FakeTicks ticks(0, 1);
    pc::set_tick_source(&ticks);  // in real time the source runs its own thread
    const uint64_t before = pc::now_ns();
    pc::delay(15);
    pc::clock_advance(1000 * MS);
    const uint64_t after = pc::now_ns();
    pc::set_tick_source(nullptr);
    EXPECT_GE(after - before, 15 * MS);
    EXPECT_LT(after - before, 1000 * MS);
    EXPECT_TRUE(ticks.fired.empty());
}

}  // namespace
