/*
 * Lays pictures out in a grid of equal cells, row by row. Each picture is first reduced by a whole
 * factor, then scaled to fit its box and drawn over a checkerboard, with its label beneath. Every
 * cell has a bitmap of its own, so a long label is cut off at the cell's edge instead of running
 * into its neighbour.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plat/image/BitmapOps.h"
#include "plat/image/PixelCanvas.h"

namespace {

// The sizes depend on each other: 10 + 300 + 10 gives the cell's width of 320, and 10 + 240 leaves
// 30 of its 280 rows for the label.
constexpr int kCellW = 320, kCellH = 280, kBox = 300, kBoxH = 240, kMargin = 10;
constexpr uint32_t kSheetColour = 0xFF202228;

// Does no clipping, so the rectangle must lie inside the sheet. Squares are 12 pixels wide,
// counted from the rectangle's own corner.
void Checkerboard(plat::Pixels& sheet, int x0, int y0, int w, int h) {
  for (int y = 0; y < h; ++y) {
    uint32_t* row = sheet.data() + static_cast<size_t>(y0 + y) * sheet.width() + x0;
    for (int x = 0; x < w; ++x) row[x] = ((x / 12) + (y / 12)) % 2 == 0 ? 0xFF9A9A9A : 0xFFD0D0D0;
  }
}

// The picture reduced by a whole factor, averaging each block by weight of alpha, so that the
// sheet shows what a picture looks like small rather than its aliasing.
plat::Pixels Shrink(const plat::Pixels& p, int f) {
  if (f <= 1) return p;
  // Columns and rows left over by the division are dropped: 1024 / 3 gives 341, so the last column
  // goes unused. The factor must not exceed the width, since w * f columns are read from each row.
  const int w = std::max(1, p.width() / f), h = std::max(1, p.height() / f);
  plat::Pixels out(w, h);
  std::vector<uint64_t> sums(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int j = 0; j < f && y * f + j < p.height(); ++j) {
      const uint32_t* row = p.data() + static_cast<size_t>(y * f + j) * p.width();
      for (int x = 0; x < w * f; ++x) {
        const uint32_t v = row[x], a = v >> 24;
        uint64_t* s = &sums[static_cast<size_t>(x / f) * 4];
        s[0] += a;
        s[1] += a * ((v >> 16) & 0xFF);
        s[2] += a * ((v >> 8) & 0xFF);
        s[3] += a * (v & 0xFF);
      }
    }
    for (int x = 0; x < w; ++x) {
      const uint64_t* s = &sums[static_cast<size_t>(x) * 4];
      // Dividing by the summed alpha keeps clear pixels from darkening the colour. One opaque red
      // pixel among three clear ones (f = 2) gives red 65025 / 255 = 255 and alpha (255 + 2) / 4 =
      // 64. A fully clear block gives 0 instead of dividing by zero.
      auto ch = [&](uint64_t c) { return static_cast<uint32_t>(s[0] ? (c + s[0] / 2) / s[0] : 0); };
      uint32_t a = static_cast<uint32_t>((s[0] + f * f / 2) / (f * f));
      out.at(x, y) = (a << 24) | (ch(s[1]) << 16) | (ch(s[2]) << 8) | ch(s[3]);
    }
  }
  return out;
}

}  // namespace

plat::Pixels MakeContactSheet(const std::vector<SheetEntry>& entries, int columns) {
  // Rounds up, so 33 entries in 6 columns make 38 / 6 = 6 rows. The number of columns must be
  // positive.
  const int rows = (static_cast<int>(entries.size()) + columns - 1) / columns;
  plat::Pixels sheet(columns * kCellW, rows * kCellH, kSheetColour);
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each cell is drawn on its own small bitmap, then copied into place.
    const plat::Pixels& full = entries[i].picture;
    // The smaller quotient keeps a reduced picture at least as large as the box both ways. A
    // 1280x128 picture gives min(4, 0), raised to 1, and is then scaled by 0.234375 to 300x30.
    int factor = std::max(1, std::min(full.width() / kBox, full.height() / kBoxH));
    const plat::Pixels p = Shrink(full, factor);
    double s = std::min(double(kBox) / p.width(), double(kBoxH) / p.height());
    int w = std::max(1, int(p.width() * s)), h = std::max(1, int(p.height() * s));
    int x = kMargin + (kBox - w) / 2, y = kMargin + (kBoxH - h) / 2;
    plat::Pixels cell(kCellW, kCellH, kSheetColour);
    Checkerboard(cell, x, y, w, h);
    plat::Matrix2D m = plat::Matrix2D::scaling(s, s);
    // Set after the scaling, so the offset counts in cell pixels and matches the checkerboard.
    m.tx = x;
    m.ty = y;
    plat::DrawPixels(cell, p, m, true);
    {
      plat::PixelCanvas canvas(cell);
      cairo_t* cr = canvas.cr();
      cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(cr, 15);
      cairo_set_source_rgb(cr, 0.92, 0.94, 0.97);
      cairo_move_to(cr, kMargin, kMargin + kBoxH + 20);
      cairo_show_text(cr, entries[i].label.c_str());
    }
    plat::CopyPixels(sheet, cell, plat::PixelRect::Of(cell), static_cast<int>(i % columns) * kCellW,
                     static_cast<int>(i / columns) * kCellH);
  }
  return sheet;
}
