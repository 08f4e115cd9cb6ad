#include "sys/TopBackdrop.h"

#include "plat/Ecma.h"

namespace {

class PlainBackdrop : public TopBackdrop {
 public:
  PlainBackdrop() : Sprite(plat::Node::Create()) { Sprite->name = "TopCntSup"; }
  plat::NodeRef GetSprite() const override { return Sprite; }
  void Scale(double w, double h) override {
    const double wid = plat::Ecma::ToInt32(w);  // sizes on screen are whole pixels
    const double hei = plat::Ecma::ToInt32(h);
    plat::Pen& pen = Sprite->pen();
    pen.clear();
    pen.fill(0xFFFFFF, 0.25);
    pen.rect(0, 0, wid, hei);
    pen.endFill();
  }

 private:
  plat::NodeRef Sprite;
};

}  // namespace

std::shared_ptr<TopBackdrop> TopBackdrop::Plain() { return std::make_shared<PlainBackdrop>(); }
