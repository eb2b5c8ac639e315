// Complex arithmetic, as the Mandelbrot effect of the screen saver uses it.
#include "gra/gra.h"

void mul(Complex x, Complex y, Complex* z) {
    const double re = x.Re * y.Re - x.Im * y.Im;
    const double im = x.Re * y.Im + y.Re * x.Im;
    z->Re = re;
    z->Im = im;
}

void add(Complex x, Complex y, Complex* z) {
    z->Re = x.Re + y.Re;
    z->Im = x.Im + y.Im;
}
