#pragma once
// Texture rectangles of the 3D layer. A UVRect is [left, right, top, bottom] in fractions of a
// square atlas's side, v growing downwards from the atlas's top-left corner; a selector of the
// same form picks a part of a UVRect in fractions of it.

#include <array>
#include <map>

using UVRect = std::array<double, 4>;

// One character of the glyph sheet: its cell cut to the glyph's width, the width as a fraction of
// the cell side (also its advance) and the character box height over the cell side.
struct Glyph {
  UVRect uvs{0, 0, 0, 0};
  double xs = 0;
  double ys = 0;
};

// Character code -> glyph.
using GlyphTable = std::map<int, Glyph>;
