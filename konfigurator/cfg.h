// QVL.CFG, the configuration file of the melody viewer.
#pragma once

// The save question; on "Ja" (or a box that cannot be opened) QVL.CFG is written whole,
// or a message says that it could not be.
void schreibecfg();
