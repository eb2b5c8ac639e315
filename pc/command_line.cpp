// --help, --version and the refusal of arguments, the same in every program.
#include "pc/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "melodiar_version.h"

namespace pc {

void print_version(const char* name) {
    std::printf("%s %s (Melodiar %s)\n", name, MELODIAR_VERSION, MELODIAR_YEAR);
}

void take_no_arguments(int argc, char** argv, const char* help) {
    // An argc of 0 returns here too, before argv[0] is read.
    if (argc < 2) return;
    // Keeps what follows the last slash: /usr/bin/tool gives tool, and a name without a slash
    // stays whole.
    const char* name = std::strrchr(argv[0], '/') ? std::strrchr(argv[0], '/') + 1 : argv[0];
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(help, stdout);
        std::exit(0);
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        print_version(name);
        std::exit(0);
    }
    // Two or more arguments end here even when the first is --help, and the message names just the
    // first.
    std::fprintf(stderr, "%s: unknown argument '%s' (see %s --help)\n", name, argv[1], name);
    std::exit(2);
}

}  // namespace pc
