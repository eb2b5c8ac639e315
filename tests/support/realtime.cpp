// Whether this process may ask the kernel for real-time scheduling.
#include "tests/support/realtime.h"

#include <sched.h>

namespace test_support {

bool realtime_allowed() {
    sched_param fifo{};
    fifo.sched_priority = 1;
    if (sched_setscheduler(0, SCHED_FIFO, &fifo) != 0) return false;
    sched_param normal{};
    sched_setscheduler(0, SCHED_OTHER, &normal);
    return true;
}

}  // namespace test_support
