// Feeds arbitrary frames to the resident INT 60h service over its socket, as a client of
// the same user would send them: each input is a row of messages, every one a length byte
// and that many bytes. The service runs in a thread of this process from the first input
// on; every reply must be a whole reply of its kind, and a connection the service ends is
// opened anew for the messages after it.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "int60/int60.h"
#include "mpu60/service.h"
#include "pc/machine.h"

namespace {

std::string socket_path;

void start_service() {
    static const bool started = [] {
        setenv("PC_SOUND", "none", 1);
        setenv("PC_MIDI", "none", 1);
        char folder[] = "/tmp/melodiar_service_fuzz_XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        socket_path = std::string(folder) + "/int60";
        pc::boot("mpu60");
        static mpu60::Steckdose steckdose;
        static int stop[2];
        if (!mpu60::uebernimm(socket_path, steckdose) || pipe(stop) != 0) std::abort();
        std::thread([] { mpu60::diene(steckdose, stop[0]); }).detach();
        return true;
    }();
    (void)started;
}

int connect_service() {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    return fd;
}

// The reply to one message: false when the service ended the connection instead.
bool take_reply(int fd) {
    pollfd p{fd, POLLIN, 0};
    // Generous: the service answers in milliseconds, but the machine may be busy.
    if (poll(&p, 1, 20000) != 1) {
        std::fprintf(stderr, "service_fuzz: no reply within 20 s\n");
        std::abort();
    }
    unsigned char reply[sizeof(int60_image_reply) + 16];
    const ssize_t got = recv(fd, reply, sizeof reply, MSG_TRUNC);
    if (got <= 0) return false;
    if (got == static_cast<ssize_t>(sizeof(int60_call_reply))) {
        int60_call_reply call;
        std::memcpy(&call, reply, sizeof call);
        if (call.result != INT60_DONE && call.result != INT60_UNANSWERED) std::abort();
        return true;
    }
    if (got == static_cast<ssize_t>(sizeof(int60_image_reply))) return true;
    std::fprintf(stderr, "service_fuzz: a reply of %zd bytes\n", got);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    start_service();
    int fd = connect_service();
    size_t i = 0;
    while (i < size) {
        const size_t wanted = bytes[i++];
        const size_t length = std::min(wanted, size - i);
        // An empty message is no frame either; send() of nothing sends nothing on some kernels.
        if (send(fd, bytes + i, length, MSG_NOSIGNAL) < 0 || !take_reply(fd)) {
            close(fd);
            fd = connect_service();
        }
        i += length;
    }
    close(fd);
    return 0;
}
