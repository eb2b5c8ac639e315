// pfeilwerk --help: the program takes no arguments; this says how to start and drive it.
#pragma once

// The text is UTF-8, so its ö is the two bytes C3 B6, while the button labels in pfeilwerk.h hold
// it as the single byte 94. The literal is split after \xBC because a hex escape takes in the hex
// digits that follow, and the c of "Zurück" is one.
inline constexpr char PFEILWERK_USAGE[] =
    "usage: pfeilwerk\n"
    "       pfeilwerk --help | --version\n"
    "\n"
    "Edits the 16 x 16 mouse pointers that GRA programs load from *.CUR files. A click\n"
    "toggles a cell of the grid; the switch chooses the mask being edited (Hintgrd: the\n"
    "shape, Vdrgd: the pointer mask). Buttons, or their capital letter as a key: hotspX,\n"
    "hotspY, l\xC3\xB6sChe, MaleNeu, Speicher (asks for a name in front of .CUR), Lade, InitCur\n"
    "(the pointer becomes the live one), Reset, Zur\xC3\xBC" "ck (ends the program). The framed pad\n"
    "draws while the left button is held.\n"
    "\n"
    "Pointer files are read from and written into the current folder. The fonts are looked\n"
    "for there, then beside the program, then in ../share/melodiar beside it. The settings\n"
    "of the software PC (PC_SCALE, PC_SCRIPT, ...) are those of melkonv(1).\n"
    "\n"
    "Exit status: 0 after Zur\xC3\xBC" "ck; 1 no display; 250 a font file is missing.\n";
