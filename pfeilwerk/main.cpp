// pfeilwerk: the editor of the 16 x 16 mouse pointers that GRA programs load from *.CUR files.
#include <cstdlib>
#include <cstring>

#include "gra/gra.h"
#include "pc/command_line.h"
#include "pc/machine.h"
#include "pfeilwerk/usage.h"
#include "pfeilwerk/pfeilwerk.h"

namespace {

void fenster_geschlossen() {
    GrClose();
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    pc::take_no_arguments(argc, argv, PFEILWERK_USAGE);
    pc::boot("pfeilwerk");
    std::memset(cursor, 0, sizeof cursor);
    GrInit();
    pc::set_close_handler(fenster_geschlossen);
    GrInitMouse();
    GrMouseOn();
    editor();
    GrMouseOff();
    GrClose();
    return 0;
}
