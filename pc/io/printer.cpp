// The printers at the port that need no host library: a file and a command; the choice.
#include "pc/io/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/io/drivers.h"
#include "pc/settings.h"

extern char** environ;

namespace pc {
namespace {

void complain(const std::string& what, int error) {
    std::fprintf(stderr, "pc: cannot print to %s: %s; the printout goes nowhere\n", what.c_str(),
                 std::strerror(error));
}

// Writes all bytes to `fd`; false on any failure. A reader that has gone away gives EPIPE,
// not the signal that would end the program: SIGPIPE is held back on this thread for the
// time of the write, and one it raised is taken off again.
bool write_all(int fd, const uint8_t* bytes, size_t length) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    bool ok = true;
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        bytes += n;
        length -= size_t(n);
    }
    if (!ok && errno == EPIPE) {
        const timespec now{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

// A printer that has failed once takes the rest of the printout without a word.
class FdPrinter : public Printer {
public:
    FdPrinter(int fd, std::string what) : fd_(fd), what_(std::move(what)) {}
    ~FdPrinter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write(const uint8_t* bytes, size_t length) override {
        if (fd_ < 0 || write_all(fd_, bytes, length)) return;
        complain(what_, errno);
        ::close(fd_);
        fd_ = -1;
    }

protected:
    int fd_;
    std::string what_;
};

class CommandPrinter : public FdPrinter {
public:
    CommandPrinter(int fd, pid_t pid, std::string what) : FdPrinter(fd, std::move(what)), pid_(pid) {}
    ~CommandPrinter() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        int status;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }

private:
    pid_t pid_;
};

class NoPrinter : public Printer {
public:
    void write(const uint8_t*, size_t) override {}
};

std::unique_ptr<Printer> open_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        complain(path, errno);
        return std::make_unique<NoPrinter>();
    }
    return std::make_unique<FdPrinter>(fd, path);
}

// The command runs under the shell with the printer's bytes as its standard input; the
// user's own setting is the command line, as a spooler's is.
std::unique_ptr<Printer> open_command(const std::string& command) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        complain("|" + command, errno);
        return std::make_unique<NoPrinter>();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid;
    const int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        complain("|" + command, error);
        return std::make_unique<NoPrinter>();
    }
    return std::make_unique<CommandPrinter>(ends[1], pid, "|" + command);
}

}  // namespace

std::unique_ptr<Printer> open_printer() {
    const std::string& value = settings().printer;
    if (value[0] == '|') return open_command(value.substr(1));
    const size_t colon = value.find(':');
    if (colon != std::string::npos)
        if (const PrinterDriver* row = find_driver(printer_drivers(), value.substr(0, colon)))
            return row->open(value.substr(colon + 1));
    return open_file(value);
}

}  // namespace pc
