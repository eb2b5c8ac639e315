// The printers at the port that need no host library: a file and a command; the choice.
#include "pc/io/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/io/drivers.h"
#include "pc/settings.h"

extern char** environ;

namespace pc {

void PrintoutFault::fail(const std::string& why) {
    if (failed()) return;
    why_ = why;
    std::fprintf(stderr, "pc: cannot print to %s: %s\n", what_.c_str(), why_.c_str());
}

std::string PrintoutFault::take() {
    std::string why;
    why.swap(why_);
    return why;
}

std::string error_text(int error) { return error != 0 ? std::strerror(error) : "cannot be written"; }

std::string named_now(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

namespace {

int64_t now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Writes all bytes to `fd`, which may be non-blocking: "" when they were taken, else why
// not. A reader that has gone away gives EPIPE, not the signal that would end the program:
// SIGPIPE is held back on this thread for the time of the write, and one it raised is
// taken off again. A reader that takes nothing for COMMAND_PATIENCE_MS fails the write.
std::string write_all(int fd, const uint8_t* bytes, size_t length) {
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    std::string why;
    int64_t patience_ends = now_ms() + COMMAND_PATIENCE_MS;
    while (length > 0 && why.empty()) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= size_t(n);
            patience_ends = now_ms() + COMMAND_PATIENCE_MS;
        } else if (n < 0 && errno == EINTR) {
        } else if (n < 0 && errno == EAGAIN) {
            const int64_t left = patience_ends - now_ms();
            pollfd p{fd, POLLOUT, 0};
            if (left <= 0 || (poll(&p, 1, int(left)) == 0 && now_ms() >= patience_ends))
                why = "the command took nothing for " + std::to_string(COMMAND_PATIENCE_MS / 1000) + " s";
        } else {
            const int error = n < 0 ? errno : 0;
            why = error_text(error);
            if (error == EPIPE) {
                const timespec none{0, 0};
                sigtimedwait(&pipe_signal, nullptr, &none);
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return why;
}

// A file, appended to. It is opened again for a printout after one that failed.
class FilePrinter : public Printer {
public:
    explicit FilePrinter(const std::string& path) : path_(named_now(path)), fault_(path) {
        open();
    }
    ~FilePrinter() override {
        end_printout();
        if (fd_ >= 0) ::close(fd_);
    }
    void write(const uint8_t* bytes, size_t length) override {
        if (fault_.failed() || (fd_ < 0 && !open())) return;
        const std::string why = write_all(fd_, bytes, length);
        if (why.empty()) return;
        fault_.fail(why);
        ::close(fd_);
        fd_ = -1;
    }
    std::string end_printout() override { return fault_.take(); }

private:
    bool open() {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd_ < 0) fault_.fail(error_text(errno));
        return fd_ >= 0;
    }

    std::string path_;
    PrintoutFault fault_;
    int fd_ = -1;
};

std::string status_text(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
    return "ended";
}

// The command runs under the shell, in a process group of its own, with a printout's bytes
// as its standard input; it is started by the printout's first byte and ends with it. The
// user's own setting is the command line, as a spooler's is.
class CommandPrinter : public Printer {
public:
    explicit CommandPrinter(std::string command) : command_(std::move(command)), fault_("|" + command_) {}
    ~CommandPrinter() override { end_printout(); }

    void write(const uint8_t* bytes, size_t length) override {
        if (fault_.failed() || (pid_ < 0 && !start())) return;
        std::string why = write_all(fd_, bytes, length);
        if (why.empty()) return;
        ::close(fd_);
        fd_ = -1;
        // A command that stopped reading has usually ended: its status tells why.
        if (why == error_text(EPIPE)) {
            int status;
            why = "the command stopped reading" + (wait_for(status) ? " (" + status_text(status) + ")" : "");
        }
        fault_.fail(why);
        stop();
    }

    std::string end_printout() override {
        if (pid_ >= 0) {
            ::close(fd_);
            fd_ = -1;
            int status;
            if (!wait_for(status)) {
                fault_.fail("the command did not end within " + std::to_string(COMMAND_PATIENCE_MS / 1000) + " s");
                stop();
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                fault_.fail("the command ended with " + status_text(status));
            }
        }
        return fault_.take();
    }

private:
    bool start() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            fault_.fail(error_text(errno));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
        const int error = posix_spawn(&pid_, "/bin/sh", &actions, &attributes, const_cast<char**>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
        if (error != 0) {
            ::close(ends[1]);
            pid_ = -1;
            fault_.fail(error_text(error));
            return false;
        }
        fd_ = ends[1];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Waits for the command to end, COMMAND_PATIENCE_MS at most (or `patience_ms`); true
    // with its status when it ended, and it is gone.
    bool wait_for(int& status, int patience_ms = COMMAND_PATIENCE_MS) {
        const int64_t until = now_ms() + patience_ms;
        for (;;) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done < 0 && errno == ECHILD) status = 0;  // reaped by the system: no status to tell
            if (done == pid_ || (done < 0 && errno != EINTR)) {
                pid_ = -1;
                return true;
            }
            if (now_ms() >= until) return false;
            const timespec pause{0, 5 * 1000000};
            nanosleep(&pause, nullptr);
        }
    }

    // Ends the command and whatever it started, if it still runs.
    void stop() {
        if (pid_ < 0) return;
        const pid_t group = pid_;
        kill(-group, SIGTERM);
        int status;
        if (wait_for(status, 1000)) return;
        kill(-group, SIGKILL);
        wait_for(status, 1000);
        pid_ = -1;
    }

    std::string command_;
    PrintoutFault fault_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<Printer> open_printer() {
    const std::string& value = settings().printer;
    if (value[0] == '|') return std::make_unique<CommandPrinter>(value.substr(1));
    const size_t colon = value.find(':');
    if (colon != std::string::npos)
        if (const PrinterDriver* row = find_driver(printer_drivers(), value.substr(0, colon)))
            return row->open(value.substr(colon + 1));
    return std::make_unique<FilePrinter>(value);
}

}  // namespace pc
