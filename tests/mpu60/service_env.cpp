// The case's folder, the programs started from it and their teardown.
#include "service_env.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

// Gives each test case a folder of its own, starts programs in it with a controlled environment,
// and ends what is still running afterwards. One path runs a program to its end and collects
// status and output; start() builds on it, then learns the pid of the service left behind from its
// socket and keeps it for the teardown. Probe holds a conversation with a second program over two
// pipes. The folder and the runtime directory set up first are what the others rely on: socket,
// logs and captured output lie beneath them.
extern char** environ;

namespace fs = std::filesystem;

namespace mpu60_test {
namespace {

// A file that can't be opened gives "", which gone() takes for a process that has vanished and
// lines() for an empty log.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Called only in a forked child. It leaves by _exit, so the stdio buffers and exit handlers copied
// from the test process are not run a second time. execve searches no PATH, and a relative argv[0]
// is resolved after the chdir.
[[noreturn]] void exec_in(const fs::path& dir, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> a, e;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    execve(a[0], a.data(), e.data());
    _exit(127);
}

}  // namespace

std::vector<std::string> environment(const std::string& run_dir, const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** v = environ; *v; ++v)
        if (std::strncmp(*v, "PC_", 3) != 0 && std::strncmp(*v, "XDG_RUNTIME_DIR=", 16) != 0) env.push_back(*v);
    env.push_back("XDG_RUNTIME_DIR=" + run_dir);
    // A later setting of the same name replaces the earlier one.
    for (const std::string& s : extra) {
        // The '=' stays in the name, so setting PC_MIDI= leaves a variable such as PC_MIDIX=
        // alone. Entries must have the form NAME=value.
        const std::string name = s.substr(0, s.find('=') + 1);
        std::erase_if(env, [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(s);
    }
    return env;
}

bool gone(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The process name in parentheses may itself hold blanks or ')', so the state is sought behind
    // the last one: in "123 (mpu60) Z 1" that is index 10, and the state stands at 12. A zombie
    // counts as gone, since it only waits for its parent to collect it.
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

void Mpu60Test::SetUp() {
    // Short: the socket's path must fit an address of 108 bytes.
    static int cases = 0;
    dir = fs::temp_directory_path() / ("mpu60-" + std::to_string(getpid()) + "-" + std::to_string(++cases));
    fs::remove_all(dir);
    run_dir = dir / "run";
    fs::create_directories(run_dir);
    fs::permissions(run_dir, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run_dir.c_str(), 1);
}

void Mpu60Test::TearDown() {
    // All are signalled before the first is waited for, so they shut down side by side. The folder
    // goes last, once they no longer need it.
    for (pid_t pid : services) kill(pid, SIGTERM);
    for (pid_t pid : services) {
        if (!within(3000, [pid] { return gone(pid); })) {
            ADD_FAILURE() << "mpu60 " << pid << " did not end on SIGTERM";
            kill(pid, SIGKILL);
        }
    }
    fs::remove_all(dir);
}

Ran Mpu60Test::run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    // Output goes to files, not pipes: a service that lives on with these descriptors open can't
    // keep the reading from ending. Each run overwrites the files of the one before.
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const std::vector<std::string> child_env = environment(run_dir.string(), env);
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        exec_in(dir, argv, child_env);
    }
    Ran ran;
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is told as a shell does: SIGKILL, 9, gives 137.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.out = read_file(out);
    ran.err = read_file(err);
    return ran;
}

pid_t Mpu60Test::start(const std::vector<std::string>& env) {
    std::vector<std::string> settings = {"PC_SOUND=none", "PC_MIDI=log:midi.log", "PC_PORTLOG=ports.log"};
    // The caller's settings come after the defaults, so environment() lets them win.
    settings.insert(settings.end(), env.begin(), env.end());
    Ran ran = run({MPU60_BIN}, settings);
    EXPECT_EQ(ran.status, 0x60) << ran.err;
    EXPECT_EQ(ran.out + ran.err, "");
    pid_t pid = service_pid();
    EXPECT_GT(pid, 0) << "no service at " << socket_path();
    if (pid > 0) services.push_back(pid);
    return pid;
}

std::string Mpu60Test::socket_path() const { return (run_dir / "mpu60" / "int60").string(); }

// Asks the kernel who listens at the socket, by a short connection of its own; -1 if nobody
// accepts it.
pid_t Mpu60Test::service_pid() {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path().c_str(), sizeof address.sun_path - 1);
    pid_t pid = -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0) pid = peer.pid;
    }
    close(fd);
    return pid;
}

std::vector<std::string> Mpu60Test::lines(const std::string& file) const {
    std::vector<std::string> out;
    std::istringstream in(read_file(dir / file));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> Mpu60Test::events(const std::string& file) const {
    std::vector<std::string> out;
    for (const std::string& line : lines(file)) {
        // Cuts the first field and the blanks before it: "   12 out 330 FF" becomes "out 330 FF".
        // A line of a single field is dropped.
        const size_t time = line.find_first_not_of(' ');
        const size_t blank = time == std::string::npos ? std::string::npos : line.find(' ', time);
        if (blank != std::string::npos) out.push_back(line.substr(blank + 1));
    }
    return out;
}

std::vector<std::string> Mpu60Test::port_moves() const {
    std::vector<std::string> moves;
    for (const std::string& move : events("ports.log"))
        if (move.rfind("in 331", 0) != 0) moves.push_back(move);
    return moves;
}

Probe::Probe(const fs::path& dir, const std::vector<std::string>& env) {
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting the pipe ends themselves; only the copies dup2
    // makes as 0 and 1 survive. Otherwise the child would hold its own input's writing end and
    // never see it close.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    const std::vector<std::string> child_env =
        environment(run ? run : "", {"PC_VIDEO=headless", "PC_SOUND=none", "PC_MIDI=none"});
    std::vector<std::string> all = child_env;
    all.insert(all.end(), env.begin(), env.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        exec_in(dir, {PROBE_BIN}, all);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
}

Probe::~Probe() {
    // Closing its input ends the probe's read loop, so this must come before the wait, which would
    // otherwise not return.
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

std::string Probe::ask(const std::string& line) {
    if (!to_ || !from_) return {};
    std::fprintf(to_, "%s\n", line.c_str());
    // Without the flush the line would stay in the buffer while both sides wait for each other.
    std::fflush(to_);
    // An answer must fit with its line end, or its rest would be taken for the next answer: a peek
    // writes three characters a byte, so 682 bytes is the most.
    char answer[2048];
    if (!std::fgets(answer, sizeof answer, from_)) return {};
    std::string s = answer;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The caller owns the descriptor returned and closes it. Unless blocking, a full queue at the
// listener gives -1 at once.
int raw_connect(const std::string& path, bool blocking) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// False after two seconds of silence, and also when a message arrives, which is consumed. The
// limit works on blocking sockets only; a non-blocking one answers at once.
bool closed_by_service(int fd) {
    timeval limit{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    const ssize_t got = recv(fd, &byte, 1, 0);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

}  // namespace mpu60_test
