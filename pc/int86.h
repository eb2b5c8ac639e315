// Software interrupts with registers, as DOS programs call them: int86 hands the registers
// to the handler in the vector and gives back what the handler leaves in them.
#pragma once
#include <cstdint>

namespace pc {

struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    WORDREGS x;
    BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

// Calls the handler of `vector` with the registers of `in` (the flags as given there, DS
// and ES as in `segregs`) and puts the registers as it leaves them into `out`, cflag set
// from the carry flag. Returns AX.
int int86(int vector, REGS* in, REGS* out);
int int86x(int vector, REGS* in, REGS* out, SREGS* segregs);

// The registers of the interrupt in progress: what a handler reads and changes.
struct Frame {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};
Frame& interrupt_frame();

}  // namespace pc
