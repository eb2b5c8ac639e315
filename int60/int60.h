/* INT 60h of the resident mpu60 service for any program, C or C++: the caller's register
 * frame goes to the newest copy of the service over the user's own local socket and comes
 * back as the interrupt leaves it.
 *
 * Registers on entry: AH MIDI channel, AL note, BL velocity (0 stops the note), CX 0 or a
 * pitch bend (CH first data byte, CL second). On return BX, CX, DS, SI, DI, BP, ES and the
 * flags are as on entry; AX and DX are changed.
 *
 * One connection is used by one thread at a time; calls of several connections, of one
 * process or of many, are served one after another, never mixed. */
#ifndef MPU60_INT60_H
#define MPU60_INT60_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct int60_regs {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
} int60_regs;

/* The resident image: 480 bytes from the service's program segment prefix; the INT 60h
 * vector holds INT60_ENTRY within it, the identification text lies three bytes further. */
enum {
    INT60_IMAGE_SIZE = 480,
    INT60_ENTRY = 0x113,
    INT60_ID = INT60_ENTRY + 3,
    INT60_ID_SIZE = 17 /* 16 characters and the zero byte */
};

/* Results. */
enum {
    INT60_DONE = 0,       /* the messages went to the interface */
    INT60_UNANSWERED = 1, /* the interface did not answer in time; the rest of the call's
                             bytes were dropped (the registers are still as on return) */
    INT60_NO_SERVICE = -1 /* no service answered; errno says why: ENOENT or ECONNREFUSED
                             none runs, EBUSY one runs but kept closing the call unanswered
                             (its slots taken), ETIMEDOUT none answered in time (stopped) */
};

typedef struct int60_connection int60_connection;

/* A connection to the newest service, or null (errno set, as for INT60_NO_SERVICE) when
 * none can be reached within 5 s. */
int60_connection* int60_open(void);
void int60_close(int60_connection* connection);

/* INT 60h with `regs` in and out. Each call has 5 s, connecting included; a copy of the
 * service that has been replaced in the meantime, or that closes the connection for
 * another caller, is left for the newest one, as often as needed within that time. */
int int60_call(int60_connection* connection, int60_regs* regs);

/* The service's resident image and the segment it lies in. */
int int60_image(int60_connection* connection, uint16_t* segment, unsigned char image[INT60_IMAGE_SIZE]);

/* The socket's path: a folder only the user can enter ($XDG_RUNTIME_DIR/mpu60, or
 * /tmp/mpu60-UID when that is unset), then "int60". With `make_folder` the folder is
 * created when missing. A folder that is not the user's own or that others may enter is
 * refused (errno EPERM). 0 or -1. */
int int60_socket_path(char* path, size_t size, int make_folder);

/* What travels over the socket between this library and the service: a sequenced-packet
 * socket, one request and its reply a message each, in the host's own byte order. A
 * message of any other kind or length ends the connection. */
enum { INT60_ASK_CALL = 'C', INT60_ASK_IMAGE = 'I' };
typedef struct int60_request {
    uint8_t kind;
    uint8_t zero;
    int60_regs regs; /* INT60_ASK_CALL only */
} int60_request;
typedef struct int60_call_reply {
    int60_regs regs;
    uint8_t result; /* INT60_DONE or INT60_UNANSWERED */
} int60_call_reply;
typedef struct int60_image_reply {
    uint16_t segment;
    unsigned char image[INT60_IMAGE_SIZE];
} int60_image_reply;

#ifdef __cplusplus
}
#endif

#endif
