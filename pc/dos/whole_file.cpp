// The whole-file writer: written to a locked temporary name in the target's folder, renamed.
#include "pc/dos/whole_file.h"

#include "pc/dos/dos_internal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <new>
#include <set>
#include <unordered_set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr const char TEMP_PREFIX[] = ".~";
// A temporary file younger than this may be one a writer has just made and not yet
// locked; older and unlocked, nobody writes it any more.
constexpr time_t STALE_SECONDS = 10 * 60;
// Bytes kept in memory before the temporary file is made: a small file costs one write,
// a large one never has to fit in memory.
constexpr size_t HELD_BYTES = 1 << 20;
constexpr size_t MAX_FOLDERS = 16;

// A folder the writer has opened: swept once, whether its file system makes unnamed
// files, and the names it held when it was swept with those written since.
struct Folder {
    int fd = -1;
    bool unnamed = true;
    bool listed = false;  // names holds the folder's names as swept, and those written since
    std::unordered_set<std::string> names;

    // Whether a file of that name may be there. One that is not in the list is new unless
    // someone else made it since: then linking the new file to the name fails, and tells.
    bool may_hold(const std::string& name) const { return !listed || names.count(name) != 0; }
};

struct WriterState {
    std::string protected_path;            // protect_input: the file no output may replace
    std::map<std::string, Folder> folders;        // opened and swept once a run
    std::set<std::string> relative_swept;  // relative folders, swept once
    std::string spare;                     // the bytes' buffer, kept for the next file
    unsigned counter = 0;
    long pid = 0;                          // in the temporary names; taken once
    bool started = false;
    bool proc = false;                     // /proc is there to name unnamed files
    bool empty_path_links = true;          // the kernel lets an unnamed file be named by itself
};
WriterState state;

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a temporary name tells: ".~NAME~PID~N" for a file made under that name and locked
// just after, ".~NAME~PID~LN" for one locked before it had a name.
struct TempName {
    long pid = 0;  // 0: the name is none of ours
    bool locked_from_birth = false;
};

TempName temp_name(const std::string& name) {
    TempName t;
    if (name.rfind(TEMP_PREFIX, 0) != 0) return t;
    const size_t ende = name.rfind('~');
    if (ende == std::string::npos || ende < 3) return t;
    const size_t anfang = name.rfind('~', ende - 1);
    if (anfang == std::string::npos || anfang < 2 || anfang + 1 >= ende) return t;
    char* rest = nullptr;
    const long pid = std::strtol(name.c_str() + anfang + 1, &rest, 10);
    if (rest != name.c_str() + ende || pid <= 0) return t;
    size_t i = ende + 1;
    t.locked_from_birth = i < name.size() && name[i] == 'L';
    if (t.locked_from_birth) ++i;
    if (i == name.size()) return TempName{};
    for (; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return TempName{};
    t.pid = pid;
    return t;
}

// A killed run leaves its temporary files behind. A writer holds its temporary file
// under a lock while it lives, so a file whose lock can be taken is dead if it was locked
// before it had a name; one made under its name and locked just after must also be older
// than a writer needs from making it to locking it. Pids say nothing here: a writer of
// another pid namespace (another machine on a network folder, a container) may carry any.
// The names of the folder go into `names` (when given) on the way.
void sweep(int folder, Folder* names) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* d = fdopendir(listing);
    if (!d) {
        close(listing);
        return;
    }
    const time_t now = std::time(nullptr);
    while (dirent* e = readdir(d)) {
        const TempName t = temp_name(e->d_name);
        if (t.pid == 0) {
            if (names) names->names.emplace(e->d_name);
            continue;
        }
        const int fd = openat(folder, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (t.locked_from_birth || now - st.st_mtime > STALE_SECONDS) &&
            flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the same file under that name: the lock is on what is removed.
            struct stat named;
            if (fstatat(folder, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == st.st_ino &&
                named.st_dev == st.st_dev)
                unlinkat(folder, e->d_name, 0);
        }
        close(fd);
    }
    closedir(d);
    if (names) names->listed = true;
}

// A folder whose path the host cannot take whole (longer than PATH_MAX) is entered a
// part at a time.
int open_folder(const std::string& path) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = open(path.c_str(), flags);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
    fd = open(path[0] == '/' ? "/" : ".", flags);
    size_t i = 0;
    while (fd >= 0 && i < path.size()) {
        const size_t j = path.find('/', i);
        const size_t end = j == std::string::npos ? path.size() : j;
        if (end > i) {
            const int next = openat(fd, path.substr(i, end - i).c_str(), flags);
            const int saved = errno;
            close(fd);
            errno = saved;
            fd = next;
        }
        i = end + 1;
    }
    return fd;
}

