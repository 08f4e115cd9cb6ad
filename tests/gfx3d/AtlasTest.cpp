#include "Gfx3DFixture.h"
#include "KE.h"
#include "TestPng.h"
#include "gfx3d/Texture3D.h"
#include "plat/Pixels.h"
#include "plat/display/TextNode.h"
#include "plat/text/TextMetrics.h"

#include <algorithm>
#include <string>

namespace {

class AtlasTest : public RecordingFixture {
 protected:
  void SetUp() override {
    RecordingFixture::SetUp();
    savedDat = KE::DAT;
    KE::DAT = plat::Value::NewRecord();
    KE::DAT.set("ITS", 40);
    KE::DAT.set("TXS", 20);
  }
  void TearDown() override { KE::DAT = savedDat; }
  plat::Value savedDat;
};

// Left half red, right half blue, top row green: edges that show where each ring came from.
plat::Pixels Marked(int w, int h) {
  plat::Pixels p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = y == 0 ? 0xFF00FF00 : x < w / 2 ? 0xFFFF0000 : 0xFF0000FF;
  return p;
}

TEST_F(AtlasTest, RectangleRecordsTheImageWithoutItsBorder) {
  Texture3D atlas(*manager, "A", 512);
  atlas.CompileTexture("img", plat::Pixels(4, 4, 0xFF808080), 0, 0, 256, 256);
  const UVRect* r = atlas.GetUVRect("img");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(*r, (UVRect{0.0234375, 0.4765625, 0.0234375, 0.4765625}));
  EXPECT_EQ(atlas.GetUVRect("never"), nullptr);
  EXPECT_EQ(atlas.GetGlyphTable("img"), nullptr);
  // The same id again replaces the record.
  atlas.CompileTexture("img", plat::Pixels(4, 4, 0xFF808080), 256, 0, 128, 128);
  EXPECT_DOUBLE_EQ((*atlas.GetUVRect("img"))[0], (256.0 + 12) / 512);
}

TEST_F(AtlasTest, OneColourFillsTheWholeRectangleBorderIncluded) {
  Texture3D atlas(*manager, "A", 128);
  atlas.CompileTexture("c", plat::Pixels(7, 5, 0xFF3366CC), 10, 20, 64, 48);
  const plat::Pixels& b = atlas.Bitmap();
  for (int y = 20; y < 68; ++y)
    for (int x = 10; x < 74; ++x) ASSERT_EQ(b.at(x, y), 0xFF3366CCu) << x << "," << y;
  EXPECT_EQ(b.at(9, 20), 0u);   // outside stays transparent
  EXPECT_EQ(b.at(74, 67), 0u);
}

TEST_F(AtlasTest, RingsRepeatTheEdgesAndTheImageSitsInside) {
  Texture3D atlas(*manager, "A", 128);
  atlas.CompileTexture("m", Marked(40, 40), 0, 0, 64, 64);
  const plat::Pixels& b = atlas.Bitmap();
  // The image itself is 40 x 40 at (12, 12): its green top row, red left and blue right halves.
  EXPECT_EQ(b.at(20, 12) & 0xFF00FF00, 0xFF00FF00u);
  EXPECT_EQ(b.at(20, 40), 0xFFFF0000u);
  EXPECT_EQ(b.at(45, 40), 0xFF0000FFu);
  // Every ring carries the image's edge colours outwards.
  for (int ring : {0, 4, 8}) {
    EXPECT_EQ(b.at(ring + 1, 40), 0xFFFF0000u) << ring;
    EXPECT_EQ(b.at(62 - ring, 40), 0xFF0000FFu) << ring;
    EXPECT_EQ(b.at(20, ring) & 0xFF00FF00, 0xFF00FF00u) << ring;
  }
  // For the eye: four pictures in a 256 atlas, shown four times enlarged.
  Texture3D sheet(*manager, "S", 256);
  for (int i = 0; i < 4; ++i) {
    plat::Pixels pic(50, 50);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x)
        pic.at(x, y) = 0xFF000000u | uint32_t(std::min(255, x * 5 + i * 50)) << 16 | uint32_t(y * 5) << 8 |
                       (((x / 10 + y / 10) % 2) ? 255u : uint32_t(i * 60));
    sheet.CompileTexture("p" + std::to_string(i), pic, (i % 2) * 128.0, (i / 2) * 128.0, 128, 96);
  }
  const plat::Pixels& big = sheet.Bitmap();
  std::vector<uint32_t> zoom(size_t(1024) * 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) zoom[size_t(y) * 1024 + size_t(x)] = big.at(x / 4, y / 4);
  SavePng(zoom, 1024, 1024, "atlas-rings.png");
}

