// Runs a program of the suite the way a user would, under a script and the virtual clock,
// in a fresh folder, and reads back what the user got: screenshots, sound logs, files.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bild.h"

using test_support::Bild;
using test_support::unterschiede;

struct Lauf {
    std::string ordner;    // the program's current directory, with fonts and sample data
    int status = -1;       // exit status
    std::string fehler;    // standard error

    // A new folder under the temporary directory holding the fonts and the sample collection.
    static Lauf neu(const std::string& name);
    // Runs `programm` with the script; extra environment as "NAME=value" entries.
    int starte(const std::string& programm, const std::string& skript,
               const std::vector<std::string>& umgebung = {});
    // The same in real time (PC_CLOCK=real), as a child of this process: `im_kind` runs in
    // the child before the program starts (limits, another user); `waehrenddessen` runs
    // here while the program runs, with its process id (to send it a signal, as Ctrl+C).
    int starte_echtzeit(const std::string& programm, const std::string& skript,
                        const std::vector<std::string>& umgebung = {}, void (*im_kind)() = nullptr,
                        const std::function<void(pid_t)>& waehrenddessen = {});
    std::string lies(const std::string& datei) const;  // a file of the folder, "" if missing
    bool gibt(const std::string& datei) const;
    Bild bild(const std::string& png) const;             // a screenshot of the folder
    static Bild golden(const std::string& png);          // a reviewed screenshot of tests/e2e/data
};

// The lines of a text file.
std::vector<std::string> logzeilen(const std::string& text);
