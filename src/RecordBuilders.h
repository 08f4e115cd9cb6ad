#pragma once
// Builders for the small plain records that the helpers hand out: colours {R, G, B} and point
// records {X, Y}.

#include "plat/Value.h"

namespace records {

inline plat::Value Rgb(double r, double g, double b) {
  plat::Value v = plat::Value::NewRecord();
  v.set("R", r);
  v.set("G", g);
  v.set("B", b);
  return v;
}

inline plat::Value Point(double x, double y) {
  plat::Value v = plat::Value::NewRecord();
  v.set("X", x);
  v.set("Y", y);
  return v;
}

}  // namespace records
