/*
 * Multiplies each pixel's colour by its alpha, as cairo's ARGB32 surfaces require, writes the
 * result as a PNG and returns its path; with opaque set, alpha is forced to 255 first.
 */
#pragma once
// Writes a bitmap as a PNG under the build directory's test-output/gfx3d/, for looking at.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline std::string SavePng(const std::vector<uint32_t>& argb, int w, int h,
                           const std::string& name, bool opaque = false) {
  std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "gfx3d";
  std::filesystem::create_directories(dir);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  auto* d = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  // Cairo gives the stride in bytes and may pad rows, so rows are stepped by this count of 32-bit
  // pixels, not by w.
  int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = argb[size_t(y) * size_t(w) + size_t(x)];
      if (opaque) p |= 0xFF000000u;
      uint32_t a = p >> 24;
      // Rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
      d[y * stride + x] =
          a << 24 | ch((p >> 16) & 255) << 16 | ch((p >> 8) & 255) << 8 | ch(p & 255);
    }
  }
  cairo_surface_mark_dirty(s);
  std::string path = (dir / name).string();
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  return path;
}
