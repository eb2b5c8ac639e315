// The converter's display hooks drawn with GRA, and DOS names for its files.
#pragma once

// Installs the GRA progress box and message windows, and the software PC's DOS name
// lookup for collection and output files. Call after GrInit.
void anzeige_gra_einrichten();
