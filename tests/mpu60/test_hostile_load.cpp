// The service under hostile load from the user's own processes: a storm of connections
// that close at once, idle connections in every slot, many copies taking over at once and
// a service that has stopped. Each run is bounded in calls and in time; what is checked is
// that the callers are served (or told why not), never how fast.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "service_env.h"
#include "int60/int60.h"

namespace mpu60_test {
namespace {

using Clock = std::chrono::steady_clock;

int60_regs note_on(int channel, int note, int velocity) {
    int60_regs regs{};
    regs.ax = static_cast<uint16_t>(channel << 8 | note);
    regs.bx = static_cast<uint16_t>(velocity);
    return regs;
}

// Runs a program with a time limit; its exit status, or -1 when it had to be killed.
int run_bounded(const std::vector<std::string>& argv, const std::vector<std::string>& env, int seconds,
                std::string* err) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -2;
    const std::vector<std::string> child_env = environment(std::getenv("XDG_RUNTIME_DIR"), env);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 2);
        std::vector<char*> a, e;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        for (const std::string& s : child_env) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    int status = 0;
    const bool ended = within(seconds * 1000, [pid, &status] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    char buffer[512];
    ssize_t got;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) err->append(buffer, static_cast<size_t>(got));
    close(pipe_fds[0]);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two threads connect and close as fast as they can while a connected client calls: the
// service takes a few new connections a turn and serves its clients between them.
TEST_F(Mpu60Test, AConnectAndCloseStormStarvesNoConnectedClient) {
    constexpr int CALLS = 72;
    start({"PC_PORTLOG="});
    std::atomic<bool> calling{true};
    std::atomic<long> storm_connections{0};
    std::vector<std::thread> storm;
    const std::string path = socket_path();
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    for (int t = 0; t < 2; ++t)
        storm.emplace_back([&] {
            while (calling && Clock::now() < give_up) {
                int fd = raw_connect(path);
                if (fd >= 0) close(fd);
                ++storm_connections;
            }
        });
    int60_connection* c = int60_open();
    ASSERT_NE(c, nullptr);
    int lost = 0;
    for (int i = 0; i < CALLS; ++i) {
        int60_regs regs = note_on(0, i, 64);
        if (int60_call(c, &regs) != INT60_DONE) ++lost;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    calling = false;
    for (std::thread& t : storm) t.join();
    int60_close(c);
    EXPECT_GT(storm_connections.load(), 1000) << "the storm ran";
    EXPECT_EQ(lost, 0) << "of " << CALLS << " calls";
    EXPECT_EQ(events("midi.log").size(), static_cast<size_t>(CALLS - lost));
}

// 128 connections that never call hold every slot: a new caller is served all the same,
// the oldest idle connection being closed to make room.
TEST_F(Mpu60Test, IdleConnectionsInEverySlotMakeRoomForANewCaller) {
    start({"PC_PORTLOG="});
    std::vector<int> idle;
    for (int i = 0; i < 128; ++i) {
        idle.push_back(raw_connect(socket_path()));
        ASSERT_GE(idle.back(), 0);
    }
    // Every one of them is taken into a slot before the new caller comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Ran ran = run({INT60_BIN, "0", "60", "127"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_TRUE(closed_by_service(idle.front())) << "the oldest idle connection made room";
    // A library connection that has been closed for another caller connects again.
    int60_connection* c = int60_open();
    ASSERT_NE(c, nullptr);
    for (int fd : idle) close(fd);
    int60_regs regs = note_on(0, 62, 127);
    EXPECT_EQ(int60_call(c, &regs), INT60_DONE);
    int60_close(c);
    EXPECT_EQ(events("midi.log"), (std::vector<std::string>{"90 3c 7f", "90 3e 7f"}));
}

// A listener of the user's that closes every connection unanswered: a service that runs
// but has no room. The command waits out the call's time and says the service is busy.
TEST_F(Mpu60Test, AServiceThatKeepsClosingTheConnectionIsReportedBusy) {
    const std::string path = socket_path();
    std::filesystem::create_directories(run_dir / "mpu60");
    std::filesystem::permissions(run_dir / "mpu60", std::filesystem::perms::owner_all);
    int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    std::atomic<bool> serving{true};
    std::thread refuser([&] {
        while (serving) {
            int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) close(fd);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string err;
    const int status = run_bounded({INT60_BIN, "0", "60", "127"}, {}, 20, &err);
    serving = false;
    refuser.join();
    close(listener);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("busy"), std::string::npos) << err;
    EXPECT_EQ(err.find("went away"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Three times ten copies started at once while four clients call without pause: every
// call reaches some copy, and the last copy to take over is left serving.
TEST_F(Mpu60Test, TenCopiesTakingOverAtOnceLoseNoCall) {
    constexpr int CLIENTS = 4;
    start({"PC_PORTLOG=", "PC_MIDI=none"});
    std::atomic<bool> calling{true};
    std::vector<int> lost(CLIENTS, 0), made(CLIENTS, 0);
    std::vector<std::thread> clients;
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(60);
    for (int c = 0; c < CLIENTS; ++c)
        clients.emplace_back([&, c] {
            int60_connection* connection = int60_open();
            if (!connection) {
                lost[c] = -1;
                return;
            }
            for (int i = 0; calling && Clock::now() < give_up; ++i) {
                int60_regs regs = note_on(c, i % 128, 64);
                if (int60_call(connection, &regs) != INT60_DONE) ++lost[c];
                ++made[c];
            }
            int60_close(connection);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> env =
        environment(run_dir.string(), {"PC_SOUND=none", "PC_MIDI=none", "PC_PORTLOG="});
    for (int wave = 0; wave < 3; ++wave) {
        std::vector<pid_t> starters;
        for (int i = 0; i < 10; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                std::vector<char*> e;
                for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
                e.push_back(nullptr);
                char* argv[] = {const_cast<char*>(MPU60_BIN), nullptr};
                execve(MPU60_BIN, argv, e.data());
                _exit(127);
            }
            starters.push_back(pid);
        }
        for (pid_t pid : starters) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0x60) << status;
        }
        // The calls go on a while after each wave of takeovers.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    calling = false;
    for (std::thread& t : clients) t.join();
    pid_t newest = service_pid();
    ASSERT_GT(newest, 0);
    services.push_back(newest);
    for (int c = 0; c < CLIENTS; ++c) {
        EXPECT_GT(made[c], 0) << "client " << c;
        EXPECT_EQ(lost[c], 0) << "client " << c << " of " << made[c] << " calls";
    }
}

// A service that has stopped (SIGSTOP) with its queue of new connections full: the
// command neither hangs in connecting nor in waiting, and says what happened.
TEST_F(Mpu60Test, AStoppedServiceWithAFullQueueCostsTheCommandItsTimeLimitOnly) {
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    // The queue may be longer than an ordinary user's descriptors reach: as many as the
    // limits allow, and a few left over for the command's pipe.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    std::vector<int> queued;
    for (int fd; (fd = raw_connect(socket_path(), false)) >= 0 && queued.size() < 100000;) queued.push_back(fd);
    if (errno == EMFILE || errno == ENFILE)
        for (int i = 0; i < 16 && !queued.empty(); ++i) close(queued.back()), queued.pop_back();
    EXPECT_GT(queued.size(), 0u);
    std::string err;
    const int status = run_bounded({INT60_BIN, "0", "60", "127"}, {}, 30, &err);
    for (int fd : queued) close(fd);
    kill(pid, SIGCONT);
    EXPECT_EQ(status, 1) << "-1: it had to be killed; " << err;
    EXPECT_NE(err.find("did not answer"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace mpu60_test
