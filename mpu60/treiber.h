// The INT 60h handler of the service: the resident code's steps on the service's own
// MPU-401, with every wait for the interface bounded.
#pragma once
#include "int60/int60.h"

namespace mpu60 {

// `regs` in as the caller gives them, out as the handler leaves them (AX and DX changed).
// INT60_DONE, or INT60_UNANSWERED when a wait ran out and the rest of the bytes were dropped.
int behandle(int60_regs& regs);

}  // namespace mpu60
