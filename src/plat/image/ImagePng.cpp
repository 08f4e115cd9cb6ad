// PNG through libpng's simplified reader: the header is read first, the size checked, and only
// then the pixels are decoded, as straight-alpha BGRA bytes (0xAARRGGBB words on little endian).
#include <png.h>

#include <bit>

#include "plat/image/ImageDecode.h"

namespace plat {

static_assert(std::endian::native == std::endian::little, "pixel words assume little endian");

namespace {

struct PngImage {
  png_image img{};
  PngImage() {
    img.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&img); }
  std::string error() const { return std::string("PNG image is malformed: ") + img.message; }
};

}  // namespace

Pixels DecodePng(const uint8_t* data, size_t size, const ImageLimits& limits) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.img, data, size)) throw ImageError(png.error());
  CheckImageSize("PNG", png.img.width, png.img.height, limits);
  png.img.format = PNG_FORMAT_BGRA;
  Pixels out(static_cast<int>(png.img.width), static_cast<int>(png.img.height));
  if (!png_image_finish_read(&png.img, nullptr, out.data(), 0, nullptr)) {
    throw ImageError(png.error());
  }
  return out;
}

std::vector<uint8_t> EncodePng(const Pixels& p) {
  if (p.empty()) throw ImageError("PNG encoding needs a bitmap of at least 1x1");
  PngImage png;
  png.img.width = static_cast<png_uint_32>(p.width());
  png.img.height = static_cast<png_uint_32>(p.height());
  png.img.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png.img, size, 0, p.data(), 0, nullptr)) {
    throw ImageError(png.error());
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png.img, out.data(), &size, 0, p.data(), 0, nullptr)) {
    throw ImageError(png.error());
  }
  out.resize(size);
  return out;
}

}  // namespace plat
