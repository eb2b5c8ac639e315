// The service's socket: taken over atomically from an older copy, served one call at a
// time, left when a newer copy takes it over in turn.
#pragma once
#include <string>
#include <sys/types.h>

namespace mpu60 {

struct Steckdose {
    int fd = -1;          // listening
    std::string path;
    dev_t dev = 0;        // the socket file this copy bound, to notice when it is replaced
    ino_t ino = 0;
};

// Binds a socket under a temporary name beside `path`, only the user's (0600), listening,
// then renames it over `path`: a caller finds the older copy or this one, never nothing.
// False with errno set when that cannot be done.
bool uebernimm(const std::string& path, Steckdose& steckdose);

// Serves until the socket at the path is no longer this copy's, or `signal_fd` (a
// signalfd) becomes readable. Removes nothing: the path belongs to the newest copy.
void diene(const Steckdose& steckdose, int signal_fd);

}  // namespace mpu60
