/* int60: one INT 60h call of the resident mpu60 from the shell, or its identification. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "int60/int60.h"

static const char USAGE[] =
    "usage: int60 CHANNEL NOTE VELOCITY [BEND]\n"
    "       int60 --id\n"
    "\n"
    "Calls INT 60h of the resident mpu60: a note-on message on MIDI channel CHANNEL\n"
    "(0..15, sent as 90h + CHANNEL), NOTE and VELOCITY (0 stops the note), each a byte;\n"
    "with BEND (CX, 1..65535) a pitch-bend message follows with the high byte of BEND\n"
    "first. Numbers are decimal or 0x-hex; nothing else is checked. --id prints the\n"
    "driver's identification text.\n"
    "\n"
    "Exit status: 0 sent; 1 no mpu60 is running; 2 wrong usage; 3 the MIDI interface\n"
    "did not answer and the message was lost.\n";

static int number(const char* text, unsigned long max, unsigned long* out) {
    char* end;
    if (!*text || *text == '-' || *text == '+') return 0;
    errno = 0;
    *out = strtoul(text, &end, 0);
    return errno == 0 && *end == '\0' && *out <= max;
}

static int60_connection* connect_or_say(void) {
    int60_connection* connection = int60_open();
    if (!connection) {
        char path[128];
        if (int60_socket_path(path, sizeof path, 0) != 0) strcpy(path, "its socket folder");
        fprintf(stderr, "int60: no mpu60 is running (%s: %s); start it with mpu60\n", path, strerror(errno));
    }
    return connection;
}

static int print_id(void) {
    int60_connection* connection = connect_or_say();
    unsigned char image[INT60_IMAGE_SIZE];
    uint16_t segment;
    if (!connection) return 1;
    if (int60_image(connection, &segment, image) != INT60_DONE) {
        fprintf(stderr, "int60: mpu60 went away: %s\n", strerror(errno));
        int60_close(connection);
        return 1;
    }
    int60_close(connection);
    image[INT60_ID + INT60_ID_SIZE - 1] = 0;
    printf("%s\n", (const char*)image + INT60_ID);
    return 0;
}

int main(int argc, char** argv) {
    unsigned long channel, note, velocity, bend = 0;
    int60_connection* connection;
    int60_regs regs;
    int result;
    if (argc == 2 && !strcmp(argv[1], "--id")) return print_id();
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    if ((argc != 4 && argc != 5) || !number(argv[1], 255, &channel) || !number(argv[2], 255, &note) ||
        !number(argv[3], 255, &velocity) || (argc == 5 && !number(argv[4], 65535, &bend))) {
        fputs(USAGE, stderr);
        return 2;
    }
    connection = connect_or_say();
    if (!connection) return 1;
    memset(&regs, 0, sizeof regs);
    regs.ax = (uint16_t)(channel << 8 | note);
    regs.bx = (uint16_t)velocity;
    regs.cx = (uint16_t)bend;
    result = int60_call(connection, &regs);
    int60_close(connection);
    if (result == INT60_NO_SERVICE) {
        fprintf(stderr, "int60: mpu60 went away: %s\n", strerror(errno));
        return 1;
    }
    if (result == INT60_UNANSWERED) {
        fputs("int60: the MIDI interface did not answer; the message was lost\n", stderr);
        return 3;
    }
    return 0;
}
