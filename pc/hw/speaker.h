// The PC speaker and the MIDI side of the software PC.
//
// sound/nosound drive a square-wave voice in the host's audio stream (PC_SOUND). The
// MPU-401 at ports 330h/331h turns the bytes written to it into MIDI messages for the
// sink chosen by PC_MIDI (embedded synthesizer, ALSA sequencer port, log, nothing).
#pragma once
#include <cstdint>

namespace pc {

void sound(unsigned hz);   // 18 Hz and below: silence
void nosound();

}  // namespace pc
