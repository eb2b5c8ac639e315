/* The client side of INT 60h: finds the user's socket of the mpu60 service, checks that the
 * peer is the user's own, and carries register frames there and back. */
#define _GNU_SOURCE /* struct ucred */
#include "int60/int60.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

struct int60_connection {
    int fd;
    char path[sizeof(((struct sockaddr_un*)0)->sun_path)];
};

/* Each call, connecting included, is given this long to be answered; within it the call
 * is tried again as often as a copy of the service closes it unanswered (a copy being
 * replaced, or one whose slots are taken). Even a crowd of callers whose interface never
 * answers is served well within it. */
static const int CALL_SECONDS = 5;
/* Between two tries of a call closed unanswered: a newer copy is listening already, or
 * a slot comes free. */
static const long RETRY_PAUSE_NS = 2 * 1000 * 1000;

static struct timespec deadline_from_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += CALL_SECONDS;
    return t;
}

/* Milliseconds left until `deadline`, 0 once it has passed. */
static int left_ms(const struct timespec* deadline) {
    struct timespec now;
    long long ms;
    clock_gettime(CLOCK_MONOTONIC, &now);
    ms = (long long)(deadline->tv_sec - now.tv_sec) * 1000 + (deadline->tv_nsec - now.tv_nsec) / 1000000;
    return ms <= 0 ? 0 : ms > CALL_SECONDS * 1000 ? CALL_SECONDS * 1000 : (int)ms;
}

static int folder_is_private(const char* folder, int make) {
    struct stat info;
    if (lstat(folder, &info) != 0) {
        if (errno != ENOENT || !make) return -1;
        if (mkdir(folder, 0700) != 0 && errno != EEXIST) return -1;
        if (lstat(folder, &info) != 0) return -1;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

int int60_socket_path(char* path, size_t size, int make_folder) {
    char folder[sizeof(((struct sockaddr_un*)0)->sun_path)];
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    int length;
    if (runtime && runtime[0] == '/')
        length = snprintf(folder, sizeof folder, "%s/mpu60", runtime);
    else
        length = snprintf(folder, sizeof folder, "/tmp/mpu60-%u", (unsigned)geteuid());
    if (length < 0 || (size_t)length >= sizeof folder) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (folder_is_private(folder, make_folder) != 0) return -1;
    length = snprintf(path, size, "%s/int60", folder);
    if (length < 0 || (size_t)length >= size || (size_t)length >= sizeof folder) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

static int same_user(int fd) {
    struct ucred peer;
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return 0;
    return peer.uid == geteuid();
}

static int socket_at(const char* path, ino_t* inode) {
    struct stat info;
    if (lstat(path, &info) != 0) return 0;
    *inode = info.st_ino;
    return 1;
}

/* One try at connecting. A full queue of new connections (a service that has stopped) is
 * waited on until the deadline only: the send time limit bounds connect(). -1 with errno;
 * EAGAIN when the socket at the path was replaced while connecting (try again). */
static int connect_once(const char* path, const struct timespec* deadline) {
    struct sockaddr_un address;
    int ms = left_ms(deadline);
    struct timeval limit;
    ino_t before = 0, after = 0;
    int fd, why;
    if (ms == 0) {
        errno = ETIMEDOUT;
        return -1;
    }
    limit.tv_sec = ms / 1000;
    limit.tv_usec = (ms % 1000) * 1000;
    fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    socket_at(path, &before);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) == 0) {
        if (same_user(fd)) return fd;
        close(fd);
        errno = EPERM;
        return -1;
    }
    why = errno;
    close(fd);
    if (why == EAGAIN || why == EWOULDBLOCK) why = ETIMEDOUT; /* the queue stayed full */
    /* A copy that has just been replaced closes its socket: the newer one is at the path. */
    if (why == ECONNREFUSED && socket_at(path, &after) && after != before) why = EAGAIN;
    errno = why;
    return -1;
}

static int connect_to(const char* path, const struct timespec* deadline) {
    for (;;) {
        int fd = connect_once(path, deadline);
        if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) return fd;
    }
}

