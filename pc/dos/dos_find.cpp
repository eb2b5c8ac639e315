// Directory search. Each search lists its folder once, at findfirst, and keeps the result
// in a slot of its own that findnext walks; a search the caller abandons is recycled.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "pc/dos/dos.h"
#include "pc/dos/dos_internal.h"

namespace pc {

using namespace dos_detail;

namespace {

struct Found {
    std::string name;
    uint8_t attrib;
    long size;
};

struct Search {
    bool busy = false;
    int serial = 0;
    uint64_t last_use = 0;
    std::vector<Found> found;
    size_t next = 0;
};

constexpr int SLOTS = 16;

struct Searches {
    std::mutex mutex;
    Search slot[SLOTS];
    int serial = 0;
    uint64_t clock = 0;
};

Searches& searches() {
    static Searches s;
    return s;
}

// Normal files always; folders only when asked for, and dot-names (hidden on the host)
// only when hidden entries are asked for. Pipes, sockets and devices are never listed.
std::vector<Found> search_folder(const std::string& folder, bool root, const Pattern& pattern, int attrib) {
    std::vector<Found> found;
    const bool directories = attrib & FA_DIREC;
    if (directories && !root)
        for (const char* dot : {".", ".."})
            if (pattern.matches(dot)) found.push_back({dot, FA_DIREC, 0});

    for (const Name& n : folder_names(folder)) {
        if (n.dos.empty() || !pattern.matches(n.dos)) continue;
        const bool is_hidden = n.host[0] == '.';
        if (is_hidden && !(attrib & FA_HIDDEN)) continue;
        struct stat st;
        if (stat((folder + "/" + n.host).c_str(), &st) != 0) continue;
        uint8_t a = is_hidden ? FA_HIDDEN : 0;
        long size = 0;
        if (S_ISDIR(st.st_mode)) {
            if (!directories) continue;
            a |= FA_DIREC;
        } else if (S_ISREG(st.st_mode)) {
            a |= FA_ARCH;
            if (!(st.st_mode & S_IWUSR)) a |= FA_RDONLY;
            size = static_cast<long>(st.st_size);
        } else {
            continue;
        }
        found.push_back({n.dos, a, size});
    }
    return found;
}

void deliver(Search& s, ffblk* block) {
    const Found& f = s.found[s.next++];
    std::strncpy(block->ff_name, f.name.c_str(), sizeof block->ff_name - 1);
    block->ff_name[sizeof block->ff_name - 1] = '\0';
    block->ff_attrib = f.attrib;
    block->ff_fsize = f.size;
}

// handle_ carries the slot and a serial, so that a stale block cannot walk a search
// that has since been given to someone else.
Search* lookup(Searches& all, int handle) {
    if (handle < 0) return nullptr;
    Search& s = all.slot[handle % SLOTS];
    return s.busy && s.serial == handle / SLOTS ? &s : nullptr;
}

}  // namespace

int findfirst(const char* pattern, ffblk* block, int attrib) {
    std::string folder, names;
    bool root = false;
    std::vector<Found> found;
    if (search_place(pattern, folder, root, names)) found = search_folder(folder, root, Pattern(names), attrib);

    Searches& all = searches();
    std::lock_guard lock(all.mutex);
    // The block may come uninitialised, so its old handle_ is not trusted to end anything.
    block->handle_ = -1;
    if (found.empty()) return -1;

    int index = 0;
    for (int i = 0; i < SLOTS; ++i) {
        if (!all.slot[i].busy) {
            index = i;
            break;
        }
        if (all.slot[i].last_use < all.slot[index].last_use) index = i;
    }
    Search& s = all.slot[index];
    all.serial = (all.serial + 1) % (INT32_MAX / SLOTS);
    s = Search{true, all.serial, ++all.clock, std::move(found), 0};
    block->handle_ = all.serial * SLOTS + index;
    deliver(s, block);
    return 0;
}

int findnext(ffblk* block) {
    Searches& all = searches();
    std::lock_guard lock(all.mutex);
    Search* s = lookup(all, block->handle_);
    if (!s) return -1;
    if (s->next == s->found.size()) {
        s->busy = false;
        block->handle_ = -1;
        return -1;
    }
    s->last_use = ++all.clock;
    deliver(*s, block);
    return 0;
}

}  // namespace pc
