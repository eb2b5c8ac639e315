// The far heap. Blocks come from the host's allocator; the pool only keeps the count,
// charging every block a fixed overhead like the header a real heap keeps in front of it.
#include "pc/dos/heap.h"

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "pc/settings.h"

namespace pc {

namespace {

constexpr unsigned long BLOCK_OVERHEAD = 16;

struct Pool {
    std::mutex mutex;
    bool sized = false;
    unsigned long free_bytes = 0;
    std::unordered_map<void*, unsigned long> blocks;  // block -> bytes charged

    // The pool gets its size on first use, when the settings have been read.
    void size_on_first_use() {
        if (sized) return;
        sized = true;
        free_bytes = settings().heap;
    }

    void release_all() {
        for (auto& [block, charged] : blocks) std::free(block);
        blocks.clear();
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void* farmalloc(unsigned long bytes) {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    p.size_on_first_use();
    if (bytes == 0 || bytes > p.free_bytes || p.free_bytes - bytes < BLOCK_OVERHEAD) return nullptr;
    void* block = std::malloc(bytes);
    if (!block) return nullptr;
    p.blocks.emplace(block, bytes + BLOCK_OVERHEAD);
    p.free_bytes -= bytes + BLOCK_OVERHEAD;
    return block;
}

void farfree(void* block) {
    if (!block) return;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    const auto it = p.blocks.find(block);
    if (it == p.blocks.end()) return;  // not ours (or already freed): leave it alone
    p.free_bytes += it->second;
    p.blocks.erase(it);
    std::free(block);
}

unsigned long farcoreleft() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    p.size_on_first_use();
    return p.free_bytes;
}

void heap_reset(unsigned long bytes) {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    p.release_all();
    p.sized = true;
    p.free_bytes = bytes;
}

}  // namespace pc
