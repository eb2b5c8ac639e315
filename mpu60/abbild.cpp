// The bytes of the resident image. The code is the 8086 handler that the service's own
// steps follow (treiber.cpp), so that what a program reads through the vector is the
// driver it calls: offsets from the start of the code, which lies 100h into the image.
#include "mpu60/abbild.h"

#include <cstring>

namespace mpu60 {
namespace {

constexpr size_t CODE = 0x100;    // the code follows the 256-byte program segment prefix
constexpr size_t SAVE_AX = 0x28;
constexpr size_t SAVE_CX = 0x2A;

// The identification text: a maker name of ten characters, a blank and the version.
constexpr char KENNUNG[] = "Volksweise V.1.0";
static_assert(sizeof KENNUNG == INT60_ID_SIZE);

constexpr uint8_t PREFIX[] = {
    0xCD, 0x20,                    // 00h  int 20h: the prefix's own way back to DOS
    0x00, 0xA0,                    // 02h  first segment beyond the program's memory
    0x00,
    0x9A, 0xF0, 0xFE, 0x1D, 0xF0,  // 05h  far call to the DOS dispatcher
};
constexpr size_t PREFIX_DISPATCH = 0x50;
constexpr uint8_t DISPATCH[] = {0xCD, 0x21, 0xCB};  // 50h  int 21h, retf
constexpr size_t PREFIX_TAIL = 0x80;
constexpr uint8_t TAIL[] = {0x00, 0x0D};            // 80h  an empty command tail

// Installation (00h): vector 60h to CS:0113h, then stay resident with 30 paragraphs and
// return code 60h. Never run again.
constexpr uint8_t INSTALLATION[] = {
    0x0E, 0x1F,                    // push cs / pop ds
    0xBA, 0x13, 0x01,              // mov dx, 0113h
    0xB8, 0x60, 0x25,              // mov ax, 2560h    set vector 60h
    0xCD, 0x21,                    // int 21h
    0xBA, 0x1E, 0x00,              // mov dx, 30       paragraphs kept
    0xB8, 0x60, 0x31,              // mov ax, 3160h    keep, return code 60h
    0xCD, 0x21,                    // int 21h
    0x90,
};
static_assert(sizeof INSTALLATION == 0x13);

constexpr uint8_t ENTRY[] = {0xEB, 0x17, 0x90};  // 13h  jmp short 2Ch, then the filler byte

// 2Ch: the handler, then the command routine (76h), the wait for ready (96h) and the data
// routine (9Fh). DS is the driver's segment; FEh at 27h is what the acknowledge is
// compared with. Stack: the interrupt's three words, three pushes, two calls: 16 bytes.
constexpr uint8_t HANDLER[] = {
    0x53, 0x51, 0x1E,              // 2Ch  push bx / push cx / push ds
    0x0E, 0x1F,                    // 2Fh  push cs / pop ds
    0xA3, 0x28, 0x01,              // 31h  mov [0128h], ax
    0x89, 0x0E, 0x2A, 0x01,        // 34h  mov [012Ah], cx
    0xB2, 0xD0,                    // 38h  mov dl, 0D0h
    0xE8, 0x39, 0x00,              // 3Ah  call command
    0x8A, 0x16, 0x29, 0x01,        // 3Dh  mov dl, [0129h]   AH: the channel
    0x80, 0xC2, 0x90,              // 41h  add dl, 90h
    0xE8, 0x58, 0x00,              // 44h  call data
    0x8A, 0x16, 0x28, 0x01,        // 47h  mov dl, [0128h]   AL: the note
    0xE8, 0x51, 0x00,              // 4Bh  call data
    0x88, 0xDA,                    // 4Eh  mov dl, bl        the velocity
    0xE8, 0x4C, 0x00,              // 50h  call data
    0x8B, 0x0E, 0x2A, 0x01,        // 53h  mov cx, [012Ah]
    0xE3, 0x19,                    // 57h  jcxz 72h
    0xB2, 0xD0,                    // 59h  mov dl, 0D0h
    0xE8, 0x18, 0x00,              // 5Bh  call command
    0x8A, 0x16, 0x29, 0x01,        // 5Eh  mov dl, [0129h]
    0x80, 0xC2, 0xE0,              // 62h  add dl, 0E0h
    0xE8, 0x37, 0x00,              // 65h  call data
    0x88, 0xEA,                    // 68h  mov dl, ch
    0xE8, 0x32, 0x00,              // 6Ah  call data
    0x88, 0xCA,                    // 6Dh  mov dl, cl
    0xE8, 0x2D, 0x00,              // 6Fh  call data
    0x1F, 0x59, 0x5B,              // 72h  pop ds / pop cx / pop bx
    0xCF,                          // 75h  iret
    // command: DL to 331h, then wait for the acknowledge
    0x88, 0xD4,                    // 76h  mov ah, dl
    0xE8, 0x1B, 0x00,              // 78h  call ready
    0x88, 0xE0,                    // 7Bh  mov al, ah
    0xEE,                          // 7Dh  out dx, al
    0xEC,                          // 7Eh  in al, dx         status
    0xA8, 0x80,                    // 7Fh  test al, 80h
    0x75, 0xFB,                    // 81h  jnz 7Eh
    0x4A,                          // 83h  dec dx            330h
    0xEC,                          // 84h  in al, dx
    0x3A, 0x06, 0x27, 0x01,        // 85h  cmp al, [0127h]
    0x74, 0x0A,                    // 89h  je 95h
    0xEC,                          // 8Bh  in al, dx         once more at once
    0x3A, 0x06, 0x27, 0x01,        // 8Ch  cmp al, [0127h]
    0x74, 0x03,                    // 90h  je 95h
    0x42,                          // 92h  inc dx            331h
    0xEB, 0xE9,                    // 93h  jmp 7Eh
    0xC3,                          // 95h  ret
    // ready: read 331h until bit 6 is clear
    0xBA, 0x31, 0x03,              // 96h  mov dx, 0331h
    0xEC,                          // 99h  in al, dx
    0xA8, 0x40,                    // 9Ah  test al, 40h
    0x75, 0xFB,                    // 9Ch  jnz 99h
    0xC3,                          // 9Eh  ret
    // data: DL to 330h once the interface is ready
    0x88, 0xD4,                    // 9Fh  mov ah, dl
    0xE8, 0xF2, 0xFF,              // A1h  call ready
    0x4A,                          // A4h  dec dx
    0x88, 0xE0,                    // A5h  mov al, ah
    0xEE,                          // A7h  out dx, al
    0xC3,                          // A8h  ret
};
static_assert(CODE + 0x2C + sizeof HANDLER <= INT60_IMAGE_SIZE);

Abbild gebaut() {
    Abbild bild{};
    auto put = [&bild](size_t at, const uint8_t* bytes, size_t length) { std::memcpy(&bild[at], bytes, length); };
    put(0, PREFIX, sizeof PREFIX);
    put(PREFIX_DISPATCH, DISPATCH, sizeof DISPATCH);
    put(PREFIX_TAIL, TAIL, sizeof TAIL);
    put(CODE, INSTALLATION, sizeof INSTALLATION);
    put(CODE + 0x13, ENTRY, sizeof ENTRY);
    put(CODE + 0x16, reinterpret_cast<const uint8_t*>(KENNUNG), sizeof KENNUNG);
    bild[CODE + 0x27] = 0xFE;
    put(CODE + 0x2C, HANDLER, sizeof HANDLER);
    return bild;
}

Abbild bild = gebaut();

}  // namespace

const Abbild& abbild() { return bild; }

void sichere(uint16_t ax, uint16_t cx) {
    bild[CODE + SAVE_AX] = static_cast<uint8_t>(ax);
    bild[CODE + SAVE_AX + 1] = static_cast<uint8_t>(ax >> 8);
    bild[CODE + SAVE_CX] = static_cast<uint8_t>(cx);
    bild[CODE + SAVE_CX + 1] = static_cast<uint8_t>(cx >> 8);
}

}  // namespace mpu60