TEST_F(AtlasTest, APictureManyTimesTheRegionShrinksToItsAverageWithoutAliasing) {
  // One-pixel stripes of black and white, 16 picture pixels to a region pixel: every region
  // pixel takes in both colours, wherever its samples fall.
  plat::Pixels stripes(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) stripes.at(x, y) = (x % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  Texture3D atlas(*manager, "A", 128, true, false);
  atlas.CompileTexture("s", stripes, 0, 0, 64, 64);
  for (int y = 0; y < 64; y += 7) {
    for (int x = 0; x < 64; x += 5) {
      const uint32_t p = atlas.Bitmap().at(x, y);
      EXPECT_NEAR(int(p & 255), 128, 3) << x << "," << y;
      EXPECT_EQ(p >> 24, 255u);
    }
  }
}

TEST_F(AtlasTest, BrightenAndAlphaAreHeldWithinRange) {
  Texture3D atlas(*manager, "A", 128);
  atlas.CompileTexture("b", plat::Pixels(3, 3, 0xFFDC6400), 0, 0, 40, 40, 1.25, 0.5);
  // 220 * 1.25 -> 255, 100 * 1.25 -> 125, alpha 255 * 0.5 -> 127, everywhere including the border.
  for (int p : {0, 5, 20, 39}) EXPECT_EQ(atlas.Bitmap().at(p, p), 0x7FFF7D00u) << p;
}

TEST_F(AtlasTest, BadPlacementsAreRefused) {
  Texture3D atlas(*manager, "A", 128);
  EXPECT_THROW(atlas.CompileTexture("s", plat::Pixels(4, 4, 1), 0, 0, 32, 64), Texture3D::AtlasError);
  EXPECT_THROW(atlas.CompileTexture("e", plat::Pixels(), 0, 0, 64, 64), Texture3D::AtlasError);
  EXPECT_THROW(atlas.CompileTexture("big", plat::Pixels(4, 4, 1), 0, 0, 256, 64),
               Texture3D::AtlasError);
  EXPECT_TRUE(atlas.UVS.empty());
  // A rectangle partly outside the atlas is clipped, not written past its end.
  atlas.CompileTexture("edge", plat::Pixels(4, 4, 0xFFFFFFFF), 100, 100, 64, 64);
  EXPECT_EQ(atlas.Bitmap().at(127, 127), 0xFFFFFFFFu);
}

TEST_F(AtlasTest, UploadWithMipChainThenFinal) {
  Texture3D atlas(*manager, "Hud", 256);
  atlas.CompileTexture("c", plat::Pixels(2, 2, 0xFFFFFFFF), 0, 0, 64, 64);
  atlas.UpdateTexture(false);  // kept for later regions
  auto id = manager->GetTexture("Hud").id;
  EXPECT_EQ(gpu().texture(id)->levels.size(), 9u);
  EXPECT_EQ(gpu().texture(id)->levels.at(0)[0], 0xFFFFFFFFu);
  atlas.CompileTexture("d", plat::Pixels(2, 2, 0xFF000000), 64, 0, 64, 64);
  atlas.UpdateTexture();
  EXPECT_EQ(gpu().texture(id)->levels.at(0)[64], 0xFF000000u);
  EXPECT_TRUE(atlas.Final());
  EXPECT_TRUE(atlas.Bitmap().empty());
  EXPECT_NE(atlas.GetUVRect("d"), nullptr);  // still readable
  EXPECT_THROW(atlas.CompileTexture("x", plat::Pixels(2, 2, 1), 0, 0, 64, 64),
               Texture3D::AtlasError);
}

TEST_F(AtlasTest, OpaqueAtlasStartsBlack) {
  Texture3D atlas(*manager, "O", 64, true, false);
  EXPECT_EQ(atlas.Bitmap().at(0, 0), 0xFF000000u);
  atlas.CompileTexture("t", plat::Pixels(2, 2, 0x00FFFFFF), 0, 0, 64, 64);
  EXPECT_EQ(atlas.Bitmap().at(30, 30) >> 24, 255u);
}

TEST_F(AtlasTest, GlyphSheet) {
  Texture3D atlas(*manager, "TxtChars", 1024);
  plat::Value white = plat::Value::NewRecord();
  white.set("R", 255);
  white.set("G", 255);
  white.set("B", 255);
  white.set("A", 95);
  atlas.CreateTextCharsTexture("chars", 1024, 0, 0, 1024, 1024, "testfont", true, white);
  const GlyphTable* t = atlas.GetGlyphTable("chars");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size(), 74u);
  const double cf = 0.099609375;
  const Glyph& zero = t->at('0');
  EXPECT_GT(zero.xs, 0.2);
  EXPECT_LE(zero.xs, 1.0);
  EXPECT_DOUBLE_EQ(zero.uvs[0], 0);
  EXPECT_DOUBLE_EQ(zero.uvs[1], cf * zero.xs);
  EXPECT_DOUBLE_EQ(zero.uvs[2], 0);
  EXPECT_DOUBLE_EQ(zero.uvs[3], cf);
  const Glyph& tilde = t->at('~');  // number 73: column 3 of row 7
  EXPECT_DOUBLE_EQ(tilde.uvs[0], cf * 3);
  EXPECT_DOUBLE_EQ(tilde.uvs[2], cf * 7);
  EXPECT_EQ(t->count(' '), 1u);
  EXPECT_EQ(t->count('#'), 0u);
  EXPECT_GT(t->at('W').xs, t->at('i').xs);

  // Each drawn glyph has ink of the given colour and a dark glow; the cell of "W" is not empty.
  const plat::Pixels& b = atlas.Bitmap();
  int col = 32 % 10, row = 32 / 10;  // "W"
  int ink = 0, glow = 0;
  for (int y = 0; y < 102; ++y) {
    for (int x = 0; x < 102; ++x) {
      uint32_t p = b.at(col * 102 + x, row * 102 + y);
      if ((p >> 24) > 200 && (p & 0xFF) > 200) ++ink;
      if ((p >> 24) > 40 && (p & 0xFF) < 60) ++glow;
    }
  }
  EXPECT_GT(ink, 200);
  EXPECT_GT(glow, 100);
  SavePng(b.pixels(), b.width(), b.height(), "glyph-sheet.png");

  // Without the metrics the sheet cannot be laid out: a clear error.
  KE::DAT = plat::Value::NewRecord();
  Texture3D other(*manager, "T2", 256);
  EXPECT_THROW(other.CreateTextCharsTexture("c", 256, 0, 0, 256, 256, "testfont", true, white),
               Texture3D::AtlasError);
}

