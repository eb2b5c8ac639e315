// mpu60: installs the resident MIDI driver and returns to the shell with code 60h; the
// resident part serves INT 60h of the user's programs until a newer copy replaces it.
#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "mpu60/service.h"
#include "int60/int60.h"
#include "pc/command_line.h"
#include "pc/machine.h"
#include "pc/io/midi.h"

namespace {

constexpr int RESIDENT = 0x60;

const char HELP[] =
    "usage: mpu60\n"
    "       mpu60 --help | --version\n"
    "\n"
    "Installs the resident MIDI driver: it returns at once with exit code 96 (60h) and\n"
    "prints nothing, while a background process of yours stays and serves INT 60h of\n"
    "every program on the software PC, and of the int60 command and library. It sends\n"
    "what each call asks for through its own MPU-401 interface to the MIDI sink of\n"
    "PC_MIDI (the embedded synthesizer into PC_SOUND's audio output by default).\n"
    "\n"
    "The driver listens on a socket only you can reach: $XDG_RUNTIME_DIR/mpu60/int60,\n"
    "or /tmp/mpu60-UID/int60 when XDG_RUNTIME_DIR is not set. Running mpu60 again\n"
    "installs a new copy that takes the socket over; the older copy leaves by itself.\n"
    "There is no other way to remove it than to end its process.\n";

// The resident part works in the root folder: file names in the settings are made
// absolute first, so that they still name what the user meant.
void absolute_paths() {
    char here[4096];
    if (!getcwd(here, sizeof here)) return;
    for (const char* name : {"PC_SOUND", "PC_MIDI", "PC_PORTLOG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string v = value;
        size_t start = 0;
        if (std::strcmp(name, "PC_PORTLOG") != 0) {
            size_t colon = v.find(':');
            if (colon == std::string::npos) continue;
            start = colon + 1;
        }
        if (start >= v.size() || v[start] == '/') continue;
        if (std::strncmp(value, "alsa:", 5) == 0) continue;  // a port address, not a file
        v.insert(start, std::string(here) + "/");
        setenv(name, v.c_str(), 1);
    }
    // The resident part always keeps real time, whatever a script around it uses.
    unsetenv("PC_SCRIPT");
    setenv("PC_CLOCK", "real", 1);
}

// Standard streams the shell left closed are opened on /dev/null first, so that no
// descriptor of ours takes their numbers and is overwritten when the resident part sets
// its own streams.
void fill_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDWR) != fd) _exit(1);
}

// Every descriptor from `first` on, whatever its number.
void close_from(unsigned first, unsigned last) {
    if (first > last) return;
    if (close_range(first, last, 0) == 0) return;
    rlimit limit{};
    const unsigned end = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_max != RLIM_INFINITY
                             ? static_cast<unsigned>(std::min<rlim_t>(limit.rlim_max, last))
                             : 65536;
    for (unsigned fd = first; fd <= end && fd <= last; ++fd) close(static_cast<int>(fd));
}

// Nothing of the shell's is kept: no terminal, no folder, no descriptor but the one that
// tells the shell's side whether the resident part listens.
void detach(int started) {
    setsid();
    if (chdir("/") != 0) _exit(1);
    int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(null, fd);
    close_from(3, static_cast<unsigned>(started) - 1);
    close_from(static_cast<unsigned>(started) + 1, ~0U);
}

// The signals that end the resident part arrive through a descriptor its loop watches,
// blocked for every thread the software PC starts later.
int signal_descriptor() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, sig);
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    return signalfd(-1, &ending, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, HELP);
    fill_standard_streams();
    char path[128];
    if (int60_socket_path(path, sizeof path, 1) != 0) {
        std::fprintf(stderr, "mpu60: cannot use the socket folder: %s\n", std::strerror(errno));
        return 1;
    }
    absolute_paths();
    // The resident part listens itself, so that its peers see its own process; the shell
    // gets its prompt back once it listens (callers that come before it serves wait in
    // the socket's queue), or learns why it could not.
    int started[2];
    pid_t child = pipe2(started, O_CLOEXEC) == 0 ? fork() : -1;
    if (child < 0) {
        std::fprintf(stderr, "mpu60: cannot stay resident: %s\n", std::strerror(errno));
        return 1;
    }
    if (child > 0) {
        close(started[1]);
        int why = 0;
        ssize_t got;
        do got = read(started[0], &why, sizeof why);
        while (got < 0 && errno == EINTR);
        if (got == sizeof why && why == 0) _exit(RESIDENT);
        std::fprintf(stderr, "mpu60: cannot listen at %s: %s\n", path,
                     got == sizeof why ? std::strerror(why) : "the resident part ended");
        return 1;
    }
    close(started[0]);
    detach(started[1]);
    mpu60::Steckdose steckdose;
    int why = mpu60::uebernimm(path, steckdose) ? 0 : errno;
    if (write(started[1], &why, sizeof why) != sizeof why || why != 0) return 1;
    close(started[1]);
    int signals = signal_descriptor();
    pc::boot("mpu60");
    pc::midi_prepare();
    mpu60::diene(steckdose, signals);
    return 0;
}
