// What the int60 command refuses before it calls: each value outside the range its help
// gives, a number it cannot read, a wrong count. One line, exit status 2, nothing sent.
#include <algorithm>
#include <string>
#include <vector>

#include "service_env.h"

namespace mpu60_test {
namespace {

struct Refused {
    const char* name;
    std::vector<std::string> args;
    const char* said;  // a part of the line
};

void PrintTo(const Refused& r, std::ostream* out) { *out << r.name; }

class Refusals : public Mpu60Test, public testing::WithParamInterface<Refused> {};

TEST_P(Refusals, SayOneLineAndSendNothing) {
    start();
    std::vector<std::string> argv = {INT60_BIN};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    Ran ran = run(argv);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_EQ(ran.err.rfind("int60: ", 0), 0u) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().said), std::string::npos) << ran.err;
    EXPECT_TRUE(lines("midi.log").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Int60, Refusals,
    testing::Values(Refused{"channel_16", {"16", "60", "127"}, "CHANNEL"},
                    Refused{"channel_6f_would_be_a_reset", {"0x6F", "60", "127"}, "0..15"},
                    Refused{"note_128", {"0", "128", "127"}, "NOTE"},
                    Refused{"note_200_would_be_a_program_change", {"0", "200", "127"}, "0..127"},
                    Refused{"velocity_128", {"0", "60", "0x80"}, "VELOCITY"},
                    Refused{"bend_4000h", {"0", "60", "127", "0x4000"}, "BEND"},
                    Refused{"bend_ffff_would_be_a_reset", {"0", "60", "127", "0xFFFF"}, "0..3FFFh"},
                    Refused{"negative", {"0", "-1", "127"}, "NOTE"},
                    Refused{"plus_sign", {"+0", "60", "127"}, "CHANNEL"},
                    Refused{"leading_blank", {" 0", "60", "127"}, "CHANNEL"},
                    Refused{"bare_0x", {"0", "0x", "127"}, "NOTE"},
                    Refused{"octal_digits_are_not_decimal", {"0", "08a", "127"}, "NOTE"},
                    Refused{"too_few", {"0", "60"}, "usage"},
                    Refused{"too_many", {"0", "60", "127", "1", "2"}, "usage"},
                    Refused{"raw_beyond_16_bits", {"--raw", "0x10000", "0"}, "AX"},
                    Refused{"raw_too_few", {"--raw", "0x003C"}, "usage"},
                    Refused{"unknown_option", {"--loud", "0", "60"}, "usage"}),
    [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST_F(Mpu60Test, TheHelpGivesTheRangesAndTheRawForm) {
    Ran ran = run({INT60_BIN, "--help"});
    EXPECT_EQ(ran.status, 0);
    for (const char* part : {"0..15", "0..127", "0..3FFFh", "--raw AX BX [CX]", "decimal"})
        EXPECT_NE(ran.out.find(part), std::string::npos) << part << " in\n" << ran.out;
}

}  // namespace
}  // namespace mpu60_test
