// A program that uses GRA without booting the software PC itself: it waits for one key and
// prints it, so a test can see that GrInit booted the machine with the PC_* settings.
#include <cstdio>

#include "gra/gra.h"

int TastaturZeichen = -1;

int main() {
    GrInit();
    GrInitMouse();
    while (TastaturZeichen == -1) GrGetch();
    GrClose();
    std::printf("%c\n", TastaturZeichen);
    return 0;
}
