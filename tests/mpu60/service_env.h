// Each case of the resident driver gets a folder of its own with its own XDG_RUNTIME_DIR,
// so it never meets the user's service; every copy it starts is ended when it ends.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mpu60_test {

struct Ran {
    int status = -1;
    std::string out, err;
};

// A program on the software PC that answers one line for each line it is given.
class Probe {
public:
    Probe(const std::filesystem::path& dir, const std::vector<std::string>& env);
    ~Probe();
    std::string ask(const std::string& line);

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

class Mpu60Test : public ::testing::Test {
protected:
    std::filesystem::path dir;  // the case's folder: logs, and the runtime folder run/
    std::filesystem::path run_dir;
    std::vector<pid_t> services;

    void SetUp() override;
    void TearDown() override;

    // Runs a program in the case's folder with the PC_* settings of `env` only.
    Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // Starts mpu60 (MIDI and port logs into the folder, no audio unless `env` says so),
    // expects exit code 96 and returns the pid of the copy that now holds the socket.
    pid_t start(const std::vector<std::string>& env = {});
    // The pid of the service at the socket, -1 when none answers.
    pid_t service_pid();
    std::string socket_path() const;
    std::vector<std::string> lines(const std::string& file) const;
    // The lines of a log of the software PC without their time stamps.
    std::vector<std::string> events(const std::string& file) const;
    // The port log without status reads: "out 331 d0", "in 330 fe", ...
    std::vector<std::string> port_moves() const;
};

// The process has ended (or is a zombie waiting to be reaped).
bool gone(pid_t pid);
// Waits up to `ms` for the condition.
template <typename F>
bool within(int ms, F condition);

// The environment for a child: ours without PC_* and XDG_RUNTIME_DIR, then `extra`.
std::vector<std::string> environment(const std::string& run_dir, const std::vector<std::string>& extra);

// A connection of our own to the socket at `path`, past the client library; -1 when refused.
int raw_connect(const std::string& path, bool blocking = true);
// The service has closed this connection: a read ends at once with nothing (or is reset,
// when the service closed it without reading what was sent).
bool closed_by_service(int fd);

}  // namespace mpu60_test

#include <chrono>
#include <thread>

template <typename F>
bool mpu60_test::within(int ms, F condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
