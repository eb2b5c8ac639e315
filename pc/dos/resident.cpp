// The resident MIDI driver as the software PC's programs see it: vector 60h leads to a
// handler that carries the register frame to the service, and reads through the vector
// reach a copy of the service's resident image.
#include "pc/dos/resident.h"

#include <array>

#include "int60/int60.h"
#include "pc/int86.h"
#include "pc/machine.h"
#include "pc/hw/ports.h"

namespace pc {
namespace {

constexpr int DRIVER_VECTOR = 0x60;

// Guarded by the machine lock.
struct Driver {
    int60_connection* connection = nullptr;
    uint16_t segment = 0;
    std::array<unsigned char, INT60_IMAGE_SIZE> image{};
    bool image_current = false;  // no call since the image was read
};
Driver driver;

void int60_handler() {
    Frame& f = interrupt_frame();
    int60_regs regs{f.ax, f.bx, f.cx, f.dx, f.si, f.di, f.bp, f.ds, f.es, f.flags};
    driver.image_current = false;
    // As on DOS the caller learns nothing of the interface; without a service nothing
    // happens at all.
    if (int60_call(driver.connection, &regs) == INT60_NO_SERVICE) return;
    f.ax = regs.ax;
    f.dx = regs.dx;
}

bool read_image() {
    if (driver.image_current) return true;
    if (int60_image(driver.connection, &driver.segment, driver.image.data()) != INT60_DONE) return false;
    driver.image_current = true;
    return true;
}

bool installed() { return getvect(DRIVER_VECTOR) == int60_handler; }

void install_if_running() {
    if (installed()) return;
    if (!driver.connection) driver.connection = int60_open();
    driver.image_current = false;
    if (driver.connection && read_image()) setvect(DRIVER_VECTOR, int60_handler);
}

}  // namespace

void resident_look(int vector) {
    Guard guard;
    if (vector == DRIVER_VECTOR && getvect(DRIVER_VECTOR) == nullptr) install_if_running();
}

FarPtr vector_address(int vector) {
    Guard guard;
    resident_look(vector);
    if (vector != DRIVER_VECTOR || !installed()) return {0, 0};
    return {driver.segment, INT60_ENTRY};
}

uint8_t peekb(uint16_t segment, uint16_t offset) {
    Guard guard;
    if (!installed() || !read_image()) return 0;
    const uint32_t at = static_cast<uint32_t>(segment) * 16 + offset;
    const uint32_t start = static_cast<uint32_t>(driver.segment) * 16;
    return at >= start && at < start + INT60_IMAGE_SIZE ? driver.image[at - start] : 0;
}

}  // namespace pc
