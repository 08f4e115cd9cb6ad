#pragma once
// A square texture atlas, drawn on the CPU: sub-images placed in rectangles with a 12-pixel bled
// border of inset rings (so that filtering and mip levels never reach a neighbour), or the sheet of
// the 74 glyphs of the 3D text. UpdateTexture uploads it to the render manager with its mip chain.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "gfx3d/UVRect.h"
#include "plat/Pixels.h"
#include "plat/Value.h"

class Gfx3DManager;
namespace plat {
class BitmapNode;
}

typedef struct _cairo_surface cairo_surface_t;

class Texture3D {
 public:
  // The characters of the glyph sheet, in their order on the sheet.
  static constexpr const char* kGlyphChars =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:/,?!.-+() ~";
  static constexpr int kGlyphCount = 74;
  static constexpr int kBorder = 12;

  // Thrown for a placement the atlas cannot take (too small, an empty bitmap, a final atlas).
  class AtlasError : public std::invalid_argument {
   public:
    using std::invalid_argument::invalid_argument;
  };

  using UVEntry = std::variant<UVRect, GlyphTable>;

  Texture3D(Gfx3DManager& manager, const std::string& textureId, int size, bool mipmap = true,
            bool transparent = true);
  ~Texture3D();

  static void AddTextures() {}
  void UpdateTexture(bool clear = true);
  // Shows the atlas on top of the stage, scaled by scale, for checking it by eye; a second call
  // replaces the view.
  void DisplayTexture(int miplevel, double scale);
  void CompileTexture(const std::string& uvid, const plat::Pixels& bitmap, double px, double py,
                      double pw, double ph, double brighten = 1, double alpha = 1);
  // color: an RGBData record {R, G, B, A} with A in percent. The character field is 2 x ITS
  // square and the font size TXS, both from the shared record.
  void CreateTextCharsTexture(const std::string& uvid, int texsize, double px, double py,
                              double pw, double ph, const std::string& font, bool isembeded,
                              const plat::Value& color);

  // UVS lookups: nullptr for an id never recorded (or recorded as the other kind).
  const UVRect* GetUVRect(const std::string& uvid) const;
  const GlyphTable* GetGlyphTable(const std::string& uvid) const;

  // The CPU atlas (empty once the atlas is final).
  const plat::Pixels& Bitmap() const { return TextBmd; }
  bool Final() const { return final_; }

  std::string TextureId;
  int Size = 0;
  bool MipMap = true;
  bool Transparent = true;
  std::map<std::string, UVEntry> UVS;

 private:
  void RequireDrawing(const char* what) const;
  void CopyInto(cairo_surface_t* piece, int x0, int y0, bool ring, double brighten, double alpha);

  Gfx3DManager& manager_;
  plat::Pixels TextBmd;
  bool final_ = false;
  std::shared_ptr<plat::BitmapNode> view_;
};