// Each glyph keeps the size of its character box in the text field (its advance is what the HUD
// lines are laid out with), and the whole of its ink shows in its cell: neither the tops of the
// capitals nor the tails of the descenders are cut at the cell's edges.
TEST_F(AtlasTest, GlyphsKeepTheirBoxAndShowAllTheirInk) {
  Texture3D atlas(*manager, "TxtChars", 1024);
  plat::Value white = plat::Value::NewRecord();
  for (const char* k : {"R", "G", "B"}) white.set(k, 255);
  white.set("A", 95);
  atlas.CreateTextCharsTexture("chars", 1024, 0, 0, 1024, 1024, "testfont", true, white);
  const GlyphTable& t = *atlas.GetGlyphTable("chars");
  const int c = 102;
  plat::FontSpec font;
  font.family = "testfont";
  font.size = KE::DAT.get("TXS").number();
  for (char ch : std::string("0AMW~gjy")) {
    plat::TextSize box = plat::TextMetrics::Measure(font, std::string(1, ch));
    ASSERT_GT(box.height, box.width) << ch;
    EXPECT_NEAR(t.at(static_cast<unsigned char>(ch)).xs, box.width / box.height, 1e-3) << ch;
    EXPECT_NEAR(t.at(static_cast<unsigned char>(ch)).ys, box.height / c, 1e-3) << ch;
  }

  // The ink shows whole: as many rows of it as the character has when the text facility draws
  // it on its own at the cell's scale. A glyph cut at the top or the bottom of its cell shows
  // fewer.
  const plat::Pixels& b = atlas.Bitmap();
  auto inkRows = [](const plat::Pixels& p, int x0, int y0, int w, int h) {
    int rows = 0;
    for (int y = y0; y < y0 + h; ++y) {
      bool ink = false;
      for (int x = x0; x < x0 + w && !ink; ++x) {
        uint32_t px = p.at(x, y);
        ink = (px >> 24) > 160 && (px & 0xFF) > 160;  // the glow around it is dark
      }
      rows += ink;
    }
    return rows;
  };
  const std::string chars = Texture3D::kGlyphChars;
  for (char ch : std::string("0AEMQTdfhkl!?/()gjpqy,")) {
    const std::string text(1, ch);
    double scale = c / plat::TextMetrics::Measure(font, text).height;
    auto node = plat::TextNode::Create(text, font, 0xFFFFFF);
    plat::Pixels alone(2 * c, 2 * c);
    node->drawInto(alone, plat::Matrix2D::translation(c / 2.0, c / 2.0) *
                              plat::Matrix2D::scaling(scale, scale), true);
    int k = int(chars.find(ch));
    int shown = inkRows(b, (k % 10) * c, (k / 10) * c, c, c);
    EXPECT_NEAR(shown, inkRows(alone, 0, 0, 2 * c, 2 * c), 2) << ch;
  }

  // For the eye: the sheet over grey, with the cell edges in red.
  std::vector<uint32_t> shown(size_t(1024) * 1024);
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 1024; ++x) {
      uint32_t p = b.at(x, y), a = p >> 24;
      auto over = [a](uint32_t ch) { return (ch * a + 0x80 * (255 - a)) / 255; };
      uint32_t rgb = over((p >> 16) & 255) << 16 | over((p >> 8) & 255) << 8 | over(p & 255);
      bool edge = (x % c == 0 || y % c == 0) && x < 10 * c && y < 8 * c;
      shown[size_t(y) * 1024 + size_t(x)] = 0xFF000000u | (edge ? 0xFF0000u : rgb);
    }
  }
  SavePng(shown, 1024, 1024, "glyph-cells.png");
  // And the tallest and deepest glyphs three times enlarged.
  const std::string near = "AQdgjy()";
  const int z = 3, side = c * z;
  std::vector<uint32_t> zoom(size_t(side) * side * near.size());
  const int zw = side * int(near.size());
  for (size_t i = 0; i < near.size(); ++i) {
    int k = int(chars.find(near[i]));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        zoom[size_t(y) * zw + i * side + size_t(x)] =
            shown[size_t((k / 10) * c + y / z) * 1024 + size_t((k % 10) * c + x / z)];
  }
  SavePng(zoom, zw, side, "glyph-cells-zoom.png");
}

}  // namespace
