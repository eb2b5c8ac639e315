// The tick lateness log: a single-producer ring filled by the timer thread and emptied
// into the file by a writer thread every 50 ms.
#include "pc/io/timing_log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pc/eventlog.h"
#include "pc/settings.h"

namespace pc {
namespace {

// `head` and `tail` count on without wrapping and are reduced only to pick a slot: entry 8195 goes
// to slot 3. Their difference is the number of entries waiting.
constexpr size_t RING = 8192;   // over a minute of ticks at the fastest tempo
constexpr auto WRITE_EVERY = std::chrono::milliseconds(50);

struct Entry {
    uint64_t at_ns, tick, late_ns;
};

struct TimingLog {
    Entry ring[RING];
    std::atomic<size_t> head{0};   // written by the timer thread
    std::atomic<size_t> tail{0};   // written by the writer
    // Raised by the timer thread, taken and set to zero by the writer.
    std::atomic<uint64_t> lost{0};
    std::atomic<bool> open{false};
    FILE* file = nullptr;          // the writer's, and close's once it has stopped
    bool failed = false;           // the writer's: a write failed, said once
    std::thread writer;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;         // under mutex
};
TimingLog timing;

// Called by the writer thread, and by timing_log_close after joining it, so `tail` and the file
// have one user at a time.
void write_pending() {
    size_t tail = timing.tail.load(std::memory_order_relaxed);
    // Pairs with the release store in timing_log_tick: entries below this `head` are completely
    // filled in.
    const size_t head = timing.head.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        const Entry& e = timing.ring[tail % RING];
        // Whole microseconds, the rest cut off, then printed as milliseconds: a late_ns of 12345
        // becomes 12 and reads "0.012".
        const uint64_t at_us = e.at_ns / 1000, late_us = e.late_ns / 1000;
        std::fprintf(timing.file, "%6" PRIu64 ".%03" PRIu64 " tick %" PRIu64 " late %" PRIu64 ".%03" PRIu64 "\n",
                     at_us / 1000, at_us % 1000, e.tick, late_us / 1000, late_us % 1000);
    }
    // Slots are handed back only after they are printed; storing `tail` earlier would let the
    // timer thread overwrite an entry still being read.
    timing.tail.store(tail, std::memory_order_release);
    if (const uint64_t lost = timing.lost.exchange(0))
        std::fprintf(timing.file, "%" PRIu64 " ticks not logged: the log fell behind\n", lost);
    if ((std::fflush(timing.file) != 0 || std::ferror(timing.file)) && !timing.failed) {
        timing.failed = true;
        log_failed("PC_TIMING", settings().timing.substr(4), "write", errno);
    }
}

void write_until_stopped() {
    std::unique_lock<std::mutex> hold(timing.mutex);
    while (!timing.stopping) {
        // The mutex is free during the wait but held while writing. timing_log_tick never takes
        // it, so a slow disk delays timing_log_close but not a tick.
        timing.wake.wait_for(hold, WRITE_EVERY, [] { return timing.stopping; });
        write_pending();
    }
}

}  // namespace

void timing_log_open() {
    if (timing.open) return;
    const std::string& value = settings().timing;
    if (value.rfind("log:", 0) != 0) return;
    timing.file = std::fopen(value.c_str() + 4, "w");
    if (!timing.file) {
        log_failed("PC_TIMING", value.substr(4), "create", errno);
        return;
    }
    timing.failed = false;
    timing.head = 0;
    timing.tail = 0;
    timing.stopping = false;
    // Set after the file and the indices are ready, because from here on ticks are accepted into
    // the ring.
    timing.open = true;
    timing.writer = std::thread(write_until_stopped);
}

void timing_log_tick(uint64_t at_ns, uint64_t tick, uint64_t late_ns) {
    if (!timing.open.load(std::memory_order_acquire)) return;
    const size_t head = timing.head.load(std::memory_order_relaxed);
    // With 8192 entries waiting the new tick is counted as lost instead of waiting for the writer.
    if (head - timing.tail.load(std::memory_order_acquire) >= RING) {
        timing.lost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    timing.ring[head % RING] = {at_ns, tick, late_ns};
    // The slot must be filled before this store, which makes it visible to the writer.
    timing.head.store(head + 1, std::memory_order_release);
}

void timing_log_close() {
    if (!timing.open) return;
    // Ticks are refused first, then the writer is stopped and joined. The last write_pending picks
    // up what its final round left, before the file is closed.
    timing.open = false;
    {
        std::lock_guard<std::mutex> hold(timing.mutex);
        timing.stopping = true;
    }
    timing.wake.notify_one();
    timing.writer.join();
    write_pending();
    std::fclose(timing.file);
    timing.file = nullptr;
}

}  // namespace pc
