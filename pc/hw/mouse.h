// The mouse driver, INT 33h functions 0, 1, 2, 3, 4, 7, 8 and 9.
//
// The pointer is never written into the framebuffer: the host screen and screenshots
// compose it over the picture, (screen AND screen_mask) XOR pointer_mask on all four
// colour bits, with the hot spot at the mouse position.
#pragma once
#include <cstdint>

#include "pc/io/input.h"

namespace pc {

struct MouseRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    const uint16_t* es_dx = nullptr;  // function 9: 16 screen-mask words, then 16 pointer-mask words
};
void int33(MouseRegs& regs);

bool mouse_pointer_visible();
// Composes the pointer (if visible) over an RGB image of the screen made by render_rgb.
void mouse_compose(uint32_t* rgb);
void mouse_reset();                         // tests

}  // namespace pc
