#pragma once
// A grid of character quads (cells per line x lines) reserved in a shared mesh, laid out from a
// glyph table. A layout rewrites only the cells whose character or place changed; a text can be
// centred on its origin line by line and as a whole.

#include <memory>
#include <string>
#include <vector>

#include "gfx3d/Mesh3D.h"
#include "gfx3d/UVRect.h"

class TextGeometry3D {
 public:
  struct Cell {
    int C = -1;  // character code held; -1 before the first layout
    double X = 0, Y = 0, W = 0, H = 0;
    bool U = false;  // rewritten in the last layout
  };
  struct Line {
    double W = 0, H = 0;
    int L = 0;  // cells
  };
  struct TextSize {
    double W = 0, H = 0;
  };

  // rows: cells in each line. Characters missing from chardata are laid out as spaces.
  TextGeometry3D(std::shared_ptr<Mesh3D> mesh, const GlyphTable& chardata, int rows = 10,
                 int lines = 10, bool hcenter = false, bool vcenter = false);

  void SetRefSize(double rw, double rh, double cx, double cy, double cw, double ch);
  void SetMeshText(const std::vector<std::string>& texts);
  // The same object on every call.
  const TextSize& GetMeshTextSize(double cw, double ch);

  int VertOff = 0;
  double CharWid = 0, CharHei = 0;
  double RW = 0, RH = 0;
  double CX = 0, CY = 0;
  bool SizeChanged = false;

  const std::vector<Cell>& Cells() const { return cells_; }
  const std::vector<Line>& Lines() const { return lines_; }
  int LastRewriteCount() const { return rewrites_; }

 private:
  const Glyph& Lookup(int& code) const;
  void LayOut(int n);
  void MarkCentred();
  void WriteCells();

  std::shared_ptr<Mesh3D> mesh_;
  GlyphTable glyphs_;
  Glyph blank_;
  int rows_, linesCount_;
  bool hcenter_, vcenter_;
  std::vector<int> letters_;
  std::vector<Line> lines_;
  std::vector<Cell> cells_;
  std::vector<double> lineOffsets_;
  double vOffset_ = 0;
  double textW_ = 0, textH_ = 0;
  TextSize size_;
  int rewrites_ = 0;
};
