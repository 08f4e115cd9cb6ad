#include "Gfx3DFixture.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/QuadGeometry3D.h"
#include "gfx3d/TextGeometry3D.h"

namespace {

// Glyphs of the 74 characters with widths chosen per test: most are 0.5 wide, "W" is 1, "i" 0.25.
GlyphTable MakeGlyphs() {
  GlyphTable t;
  std::string chars =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:/,?!.-+() ~";
  for (size_t k = 0; k < chars.size(); ++k) {
    Glyph g;
    g.xs = chars[k] == 'W' ? 1 : chars[k] == 'i' ? 0.25 : 0.5;
    double cf = 0.1;
    g.uvs = {cf * double(k % 10), cf * double(k % 10) + cf * g.xs, cf * double(k / 10),
             cf * double(k / 10 + 1)};
    g.ys = 0.8;
    t[static_cast<unsigned char>(chars[k])] = g;
  }
  return t;
}

class TextGeometryTest : public RecordingFixture {
 protected:
  void SetUp() override {
    RecordingFixture::SetUp();
    mesh = Mesh3D::Create(*manager);
  }
  TextGeometry3D& Make(int rows, int lines, bool h = false, bool v = false) {
    text = std::make_unique<TextGeometry3D>(mesh, glyphs, rows, lines, h, v);
    mesh->Build(false, false);
    text->SetRefSize(800, 600, 100, 50, 20, 30);
    return *text;
  }
  std::string LineText(int line) const {
    std::string s;
    for (int c = 0; c < rowsOf(); ++c) {
      int code = text->Cells()[size_t(line * rowsOf() + c)].C;
      s += code < 0 ? '#' : char(code);
    }
    return s;
  }
  int rowsOf() const { return int(text->Lines()[0].L); }

