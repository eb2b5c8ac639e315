// A mutex with priority inheritance: while a real-time thread (the timer's) waits for it,
// its holder runs at that thread's priority, so the tick never waits behind an ordinary
// thread that the kernel has put aside for a busy machine's other work.
#pragma once
#include <pthread.h>

namespace pc {

class InheritingMutex {
public:
    explicit InheritingMutex(bool recursive = false);
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;
    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mutex_;
};

}  // namespace pc
