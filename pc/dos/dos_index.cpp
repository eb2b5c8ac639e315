// The index of each host folder's DOS names, so that looking a name up costs the same in a
// folder of 10 or 10,000 names. An index is read again when the folder has changed (its
// modification time, device or inode differ); the files this program writes itself are
// entered as they are made, and within a tick of the program's own last entry the folder
// is not looked at, so writing one file after another looks at the folder once, not for
// each; once the folder has been quiet for a tick it is read again, for what others did
// meanwhile.
#include <sys/stat.h>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "pc/dos/dos_internal.h"

namespace pc::dos_detail {

namespace {

// Folder times come from a coarse clock: a change within the same tick as the listing may
// leave the time as it was. A listing taken that close to the folder's time is read again
// once the tick is surely over.
constexpr long SETTLE_NS = 20'000'000;
constexpr size_t MAX_FOLDERS = 64;

struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

struct Index {
    Stamp stamp;
    timespec built{};
    timespec own_change{};  // when the program itself last made an entry, already entered
    std::map<std::string, Name> names;                     // by host name, sorted
    std::unordered_map<std::string, std::string> by_cp437;  // upper code page 437 form -> first host name
    std::unordered_map<std::string, std::string> by_dos;    // upper DOS name -> host name
};

struct Indexes {
    std::mutex mutex;
    std::map<std::string, Index> folders;
};

Indexes& indexes() {
    static Indexes all;
    return all;
}

bool stamp_of(const std::string& folder, Stamp& s) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    s = {st.st_dev, st.st_ino, st.st_mtim};
    return true;
}

timespec now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

long long ns(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::vector<std::string> sorted_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void enter(Index& index, Name n) {
    const std::string host = n.host;
    const auto [first, fresh] = index.by_cp437.emplace(upper_string(n.cp437), host);
    if (!fresh && host < first->second) first->second = host;
    if (!n.dos.empty()) index.by_dos.emplace(upper_string(n.dos), host);
    index.names.emplace(host, std::move(n));
}

void build(Index& index, const std::string& folder, const Stamp& stamp) {
    index.stamp = stamp;
    index.built = now();
    index.names.clear();
    index.by_cp437.clear();
    index.by_dos.clear();
    for (Name& n : dos_names(sorted_entries(folder))) enter(index, std::move(n));
}

// The folder changed within a tick of the program's own new entry: taken as that entry,
// which is already in the index. A change by someone else in that tick is read once the
// tick is over, as for any listing taken that close to the folder's time.
bool ours(Index& index, const Stamp& stamp) {
    const bool close = index.own_change.tv_sec != 0 && ns(stamp.mtime) - ns(index.own_change) < SETTLE_NS &&
                       ns(index.own_change) - ns(stamp.mtime) < SETTLE_NS;
    index.own_change = {};
    return close && stamp.dev == index.stamp.dev && stamp.ino == index.stamp.ino;
}

bool settled(const Index& index) { return ns(index.built) - ns(index.stamp.mtime) >= SETTLE_NS; }

// The index of the folder as it is now; null when it is no folder. Called with the lock held.
Index* current(Indexes& all, const std::string& folder) {
    auto known = all.folders.find(folder);
    // Within a tick of the program's own last entry the folder is not looked at again: a
    // change by someone else in that tick would be taken as the program's own (ours). So a
    // run that writes file after file looks at its folder once.
    if (known != all.folders.end() && known->second.own_change.tv_sec != 0 &&
        ns(now()) - ns(known->second.own_change) < SETTLE_NS)
        return &known->second;
    Stamp stamp;
    if (!stamp_of(folder, stamp)) {
        all.folders.erase(folder);
        return nullptr;
    }
    auto it = known;
    if (it == all.folders.end()) {
        if (all.folders.size() >= MAX_FOLDERS) all.folders.clear();
        it = all.folders.emplace(folder, Index{}).first;
        build(it->second, folder, stamp);
        return &it->second;
    }
    Index& index = it->second;
    if (!(index.stamp == stamp)) {
        if (!ours(index, stamp)) {
            build(index, folder, stamp);
            return &index;
        }
        // The index has the program's own entries but may lack a change by someone else
        // in the same tick: it is as sure as a listing taken at the folder's time.
        index.stamp = stamp;
        index.built = stamp.mtime;
    }
    if (!settled(index) && ns(now()) - ns(stamp.mtime) >= SETTLE_NS) build(index, folder, stamp);
    return &index;
}

}  // namespace

std::vector<Name> folder_names(const std::string& folder) {
    Indexes& all = indexes();
    std::lock_guard lock(all.mutex);
    std::vector<Name> names;
    if (const Index* index = current(all, folder)) {
        names.reserve(index->names.size());
        for (const auto& [host, n] : index->names) names.push_back(n);
    }
    return names;
}

std::optional<std::string> find_entry(const std::string& folder, const std::string& typed) {
    Indexes& all = indexes();
    std::lock_guard lock(all.mutex);
    const Index* index = current(all, folder);
    if (!index) return std::nullopt;
    if (index->names.count(typed)) return typed;
    const std::string key = upper_string(typed);
    if (const auto it = index->by_cp437.find(key); it != index->by_cp437.end()) return it->second;
    if (const auto it = index->by_dos.find(key); it != index->by_dos.end()) return it->second;
    return std::nullopt;
}

void folder_gained(const std::string& folder, const std::string& host_name) {
    Indexes& all = indexes();
    std::lock_guard lock(all.mutex);
    const auto it = all.folders.find(folder);
    if (it == all.folders.end()) return;
    Index& index = it->second;
    if (!index.names.count(host_name)) {
        // A name that stands as it is and takes no other entry's DOS name goes in by
        // itself; any other may change the aliases of the folder, which is then read again.
        Name n{host_name, cp437_from_host(host_name), {}};
        const bool stands = is_short_name(n.cp437) && utf8_from_cp437(n.cp437) == host_name;
        if (!stands || index.by_dos.count(upper_string(n.cp437))) {
            all.folders.erase(it);
            return;
        }
        n.dos = n.cp437;
        enter(index, std::move(n));
    }
    index.own_change = now();
}

}  // namespace pc::dos_detail
