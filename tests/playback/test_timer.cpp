// Ports, vectors, the interval timer and the system's timer handler.
#include "playback_env.h"
#include "pc/hw/ports.h"

namespace playback_test {
namespace {

// The handler takes no arguments, so its calls are counted at file scope; a test sets the count to
// 0 before using it.
int calls_67 = 0;
void count_67() { ++calls_67; }

TEST_F(PlaybackTest, PortsAndVectorsAsAtBoot) {
    EXPECT_EQ(pc::inportb(0x2F8), 0xFF);
    pc::outportb(0x2F8, 0x12);  // nothing there: vanishes
    EXPECT_EQ(pc::getvect(8), pc::bios_timer_handler);
    EXPECT_EQ(pc::getvect(0x67), nullptr);
    pc::geninterrupt(0x67);     // an empty vector does nothing
    calls_67 = 0;
    pc::setvect(0x67, count_67);
    pc::geninterrupt(0x67);
    EXPECT_EQ(calls_67, 1);
}

TEST_F(PlaybackTest, CounterTicksAtExactTimesWithoutDrift) {
    // The mode byte comes first, then the count as low byte and high byte. A count of 0 stands for
    // 65536, the longest period a 16-bit counter has.
    pc::outportb(pc::PIT_MODE, 0x36);
    pc::outportb(pc::PIT_COUNTER0, 0);
    pc::outportb(pc::PIT_COUNTER0, 0);
    EXPECT_EQ(pc::pit_divisor(), 65536u);
    // One nanosecond short of the tick and then the last one: a tick that comes early fails the
    // first check, a late one the second.
    pc::clock_advance(tick_ns(1, 65536) - 1);
    EXPECT_EQ(pc::pit_irq_count(), 0u);
    pc::clock_advance(1);
    EXPECT_EQ(pc::pit_irq_count(), 1u);
    // The target is reckoned from the load at time 0, not from the tick before, so a rounding
    // error repeated in each period would show by tick 1000.
    pc::clock_advance(tick_ns(1000, 65536) - pc::now_ns() - 1);
    EXPECT_EQ(pc::pit_irq_count(), 999u);
    pc::clock_advance(1);
    EXPECT_EQ(pc::pit_irq_count(), 1000u);
    // The system's handler counts every tick and acknowledges each one.
    EXPECT_EQ(pc::bios_tick_count(), 1000u);
    EXPECT_EQ(pc::pic_eoi_count(), 1000u);
}

TEST_F(PlaybackTest, EveryLoadRestartsTheTickSequence) {
    // The load comes 5 ms into the run, so the third tick is due about 35 ms on the clock: tick_ns
    // gives the span since the load.
    pc::clock_advance(5000000);
    pc::outportb(pc::PIT_MODE, 0x36);
    pc::outportb(pc::PIT_COUNTER0, 0x9C);  // 0x2E9C = 11932: 10 ms
    pc::outportb(pc::PIT_COUNTER0, 0x2E);
    EXPECT_EQ(pc::pit_divisor(), 11932u);
    pc::clock_advance(tick_ns(3, 11932));
    EXPECT_EQ(pc::pit_irq_count(), 3u);
}

struct TempoCase {
    uint16_t FFreq;
    // 1193180 / Freq, rounded down: tempo 100 gives Freq 40 and 29829. Tempos 40 and 47 give more
    // than 16 bits hold, and the whole value is expected.
    uint32_t divisor;
};
class TempoDivisor : public PlaybackTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(TempoDivisor, TimerRunsAtFreq) {
    FFreq = GetParam().FFreq;
    Freq = static_cast<uint16_t>(FFreq * 24 / 60);
    // One note of 5000 ticks outlasts the longest run here, 360 ticks at Freq 120.
    set_melody({{1, 5000, 261}});
    play();
    EXPECT_EQ(pc::pit_divisor(), GetParam().divisor);
    run_to_tick(Freq * 3, GetParam().divisor);  // three seconds
    EXPECT_EQ(pc::pit_irq_count(), Freq * 3u);
    // Rounding the divisor down shortens the periods by less than 2 parts in 100000; the leeway is
    // 0.3 ms in three seconds.
    EXPECT_NEAR(static_cast<double>(pc::now_ns()), 3e9, 3e9 * 1e-4);
}
INSTANTIATE_TEST_SUITE_P(Tempos, TempoDivisor,
                         ::testing::Values(TempoCase{100, 29829}, TempoCase{300, 9943}, TempoCase{40, 74573},
                                           TempoCase{47, 66287}, TempoCase{48, 62798}),
                         [](const auto& info) { return "tempo" + std::to_string(info.param.FFreq); });

// Freq / 18 ticks apart, the first tick included; never fewer than every tick.
struct SystemCase {
    uint16_t Freq;
    // 120 / 18 gives 6; 16 / 18 gives 0, which counts as 1.
    unsigned every;
};
class SystemHandler : public PlaybackTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SystemHandler, RunsOnEveryFreqDiv18thTick) {
    Freq = GetParam().Freq;
    set_melody({{1, 5000, 261}});
    play();
    const uint32_t divisor = pc::pit_divisor();
    for (unsigned tick = 1; tick <= 40; ++tick) {
        run_to_tick(tick, divisor);
        // With every = 6, ticks 1 to 6 expect one call and tick 7 the second.
        EXPECT_EQ(pc::bios_tick_count(), (tick - 1) / GetParam().every + 1) << "tick " << tick;
        // One acknowledgement a tick, whether or not the system's handler, which sends its own,
        // ran on it.
        EXPECT_EQ(pc::pic_eoi_count(), tick) << "tick " << tick;
    }
}
INSTANTIATE_TEST_SUITE_P(Rates, SystemHandler,
                         ::testing::Values(SystemCase{40, 2}, SystemCase{120, 6}, SystemCase{36, 2},
                                           SystemCase{19, 1}, SystemCase{16, 1}),
                         [](const auto& info) { return "freq" + std::to_string(info.param.Freq); });

TEST_F(PlaybackTest, TempoChangeWaitsForTheNextStart) {
    set_melody({{1, 5000, 261}});
    play();
    run_to_tick(10, 29829);
    // Both values change with interrupts off, so no tick falls between them.
    pc::disable();
    FFreq = 300;
    Freq = 120;
    pc::enable();
    EXPECT_EQ(pc::pit_divisor(), 29829u);
    run_to_tick(20, 29829);
    EXPECT_EQ(pc::pit_irq_count(), 20u);
    // Stopping restores the standard rate; only the next play() takes up Freq 120.
    KorrigiereTimer();
    EXPECT_EQ(pc::pit_divisor(), 65536u);
    play();
    EXPECT_EQ(pc::pit_divisor(), 9943u);
}

TEST_F(PlaybackTest, StoppingWhenIdleLeavesTheStandardRate) {
    set_melody({});
    play();
    run_to_tick(1, 29829);
    KorrigiereTimer();
    EXPECT_EQ(pc::pit_divisor(), 65536u);
    EXPECT_EQ(pc::getvect(8), pc::bios_timer_handler);
    EXPECT_EQ(pc::getvect(0x67), pc::bios_timer_handler);  // keeps its copy
}

}  // namespace
}  // namespace playback_test
