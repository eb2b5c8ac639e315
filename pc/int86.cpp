// int86: the register frame of a software interrupt, held for the handler that runs.
#include "pc/int86.h"

#include "pc/machine.h"
#include "pc/hw/ports.h"
#include "pc/dos/resident.h"

namespace pc {
namespace {

Frame frame;  // guarded by the machine lock

}  // namespace

Frame& interrupt_frame() { return frame; }

int int86x(int vector, REGS* in, REGS* out, SREGS* segregs) {
    Guard guard;
    resident_look(vector);
    frame = Frame{in->x.ax, in->x.bx, in->x.cx, in->x.dx, in->x.si, in->x.di, 0, segregs->ds, segregs->es,
                  in->x.flags};
    geninterrupt(vector);
    out->x = WORDREGS{frame.ax, frame.bx, frame.cx, frame.dx, frame.si, frame.di,
                      static_cast<uint16_t>(frame.flags & 1), frame.flags};
    segregs->ds = frame.ds;
    segregs->es = frame.es;
    return frame.ax;
}

int int86(int vector, REGS* in, REGS* out) {
    SREGS segregs{};
    return int86x(vector, in, out, &segregs);
}

}  // namespace pc
