// The notes a MIDI sink has started and not stopped yet, so that at its end it stops those
// and no others: a synthesizer other programs share keeps their notes. Free of locks, so a
// crash signal may end the notes while a tick is sending.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pc {

class SoundingNotes {
public:
    // Every whole message the sink sends, status byte first.
    void sent(const uint8_t* bytes, size_t length);

    // Calls `stop(channel, note)` once for each note still sounding; then none is.
    template <typename Stop>
    void end(Stop stop) {
        for (size_t i = 0; i < on_.size(); ++i)
            if (on_[i].exchange(false, std::memory_order_relaxed))
                stop(static_cast<int>(i / 128), static_cast<int>(i % 128));
    }

private:
    void clear_channel(int channel);
    std::array<std::atomic<bool>, 16 * 128> on_{};
};

}  // namespace pc
