// GRA's global state, all in one place, with the values a program starts with.
#include "gra/gra.h"
#include "gra/gra_internal.h"

int GR_ROT = 11, GR_GELB = 2, GR_BLAU = 21;
int GR_ROTV = 58, GR_GELBV = 61, GR_BLAUV = 16;
uint8_t vordergrundfarbe[3];
uint8_t hintergrundfarbe[3];
uint16_t gx, gy;
int curdisk;
char curdir[80];
long neuzeit, altzeit;
uint8_t* font8x16;
uint8_t* font6x12;
uint8_t* font8x8;
int CharSize = 16;
char errormsg[20] = "*** Fatal Error ***";
int Hercules = 0;
int Herkules = 0;
char GrNotiz[120];
char cprt[20];
int BildSchirmSchonZeit = 90;
int pressed = 0;
uint16_t MOUSE_X, MOUSE_Y, altmausx, altmausy;

// Built-in printer: an ESC/P 24-needle printer at 180 dpi.
int laserdpi = 1;
int16_t DrNpPH = 2, DrNpPV = 2, DrNiB = 24, DrRLiP = 125, DrDpP = 0;
char DrInitDruck[10] = "";
char DrKleinAbstand[10] = {27, 51, 1};
char DrZeilenAbstand[10] = {27, 51, 24};
char DrGraphDruck[10] = {27, 42, 39};

namespace gra {
std::string installed_font_dir;
std::string start_directory;
}
