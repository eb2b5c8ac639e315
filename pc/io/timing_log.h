// PC_TIMING=log:FILE: how late each tick of the timer reached its handler in real time,
// one line a tick ("   125.012 tick 5 late 0.012", the time in milliseconds since start,
// then the tick's number since the timer was last loaded, then its lateness in
// milliseconds), so a user who hears a late note can show what happened.
//
// The timer thread only puts numbers into a fixed ring; a thread of the log's own writes
// them out, so the tick never waits on the file.
#pragma once
#include <cstdint>

namespace pc {

// Opens the log and starts its writer when PC_TIMING asks for one; else nothing. Called
// before the timer thread starts.
void timing_log_open();
// From the timer thread: no lock, no allocation. A tick that finds the ring full is
// counted and said in the next line written.
void timing_log_tick(uint64_t at_ns, uint64_t tick, uint64_t late_ns);
// Writes what is left and closes the log.
void timing_log_close();

}  // namespace pc
