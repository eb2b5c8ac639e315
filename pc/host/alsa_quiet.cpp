// Keeps the ALSA library's error messages off standard error while a device is looked for.
#include "pc/host/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace pc {
namespace {
void quiet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

AlsaQuiet::AlsaQuiet() { snd_lib_error_set_handler(quiet); }
AlsaQuiet::~AlsaQuiet() { snd_lib_error_set_handler(nullptr); }

}  // namespace pc
