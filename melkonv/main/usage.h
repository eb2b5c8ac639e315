// melkonv --help: the program takes no arguments; this says how to start and drive it.
#pragma once

// The help text of melkonv as one string, which main passes to pc::take_no_arguments before the
// machine is booted. It is encoded in UTF-8, while the button labels on the screen are code page
// 437, so the same letter has other bytes there. The literal is split after \xA4 because the c
// that follows is a hexadecimal digit and would be read into the escape. Button names repeat the
// labels main draws and must change with them.
inline constexpr char MELKONV_USAGE[] =
    "usage: melkonv\n"
    "       melkonv --help | --version\n"
    "\n"
    "Opens EsAC song collections (*.QVL), lists their songs, plays one in real time on\n"
    "the PC speaker or a MIDI synthesizer while a piano keyboard on the screen marks the\n"
    "sounding key, and writes Standard MIDI Files of one song or of all of them.\n"
    "It starts with its demonstration melody and an empty collection; \"Laden\" opens a\n"
    "collection of the current folder.\n"
    "\n"
    "Buttons, or their capital letter as a key: Ende, Color, plaY, stOp, Refresh, Laden,\n"
    "N\xC3\xA4" "chste, Pieps, Synthi, smF, Alle, aDdress; the Tempo slider. F1 shows the help\n"
    "(MELKONV.HLP), F9 a clock. Closing the window ends it as \"Ende\" does.\n"
    "\n"
    "Files are read from and written into the current folder. The fonts and the help file\n"
    "are looked for there, then beside the program, then in ../share/melodiar beside it.\n"
    "\n"
    "Settings of the software PC (environment): PC_SCALE window scale 1..4; PC_SOUND sdl,\n"
    "wav:FILE, log:FILE or none; PC_MIDI fluidsynth[:SF2], alsa[:CLIENT:PORT], log:FILE or\n"
    "none; PC_PRINTER FILE, |COMMAND, pdf:FILE or png:FOLDER; PC_SCRIPT a file of scripted\n"
    "input (headless, virtual clock). See the man page melkonv(1).\n"
    "\n"
    "Exit status: 0 after Ende; 1 no display; 250 a font file is missing.\n";
