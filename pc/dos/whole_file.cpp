// The whole-file writer: gathered in memory, written to a temporary name, renamed.
#include "pc/dos/whole_file.h"

#include "pc/dos/dos_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr const char TEMP_PREFIX[] = ".~";

struct WriterState {
    std::string protected_path;             // protect_input
    std::set<std::string> swept;  // folders already cleared of old temporary files
    unsigned counter = 0;
    bool signal_set = false;
};
WriterState zustand;

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The pid inside a temporary name, 0 when the name is none of ours.
long temp_pid(const std::string& name) {
    if (name.rfind(TEMP_PREFIX, 0) != 0) return 0;
    const size_t ende = name.rfind('~');
    if (ende == std::string::npos || ende < 3) return 0;
    const size_t anfang = name.rfind('~', ende - 1);
    if (anfang == std::string::npos || anfang < 2 || anfang + 1 >= ende) return 0;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + anfang + 1, &rest, 10);
    if (rest != name.c_str() + ende || pid <= 0) return 0;
    for (size_t i = ende + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return 0;
    return ende + 1 < name.size() ? pid : 0;
}

// A run that was killed left its temporary files behind; those of a process that still
// runs may be in use and stay.
void sweep(const std::string& folder) {
    if (!zustand.swept.insert(folder).second) return;
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const long pid = temp_pid(e->d_name);
        if (pid == 0 || pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

bool write_all_bytes(int fd, const char* inhalt, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, inhalt, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        inhalt += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool same_file(const struct stat& a, const std::string& path) {
    struct stat b;
    return !path.empty() && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool ablegen(const std::string& target, const char* inhalt, size_t size) {
    if (!zustand.signal_set) {
        // Past a file-size limit write() then fails with EFBIG instead of the signal
        // ending the program with a cut file.
        std::signal(SIGXFSZ, SIG_IGN);
        zustand.signal_set = true;
    }
    bool gibt_es = false;
    struct stat alt;
    if (stat(target.c_str(), &alt) == 0) {
        if (!S_ISREG(alt.st_mode) || !(alt.st_mode & S_IWUSR) || same_file(alt, zustand.protected_path)) {
            errno = EACCES;
            return false;
        }
        gibt_es = true;
    }
    const std::string folder = folder_of(target);
    sweep(folder);
    const std::string basis = folder + "/" + TEMP_PREFIX + name_of(target) + "~" + std::to_string(getpid()) + "~";
    std::string temp;
    int fd = -1;
    for (int versuch = 0; versuch < 100 && fd < 0; ++versuch) {
        temp = basis + std::to_string(++zustand.counter);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool gut = write_all_bytes(fd, inhalt, size);
    if (gut && gibt_es) gut = fchmod(fd, alt.st_mode & 07777) == 0;
    if (close(fd) != 0) gut = false;
    if (gut && std::rename(temp.c_str(), target.c_str()) == 0) {
        dos_detail::folder_gained(folder, name_of(target));
        return true;
    }
    unlink(temp.c_str());
    return false;
}

}  // namespace

bool write_whole_file(const std::string& target, const std::function<bool(FILE*)>& writer) {
    // The bytes are gathered in memory first, so a writer that fails touches no file at all.
    char* inhalt = nullptr;
    size_t size = 0;
    FILE* puffer = open_memstream(&inhalt, &size);
    if (!puffer) return false;
    bool gut = writer(puffer) && !std::ferror(puffer);
    if (std::fclose(puffer) != 0) gut = false;
    if (gut) gut = ablegen(target, inhalt, size);
    std::free(inhalt);
    return gut;
}

void protect_input(const std::string& path) { zustand.protected_path = path; }

bool is_temporary(const std::string& name) { return temp_pid(name) != 0; }

}  // namespace pc
