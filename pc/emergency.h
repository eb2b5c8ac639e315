// Called from the crash handler (SIGSEGV, SIGABRT) before the signal is raised again:
// silences every sound output at once so a crash never leaves a tone hanging.
// Must be async-signal-tolerant: no locks, no allocation.
#pragma once

namespace pc {

void sound_emergency_stop();

}  // namespace pc
