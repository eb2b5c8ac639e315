// Keeps the ALSA library from printing its own complaints while a device or sequencer is
// looked for: the software PC says in one line of its own what is missing.
#pragma once

namespace pc {

// For its lifetime, ALSA's error messages go nowhere.
class AlsaQuiet {
public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;
};

}  // namespace pc
