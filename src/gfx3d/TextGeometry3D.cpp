/*
 * Turns strings into placed glyph quads in three passes over the shared cells. LayOut gives each
 * letter a cell and marks what changed, MarkCentred also marks letters whose centring offset
 * moved, and WriteCells rewrites the marked quads. The order matters: centring needs the measured
 * line widths, and writing needs the final marks and offsets. SetRefSize only records sizes, which
 * show after the next SetMeshText.
 */
#include "gfx3d/TextGeometry3D.h"

#include <algorithm>

namespace {
constexpr int kSpace = ' ';
constexpr int kNewLine = '\n';
}  // namespace

TextGeometry3D::TextGeometry3D(std::shared_ptr<Mesh3D> mesh, const GlyphTable& chardata, int rows,
                               int lines, bool hcenter, bool vcenter)
    : mesh_(std::move(mesh)),
      glyphs_(chardata),
      rows_(std::max(0, rows)),
      linesCount_(std::max(0, lines)),
      hcenter_(hcenter),
      vcenter_(vcenter) {
  // Read before the quads are appended, so that it points at the first cell's vertices.
  VertOff = mesh_->GetVertCount();
  lines_.resize(size_t(linesCount_));
  for (Line& l : lines_) l.L = rows_;
  cells_.resize(size_t(rows_) * size_t(linesCount_));
  lineOffsets_.assign(size_t(linesCount_), 0);
  for (size_t i = 0; i < cells_.size(); ++i) mesh_->AddMesh2DQuad(0, 0, 0, 0, 0, 0, 0);
  auto space = glyphs_.find(kSpace);
  if (space != glyphs_.end()) blank_ = space->second;
}

void TextGeometry3D::SetRefSize(double rw, double rh, double cx, double cy, double cw,
                                double ch) {
  if (rw != RW || rh != RH || cx != CX || cy != CY || cw != CharWid || ch != CharHei)
    SizeChanged = true;  // kept until the next layout, whatever calls come between
  RW = rw;
  RH = rh;
  CX = cx;
  CY = cy;
  CharWid = cw;
  CharHei = ch;
}

// A character the table lacks is laid out as the space.
const Glyph& TextGeometry3D::Lookup(int& code) const {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second;
  // Changes the caller's code too, so the cell stores a space and the same unknown letter counts
  // as unchanged next time.
  code = kSpace;
  return blank_;
}

void TextGeometry3D::LayOut(int n) {
  int k = 0;
  textW_ = 0;
  textH_ = 0;
  for (int l = 0; l < linesCount_; ++l) {
    double x = 0;
    bool forced = SizeChanged;
    for (int c = 0; c < rows_; ++c) {
      Cell& cell = cells_[size_t(l) * size_t(rows_) + size_t(c)];
      bool shows = k < n && letters_[size_t(k)] != kNewLine;
      int code = shows ? letters_[size_t(k)] : kSpace;
      const Glyph& g = Lookup(code);
      // Cells start at -1, so the first layout marks every one. Blank cells that stay blank are
      // not forced, as their quads have no size to move.
      cell.U = code != cell.C || (forced && shows);
      if (cell.U) {
        cell.C = code;
        if (code == kSpace) {
          cell.X = cell.Y = cell.W = cell.H = 0;
        } else {
          cell.X = x;
          cell.Y = l * CharHei;
          cell.W = g.xs * CharWid;
          cell.H = CharHei;
        }
        forced = true;  // the later cells of the line may have moved
      }
      if (shows) {
        x += g.xs * CharWid;
        textH_ = std::max(textH_, (l + 1) * CharHei);
        textW_ = std::max(textW_, x);
      }
      // A newline is held until the last cell, which blanks the rest of the line. With 4 cells and
      // "ab\ncd", k stays at 2 through cells 2 and 3, then becomes 3, so the next line starts at
      // 'c'.
      if (shows || c == rows_ - 1) ++k;
    }
    lines_[size_t(l)].W = x;
    lines_[size_t(l)].H = CharHei;
  }
}

void TextGeometry3D::MarkCentred() {
  double v = vcenter_ ? -textH_ / 2 : 0;
  bool allMoved = vcenter_ && v != vOffset_;
  vOffset_ = v;
  for (int l = 0; l < linesCount_; ++l) {
    double h = hcenter_ ? -lines_[size_t(l)].W / 2 : 0;
    // A line growing from width 30 to 40 moves its offset from -15 to -20, so even its unchanged
    // letters need rewriting.
    bool lineMoved = allMoved || (hcenter_ && h != lineOffsets_[size_t(l)]);
    lineOffsets_[size_t(l)] = h;
    if (!lineMoved) continue;
    for (int c = 0; c < rows_; ++c) {
      Cell& cell = cells_[size_t(l) * size_t(rows_) + size_t(c)];
      if (cell.C != kSpace) cell.U = true;
    }
  }
}

void TextGeometry3D::WriteCells() {
  rewrites_ = 0;
  for (int l = 0; l < linesCount_; ++l) {
    for (int c = 0; c < rows_; ++c) {
      size_t i = size_t(l) * size_t(rows_) + size_t(c);
      Cell& cell = cells_[i];
      if (!cell.U) continue;
      ++rewrites_;
      int code = cell.C;
      const Glyph& g = Lookup(code);
      mesh_->SetVertPosition(VertOff + int(i) * 4);
      mesh_->AddMesh2DQuad(RW, RH, CX + lineOffsets_[size_t(l)] + cell.X, CY + vOffset_ + cell.Y,
                           cell.W, cell.H, 0, g.uvs, std::nullopt, true);
    }
  }
}

void TextGeometry3D::SetMeshText(const std::vector<std::string>& texts) {
  letters_.clear();
  // Reading bytes as unsigned keeps codes within 0 to 255, apart from the -1 of an unused cell.
  for (const std::string& t : texts)
    for (unsigned char ch : t) letters_.push_back(ch);
  LayOut(int(letters_.size()));
  MarkCentred();
  WriteCells();
  // Cleared last, because LayOut reads it at the start of every line.
  SizeChanged = false;
}

const TextGeometry3D::TextSize& TextGeometry3D::GetMeshTextSize(double cw, double ch) {
  double lines = linesCount_ > 0 ? linesCount_ : 1;
  size_.W = textW_ / lines * cw;
  size_.H = textH_ / lines * ch;
  return size_;
}
