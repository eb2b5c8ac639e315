// What the resident part takes along from the shell that starts it: nothing but its own
// standard streams on /dev/null, however the shell's descriptors were set.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "service_env.h"

namespace fs = std::filesystem;

namespace mpu60_test {
namespace {

// Starts mpu60 from a child whose descriptors `prepare` has set; its exit status.
template <typename Prepare>
int start_from(const fs::path& dir, const std::string& run_dir, Prepare prepare) {
    const std::vector<std::string> env =
        environment(run_dir, {"PC_SOUND=none", "PC_MIDI=log:midi.log", "PC_PORTLOG="});
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        prepare();
        std::vector<char*> e;
        for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
        e.push_back(nullptr);
        char* argv[] = {const_cast<char*>(MPU60_BIN), nullptr};
        execve(MPU60_BIN, argv, e.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> descriptors_of(pid_t pid) {
    std::vector<std::string> targets;
    std::error_code error;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        targets.push_back(fd.path().filename().string() + " " + fs::read_symlink(fd.path(), error).string());
    return targets;
}

TEST_F(Mpu60Test, StartedWithItsOutputAndErrorClosedItInstallsAndServes) {
    const int status = start_from(dir, run_dir.string(), [] {
        close(1);
        close(2);
    });
    EXPECT_EQ(status, 0x60);
    const pid_t pid = service_pid();
    ASSERT_GT(pid, 0);
    services.push_back(pid);
    EXPECT_EQ(run({INT60_BIN, "0", "60", "127"}).status, 0);
    EXPECT_EQ(events("midi.log"), std::vector<std::string>{"90 3c 7f"});
    for (int fd : {0, 1, 2})
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)), "/dev/null");
}

// Descriptors of every number are closed, those of 1024 and up too.
TEST_F(Mpu60Test, NoDescriptorOfTheShellStaysOpenInTheResidentPart) {
    const fs::path leak = dir / "leak.txt";
    const int status = start_from(dir, run_dir.string(), [&leak] {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < 5000 && limit.rlim_max >= 5000) {
            limit.rlim_cur = 5000;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        int fd = open(leak.c_str(), O_WRONLY | O_CREAT, 0600);
        for (int number : {7, 1023, 1024, 1500, 4999}) dup2(fd, number);
        close(fd);
    });
    EXPECT_EQ(status, 0x60);
    const pid_t pid = service_pid();
    ASSERT_GT(pid, 0);
    services.push_back(pid);
    for (const std::string& fd : descriptors_of(pid)) EXPECT_EQ(fd.find("leak.txt"), std::string::npos) << fd;
}

}  // namespace
}  // namespace mpu60_test
