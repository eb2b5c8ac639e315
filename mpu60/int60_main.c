/* int60: one INT 60h call of the resident mpu60 from the shell, or its identification. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "int60/int60.h"
#include "melodiar_version.h"

/* Turns shell arguments into one set of registers, sends it through the int60 client library and
   maps the outcome to the exit status. main first answers the option words that stand alone, then
   has read_registers parse the rest before int60_open, so wrong usage ends with 2 without a
   connection being made. Each parser reports its own error on stderr and returns 0, so callers
   only pass the failure on. Identification, help and version text go to stdout. */
static const char USAGE[] =
    "usage: int60 CHANNEL NOTE VELOCITY [BEND]\n"
    "       int60 --raw AX BX [CX]\n"
    "       int60 --id | --help | --version\n"
    "\n"
    "Calls INT 60h of the resident mpu60: a note-on message on MIDI channel CHANNEL\n"
    "(0..15) with NOTE (0..127) and VELOCITY (0..127, 0 stops the note). With BEND\n"
    "(0..3FFFh, 2000h the middle) a pitch-bend message follows, its low seven bits first\n"
    "as MIDI has them; a BEND of 0 sends none (INT 60h takes CX 0 for no bend). Numbers\n"
    "are decimal (leading zeros too) or 0x-hex.\n"
    "\n"
    "--raw gives the registers as INT 60h takes them, any 16-bit values, nothing checked:\n"
    "AH the channel added to 90h and E0h, AL the note, BL the velocity, CX 0 or the two\n"
    "bytes of a pitch bend, CH first. --id prints the driver's identification text.\n"
    "\n"
    "A call that the service does not answer within 5 s, connecting included, is given up.\n"
    "\n"
    "Exit status: 0 sent; 1 no mpu60 answered (not running, busy or stopped); 2 wrong\n"
    "usage; 3 the MIDI interface did not answer and the message was lost.\n";

static const char TRY_HELP[] = "see int60 --help";

/* Decimal digits, or 0x and hex digits; nothing before or after. */
static int number(const char* text, unsigned long max, unsigned long* out) {
    const char* digits = text;
    int base = 10;
    char* end;
    /* The base is chosen here rather than by strtoul, whose base 0 would read "010" as octal 8;
       here it is 10. */
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = text + 2;
        base = 16;
    }
    /* strtoul by itself skips leading blanks and takes a sign, so the first character must be a
       digit. The empty string is tested separately because strchr also finds the terminating zero. */
    if (!*digits || !strchr(base == 10 ? "0123456789" : "0123456789abcdefABCDEF", *digits)) return 0;
    /* strtoul reports overflow only through errno and never clears it, so an older error would
       otherwise reject a good number. */
    errno = 0;
    *out = strtoul(digits, &end, base);
    /* In "12a" the end pointer stops at the a, which fails the call. *out may have been written
       even when 0 is returned. */
    return errno == 0 && *end == '\0' && *out <= max;
}

/* Only max is enforced; range is the same limit worded for the error message, so the two must
   change together. */
typedef struct {
    const char* name;
    unsigned long max;
    const char* range;
} Field;

static const Field CHANNEL = {"CHANNEL", 15, "0..15"};
static const Field NOTE = {"NOTE", 127, "0..127"};
static const Field VELOCITY = {"VELOCITY", 127, "0..127"};
static const Field BEND = {"BEND", 0x3FFF, "0..3FFFh"};
static const Field AX = {"AX", 0xFFFF, "0..FFFFh"};
static const Field BX = {"BX", 0xFFFF, "0..FFFFh"};
static const Field CX = {"CX", 0xFFFF, "0..FFFFh"};

static int read_field(const Field* field, const char* text, unsigned long* out) {
    if (number(text, field->max, out)) return 1;
    fprintf(stderr, "int60: %s must be %s, decimal or 0x-hex, not \"%s\" (%s)\n", field->name, field->range, text,
            TRY_HELP);
    return 0;
}

/* Returns the exit status so that main can return it directly; read_registers ignores it and
   returns 0, which main turns into the same 2. */
static int usage_error(const char* form) {
    fprintf(stderr, "int60: usage: int60 %s (%s)\n", form, TRY_HELP);
    return 2;
}

static const char NOTE_FORM[] = "CHANNEL NOTE VELOCITY [BEND]";
static const char RAW_FORM[] = "--raw AX BX [CX]";

