// The playback devices of the software PC: interval timer, interrupt controller, speaker,
// audio stream, MPU-401 and its MIDI sink. They start on first use, so start-up stays fast.
#pragma once
#include <cstdint>

namespace pc {

// First use of a port, a vector or the speaker starts the devices: ports attached, the
// BIOS timer handler in vector 8, playback_devices_shutdown registered with atexit.
void playback_devices_start();

// Stops the timer thread and all sound; closes the audio stream, faded out if it still
// sounds, and the MIDI sink (a WAV file gets its final length; logs are written line by
// line and stay open). Safe to call
// twice; the devices stay down. Call it without holding the machine lock.
void playback_devices_shutdown();

// Silences every output at once, from any context: the crash handler (SIGSEGV, SIGABRT)
// calls it before the signal is raised again, so a crash never leaves a tone hanging.
// Async-signal-tolerant: no locks, no allocation.
void sound_emergency_stop();

// Tests: the devices as at boot, read from the current settings (load_settings first):
// timer unprogrammed, vectors empty but 8 (the BIOS handler), counters 0, silent,
// MPU-401 present and well-behaved, logs and audio reopened on next use.
void playback_devices_reset();

// The system's own timer handler, in vector 8 at boot: counts the BIOS tick counter and
// acknowledges the interrupt controller.
void bios_timer_handler();
uint32_t bios_tick_count();

uint64_t pit_irq_count();   // timer interrupts delivered
uint32_t pit_divisor();     // current count of counter 0 (1..65536, or wider, see pit.h)
// In real time, while the timer runs at a program's own rate (not the standard 18.2 Hz):
// the host's steady clock in ns at the next tick; otherwise UINT64_MAX. A program waiting
// for input may be waiting for what its tick handler does; at the standard rate only the
// BIOS counts.
uint64_t pit_next_program_tick_ns();
uint64_t pic_eoi_count();   // end-of-interrupt commands written to port 20h

// Between the device files.
void vectors_reset();
void pit_reset();
void pit_stop_thread();
void pic_reset();
void speaker_reset();
void mpu401_reset();
void audio_shutdown();
void audio_reset();
void midi_shutdown();
void midi_reset();
void event_logs_close();

}  // namespace pc
