/*
 * Sends positions and sizes through kit::Cut before they are stored.
 */
#include "cmp/Widget.h"

#include "cmp/Kit.h"

void Widget::Move(double x, double y) { setPosition(kit::Cut(x), kit::Cut(y)); }

void Widget::KeepSize(double w, double h) {
  CW = kit::Cut(w);
  CH = kit::Cut(h);
}
