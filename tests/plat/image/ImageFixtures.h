/*
 * Each encoder takes pixels or palette indices and returns a finished file as bytes, keeping the C
 * libraries' structs and buffers inside the call. The JPEG one lets its library allocate the
 * output and copies it; the GIF one gathers output through a write callback. Library results go
 * mostly unchecked, so the helpers expect sound input, such as w * h indices for a GIF.
 */
#pragma once
// Small encoders that make test pictures in every decoded format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "plat/image/ImageDecode.h"
#include "plat/Pixels.h"

namespace fixtures {

inline std::vector<uint8_t> Jpeg(const plat::Pixels& p, int quality = 95) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The handler must be in place before jpeg_create_compress, which may already report errors. The
  // standard one ends the process on a fatal error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // With a null buffer the library allocates one itself. Pointer and size are final after
  // jpeg_finish_compress, and the memory is then the caller's to free.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(p.width());
  c.image_height = static_cast<JDIMENSION>(p.height());
  c.input_components = 4;
  // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A. This must be set before
  // jpeg_set_defaults, which picks the file's colour space from it.
  c.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint32_t> px(p.pixels());
  // jpeg_write_scanlines moves next_scanline on, which ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(px.data() + c.next_scanline * c.image_width);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

struct GifSink {
  std::vector<uint8_t> bytes;
};

// giflib takes a count other than `n` as a failed write.
inline int GifWrite(GifFileType* g, const GifByteType* b, int n) {
  auto* s = static_cast<GifSink*>(g->UserData);
  s->bytes.insert(s->bytes.end(), b, b + n);
  return n;
}

// A GIF of `w` x `h` screen with one frame of palette indices; `transparent` is an index or -1.
inline std::vector<uint8_t> Gif(int w, int h, const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& indices, int transparent = -1,
                                bool interlace = false) {
  GifSink sink;
  int err = 0;
  GifFileType* g = EGifOpen(&sink, GifWrite, &err);
  // GIF colour tables have a power of two entries: 5 colours get a table of 8.
  int colours = 2;
  while (colours < static_cast<int>(palette.size())) colours *= 2;
  ColorMapObject* map = GifMakeMapObject(colours, nullptr);
  for (size_t i = 0; i < palette.size(); ++i) {
    map->Colors[i].Red = (palette[i] >> 16) & 0xFF;
    map->Colors[i].Green = (palette[i] >> 8) & 0xFF;
    map->Colors[i].Blue = palette[i] & 0xFF;
  }
  // Transparency needs the GIF89a version, which must be chosen before the header is written.
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, w, h, 8, 0, map);
  if (transparent >= 0) {
    // Flag 1 turns transparency on, two bytes hold the delay, and the last is the index. The block
    // applies to the image after it, so it goes out first.
    GifByteType ext[4] = {0x01, 0, 0, static_cast<GifByteType>(transparent)};
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(g, 0, 0, w, h, interlace, nullptr);
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  // Interlaced frames are written in pass order.
  std::vector<int> order;
  if (interlace) {
    // With 11 rows the order is 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int y = start[p]; y < h; y += step[p]) order.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) order.push_back(y);
  }
  for (int y : order) {
    for (int x = 0; x < w; ++x) line[x] = indices[static_cast<size_t>(y * w + x)];
    EGifPutLine(g, line.data(), w);
  }
  EGifCloseFile(g, &err);
  // The screen description took its own copy, so this map is still ours to free.
  GifFreeMapObject(map);
  return sink.bytes;
}

// A bitmap with a distinct colour per pixel, some of them translucent.
inline plat::Pixels Pattern(int w, int h, bool alpha = true) {
  plat::Pixels p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel (7, 0) gets 259 % 256 = 3, nearly transparent. As 7 and 5 are odd, red and green
      // repeat only after 256 columns or rows.
      uint32_t a = alpha ? static_cast<uint32_t>((x * 37 + y * 11) % 256) : 255;
      p.at(x, y) = (a << 24) | (static_cast<uint32_t>(x * 7 % 256) << 16) |
                   (static_cast<uint32_t>(y * 5 % 256) << 8) | 0x40;
    }
  return p;
}

// Replaces a file already at the path, and returns without writing if it cannot be opened.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace fixtures
