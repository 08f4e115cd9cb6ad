#pragma once
// Decoding of PNG, JPEG and GIF pictures from bytes into straight-alpha bitmaps. Every decoder
// reads the picture's size first and refuses one beyond the limits before allocating anything for
// its pixels; a malformed file gives ImageError with a short reason, never a partial bitmap.
// Safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "plat/Pixels.h"

namespace plat {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ImageFormat { Unknown, Png, Jpeg, Gif };

struct ImageLimits {
  int maxSide = Pixels::kMaxSide;          // widest and tallest accepted picture
  int64_t maxPixels = Pixels::kMaxPixels;  // width x height
};

// The format told by the first bytes (signature), Unknown when none matches.
ImageFormat SniffImage(const uint8_t* data, size_t size);
const char* ImageFormatName(ImageFormat f);

// Decodes the picture; GIF gives its first frame on a transparent canvas of the screen's size.
Pixels DecodeImage(const uint8_t* data, size_t size, const ImageLimits& limits = {});

// Single formats (DecodeImage dispatches to these by signature).
Pixels DecodePng(const uint8_t* data, size_t size, const ImageLimits& limits = {});
Pixels DecodeJpeg(const uint8_t* data, size_t size, const ImageLimits& limits = {});
Pixels DecodeGif(const uint8_t* data, size_t size, const ImageLimits& limits = {});

// Encodes the bitmap as a PNG file with alpha (for tests, screenshots and asset generators).
std::vector<uint8_t> EncodePng(const Pixels& p);

// Throws ImageError naming the format unless width x height is within the limits.
void CheckImageSize(const char* format, int64_t width, int64_t height, const ImageLimits& limits);

}  // namespace plat
