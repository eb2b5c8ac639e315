// GRA: the graphics and user-interface library of the suite (16 colours, 640 x 480).
// The one public header of the library.
#pragma once
#include <cstdint>

// ---- core: set-up, palette, primitives, images, fonts and text, mouse and keyboard, clock ----

// ---- widgets and dialogs: frames, buttons, sliders, windows, input, colours, files, help ----

// ---- screen saver ----
