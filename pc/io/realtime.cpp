// Real-time scheduling of one thread: SCHED_FIFO where RLIMIT_RTPRIO (or the privilege to
// go past it) allows, else from a service that grants it (RealtimeKit), else a lower nice
// value.
#include "pc/io/realtime.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "pc/io/drivers.h"

namespace pc {
namespace {

constexpr int FIFO_PRIORITY = 10;   // above ordinary threads, below the kernel's and audio servers'
constexpr int LOWEST_NICE = -10;

std::atomic<Scheduling> granted{Scheduling::Normal};
std::atomic<bool> said{false};
thread_local int nice_before = 0;
thread_local bool raised = false;

pid_t thread_id() { return static_cast<pid_t>(syscall(SYS_gettid)); }

int fifo_priority() {
    rlimit limit{};
    getrlimit(RLIMIT_RTPRIO, &limit);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur == 0) return FIFO_PRIORITY;  // 0: privilege may still allow it
    return std::min(FIFO_PRIORITY, static_cast<int>(limit.rlim_cur));
}

// The lowest nice value RLIMIT_NICE lets this thread take, no lower than LOWEST_NICE.
int lowest_nice() {
    rlimit limit{};
    getrlimit(RLIMIT_NICE, &limit);
    if (limit.rlim_cur == RLIM_INFINITY) return LOWEST_NICE;
    return std::max(LOWEST_NICE, 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40)));
}

}  // namespace

Scheduling realtime_enter() {
    const pid_t tid = thread_id();
    errno = 0;
    nice_before = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno) nice_before = 0;
    raised = true;
    sched_param param{};
    param.sched_priority = fifo_priority();
    // A child the program starts does not inherit the priority.
    if (sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) {
        granted = Scheduling::RealTime;
        return Scheduling::RealTime;
    }
    for (const RealtimeDriver& service : realtime_drivers())
        if (service.make_realtime(tid, param.sched_priority)) {
            granted = Scheduling::RealTime;
            return Scheduling::RealTime;
        }
    const int nice = lowest_nice();
    Scheduling got = Scheduling::Normal;
    if (nice < nice_before && setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0) got = Scheduling::Raised;
    granted = got;
    if (!said.exchange(true)) {
        const int now = got == Scheduling::Raised ? nice : nice_before;
        std::fprintf(stderr, "pc: real-time scheduling refused, the timer runs at nice %d: timing may suffer under load\n", now);
    }
    return got;
}

void realtime_leave() {
    if (!raised) return;
    raised = false;
    const pid_t tid = thread_id();
    sched_param param{};
    sched_setscheduler(tid, SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_before);
}

Scheduling realtime_granted() { return granted; }

}  // namespace pc
