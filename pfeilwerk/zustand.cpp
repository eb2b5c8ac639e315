// The state of the editor: the pointer being edited and the key register GRA writes.
#include "pfeilwerk/pfeilwerk.h"

int TastaturZeichen = -1;

uint16_t cursor[32];
int hsx = 0, hsy = 0;
int farbe = 2;

bool bit(int wort, int c) { return (cursor[wort] >> (15 - c)) & 1; }
