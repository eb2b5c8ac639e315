// A mutex with priority inheritance (PTHREAD_PRIO_INHERIT), recursive if asked.
#include "pc/inheriting_mutex.h"

namespace pc {

InheritingMutex::InheritingMutex(bool recursive) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // The protocol and type are fixed when the mutex is initialised, so both go into the
    // attributes first.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (recursive) pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// No thread may still hold the mutex here.
InheritingMutex::~InheritingMutex() { pthread_mutex_destroy(&mutex_); }

void InheritingMutex::lock() { pthread_mutex_lock(&mutex_); }
void InheritingMutex::unlock() { pthread_mutex_unlock(&mutex_); }
// Never blocks; on a recursive mutex the holder succeeds again and owes one more unlock.
bool InheritingMutex::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

}  // namespace pc