  GlyphTable glyphs = MakeGlyphs();
  std::shared_ptr<Mesh3D> mesh;
  std::unique_ptr<TextGeometry3D> text;
};

TEST_F(TextGeometryTest, LinesBreakAtNewLineAndAtTheCellCount) {
  auto& t = Make(12, 3);
  t.SetMeshText({"Lap : ", "1", "/", "3", "\n", "Pos"});
  EXPECT_EQ(LineText(0), "Lap : 1/3   ");
  EXPECT_EQ(LineText(1), "Pos         ");
  t.SetMeshText({"ABCDEFGHIJKLM"});  // 13 letters: the 13th starts line 2 at x = 0
  EXPECT_EQ(LineText(0), "ABCDEFGHIJKL");
  EXPECT_EQ(LineText(1), "M           ");
  EXPECT_EQ(t.Cells()[12].X, 0);
  // A "\n" right after a full line gives an empty line.
  t.SetMeshText({"ABCDEFGHIJKL\nM"});
  EXPECT_EQ(LineText(1), "            ");
  EXPECT_EQ(LineText(2), "M           ");
}

struct RewriteCase {
  const char* name;
  std::vector<std::string> texts;
  int rewrites;
};

TEST_F(TextGeometryTest, RewriteCounts) {
  auto& t = Make(12, 2);
  t.SetMeshText({"Speed 120"});
  EXPECT_EQ(t.LastRewriteCount(), 24);  // first layout: every cell
  const RewriteCase cases[] = {
      {"same text", {"Speed 120"}, 0},
      {"last character", {"Speed 121"}, 1},
      {"first character", {"speed 121"}, 9},  // it and the 8 shown cells after it
      {"shorter", {"speed 12"}, 1},           // the freed cell becomes blank
  };
  for (const auto& c : cases) {
    t.SetMeshText(c.texts);
    EXPECT_EQ(t.LastRewriteCount(), c.rewrites) << c.name;
  }
  // A changed reference value rewrites every shown cell once; repeating it does not cancel it.
  t.SetRefSize(800, 600, 100, 50, 20, 31);
  t.SetRefSize(800, 600, 100, 50, 20, 31);
  t.SetMeshText({"speed 12"});
  EXPECT_EQ(t.LastRewriteCount(), 8);
  t.SetMeshText({"speed 12"});
  EXPECT_EQ(t.LastRewriteCount(), 0);
}

TEST_F(TextGeometryTest, CellsAreWrittenAsScreenQuads) {
  auto& t = Make(4, 1);
  t.SetMeshText({"AW"});
  const uint8_t* v = mesh->Vertices().data();
  // "A" at (CX, CY) = (100, 50), 0.5 x 20 wide, 30 high, stored with y negated.
  Vtx a0 = VertexAt(v, 0), a3 = VertexAt(v, 3);
  EXPECT_FLOAT_EQ(a0.x, 100);
  EXPECT_FLOAT_EQ(a0.y, -50);
  EXPECT_FLOAT_EQ(a3.x, 110);
  EXPECT_FLOAT_EQ(a3.y, -80);
  EXPECT_FLOAT_EQ(a0.u, float(glyphs['A'].uvs[0]));
  EXPECT_FLOAT_EQ(a3.v, float(glyphs['A'].uvs[3]));
  Vtx w0 = VertexAt(v, 4), w3 = VertexAt(v, 7);  // "W" follows at x + 10, 20 wide
  EXPECT_FLOAT_EQ(w0.x, 110);
  EXPECT_FLOAT_EQ(w3.x, 130);
  Vtx blank0 = VertexAt(v, 8), blank3 = VertexAt(v, 11);  // later cells: quads of no size
  EXPECT_FLOAT_EQ(blank0.x, blank3.x);
  EXPECT_FLOAT_EQ(blank0.y, blank3.y);
  EXPECT_EQ(mesh->VertCount, 16);
  auto size = &t.GetMeshTextSize(1, 1);
  EXPECT_EQ(size, &t.GetMeshTextSize(2, 2));  // the same record each time
  EXPECT_DOUBLE_EQ(size->W, 30 * 2);           // text width / lines x cw
  EXPECT_DOUBLE_EQ(size->H, 30 * 2);
}

TEST_F(TextGeometryTest, CentredLineIsWrittenAgainAboutItsNewCentre) {
  auto& t = Make(4, 2, true, true);
  t.SetMeshText({"AA"});
  EXPECT_FLOAT_EQ(VertexAt(mesh->Vertices().data(), 0).x, 100 - 10);  // line width 20
  EXPECT_FLOAT_EQ(VertexAt(mesh->Vertices().data(), 0).y, -(50 - 15));  // text height 30
  t.SetMeshText({"AW"});
  EXPECT_EQ(t.LastRewriteCount(), 2);  // both characters move with the centre
  EXPECT_FLOAT_EQ(VertexAt(mesh->Vertices().data(), 0).x, 100 - 15);
  EXPECT_FLOAT_EQ(VertexAt(mesh->Vertices().data(), 4).x, 100 - 5);
  // A second line moves the vertical centre: every shown cell of the grid is written again.
  t.SetMeshText({"AW\nA"});
  EXPECT_EQ(t.LastRewriteCount(), 3);
}

TEST_F(TextGeometryTest, UnknownCharactersAreSpaces) {
  auto& t = Make(4, 1);
  t.SetMeshText({"A\x7f" "A"});
  EXPECT_EQ(LineText(0), "A A ");
}

TEST_F(TextGeometryTest, QuadUpdatesItsOwnVertices) {
  auto& t = Make(2, 1);
  QuadGeometry3D quad(mesh);
  EXPECT_EQ(quad.VertOff, 8);
  (void)t;
  quad.Update(800, 600, 10, 20, 30, 40, 0, UVRect{0.5, 1, 0.5, 1}, UVRect{0, 0.5, 0, 0.5});
  Vtx p3 = VertexAt(mesh->Vertices().data(), 11);
  EXPECT_FLOAT_EQ(p3.x, 40);
  EXPECT_FLOAT_EQ(p3.y, -60);
  EXPECT_FLOAT_EQ(p3.u, 0.75);
  EXPECT_FLOAT_EQ(p3.v, 0.75);
  EXPECT_EQ(mesh->VertCount, 12);
}

}  // namespace
