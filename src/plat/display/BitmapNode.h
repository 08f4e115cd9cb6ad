#pragma once
// A node showing a bitmap at its pixel size, top-left at the node's origin; smoothing picks
// bilinear filtering when the bitmap is scaled or rotated. The whole rectangle catches pointers.

#include <memory>

#include "plat/display/Node.h"

namespace plat {

class BitmapNode : public Node {
 public:
  static std::shared_ptr<BitmapNode> Create(std::shared_ptr<const Pixels> p = nullptr,
                                            bool smooth = false) {
    auto n = std::make_shared<BitmapNode>();
    n->setPixels(std::move(p));
    n->setSmoothing(smooth);
    return n;
  }
  // The pixels are shared; call redraw() (or setPixels again) after changing them in place.
  void setPixels(std::shared_ptr<const Pixels> p);
  const std::shared_ptr<const Pixels>& pixels() const { return pixels_; }
  void setSmoothing(bool s);
  bool smoothing() const { return smooth_; }
  void redraw() override;

 protected:
  void paintContent(cairo_t* cr) const override;
  const Picture* contentPicture(int* x, int* y) const override;
  Rect contentBounds() const override;
  bool hitContent(double lx, double ly) const override;

 private:
  std::shared_ptr<const Pixels> pixels_;
  bool smooth_ = false;
  const Picture* picture() const;  // null without pixels
  mutable std::shared_ptr<Picture> picture_;  // premultiplied copy made on first draw
};

}  // namespace plat
