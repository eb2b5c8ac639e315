// Direct access to the DAC registers (6-bit intensities).
#include "gra/gra.h"
#include "pc/hw/vga.h"

void GrPalette(int r, int g, int b, int n) { pc::dac_set(n & 63, r & 63, g & 63, b & 63); }

void GrSetPalette(int r, int g, int b, int n) { GrPalette(r, g, b, n); }

void GrGetPalette(int n, uint8_t out[3]) { pc::dac_get(n & 63, out); }
