// The interrupt controller, as far as the timer needs it: the end-of-interrupt command.
#include "pc/hw/pic.h"

#include "pc/devices.h"
#include "pc/machine.h"
#include "pc/hw/ports.h"

namespace pc {
namespace {

struct Pic final : PortDevice {
    uint64_t eois = 0;
    uint8_t in(uint16_t) override { return 0; }  // no interrupt in service
    void out(uint16_t, uint8_t value) override {
        if (value == PIC_EOI) ++eois;
    }
};
Pic pic;

}  // namespace

void pic_reset() {
    Guard guard;
    attach_port(PIC_COMMAND, &pic);
    pic.eois = 0;
}

uint64_t pic_eoi_count() {
    Guard guard;
    return pic.eois;
}

}  // namespace pc
