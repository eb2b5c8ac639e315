// The resident service as a user meets it: installing, identifying, being replaced, being
// reached by no one else, and staying up whatever its callers and its interface do.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "service_env.h"
#include "int60/int60.h"

namespace fs = std::filesystem;

namespace mpu60_test {
namespace {

constexpr const char* ID_HEX = "56 6f 6c 6b 73 77 65 69 73 65 20 56 2e 31 2e 30 00";  // "Volksweise V.1.0"

mode_t mode_of(const fs::path& p) {
    struct stat info {};
    lstat(p.c_str(), &info);
    return info.st_mode & 07777;
}

std::string link_of(const std::string& p) {
    std::error_code error;
    return fs::read_symlink(p, error).string();
}

TEST_F(Mpu60Test, InstallsWithCode96SilentlyAndStaysInTheBackground) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(mode_of(run_dir / "mpu60"), 0700u);
    EXPECT_EQ(mode_of(socket_path()), 0600u);
    EXPECT_TRUE(fs::is_socket(socket_path()));
    const std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_EQ(link_of(proc + "/cwd"), "/");
    EXPECT_EQ(getsid(pid), pid) << "a session of its own";
    for (int fd : {0, 1, 2}) EXPECT_EQ(link_of(proc + "/fd/" + std::to_string(fd)), "/dev/null");
}

TEST_F(Mpu60Test, HelpExplainsAndInstallsNothing) {
    Ran ran = run({MPU60_BIN, "--help"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_NE(ran.out.find("exit code 96"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("takes the socket over"), std::string::npos);
    EXPECT_FALSE(fs::exists(run_dir / "mpu60"));
    EXPECT_EQ(run({MPU60_BIN, "--install"}).status, 2);
}

TEST_F(Mpu60Test, IdentificationThroughTheCommandAndThroughTheVector) {
    start();
    Ran ran = run({INT60_BIN, "--id"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "Volksweise V.1.0\n");
    Probe probe(dir, {});
    EXPECT_EQ(probe.ask("vector"), "1C3A:0113");
    EXPECT_EQ(probe.ask("peek 17"), ID_HEX);
}

// The image keeps its layout: the short jump at the entry, FEh at 27h and the caller's AX
// and CX of the latest call in the save words at 28h and 2Ah.
TEST_F(Mpu60Test, ImageThroughTheVectorHoldsEntryJumpAcknowledgeByteAndSaveWords) {
    start();
    Probe probe(dir, {});
    probe.ask("call 053C 0064 1234 0000 0000 0000 0000 0000 0000");
    // From the entry (13h): EB 17, the filler, the text, FEh, then AX and CX low byte first.
    std::string bytes = probe.ask("peek 22");
    EXPECT_EQ(bytes, std::string(ID_HEX) + " fe 3c 05 34 12");
    int60_connection* c = int60_open();
    ASSERT_NE(c, nullptr);
    uint16_t segment = 0;
    unsigned char image[INT60_IMAGE_SIZE];
    ASSERT_EQ(int60_image(c, &segment, image), INT60_DONE);
    int60_close(c);
    EXPECT_EQ(segment, 0x1C3A);
    EXPECT_EQ(image[INT60_ENTRY], 0xEB);
    EXPECT_EQ(image[INT60_ENTRY + 1], 0x17);
    EXPECT_EQ(image[0x100 + 0x2C], 0x53) << "the handler begins with push bx";
    EXPECT_EQ(image[0], 0xCD) << "the program segment prefix";
}

TEST_F(Mpu60Test, ASecondCopyTakesOverAndTheFirstLeaves) {
    pid_t first = start();
    Probe probe(dir, {});
    EXPECT_EQ(probe.ask("call 003C 007F 0000 0000 0000 0000 0000 0000 0000").substr(0, 4), "7F7F");
    pid_t second = start({"PC_MIDI=log:second.log"});
    EXPECT_NE(first, second);
    EXPECT_TRUE(within(1000, [first] { return gone(first); })) << "the first copy is still there";
    // The program's connection led to the first copy; its next call reaches the newest.
    EXPECT_EQ(probe.ask("call 003E 007F 0000 0000 0000 0000 0000 0000 0000").substr(0, 4), "7F7F");
    EXPECT_EQ(run({INT60_BIN, "0", "64", "127"}).status, 0);
    EXPECT_EQ(lines("midi.log").size(), 1u);
    ASSERT_EQ(lines("second.log").size(), 2u);
    EXPECT_NE(lines("second.log")[0].find("90 3e 7f"), std::string::npos);
}

TEST_F(Mpu60Test, WithoutAServiceTheCommandSaysSoAndFails) {
    Ran ran = run({INT60_BIN, "0", "60", "127"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("no mpu60 is running"), std::string::npos) << ran.err;
    EXPECT_EQ(run({INT60_BIN, "--id"}).status, 1);
    EXPECT_EQ(run({INT60_BIN, "0", "256", "127"}).status, 2) << "a note beyond a byte";
    EXPECT_EQ(run({INT60_BIN, "0", "60"}).status, 2);
}

TEST_F(Mpu60Test, AFolderOthersMayEnterIsRefusedByServiceAndClient) {
    fs::create_directories(run_dir / "mpu60");
    fs::permissions(run_dir / "mpu60", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    Ran ran = run({MPU60_BIN});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("cannot use the socket folder"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(socket_path()));
    EXPECT_EQ(run({INT60_BIN, "0", "60", "127"}).status, 1);
}

// Another user meets the folder's 0700 first; and where the folder and the socket have
// been opened to everybody, the service still closes a connection of another user.
TEST_F(Mpu60Test, AnotherUserCannotCallTheService) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user";
    start();
    auto as_nobody = [this](bool open_up) {
        if (open_up) {
            fs::permissions(dir, fs::perms::all);
            fs::permissions(run_dir, fs::perms::all);
            fs::permissions(run_dir / "mpu60", fs::perms::all);
            fs::permissions(socket_path(), fs::perms::all);
        }
        pid_t child = fork();
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(9);
            int fd = raw_connect(socket_path());
            if (fd < 0) _exit(1);  // could not even connect
            int60_request request{};
            request.kind = INT60_ASK_CALL;
            request.regs.ax = 0x003C;
            send(fd, &request, sizeof request, MSG_NOSIGNAL);
            _exit(closed_by_service(fd) ? 2 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(as_nobody(false), 1) << "the folder keeps others out";
    EXPECT_EQ(as_nobody(true), 2) << "the peer check closes the connection";
    EXPECT_TRUE(lines("midi.log").empty());
}

TEST_F(Mpu60Test, BadCallersAreClosedAndEveryoneElseIsServed) {
    start();
    int silent = raw_connect(socket_path());
    int short_one = raw_connect(socket_path());
    int wrong_kind = raw_connect(socket_path());
    int leaves = raw_connect(socket_path());
    ASSERT_GE(silent, 0);
    const char two[2] = {INT60_ASK_CALL, 0};
    send(short_one, two, sizeof two, MSG_NOSIGNAL);
    int60_request request{};
    request.kind = 'X';
    send(wrong_kind, &request, sizeof request, MSG_NOSIGNAL);
    request.kind = INT60_ASK_CALL;
    send(leaves, &request, 4, MSG_NOSIGNAL);
    close(leaves);
    EXPECT_TRUE(closed_by_service(short_one));
    EXPECT_TRUE(closed_by_service(wrong_kind));
    EXPECT_EQ(run({INT60_BIN, "0", "60", "127"}).status, 0) << "served beside a caller that sends nothing";
    close(silent);
    close(short_one);
    close(wrong_kind);
    EXPECT_EQ(lines("midi.log").size(), 1u);
}

// A connection that stays silent is closed after 10 s; a library connection closed so
// connects again by itself at its next call.
TEST_F(Mpu60Test, ASilentConnectionIsClosedAndTheLibraryConnectsAgain) {
    start();
    int60_connection* c = int60_open();
    ASSERT_NE(c, nullptr);
    int60_regs regs{};
    regs.ax = 0x003C;
    regs.bx = 0x7F;
    ASSERT_EQ(int60_call(c, &regs), INT60_DONE);
    int silent = raw_connect(socket_path());
    timeval limit{13, 0};
    setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const auto begin = std::chrono::steady_clock::now();
    char byte;
    EXPECT_EQ(recv(silent, &byte, 1, 0), 0) << "closed by the service";
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(9));
    close(silent);
    regs.ax = 0x003E;
    EXPECT_EQ(int60_call(c, &regs), INT60_DONE);
    int60_close(c);
    EXPECT_EQ(events("midi.log"), (std::vector<std::string>{"90 3c 7f", "90 3e 7f"}));
}

struct Interface {
    const char* behaviour;
    int status;  // of int60
};

class Interfaces : public Mpu60Test, public testing::WithParamInterface<Interface> {};

// An interface that is absent or never acknowledges costs a call a few milliseconds; the
// command learns of it, the service stays up; one that chatters before the acknowledge works.
TEST_P(Interfaces, NeverHoldACall) {
    start({std::string("PC_MPU401=") + GetParam().behaviour, "PC_PORTLOG="});
    for (int i = 0; i < 3; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        Ran ran = run({INT60_BIN, "0", "60", "127", "0x2000"});
        EXPECT_EQ(ran.status, GetParam().status) << ran.err;
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
    }
    Probe probe(dir, {});
    const std::string back = probe.ask("call 003C 1111 2222 0000 3333 4444 0202 5555 6666");
    ASSERT_EQ(back.size(), 44u) << back;
    EXPECT_EQ(back.substr(5, 9), "1111 2222") << "BX and CX as on entry";
    EXPECT_EQ(back.substr(20), "3333 4444 0202 5555 6666") << "SI, DI, flags, DS, ES as on entry";
    EXPECT_EQ(run({INT60_BIN, "--id"}).out, "Volksweise V.1.0\n");
}

INSTANTIATE_TEST_SUITE_P(Mpu60, Interfaces,
                         testing::Values(Interface{"absent", 3}, Interface{"silent", 3}, Interface{"babbling", 3},
                                         Interface{"chatty", 0}),
                         [](const testing::TestParamInfo<Interface>& info) {
                             return std::string(info.param.behaviour);
                         });

TEST_F(Mpu60Test, EndsOnTerminateAndWhenItsFolderIsGone) {
    pid_t pid = start();
    kill(pid, SIGTERM);
    EXPECT_TRUE(within(2000, [pid] { return gone(pid); }));
    pid = start();
    fs::remove_all(run_dir / "mpu60");
    EXPECT_TRUE(within(1000, [pid] { return gone(pid); })) << "a copy nobody can reach leaves";
}

}  // namespace
}  // namespace mpu60_test
