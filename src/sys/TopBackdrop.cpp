#include "sys/TopBackdrop.h"

void TopBackdrop::Scale(double w, double h) {
  Wid = static_cast<int>(w);  // sizes on screen are whole pixels
  Hei = static_cast<int>(h);
  plat::Pen& pen = Sprite->pen();
  pen.clear();
  pen.fill(kColor, kAlpha);
  pen.rect(0, 0, Wid, Hei);
  pen.endFill();
}
