// Whether this process may ask the kernel for real-time scheduling.
#pragma once

namespace test_support {

// Tries SCHED_FIFO on the calling thread and gives it back at once.
bool realtime_allowed();

}  // namespace test_support