int60_connection* int60_open(void) {
    struct timespec deadline = deadline_from_now();
    int60_connection* connection = malloc(sizeof *connection);
    if (!connection) return NULL;
    if (int60_socket_path(connection->path, sizeof connection->path, 0) != 0 ||
        (connection->fd = connect_to(connection->path, &deadline)) < 0) {
        int why = errno;
        free(connection);
        errno = why;
        return NULL;
    }
    return connection;
}

void int60_close(int60_connection* connection) {
    if (!connection) return;
    if (connection->fd >= 0) close(connection->fd);
    free(connection);
}

/* How one try of a request ended. */
enum { ANSWERED, CLOSED_UNANSWERED, FAILED };

/* One request, one reply of exactly `size` bytes, within the deadline. */
static int try_once(int fd, const int60_request* request, void* reply, size_t size, const struct timespec* deadline) {
    struct pollfd wait;
    ssize_t got;
    int ready;
    if (send(fd, request, sizeof *request, MSG_NOSIGNAL | MSG_DONTWAIT) != (ssize_t)sizeof *request) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) { /* the service reads nothing any more */
            errno = ETIMEDOUT;
            return FAILED;
        }
        return CLOSED_UNANSWERED;
    }
    wait.fd = fd;
    wait.events = POLLIN;
    do ready = poll(&wait, 1, left_ms(deadline));
    while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        errno = ETIMEDOUT;
        return FAILED;
    }
    do got = recv(fd, reply, size, MSG_TRUNC | MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got == (ssize_t)size) return ANSWERED;
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return CLOSED_UNANSWERED;
    if (got > 0) errno = EPROTO; /* a reply out of step: this connection is not trusted again */
    return FAILED;
}

/* A copy that has been replaced closes its connections unanswered (the read ends, or is
 * reset when the request was not read), and so does one that closes its oldest idle
 * connection for a newcomer: then the request goes again, to the socket's path, where the
 * newest copy listens, until it is answered or the call's time is up. Nothing is done
 * twice: a request is answered before its connection is closed. */
static int exchange(int60_connection* connection, const int60_request* request, void* reply, size_t size) {
    const struct timespec deadline = deadline_from_now();
    const struct timespec pause = {0, RETRY_PAUSE_NS};
    int closed = 0;
    for (;;) {
        int how;
        if (connection->fd < 0 && (connection->fd = connect_to(connection->path, &deadline)) < 0) {
            /* a service that kept closing the call until its time was up is busy, not gone */
            if (closed && errno == ETIMEDOUT) errno = EBUSY;
            return -1;
        }
        how = try_once(connection->fd, request, reply, size, &deadline);
        if (how == ANSWERED) return 0;
        close(connection->fd);
        connection->fd = -1;
        if (how == FAILED) {
            /* time up while waiting on a service that closed this call again and again */
            if (closed > 1 && errno == ETIMEDOUT) errno = EBUSY;
            return -1;
        }
        /* the first close is the usual one: an idle connection the service has let go */
        if (closed++ > 0) nanosleep(&pause, NULL);
        if (left_ms(&deadline) == 0) {
            errno = EBUSY;
            return -1;
        }
    }
}

int int60_call(int60_connection* connection, int60_regs* regs) {
    int60_request request;
    int60_call_reply reply;
    memset(&request, 0, sizeof request);
    request.kind = INT60_ASK_CALL;
    request.regs = *regs;
    if (exchange(connection, &request, &reply, sizeof reply) != 0) return INT60_NO_SERVICE;
    *regs = reply.regs;
    return reply.result == INT60_DONE ? INT60_DONE : INT60_UNANSWERED;
}

int int60_image(int60_connection* connection, uint16_t* segment, unsigned char image[INT60_IMAGE_SIZE]) {
    int60_request request;
    int60_image_reply reply;
    memset(&request, 0, sizeof request);
    request.kind = INT60_ASK_IMAGE;
    if (exchange(connection, &request, &reply, sizeof reply) != 0) return INT60_NO_SERVICE;
    *segment = reply.segment;
    memcpy(image, reply.image, INT60_IMAGE_SIZE);
    return INT60_DONE;
}
