// konfigurator --help: the program takes no arguments; this says how to start and drive it.
#pragma once

// Keep this in step with main and beenden, which supplies the 222. Resolution and printer
// description are alternatives: the first is asked for Druckertyp 1, the second is offered
// otherwise. The description is copied as soon as it is chosen, while QVL.CFG is written after the
// last question, so quitting late can leave a new STANDARD.PRT beside an old QVL.CFG.
inline constexpr char KONFIGURATOR_USAGE[] =
    "usage: konfigurator\n"
    "       konfigurator --help | --version\n"
    "\n"
    "Asks, one question after the other, for the graphics card, the printer, the print\n"
    "resolution, the sound output, the melody systems per screen, their spacing and the two\n"
    "margins; installs a printer description (*.PRT of the current folder) as STANDARD.PRT\n"
    "and, when asked to save, writes QVL.CFG for the melody viewer. A choice is made with\n"
    "its digit or a click and confirmed with 4.Okay; 5.Esc leads to the question whether to\n"
    "quit, and \"Ja\" there ends the program without writing QVL.CFG.\n"
    "\n"
    "Files are read from and written into the current folder. The fonts are looked for\n"
    "there, then beside the program, then in ../share/melodiar beside it. The settings of\n"
    "the software PC (PC_SCALE, PC_SCRIPT, ...) are those of melkonv(1).\n"
    "\n"
    "Exit status: 0 done; 222 left through the quit question (a STANDARD.PRT installed\n"
    "before stays); 1 no display; 250 a font file is missing.\n";
