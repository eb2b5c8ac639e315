// What one INT 60h call puts on the ports and into the MIDI sink, and the registers it
// gives back, through the int60 command and through a program on the software PC.
#include <string>
#include <vector>

#include "service_env.h"

namespace mpu60_test {
namespace {

using Moves = std::vector<std::string>;

struct Call {
    const char* name;
    std::vector<std::string> args;  // int60 CHANNEL NOTE VELOCITY [BEND]
    Moves moves;                    // port accesses but the status reads
    std::vector<std::string> midi;  // what reaches the sink
};

void PrintTo(const Call& call, std::ostream* out) { *out << call.name; }

const Moves NOTE_60 = {"out 331 d0", "in 330 fe", "out 330 90", "out 330 3c", "out 330 7f"};

class Calls : public Mpu60Test, public testing::WithParamInterface<Call> {};

TEST_P(Calls, PutTheirBytesOnThePortsInOrder) {
    start();
    const Call& call = GetParam();
    std::vector<std::string> argv = {INT60_BIN};
    argv.insert(argv.end(), call.args.begin(), call.args.end());
    Ran ran = run(argv);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(port_moves(), call.moves);
    EXPECT_EQ(events("midi.log"), call.midi);
}

INSTANTIATE_TEST_SUITE_P(
    Int60, Calls,
    testing::Values(
        Call{"note_without_bend", {"0", "60", "127"}, NOTE_60, {"90 3c 7f"}},
        Call{"zero_bend_sends_none", {"0", "0x3c", "0x7f", "0"}, NOTE_60, {"90 3c 7f"}},
        // BEND is the pitch-bend value, 2000h the middle: its low seven bits go first (CH).
        Call{"channel_2_with_bend",
             {"2", "64", "100", "0x2000"},
             {"out 331 d0", "in 330 fe", "out 330 92", "out 330 40", "out 330 64", "out 331 d0", "in 330 fe",
              "out 330 e2", "out 330 00", "out 330 40"},
             {"92 40 64", "e2 00 40"}},
        Call{"highest_bend_and_leading_zeros_read_as_decimal",
             {"015", "060", "0127", "0x3FFF"},
             {"out 331 d0", "in 330 fe", "out 330 9f", "out 330 3c", "out 330 7f", "out 331 d0", "in 330 fe",
              "out 330 ef", "out 330 7f", "out 330 7f"},
             {"9f 3c 7f", "ef 7f 7f"}},
        Call{"least_bend",
             {"0", "60", "127", "1"},
             {"out 331 d0", "in 330 fe", "out 330 90", "out 330 3c", "out 330 7f", "out 331 d0", "in 330 fe",
              "out 330 e0", "out 330 01", "out 330 00"},
             {"90 3c 7f", "e0 01 00"}},
        Call{"velocity_0_stops_with_note_on",
             {"0", "60", "0"},
             {"out 331 d0", "in 330 fe", "out 330 90", "out 330 3c", "out 330 00"},
             {"90 3c 00"}},
        // With --raw nothing is checked, as INT 60h checks nothing: a channel beyond 15 wraps
        // into other status bytes, a note of 80h and more reaches the interface as it is and
        // starts a message of its own there, and CX goes out as its two bytes, high first.
        Call{"raw_unchecked_bytes_pass_on",
             {"--raw", "0x1090", "0x40"},
             {"out 331 d0", "in 330 fe", "out 330 a0", "out 330 90", "out 330 40"},
             {}},
        Call{"raw_registers_with_bend",
             {"--raw", "0x023C", "0xFF7F", "0x2000"},
             {"out 331 d0", "in 330 fe", "out 330 92", "out 330 3c", "out 330 7f", "out 331 d0", "in 330 fe",
              "out 330 e2", "out 330 20", "out 330 00"},
             {"92 3c 7f", "e2 20 00"}}),
    [](const testing::TestParamInfo<Call>& info) { return std::string(info.param.name); });

TEST_F(Mpu60Test, NoNoteOffStatusIsEverSent) {
    start();
    for (const char* velocity : {"127", "0", "1"}) ASSERT_EQ(run({INT60_BIN, "3", "72", velocity, "0x3000"}).status, 0);
    for (const std::string& move : port_moves()) EXPECT_NE(move.substr(0, 10), "out 330 83") << move;
    EXPECT_EQ(lines("midi.log").size(), 6u);
}

// A program on the software PC calls INT 60h with int86x: BX, CX, DS, SI, DI, ES and the
// flags come back as given, AX and DX as the resident code leaves them (the last byte
// sent in AH and AL, the data port in DX).
TEST_F(Mpu60Test, RegistersOnReturn) {
    start();
    Probe probe(dir, {});
    EXPECT_EQ(probe.ask("call 013C 7F40 0000 BEEF 1234 5678 0883 2000 3000"),
              "4040 7F40 0000 0330 1234 5678 0883 2000 3000");
    EXPECT_EQ(probe.ask("call 0245 0011 1A2B FFFF 0001 0002 0002 A000 B800"),
              "2B2B 0011 1A2B 0330 0001 0002 0002 A000 B800");
    EXPECT_EQ(lines("midi.log").size(), 3u);
}

TEST_F(Mpu60Test, ProgramWithoutAServiceKeepsItsRegistersAndFindsNoVector) {
    Probe probe(dir, {});
    EXPECT_EQ(probe.ask("vector"), "0000:0000");
    EXPECT_EQ(probe.ask("call 013C 7F40 0000 BEEF 1234 5678 0883 2000 3000"),
              "013C 7F40 0000 BEEF 1234 5678 0883 2000 3000");
    // Started later, the service is found when the program asks again.
    start();
    EXPECT_EQ(probe.ask("vector"), "1C3A:0113");
}

}  // namespace
}  // namespace mpu60_test
