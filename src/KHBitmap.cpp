// Bitmap scaling, fitting, layout fills, colour replacement and encoding.
#include <cmath>
#include <stdexcept>

#include "KH.h"
#include "plat/image/BitmapOps.h"
#include "plat/Ecma.h"
#include "plat/image/JxrEncode.h"

using plat::Matrix2D;
using plat::Pixels;
using plat::Value;

namespace {

constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

int32_t Whole(double v) { return plat::Ecma::ToInt32(v); }

// A side of a new bitmap, cut to whole pixels: at least one pixel and at most the largest side.
// A size that is not a number (an empty bitmap scaled by an infinite ratio) counts as one pixel.
int Side(double v) {
  if (!(v >= 1)) return 1;
  if (v >= Pixels::kMaxSide) return Pixels::kMaxSide;
  return static_cast<int>(v);
}

// A scaled side rounded up to whole pixels. A product within 1e-9 of a whole number counts as that
// number first: 100 pixels scaled by 28 / 100 give 28.000000000000004, which must stay 28 rather
// than grow an empty 29th pixel.
double CeilSide(double v) {
  const double whole = std::round(v);
  return std::fabs(v - whole) <= 1e-9 ? whole : std::ceil(v);
}

// The scaling helpers reuse one matrix per thread.
Matrix2D& ScratchMatrix() {
  thread_local Matrix2D m;
  return m;
}

}  // namespace

KH::Bitmap KH::ScaleBitmapData(const Pixels& bitmap, double scale) {
  auto out = std::make_shared<Pixels>(Side(CeilSide(bitmap.width() * scale)),
                                      Side(CeilSide(bitmap.height() * scale)));
  Matrix2D& m = ScratchMatrix();
  m = Matrix2D::scaling(scale, scale);
  plat::DrawPixels(*out, bitmap, m, true);
  return out;
}

KH::Bitmap KH::ScaleBitmapDataTo(const Pixels& bitmap, double wid, double hei) {
  int w = Side(Whole(wid)), h = Side(Whole(hei));
  auto out = std::make_shared<Pixels>(w, h);
  if (bitmap.empty()) return out;
  Matrix2D& m = ScratchMatrix();
  m = Matrix2D::scaling(static_cast<double>(w) / bitmap.width(),
                        static_cast<double>(h) / bitmap.height());
  plat::DrawPixels(*out, bitmap, m, true);
  return out;
}

KH::Bitmap KH::CenterBitmapData(const Pixels& bitmap, double w, double h) {
  int cw = Side(Whole(w)), ch = Side(Whole(h));
  Bitmap scaled =
      ScaleBitmapData(bitmap, GetConfinementRatio(cw, ch, bitmap.width(), bitmap.height(), true));
  auto out = std::make_shared<Pixels>(cw, ch, kTransparentWhite);
  double x = plat::Ecma::RoundHalfUp(cw / 2.0 - scaled->width() / 2.0);
  double y = plat::Ecma::RoundHalfUp(ch / 2.0 - scaled->height() / 2.0);
  plat::DrawPixels(*out, *scaled, Matrix2D::translation(x, y), false);
  return out;
}

KH::Bitmap KH::RotateBitmapData(const Pixels& bitmap, double rotation) {
  int32_t r = Whole(rotation);
  bool quarter = r == 90 || r == -90 || r == 270 || r == -270;
  int w = quarter ? bitmap.height() : bitmap.width();
  int h = quarter ? bitmap.width() : bitmap.height();
  return std::make_shared<Pixels>(plat::RotatePixels(bitmap, r, Side(w), Side(h), false));
}

void KH::CopyBmdToBmd(Pixels& bmd1, const Pixels& bmd2, double x, double y) {
  plat::CopyPixels(bmd1, bmd2, plat::PixelRect::Of(bmd2), Whole(x), Whole(y));
}

KH::Bitmap KH::SpriteToBitmapData(const plat::Node& node, double scale, double wid, double hei,
                                  double x, double y) {
  double w = Whole(wid), h = Whole(hei);
  if (w == 0) w = node.width();
  if (h == 0) h = node.height();
  auto out = std::make_shared<Pixels>(Side(w), Side(h));
  if (!std::isfinite(scale)) return out;  // no placement to draw the node with
  Matrix2D m = Matrix2D::translation(-Whole(x), -Whole(y)) * Matrix2D::scaling(scale, scale);
  node.drawInto(*out, m, true);
  return out;
}

bool KH::BitmapDataIsTransparent(const Pixels& bitmap) {
  for (int x = 0; x < bitmap.width(); ++x) {
    for (int y = 0; y < bitmap.height(); ++y) {
      if ((bitmap.at(x, y) >> 24) < 255) return true;
    }
  }
  return false;
}

KH::Bitmap KH::BitmapDataFill(const Pixels& bitmap, double width, double height,
                              const Matrix2D* transform) {
  auto out = std::make_shared<Pixels>(Side(Whole(width)), Side(Whole(height)));
  plat::DrawPixels(*out, bitmap, transform ? *transform : Matrix2D{}, true, {}, {}, true);
  return out;
}

