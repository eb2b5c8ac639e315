// Real-time scheduling for the thread that delivers the timer's ticks, so notes keep their
// time while every core of the machine is busy.
#pragma once

namespace pc {

enum class Scheduling { Normal, Raised, RealTime };

// The calling thread asks for SCHED_FIFO at a modest priority (10, or less when
// RLIMIT_RTPRIO allows less), from the kernel or else from a service of the program's
// driver table (RealtimeKit on the system bus). Where both refuse it lowers its nice value
// as far as RLIMIT_NICE allows (to -10 at most) and says once per process, in one line on
// standard error, that timing may suffer under load. Never asks the user for anything.
Scheduling realtime_enter();
// The calling thread's scheduling as before realtime_enter.
void realtime_leave();
// What the last realtime_enter of any thread got (the benchmark's report).
Scheduling realtime_granted();

}  // namespace pc
