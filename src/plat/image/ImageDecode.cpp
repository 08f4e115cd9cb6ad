/*
 * Picks a decoder for a picture by its leading bytes and hands it the whole buffer together with
 * the caller's limits. Bytes matching no signature, like empty input, end in ImageError. The size
 * check lives here so that the decoders share one rule and one wording, each passing its own
 * format name.
 */
#include "plat/image/ImageDecode.h"

#include <cstring>

namespace plat {

ImageFormat SniffImage(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first, so a buffer shorter than the signature is never read past its
  // end.
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return ImageFormat::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::Jpeg;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
    return ImageFormat::Gif;
  }
  return ImageFormat::Unknown;
}

const char* ImageFormatName(ImageFormat f) {
  switch (f) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

void CheckImageSize(const char* format, int64_t width, int64_t height, const ImageLimits& limits) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width <= 0 || height <= 0) {
    throw ImageError(std::string(format) + " image has an empty size (" + size + ")");
  }
  // The product is reached only when both sides fit maxSide, an int, so it cannot overflow 64
  // bits.
  if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
    throw ImageError(std::string(format) + " image of " + size + " pixels is larger than allowed");
  }
}

Pixels DecodeImage(const uint8_t* data, size_t size, const ImageLimits& limits) {
  if (!data || size == 0) throw ImageError("image data is empty");
  switch (SniffImage(data, size)) {
    case ImageFormat::Png: return DecodePng(data, size, limits);
    case ImageFormat::Jpeg: return DecodeJpeg(data, size, limits);
    case ImageFormat::Gif: return DecodeGif(data, size, limits);
    case ImageFormat::Unknown: break;
  }
  throw ImageError("not a PNG, JPEG or GIF image");
}

}  // namespace plat
