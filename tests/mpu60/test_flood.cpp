// Many callers at once: the service takes their calls one at a time, so none is lost and
// the bytes of one call never mix with another's.
#include <map>
#include <thread>

#include "service_env.h"
#include "int60/int60.h"

namespace mpu60_test {
namespace {

constexpr int CLIENTS = 8;
constexpr int CALLS = 400;

// Caller `c`'s call `i`: its own channel, and a note and velocity that tell the call apart.
int note_of(int i) { return i % 128; }
int velocity_of(int c, int i) { return (i / 128 * 8 + c) % 127 + 1; }
// The pitch bend after it: both data bytes below 80h.
int bend_of(int i) { return (i / 128 + 1) << 8 | i % 128; }

TEST_F(Mpu60Test, AFloodOfCallsFromSeveralClientsLosesNoneAndMixesNone) {
    start({"PC_PORTLOG="});
    std::vector<std::thread> clients;
    std::vector<int> failures(CLIENTS, 0);
    for (int c = 0; c < CLIENTS; ++c) {
        clients.emplace_back([c, &failures] {
            int60_connection* connection = int60_open();
            if (!connection) {
                failures[c] = CALLS;
                return;
            }
            for (int i = 0; i < CALLS; ++i) {
                int60_regs regs{};
                regs.ax = static_cast<uint16_t>(c << 8 | note_of(i));
                regs.bx = static_cast<uint16_t>(velocity_of(c, i));
                regs.cx = static_cast<uint16_t>(bend_of(i));
                if (int60_call(connection, &regs) != INT60_DONE) ++failures[c];
            }
            int60_close(connection);
        });
    }
    for (std::thread& t : clients) t.join();
    for (int c = 0; c < CLIENTS; ++c) EXPECT_EQ(failures[c], 0) << "client " << c;

    // Each caller's messages arrive whole, in its own order, each note followed by its bend.
    std::map<int, std::vector<std::string>> per_channel;
    for (const std::string& message : events("midi.log")) {
        unsigned status = 0, a = 0, b = 0;
        ASSERT_EQ(std::sscanf(message.c_str(), "%x %x %x", &status, &a, &b), 3) << message;
        per_channel[static_cast<int>(status & 0x0F)].push_back(message);
    }
    ASSERT_EQ(per_channel.size(), static_cast<size_t>(CLIENTS));
    for (int c = 0; c < CLIENTS; ++c) {
        const std::vector<std::string>& got = per_channel[c];
        ASSERT_EQ(got.size(), static_cast<size_t>(2 * CALLS)) << "channel " << c;
        for (int i = 0; i < CALLS; ++i) {
            char note[16], bend[16];
            std::snprintf(note, sizeof note, "%02x %02x %02x", 0x90 + c, note_of(i), velocity_of(c, i));
            std::snprintf(bend, sizeof bend, "%02x %02x %02x", 0xE0 + c, bend_of(i) >> 8, bend_of(i) & 0xFF);
            ASSERT_EQ(got[2 * i], note) << "channel " << c << " call " << i;
            ASSERT_EQ(got[2 * i + 1], bend) << "channel " << c << " call " << i;
        }
    }
}

}  // namespace
}  // namespace mpu60_test
