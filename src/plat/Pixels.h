#pragma once
// A bitmap in memory: width x height straight-alpha 0xAARRGGBB pixels, row-major, top row first.
// Straight alpha is kept so that transparent pixels keep their colour (a fully transparent pixel
// reads back exactly as written). Cairo draws premultiplied pixels; the conversions below move
// between the two (see also plat/PixelsSurface.h for Cairo surfaces made from a bitmap).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

// Thrown for a size the bitmap cannot have (negative, or more than kMaxPixels pixels).
class PixelsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Pixels {
 public:
  // The largest bitmap we allocate: 8192 x 8192 pixels (256 MiB); decoders check against it
  // before allocating.
  static constexpr int64_t kMaxPixels = int64_t{8192} * 8192;
  static constexpr int kMaxSide = 16384;

  Pixels() = default;
  // Every pixel starts as `fill`. Throws PixelsError for a size out of range.
  Pixels(int width, int height, uint32_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Unchecked access; the caller keeps x, y inside the bitmap.
  uint32_t at(int x, int y) const { return data_[static_cast<size_t>(y) * width_ + x]; }
  uint32_t& at(int x, int y) { return data_[static_cast<size_t>(y) * width_ + x]; }
  // Checked access: 0 outside the bitmap; set() ignores points outside.
  uint32_t get(int x, int y) const;
  void set(int x, int y, uint32_t argb);
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  uint32_t* data() { return data_.data(); }
  const uint32_t* data() const { return data_.data(); }
  const std::vector<uint32_t>& pixels() const { return data_; }
  std::vector<uint32_t>& pixels() { return data_; }

  // Fills the whole bitmap.
  void fill(uint32_t argb);

  // Premultiplied conversions: one pixel, and whole bitmaps to/from a premultiplied buffer in
  // Cairo's ARGB32 layout (native-endian uint32 per pixel; `stride` in pixels, >= width).
  static uint32_t Premultiply(uint32_t argb);
  static uint32_t Unpremultiply(uint32_t premultiplied);
  void toPremultiplied(uint32_t* dst, int stride) const;
  // Reads width x height premultiplied pixels into a new bitmap.
  static Pixels FromPremultiplied(const uint32_t* src, int width, int height, int stride);

  // Throws PixelsError naming `what` unless width x height is an allowed bitmap size.
  static void CheckSize(int64_t width, int64_t height, const std::string& what);

  bool operator==(const Pixels& o) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> data_;
};

}  // namespace plat
