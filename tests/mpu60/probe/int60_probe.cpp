// A program on the software PC that uses the resident driver as the melody viewer would:
// it reads INT 60h's vector, reads memory through it, and calls INT 60h. One command a
// line on standard input, one answer a line on standard output:
//   vector                       -> SSSS:OOOO
//   peek COUNT                   -> the COUNT bytes from the vector's address + 3, in hex
//   call AX BX CX DX SI DI FLAGS DS ES (hex) -> the same registers on return
#include <cstdio>
#include <cstring>

#include "pc/int86.h"
#include "pc/machine.h"
#include "pc/dos/resident.h"

int main() {
    pc::boot("int60_probe");
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned count, ax, bx, cx, dx, si, di, flags, ds, es;
        if (!std::strncmp(line, "vector", 6)) {
            pc::FarPtr v = pc::vector_address(0x60);
            std::printf("%04X:%04X\n", v.segment, v.offset);
        } else if (std::sscanf(line, "peek %u", &count) == 1) {
            pc::FarPtr v = pc::vector_address(0x60);
            for (unsigned i = 0; i < count; ++i)
                std::printf("%s%02x", i ? " " : "", pc::peekb(v.segment, static_cast<uint16_t>(v.offset + 3 + i)));
            std::printf("\n");
        } else if (std::sscanf(line, "call %x %x %x %x %x %x %x %x %x", &ax, &bx, &cx, &dx, &si, &di, &flags, &ds,
                               &es) == 9) {
            pc::REGS r{};
            pc::SREGS s{};
            r.x = {static_cast<uint16_t>(ax), static_cast<uint16_t>(bx), static_cast<uint16_t>(cx),
                   static_cast<uint16_t>(dx), static_cast<uint16_t>(si), static_cast<uint16_t>(di), 0,
                   static_cast<uint16_t>(flags)};
            s.ds = static_cast<uint16_t>(ds);
            s.es = static_cast<uint16_t>(es);
            pc::int86x(0x60, &r, &r, &s);
            std::printf("%04X %04X %04X %04X %04X %04X %04X %04X %04X\n", r.x.ax, r.x.bx, r.x.cx, r.x.dx, r.x.si,
                        r.x.di, r.x.flags, s.ds, s.es);
        } else {
            std::printf("?\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