// The folder; the first write into a folder sweeps it. fd -1 with errno. A relative
// folder is kept open only for one write: the current folder may change.
Folder* open_cached(const std::string& folder, bool fresh, Folder& single) {
    if (folder[0] != '/') {
        single.fd = open_folder(folder);
        if (single.fd >= 0 && state.relative_swept.insert(folder).second) sweep(single.fd, nullptr);
        return &single;
    }
    auto it = state.folders.find(folder);
    if (it != state.folders.end()) {
        if (!fresh) return &it->second;
        close(it->second.fd);
        state.folders.erase(it);
    }
    single.fd = open_folder(folder);
    if (single.fd < 0) return &single;
    if (state.folders.size() >= MAX_FOLDERS) {
        for (auto& [name, open] : state.folders) close(open.fd);
        state.folders.clear();
    }
    Folder& opened = state.folders[folder];
    opened.fd = single.fd;
    if (!fresh) sweep(opened.fd, &opened);
    return &opened;
}

void start() {
    if (state.started) return;
    state.started = true;
    // Past a file-size limit write() then fails with EFBIG instead of the signal ending
    // the program with a cut file.
    std::signal(SIGXFSZ, SIG_IGN);
    state.pid = getpid();
    // An unnamed file gets its name through its /proc link.
    state.proc = access("/proc/self/fd", X_OK) == 0;
}

bool write_all_bytes(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Names the unnamed file `fd` in the folder: by the file itself where the kernel lets its
// opener do so, else through its /proc link.
bool link_unnamed(int fd, int folder, const char* name) {
    if (state.empty_path_links) {
        if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM) return false;
    }
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, link, folder, name, AT_SYMLINK_FOLLOW) != 0) return false;
    // Older kernels grant the first way only to privileged callers. (A folder removed
    // meanwhile fails both ways.)
    state.empty_path_links = false;
    return true;
}

