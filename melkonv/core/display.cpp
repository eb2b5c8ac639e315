// The display hooks of the file writers, doing nothing until a program installs its own.
#include "melkonv/core/display.h"

namespace {
void kein_fortschritt(const char*) {}
void keine_meldung(int16_t, int16_t, const char*) {}
}  // namespace

void (*anzeige_fortschritt)(const char*) = kein_fortschritt;
void (*anzeige_meldung)(int16_t, int16_t, const char*) = keine_meldung;