/* Why no service answered, in one line; `reached`: the connection had been made. */
static void say_unanswered(int reached) {
    /* Saved first, because the library and stdio calls below may change errno. */
    const int why = errno;
    char path[128];
    if (why == ETIMEDOUT) {
        fputs("int60: mpu60 did not answer within 5 s (is it stopped?)\n", stderr);
    } else if (why == EBUSY) {
        fputs("int60: mpu60 runs but is busy: it closed this call unanswered for 5 s\n", stderr);
    } else if (reached) {
        fprintf(stderr, "int60: mpu60 went away: %s\n", strerror(why));
    } else {
        if (int60_socket_path(path, sizeof path, 0) != 0) strcpy(path, "its socket folder");
        fprintf(stderr, "int60: no mpu60 is running (%s: %s); start it with mpu60\n", path, strerror(why));
    }
}

static int print_id(void) {
    int60_connection* connection = int60_open();
    unsigned char image[INT60_IMAGE_SIZE];
    uint16_t segment;
    if (!connection) {
        say_unanswered(0);
        return 1;
    }
    if (int60_image(connection, &segment, image) != INT60_DONE) {
        say_unanswered(1);
        int60_close(connection);
        return 1;
    }
    int60_close(connection);
    /* Ends the text inside its field, so printf cannot run on into the bytes that follow it in the
       image. */
    image[INT60_ID + INT60_ID_SIZE - 1] = 0;
    printf("%s\n", (const char*)image + INT60_ID);
    return 0;
}

/* The registers from the arguments as the help gives them; 0 after a line on what is wrong. */
static int read_registers(int argc, char** argv, int60_regs* regs) {
    /* bend and cx start at 0 because their arguments are optional, and 0 means no bend. */
    unsigned long channel, note, velocity, bend = 0, ax, bx, cx = 0;
    memset(regs, 0, sizeof *regs);
    if (!strcmp(argv[1], "--raw")) {
        if (argc != 4 && argc != 5) {
            usage_error(RAW_FORM);
            return 0;
        }
        /* Evaluation stops at the first bad field, so just one message is printed. */
        if (!read_field(&AX, argv[2], &ax) || !read_field(&BX, argv[3], &bx) ||
            (argc == 5 && !read_field(&CX, argv[4], &cx)))
            return 0;
        regs->ax = (uint16_t)ax;
        regs->bx = (uint16_t)bx;
        regs->cx = (uint16_t)cx;
        return 1;
    }
    /* A leading minus catches unknown options and negative channels alike, and answers with the
       usage form instead of a range message. */
    if ((argc != 4 && argc != 5) || argv[1][0] == '-') {
        usage_error(NOTE_FORM);
        return 0;
    }
    if (!read_field(&CHANNEL, argv[1], &channel) || !read_field(&NOTE, argv[2], &note) ||
        !read_field(&VELOCITY, argv[3], &velocity) || (argc == 5 && !read_field(&BEND, argv[4], &bend)))
        return 0;
    /* Channel 2 with note 60 gives 023Ch. */
    regs->ax = (uint16_t)(channel << 8 | note);
    regs->bx = (uint16_t)velocity;
    /* The low seven bits go to CH and the high seven to CL: 2000h becomes 0040h, 2001h becomes
       0140h. A bend other than 0 never yields CX 0. */
    regs->cx = (uint16_t)((bend & 0x7F) << 8 | bend >> 7);
    return 1;
}

int main(int argc, char** argv) {
    int60_connection* connection;
    int60_regs regs;
    int result;
    if (argc == 2 && !strcmp(argv[1], "--id")) return print_id();
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        printf("int60 %s (Melodiar %s)\n", MELODIAR_VERSION, MELODIAR_YEAR);
        return 0;
    }
    /* read_registers looks at argv[1] at once, so it must exist. */
    if (argc < 2) return usage_error(NOTE_FORM);
    if (!read_registers(argc, argv, &regs)) return 2;
    connection = int60_open();
    if (!connection) {
        say_unanswered(0);
        return 1;
    }
    result = int60_call(connection, &regs);
    int60_close(connection);
    if (result == INT60_NO_SERVICE) {
        say_unanswered(1);
        return 1;
    }
    if (result == INT60_UNANSWERED) {
        fputs("int60: the MIDI interface did not answer; the message was lost\n", stderr);
        return 3;
    }
    return 0;
}