KH::Bitmap KH::LayoutBitmapData(double w, double h, const Pixels& bitmap,
                                const std::string& layout) {
  int cw = Side(Whole(w)), ch = Side(Whole(h));
  auto canvas = std::make_shared<Pixels>(cw, ch, kTransparentWhite);
  if (bitmap.empty()) return canvas;
  double bw = bitmap.width(), bh = bitmap.height();
  auto centred = [&](double s) {
    return Matrix2D::translation(std::trunc(cw / 2.0 - bw * s / 2), std::trunc(ch / 2.0 - bh * s / 2)) *
           Matrix2D::scaling(s, s);
  };
  if (layout == "Fit") {
    plat::DrawPixels(*canvas, bitmap, centred(GetConfinementRatio(cw, ch, bw, bh, true)), true);
  } else if (layout == "Adapt") {
    double sh = ch / bh, sw = cw / bw;
    plat::DrawPixels(*canvas, bitmap, centred(sh >= sw ? sh : sw), true);
  } else if (layout == "Tile") {
    plat::DrawPixels(*canvas, bitmap, {}, true, {}, {}, true);
  } else if (layout == "Stretch") {
    plat::DrawPixels(*canvas, bitmap, Matrix2D::scaling(cw / bw, ch / bh), true);
  } else if (layout == "Center") {
    plat::DrawPixels(*canvas, bitmap,
                     Matrix2D::translation(std::trunc(cw / 2.0 - bw / 2), std::trunc(ch / 2.0 - bh / 2)),
                     true);
  }
  return canvas;
}

void KH::DrawBitmapDataToSprite(plat::Node& node, double w, double h, const Pixels& bitmap,
                                const std::string& layout, const Value& path, bool draw) {
  int cw = Side(Whole(w)), ch = Side(Whole(h));
  node.pen().bitmapFill(LayoutBitmapData(cw, ch, bitmap, layout), {}, true, true);
  if (!draw) return;
  if (path.isList()) {
    DrawShape(node, path);
  } else {
    node.pen().rect(0, 0, cw, ch);
  }
}

void KH::ColorReplace(Pixels& target, const Pixels& source,
                      const std::vector<ColorReplacement>& entries) {
  for (const ColorReplacement& e : entries) {
    for (double c : {e.R, e.G, e.B}) {
      if (c - e.MIN < 0 || c + e.MAX > 255) {
        throw std::invalid_argument("ColorReplace: a colour range leaves 0..255");
      }
    }
    if (e.T != "color" && !(e.T == "asset" && e.asset)) {
      throw std::invalid_argument("ColorReplace: an entry is neither a colour nor an asset");
    }
  }
  const plat::PixelRect all = plat::PixelRect::Of(source);
  for (const ColorReplacement& e : entries) {
    Pixels mask(source.width(), source.height(), 0);
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x) {
        uint32_t p = source.at(x, y);
        double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        bool in = r >= e.R - e.MIN && r <= e.R + e.MAX && g >= e.G - e.MIN &&
                  g <= e.G + e.MAX && b >= e.B - e.MIN && b <= e.B + e.MAX;
        if (in) mask.at(x, y) = (p >> 24) == 255 ? 0xFFFFFFFFu : p;
      }
    }
    Pixels paint;
    if (e.T == "color") {
      paint = Pixels(source.width(), source.height(), e.D);
    } else {
      paint = Pixels(source.width(), source.height(), 0xFFFFFFFFu);
      plat::DrawPixels(paint, *e.asset, {}, true, {}, {}, true);
    }
    plat::CopyChannel(paint, mask, all, 0, 0, plat::ColorChannel::Alpha, plat::ColorChannel::Alpha);
    plat::DrawPixels(target, paint, {}, false);
  }
}

plat::BytesRef KH::EncodeBmd(const Pixels& bitmap, plat::BytesRef target, double quant) {
  std::vector<uint8_t> encoded = plat::EncodeJxr(bitmap, Whole(quant));
  if (!target) target = plat::Bytes::Make();
  target->writeBytes(encoded.data(), encoded.size());
  return target;
}

KH::Bitmap KH::ScaleBmdToPPI(const Pixels& bitmap, double wid, double hei) {
  // In floating point: 35 rows of pixels times a whole number may leave 32 bits.
  return ScaleBitmapData(bitmap, GetConfinementRatio(35.0 * Whole(wid), 35.0 * Whole(hei),
                                                     bitmap.width(), bitmap.height(), true));
}

plat::BytesRef KH::EncodeBmdToPPI(const Pixels& bitmap, double wid, double hei, double quant) {
  return EncodeBmd(*ScaleBmdToPPI(bitmap, wid, hei), nullptr, quant);
}

void KH::RemoveSprite(plat::Node& node) { node.removeFromParent(); }

void KH::Cancel3D(plat::Node&) {}

bool KH::IsVisible(const plat::Node& node) {
  for (const plat::Node* n = &node; n; n = n->parent()) {
    if (!n->visible()) return false;
  }
  return true;
}
