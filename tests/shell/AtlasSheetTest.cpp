// The 17 atlases of the race as the real start-up uploads them from the embedded pictures (read
// back from the recording GPU facility), checked for holes and put on one contact sheet,
// test-output/shell/atlases.png, each with its key, texture and side, for a person to look at.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "gfx3d/Texture3D.h"
#include "plat/display/BitmapNode.h"
#include "plat/display/TextNode.h"
#include "plat/gpu/GpuRecording.h"

namespace {

using shelltest::ShellProgram;

constexpr int kCell = 256;   // every atlas is shown at this side
constexpr int kLabel = 34;   // two lines of text above it
constexpr int kGap = 12;
constexpr int kColumns = 6;

uint32_t Alpha(uint32_t argb) { return argb >> 24; }
bool Seen(uint32_t argb) { return Alpha(argb) > 0; }

class AtlasSheet : public ShellProgram {
 protected:
  void SetUp() override {
    shelltest::ShellOptions o;
    o.gfx3d = [this](std::function<void()> ready) {
      return std::make_unique<Gfx3DManager>(recording, std::move(ready));
    };
    Start(o);
  }

  // Level 0 of an uploaded texture, straight alpha; empty when it was never uploaded.
  plat::Pixels Uploaded(const std::string& textureId) {
    const GpuHandle t = shell->GetGfx3D()->GetTexture(textureId);
    const plat::RecordingGpuContext::Texture* tex = recording.recording()->texture(t.id);
    if (!tex || !tex->levels.count(0)) return {};
    plat::Pixels p(tex->side, tex->side);
    const std::vector<uint32_t>& level = tex->levels.at(0);
    if (level.size() != p.pixels().size()) return {};
    for (size_t i = 0; i < level.size(); ++i) p.pixels()[i] = plat::Pixels::Unpremultiply(level[i]);
    return p;
  }

  // The key the shell keeps an atlas under ("" for the opaque ship, which it does not keep).
  std::string KeyOf(const std::string& textureId) {
    for (const auto& [key, atlas] : shell->GetTexture3ds())
      if (atlas->TextureId == textureId) return key;
    return "";
  }

  plat::RecordingGpuLayer recording{loop};
};

// The share of a region's pixels (inside its border) that something was drawn on.
double Covered(const plat::Pixels& atlas, const UVRect& uv, bool (*drawn)(uint32_t)) {
  const int s = atlas.width();
  const int x0 = int(std::lround(uv[0] * s)), x1 = int(std::lround(uv[1] * s));
  const int y0 = int(std::lround(uv[2] * s)), y1 = int(std::lround(uv[3] * s));
  if (x1 <= x0 || y1 <= y0 || x0 < 0 || y0 < 0 || x1 > s || y1 > s) return 0;
  int64_t count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count += drawn(atlas.at(x, y));
  return double(count) / (double(x1 - x0) * (y1 - y0));
}

// A grey checkerboard shows through what is see-through.
plat::NodeRef Checkerboard() {
  plat::NodeRef board = plat::Node::Create();
  plat::Pen& pen = board->pen();
  pen.fill(0x9A9A9A, 1);
  pen.rect(0, 0, kCell, kCell);
  pen.endFill();
  pen.fill(0x6A6A6A, 1);
  for (int y = 0; y < kCell; y += 16)
    for (int x = (y / 16 % 2) * 16; x < kCell; x += 32) pen.rect(x, y, 16, 16);
  pen.endFill();
  return board;
}

plat::NodeRef Cell(const std::string& label, const std::shared_ptr<const plat::Pixels>& atlas) {
  plat::NodeRef cell = plat::Node::Create();
  auto text = plat::TextNode::Create(label, plat::FontSpec{"verdana", 12, true, false}, 0xFFFFFF);
  cell->addChild(text);
  plat::NodeRef board = Checkerboard();
  board->setY(kLabel);
  cell->addChild(board);
  auto picture = plat::BitmapNode::Create(atlas, true);
  picture->setScale(double(kCell) / atlas->width(), double(kCell) / atlas->height());
  picture->setY(kLabel);
  cell->addChild(picture);
  return cell;
}

TEST_F(AtlasSheet, AllSeventeenAreFullWhereTheirRegionsAreAndGoOnOneSheet) {
  RunToReady();
  const Gfx3DManager& gpu = *shell->GetGfx3D();
  ASSERT_EQ(gpu.Textures.size(), 17u);

  const int rows = (17 + kColumns - 1) / kColumns;
  const int sheetW = kGap + kColumns * (kCell + kGap);
  const int sheetH = kGap + rows * (kLabel + kCell + kGap);
  plat::NodeRef sheet = plat::Node::Create();
  sheet->pen().fill(0x202020, 1);
  sheet->pen().rect(0, 0, sheetW, sheetH);
  sheet->pen().endFill();

  int index = 0;
  for (const auto& [textureId, entry] : gpu.Textures) {
    SCOPED_TRACE(textureId);
    auto atlas = std::make_shared<plat::Pixels>(Uploaded(textureId));
    ASSERT_FALSE(atlas->empty()) << "never uploaded";
    EXPECT_EQ(atlas->width(), entry.S);
    int64_t drawn = 0;
    for (uint32_t p : atlas->pixels()) drawn += Alpha(p) > 0;
    EXPECT_GT(drawn, 0) << "an empty atlas";

    // Every region of a kept atlas (the glyph sheet has none) is drawn all over: no holes
    // where a picture failed to land. The opaque ship has the see-through one's regions.
    const std::string key = KeyOf(textureId);
    const Texture3D* plan = key.empty() ? shell->GetTexture3ds().at("ShipTex").get()
                                        : shell->GetTexture3ds().at(key).get();
    for (const auto& [uvid, region] : plan->UVS) {
      const UVRect* uv = plan->GetUVRect(uvid);
      if (!uv) continue;
      // The map marker is a disc in its square.
      const double least = uvid == "mappnt" ? 0.75 : 0.99;
      EXPECT_GE(Covered(*atlas, *uv, Seen), least) << uvid;
    }

    const std::string label = (key.empty() ? std::string("(not kept)") : key) + "\n" +
                              textureId + "  " + std::to_string(entry.S) + " px";
    plat::NodeRef cell = Cell(label, atlas);
    cell->setPosition(kGap + (index % kColumns) * (kCell + kGap),
                      kGap + (index / kColumns) * (kLabel + kCell + kGap));
    sheet->addChild(cell);
    ++index;
  }

  KH::Bitmap picture = KH::SpriteToBitmapData(*sheet, 1, sheetW, sheetH);
  ASSERT_TRUE(picture);
  const std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "shell";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> png = plat::EncodePng(*picture);
  std::ofstream(dir / "atlases.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  EXPECT_GT(std::filesystem::file_size(dir / "atlases.png"), 10000u);
}

}  // namespace
