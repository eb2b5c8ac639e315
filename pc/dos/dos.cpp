// DOS file services over the host's file system: drives, current directories, DOS paths
// and directory search.
#include "pc/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "pc/dos/dos_internal.h"

namespace pc {

using namespace dos_detail;

namespace {

constexpr int DRIVES = 4;  // A: and B: are empty floppy drives, C: the host root, D: home
constexpr int DRIVE_C = 2, DRIVE_D = 3;
constexpr size_t MAX_CURDIR = 64;

using Components = std::vector<std::string>;  // host names below a drive's root

struct Dos {
    std::mutex mutex;
    bool started = false;
    int drive = DRIVE_C;
    Components cwd[DRIVES];
    // The host could not name its current folder (removed): drive C: has no current
    // directory until one is chosen, so no relative name lands in another folder.
    bool cwd_lost = false;
};

Dos& dos() {
    static Dos d;
    return d;
}

bool can_enter(int drive) { return drive == DRIVE_C || drive == DRIVE_D; }

std::string drive_root(int drive) {
    if (drive == DRIVE_D) {
        const char* home = std::getenv("HOME");
        if (home && *home == '/') return home;
    }
    return "/";
}

std::string join(const std::string& root, const Components& parts) {
    std::string path = root;
    for (const std::string& p : parts) {
        if (path.back() != '/') path += '/';
        path += p;
    }
    return path;
}

Components split_host(const std::string& path) {
    Components parts;
    size_t i = 0;
    while (i < path.size()) {
        const size_t j = path.find('/', i);
        const size_t end = j == std::string::npos ? path.size() : j;
        if (end > i) parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

// The boot state: the host's working directory is the current one of drive C:.
void start(Dos& d) {
    if (d.started) return;
    d.started = true;
    d.drive = DRIVE_C;
    if (char* here = getcwd(nullptr, 0)) {
        d.cwd[DRIVE_C] = split_host(here);
        std::free(here);
        return;
    }
    d.cwd_lost = true;
    std::fprintf(stderr, "pc: the current folder cannot be named (%s): no file is read from it or written into it\n",
                 std::strerror(errno));
}

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct DosPath {
    int drive;
    Components parts;  // from the drive's root; the last ones may not exist
    bool exists;       // every part was found
};

// Resolves a DOS path against the current directories. Fails on a drive that cannot be
// entered and on ".." above a root; names that are not found are kept as typed.
std::optional<DosPath> resolve(Dos& d, const char* dos_path) {
    std::string_view path = dos_path ? dos_path : "";
    DosPath out{d.drive, {}, true};
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = path[0];
        const int drive = (letter | 0x20) - 'a';
        if (drive < 0 || drive >= 26) return std::nullopt;
        out.drive = drive;
        path.remove_prefix(2);
    }
    if (!can_enter(out.drive)) return std::nullopt;
    const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    if (!absolute && out.drive == DRIVE_C && d.cwd_lost) return std::nullopt;
    if (!absolute) out.parts = d.cwd[out.drive];
    const std::string root = drive_root(out.drive);

    size_t i = 0;
    while (i <= path.size()) {
        const size_t j = path.find_first_of("\\/", i);
        const size_t end = j == std::string_view::npos ? path.size() : j;
        const std::string part(path.substr(i, end - i));
        i = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (out.parts.empty()) return std::nullopt;
            out.parts.pop_back();
            continue;
        }
        std::optional<std::string> host;
        if (out.exists) host = find_entry(join(root, out.parts), part);
        out.exists = host.has_value();
        out.parts.push_back(host ? *host : utf8_from_cp437(part));
    }
    return out;
}

// The DOS form of a current directory: each level under its own short name.
std::string dos_directory(int drive, const Components& parts) {
    std::string out;
    Components above;
    for (const std::string& part : parts) {
        std::string name = part;
        for (const Name& n : folder_names(join(drive_root(drive), above)))
            if (n.host == part) {
                if (!n.dos.empty()) name = n.dos;
                break;
            }
        if (!out.empty()) out += '\\';
        out += name;
        above.push_back(part);
    }
    return out;
}

}  // namespace

namespace dos_detail {

bool search_place(const char* pattern, std::string& folder, bool& root, std::string& names) {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    const std::string text = pattern ? pattern : "";
    const size_t slash = text.find_last_of("\\/");
    size_t cut = slash == std::string::npos ? 0 : slash + 1;
    if (cut == 0 && text.size() >= 2 && text[1] == ':') cut = 2;
    names = text.substr(cut);
    const std::optional<DosPath> p = resolve(d, text.substr(0, cut).c_str());
    if (!p || !p->exists) return false;
    folder = join(drive_root(p->drive), p->parts);
    root = p->parts.empty();
    return is_directory(folder);
}

}  // namespace dos_detail

int getdisk() {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    return d.drive;
}

int setdisk(int drive) {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    if (drive == DRIVE_C && d.cwd_lost) {
        d.drive = drive;
    } else if (drive >= 0 && drive < DRIVES && can_enter(drive)) {
        // A directory removed behind our back leaves the drive at its root.
        if (chdir(join(drive_root(drive), d.cwd[drive]).c_str()) != 0) {
            d.cwd[drive].clear();
            if (chdir(drive_root(drive).c_str()) != 0) return DRIVES;
        }
        d.drive = drive;
    }
    return DRIVES;
}

int getcurdir(int drive, char* dir) {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    const int index = drive == 0 ? d.drive : drive - 1;
    dir[0] = '\0';
    if (index < 0 || index >= DRIVES || !can_enter(index) || (index == DRIVE_C && d.cwd_lost)) return -1;
    const std::string text = dos_directory(index, d.cwd[index]);
    // Deeper than DOS allows: the first 64 characters, and the caller hears of it.
    const size_t n = std::min(text.size(), MAX_CURDIR);
    std::memcpy(dir, text.data(), n);
    dir[n] = '\0';
    return text.size() > MAX_CURDIR ? -1 : 0;
}

int dos_chdir(const char* path) {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    if (!path || !*path) return -1;
    const std::optional<DosPath> p = resolve(d, path);
    if (!p || !p->exists) return -1;
    const std::string host = join(drive_root(p->drive), p->parts);
    if (!is_directory(host)) return -1;
    if (p->drive == d.drive && chdir(host.c_str()) != 0) return -1;
    d.cwd[p->drive] = p->parts;
    if (p->drive == DRIVE_C) d.cwd_lost = false;
    return 0;
}

std::string dos_cwd() {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    return std::string(1, static_cast<char>('A' + d.drive)) + ":\\" + dos_directory(d.drive, d.cwd[d.drive]);
}

std::string host_path(const char* dos_path) {
    Dos& d = dos();
    std::lock_guard lock(d.mutex);
    start(d);
    const std::optional<DosPath> p = resolve(d, dos_path);
    if (!p) return {};
    return join(drive_root(p->drive), p->parts);
}

FILE* dos_fopen(const char* dos_path, const char* mode) { return host_fopen(host_path(dos_path), mode); }

// Only plain files open: a folder or a device (a pipe would block) is no DOS file.
FILE* host_fopen(const std::string& host, const char* mode) {
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return nullptr;
    }
    return std::fopen(host.c_str(), mode);
}

}  // namespace pc
