/* The client side of INT 60h: finds the user's socket of the mpu60 service, checks that the
 * peer is the user's own, and carries register frames there and back. */
#define _GNU_SOURCE /* struct ucred */
#include "int60/int60.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

struct int60_connection {
    int fd;
    char path[sizeof(((struct sockaddr_un*)0)->sun_path)];
};

/* A service that takes longer than this to answer one call is taken for gone: even a
 * crowd of callers whose interface never answers is served well within it. */
static const int REPLY_SECONDS = 5;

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

static int connect_to(const char* path) {
    struct sockaddr_un address;
    struct timeval limit = {REPLY_SECONDS, 0};
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        int why = errno;
        close(fd);
        errno = why;
        return -1;
    }
    if (!same_user(fd)) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

int60_connection* int60_open(void) {
    int60_connection* connection = malloc(sizeof *connection);
    if (!connection) return NULL;
    if (int60_socket_path(connection->path, sizeof connection->path, 0) != 0 ||
        (connection->fd = connect_to(connection->path)) < 0) {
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

/* One request, one reply of exactly `size` bytes. A copy that has been replaced closes
 * its connections unanswered (the read ends, or is reset when the request was not read):
 * then the request goes once more, to the socket's path, where the newest copy listens. */
static int exchange(int60_connection* connection, const int60_request* request, void* reply, size_t size) {
    int attempt;
    for (attempt = 0; attempt < 2; ++attempt) {
        ssize_t got;
        if (connection->fd < 0 && (connection->fd = connect_to(connection->path)) < 0) return -1;
        if (send(connection->fd, request, sizeof *request, MSG_NOSIGNAL) == (ssize_t)sizeof *request) {
            do got = recv(connection->fd, reply, size, MSG_TRUNC);
            while (got < 0 && errno == EINTR);
            if (got == (ssize_t)size) return 0;
            if (got != 0 && !(got < 0 && errno == ECONNRESET)) {
                /* no answer in time, or a reply out of step: this connection is not trusted again */
                close(connection->fd);
                connection->fd = -1;
                if (got > 0) errno = EPROTO;
                else if (errno == EAGAIN || errno == EWOULDBLOCK) errno = ETIMEDOUT;
                return -1;
            }
        }
        close(connection->fd);
        connection->fd = -1;
    }
    errno = ECONNREFUSED;
    return -1;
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