// Looked at when a file would be replaced, so that it is the file of that name now.
bool is_protected(const struct stat& file) {
    struct stat st;
    return !state.protected_path.empty() && stat(state.protected_path.c_str(), &st) == 0 &&
           st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// Where the bytes go: a file of the folder, made when the bytes outgrow memory or at the
// end. Where the file system allows, it has no name until it is whole, so a killed run
// leaves nothing behind; else it has a temporary name, under a lock while it is written.
struct Temporary {
    Folder single;            // a folder that is not kept open
    Folder* folder = nullptr;
    std::string path;         // the target, after any symbolic link
    std::string folder_path;
    std::string name;   // the target's name in the folder
    std::string temp;   // the temporary name, once it has one
    int fd = -1;
    std::string held;
    bool checked = false;  // what the name stands for is known: old, exists
    bool exists = false;
    struct stat old{};
    bool failed = false;
    int error = 0;

    Temporary() = default;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { close_single(); }

    void close_single() {
        if (single.fd >= 0 && folder == &single) close(single.fd);
        single.fd = -1;
    }
    bool open(const std::string& target) {
        close_single();
        path = target;
        name = name_of(target);
        folder_path = folder_of(target);
        folder = open_cached(folder_path, false, single);
        return folder->fd >= 0;
    }
    // The file the name stands for: a symbolic link is followed to the file it points to,
    // which is replaced in its own folder. false (errno set) when it cannot be replaced.
    bool check() {
        checked = true;
        for (int hops = 0;; ++hops) {
            if (fstatat(folder->fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) return false;
                exists = false;
                return true;
            }
            if (!S_ISLNK(old.st_mode)) break;
            // A link that points nowhere would make a file in a place nobody looks for it.
            char* real = realpath(path.c_str(), nullptr);
            if (!real || hops > 0) {
                if (real) std::free(real);
                return false;
            }
            const std::string followed = real;
            std::free(real);
            if (!open(followed)) return false;
        }
        exists = true;
        if (S_ISDIR(old.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR) || is_protected(old)) {
            errno = EACCES;
            return false;
        }
        return true;
    }
    // false with the folder marked when its file system makes no unnamed files.
    bool create_unnamed() {
        if (!state.proc || !folder->unnamed) return false;
        fd = openat(folder->fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) return true;
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) folder->unnamed = false;
        return false;
    }
    bool create() {
        if (create_unnamed()) return true;
        if (state.proc && folder->unnamed && errno != ENOENT) return false;
        return name_it(-1);
    }
    // Gives the file a temporary name: a new one (fd -1), or the unnamed file's.
    bool name_it(int unnamed) {
        const std::string base = TEMP_PREFIX + name + "~" + std::to_string(state.pid) + (unnamed >= 0 ? "~L" : "~");
        if (unnamed >= 0) flock(unnamed, LOCK_EX);  // locked before the name appears
        for (int attempt = 0; attempt < 100; ++attempt) {
            temp = base + std::to_string(++state.counter);
            const auto make = [&] {
                if (unnamed >= 0) return link_unnamed(unnamed, folder->fd, temp.c_str());
                fd = openat(folder->fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                return fd >= 0;
            };
            bool made = make();
            if (!made && errno == ENOENT && attempt == 0 && folder_path[0] == '/') {
                // The folder was removed and made again since it was opened.
                folder = open_cached(folder_path, true, single);
                if (folder->fd < 0) break;
                made = make();
            }
            if (made) {
                if (unnamed < 0) flock(fd, LOCK_EX);
                return true;
            }
            if (errno != EEXIST) break;
        }
        temp.clear();
        return false;
    }
    bool spill() {
        if (!checked && !check()) return false;
        if (fd < 0 && !create()) return false;
        const bool good = write_all_bytes(fd, held.data(), held.size());
        held.clear();
        return good;
    }
    // A name not known to be taken: the file is made unnamed and linked to it, the link
    // refused when the name is there after all, which is then checked as any other. All
    // the bytes are still held: a file that outgrew memory was checked before its first
    // bytes went out.
    bool new_name() {
        if (create_unnamed()) {
            if (!write_all_bytes(fd, held.data(), held.size())) return false;
            if (link_unnamed(fd, folder->fd, name.c_str())) {
                held.clear();
                return close_fd();
            }
            if (errno != EEXIST) return false;
            close_fd();
        } else if (state.proc && folder->unnamed && errno != ENOENT) {
            return false;
        }
        return check() && put_in_place();
    }
    // The whole file takes the target's name.
    bool put_in_place() {
        if (!spill()) return false;
        if (exists && fchmod(fd, old.st_mode & 07777) != 0) return false;
        if (temp.empty()) {
            // An unnamed file: a new name is its first link; an existing one is replaced
            // through a temporary name, as rename() replaces a name in one step.
            if (!exists) {
                if (link_unnamed(fd, folder->fd, name.c_str())) return close_fd();
                if (errno != EEXIST) return false;
            }
            if (!name_it(fd)) return false;
            // Under the lock to the end: a sweep can tell this name is alive.
            const bool renamed = renameat(folder->fd, temp.c_str(), folder->fd, name.c_str()) == 0;
            return close_fd() && renamed;
        }
        // Closed first, so that what close reports (a network folder's write) fails the file.
        return close_fd() && renameat(folder->fd, temp.c_str(), folder->fd, name.c_str()) == 0;
    }
    bool finish() { return checked ? put_in_place() : new_name(); }
    bool close_fd() {
        const int f = fd;
        fd = -1;
        return close(f) == 0;
    }
    void fail() {
        if (!failed) error = errno;
        failed = true;
    }
    void discard() {
        if (fd >= 0) close(fd);
        if (!temp.empty()) unlinkat(folder->fd, temp.c_str(), 0);
        fd = -1;
        temp.clear();
    }
};

ssize_t temporary_write(void* cookie, const char* bytes, size_t size) {
    auto& t = *static_cast<Temporary*>(cookie);
    if (t.failed) return -1;
    try {
        t.held.append(bytes, size);
    } catch (const std::bad_alloc&) {
        // Called from inside stdio: the failure goes back as a failed write.
        errno = ENOMEM;
        t.fail();
        return -1;
    }
    if (t.held.size() >= HELD_BYTES && !t.spill()) {
        t.fail();
        return -1;
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

bool write_whole_file(const std::string& target, const std::function<bool(FILE*)>& writer) {
    start();
    if (target.empty()) {
        errno = ENOENT;
        return false;
    }
    Temporary t;
    if (!t.open(target)) return false;
    // A name the folder may hold is looked at before anything is written, so that a file
    // that cannot be replaced costs nothing. A new name is looked at by making it.
    if (t.folder->may_hold(t.name) || !state.proc || !t.folder->unnamed) {
        if (!t.check()) return false;
    }
    t.held.swap(state.spare);
    t.held.clear();
    if (t.held.capacity() == 0) t.held.reserve(4096);
    FILE* stream = fopencookie(&t, "w", {nullptr, temporary_write, nullptr, nullptr});
    if (!stream) return false;
    bool good;
    try {
        good = writer(stream) && !std::ferror(stream);
    } catch (...) {
        // A writer that runs out of memory leaves nothing behind either.
        std::fclose(stream);
        t.discard();
        throw;
    }
    if (std::fclose(stream) != 0 || t.failed) good = false;
    if (good) good = t.finish();
    const int error = t.failed ? t.error : errno;
    if (t.held.capacity() <= 2 * HELD_BYTES) state.spare.swap(t.held);
    if (good) {
        if (t.folder->listed) t.folder->names.insert(t.name);
        dos_detail::folder_gained(t.folder_path, t.name);
        return true;
    }
    t.discard();
    errno = error;
    return false;
}

void protect_input(const std::string& path) { state.protected_path = path; }

bool is_temporary(const std::string& name) { return temp_name(name).pid != 0; }

}  // namespace pc
