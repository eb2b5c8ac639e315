// The service's loop. Every connection's peer must be the user; every message must be one
// whole request. Anything else closes that connection and no other.
#include "mpu60/service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "mpu60/abbild.h"
#include "int60/int60.h"
#include "mpu60/treiber.h"

namespace mpu60 {
namespace {

using Clock = std::chrono::steady_clock;

// How often an idle copy looks whether it has been replaced; a copy that serves looks
// before every round of calls.
constexpr int LOOK_MS = 100;
// A connection silent for this long is closed; the client library connects again by itself.
constexpr auto IDLE_LIMIT = std::chrono::seconds(10);
constexpr size_t MAX_CLIENTS = 128;
// New connections taken a turn: a storm of callers that connect and close at once must
// not keep the loop from the clients it has.
constexpr int ACCEPTS_PER_TURN = 8;

struct Client {
    int fd;
    Clock::time_point last;  // of its connecting or its latest request
};

bool still_ours(const Steckdose& s) {
    struct stat info;
    return lstat(s.path.c_str(), &info) == 0 && info.st_dev == s.dev && info.st_ino == s.ino;
}

bool peer_is_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

// With every slot taken, the connection longest without a request gives its slot up, unless
// it asked something in this very turn (`turn`): then none is idle and the newcomer is
// closed. The library connects again at the next call of the one closed.
bool make_room(std::vector<Client>& clients, Clock::time_point turn) {
    if (clients.size() < MAX_CLIENTS) return true;
    auto oldest = std::min_element(clients.begin(), clients.end(),
                                   [](const Client& a, const Client& b) { return a.last < b.last; });
    if (oldest->last >= turn) return false;
    close(oldest->fd);
    clients.erase(oldest);
    return true;
}

void accept_some(int listen_fd, std::vector<Client>& clients, Clock::time_point turn) {
    for (int i = 0; i < ACCEPTS_PER_TURN; ++i) {
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!peer_is_user(fd) || !make_room(clients, turn)) {
            close(fd);
            continue;
        }
        clients.push_back({fd, Clock::now()});
    }
}

template <typename Reply>
bool reply(int fd, const Reply& answer) {
    return send(fd, &answer, sizeof answer, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof answer);
}

// One request of the client, if one is waiting. False: the connection is to be closed.
bool answer(Client& client) {
    int60_request request;
    ssize_t got = recv(client.fd, &request, sizeof request, MSG_TRUNC | MSG_DONTWAIT);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got != static_cast<ssize_t>(sizeof request) || request.zero != 0) return false;
    client.last = Clock::now();
    if (request.kind == INT60_ASK_CALL) {
        int60_call_reply answer{};
        answer.regs = request.regs;
        answer.result = static_cast<uint8_t>(behandle(answer.regs));
        return reply(client.fd, answer);
    }
    if (request.kind == INT60_ASK_IMAGE) {
        int60_image_reply answer{};
        answer.segment = SEGMENT;
        std::memcpy(answer.image, abbild().data(), INT60_IMAGE_SIZE);
        return reply(client.fd, answer);
    }
    return false;
}

}  // namespace

bool uebernimm(const std::string& path, Steckdose& s) {
    const std::string temporary = path + "." + std::to_string(getpid());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (temporary.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, temporary.c_str(), temporary.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(temporary.c_str());  // left by a copy of the same number that did not get this far
    // Created without permissions for others: no moment in which another user may connect.
    const mode_t mask = umask(0077);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(mask);
    struct stat info;
    if (bound != 0 || chmod(temporary.c_str(), 0600) != 0 || listen(fd, SOMAXCONN) != 0 ||
        lstat(temporary.c_str(), &info) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int why = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = why;
        return false;
    }
    s.fd = fd;
    s.path = path;
    s.dev = info.st_dev;
    s.ino = info.st_ino;
    return true;
}

void diene(const Steckdose& s, int signal_fd) {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{s.fd, POLLIN, 0}, {signal_fd, POLLIN, 0}});
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), LOOK_MS) < 0 && errno != EINTR) break;
        if (!still_ours(s) || (fds[1].revents & POLLIN)) break;
        const Clock::time_point now = Clock::now();
        std::vector<Client> kept;
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            const short events = fds[i + 2].revents;
            bool keep = true;
            if (events & POLLIN) keep = answer(c);
            else if (events & (POLLHUP | POLLERR | POLLNVAL)) keep = false;
            else keep = now - c.last < IDLE_LIMIT;
            if (keep) kept.push_back(c);
            else close(c.fd);
        }
        clients.swap(kept);
        if (fds[0].revents & POLLIN) accept_some(s.fd, clients, now);
    }
    for (const Client& c : clients) close(c.fd);
    close(s.fd);
}

}  // namespace mpu60
