// The race's texture atlases as the start-up leaves them: every region's rectangle, which
// atlases the render manager holds and which the shell keeps, and (with pictures of one colour
// each, on the recording GPU facility) what was uploaded into every region.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "ShellFixture.h"
#include "gfx3d/Texture3D.h"
#include "plat/gpu/GpuRecording.h"

namespace {

using shelltest::ShellProgram;

// One region of one atlas, in pixels of the atlas from its top-left corner, before the border is
// taken off. The key under which the shell keeps an atlas can differ from its texture id, as with
// "RoadTex" and "Road", so both are listed.
struct RegionCase {
  const char* key;
  const char* textureId;
  int side;
  const char* uvid;
  double x, y, w, h;
};

// The atlas table at texture size factor 0.5.
const RegionCase kRegions[] = {
    {"Building", "Building", 512, "building1", 0, 256, 256, 256},
    {"Building", "Building", 512, "building2", 256, 256, 256, 256},
    {"Building", "Building", 512, "building3", 0, 0, 256, 256},
    {"Building", "Building", 512, "building4", 256, 0, 256, 256},
    {"BuildingSide", "BuildingSide", 512, "sidewall1", 0, 0, 256, 256},
    {"BuildingSide", "BuildingSide", 512, "sidewall2", 256, 0, 256, 256},
    {"BuildingSide", "BuildingSide", 512, "sidewall3", 0, 256, 256, 256},
    {"BuildingSide", "BuildingSide", 512, "sidewall4", 256, 256, 256, 256},
    {"RoadTex", "Road", 512, "track1", 0, 0, 512, 512},
    {"PillerTex", "Piller", 128, "piller1", 0, 0, 128, 64},
    {"PillerTex", "Piller", 128, "piller2", 0, 64, 128, 64},
    {"SideTex", "RoadSide", 256, "side1", 0, 0, 256, 128},
    {"SideTex", "RoadSide", 256, "side2", 0, 128, 256, 128},
    {"RoadBaseTex", "RoadBase", 128, "roadbase1", 0, 0, 128, 64},
    {"RoadBaseTex", "RoadBase", 128, "roadbase2", 0, 64, 128, 64},
    {"SkyTex", "Sky", 512, "sky", 0, 0, 512, 512},
    {"GrassTex", "Grass", 512, "grass", 0, 0, 512, 512},
    {"TreeTex", "Tree", 256, "tree1", 0, 0, 128, 128},
    {"TreeTex", "Tree", 256, "tree2", 128, 0, 128, 128},
    {"TreeTex", "Tree", 256, "tree3", 0, 128, 128, 128},
    {"TreeTex", "Tree", 256, "trunk1", 128, 128, 64, 128},
    {"TreeTex", "Tree", 256, "trunk2", 192, 128, 64, 128},
    {"ghost1", "Ghost1", 64, "ghost1", 0, 0, 64, 64},
    {"ghost2", "Ghost2", 64, "ghost2", 0, 0, 64, 64},
    {"ghost3", "Ghost3", 64, "ghost3", 0, 0, 64, 64},
    {"ShipTex", "ShipAlpha", 512, "back", 0, 0, 256, 256},
    {"ShipTex", "ShipAlpha", 512, "hull", 256, 0, 256, 256},
    {"ShipTex", "ShipAlpha", 512, "hull2", 0, 256, 256, 256},
    {"ShipTex", "ShipAlpha", 512, "windshield", 256, 256, 128, 256},
    {"ShipTex", "ShipAlpha", 512, "bottom1", 384, 256, 128, 128},
    {"ShipTex", "ShipAlpha", 512, "bottom2", 384, 384, 128, 128},
    {"BusTex", "Bus", 512, "side1", 0, 0, 256, 256},
    {"BusTex", "Bus", 512, "side2", 256, 0, 256, 256},
    {"BusTex", "Bus", 512, "side3", 256, 256, 128, 256},
    {"BusTex", "Bus", 512, "hull2", 0, 256, 256, 256},
    {"BusTex", "Bus", 512, "bottom1", 384, 256, 128, 128},
    {"BusTex", "Bus", 512, "bottom2", 384, 384, 128, 128},
    {"HudTex", "Hud", 2048, "mappnt", 0, 1024, 512, 512},
};

// Has no SetUp, so its tests call Start themselves before RunToReady; AtlasPixels below starts in
// SetUp with its own options.
class Atlases : public ShellProgram {};

TEST_F(Atlases, EveryRegionHasItsRectangleInsideItsBorder) {
  Start();
  RunToReady();
  const IH::Atlases& atlases = shell->GetTexture3ds();
  std::map<std::string, std::set<std::string>> expectedIds;
  for (const RegionCase& c : kRegions) {
    SCOPED_TRACE(std::string(c.key) + " " + c.uvid);
    // Grouped by atlas key, because region ids are unique only within an atlas: "side1" is in both
    // SideTex and BusTex.
    expectedIds[c.key].insert(c.uvid);
    auto it = atlases.find(c.key);
    // Fatal, since the iterator is dereferenced next.
    ASSERT_NE(it, atlases.end());
    const Texture3D& atlas = *it->second;
    EXPECT_EQ(atlas.TextureId, c.textureId);
    EXPECT_EQ(atlas.Size, c.side);
    EXPECT_TRUE(atlas.MipMap);
    const UVRect* uv = atlas.GetUVRect(c.uvid);
    ASSERT_NE(uv, nullptr);
    const double s = c.side, b = Texture3D::kBorder;
    // A UVRect is ordered left, right, top, bottom, as shares of the side, and each edge is moved
    // inwards by the border b. For trunk1 (x 128, width 64, side 256) the horizontal pair is (128
    // + b) / 256 and (192 - b) / 256.
    EXPECT_DOUBLE_EQ((*uv)[0], (c.x + b) / s);
    EXPECT_DOUBLE_EQ((*uv)[1], (c.x + c.w - b) / s);
    EXPECT_DOUBLE_EQ((*uv)[2], (c.y + b) / s);
    EXPECT_DOUBLE_EQ((*uv)[3], (c.y + c.h - b) / s);
  }
  // Nothing else is in them; the glyph sheet holds its one table of 74 characters.
  for (const auto& [key, ids] : expectedIds) {
    // The loop above proves that each listed region exists; comparing the id sets also fails when
    // an atlas holds a region the table lacks.
    std::set<std::string> have;
    for (const auto& [uvid, entry] : atlases.at(key)->UVS) have.insert(uvid);
    EXPECT_EQ(have, ids) << key;
  }
  ASSERT_TRUE(atlases.count("TxtCharsTex"));
  const Texture3D& chars = *atlases.at("TxtCharsTex");
  EXPECT_EQ(chars.TextureId, "TxtChars");
  EXPECT_EQ(chars.Size, 1024);
  ASSERT_NE(chars.GetGlyphTable("chars"), nullptr);
  EXPECT_EQ(chars.GetGlyphTable("chars")->size(), size_t(Texture3D::kGlyphCount));
  // The whole glyph table counts as a single entry of UVS, not one per character.
  EXPECT_EQ(chars.UVS.size(), 1u);
}

// The two counts differ by the opaque "Ship", which is uploaded but has no entry among the kept
// atlases; its see-through twin is kept as "ShipTex".
TEST_F(Atlases, SeventeenAreUploadedAndSixteenKeptOnlyTheHudStillDrawable) {
  Start();
  RunToReady();
  const std::map<std::string, int> uploaded = {
      {"Building", 512}, {"BuildingSide", 512}, {"Road", 512},  {"Piller", 128},
      {"RoadSide", 256}, {"RoadBase", 128},     {"Sky", 512},   {"Grass", 512},
      {"Tree", 256},     {"Ghost1", 64},        {"Ghost2", 64}, {"Ghost3", 64},
      {"Ship", 512},     {"ShipAlpha", 512},    {"Bus", 512},   {"Hud", 2048},
      {"TxtChars", 1024}};
  const Gfx3DManager& gpu = *shell->GetGfx3D();
  // The size check and the lookups below work together: 17 textures, with each of the 17 listed
  // ids found, leaves no room for an unlisted one.
  ASSERT_EQ(gpu.Textures.size(), 17u);
  for (const auto& [id, side] : uploaded) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(gpu.HasTexture(id));
    EXPECT_EQ(gpu.Textures.at(id).S, side);
    EXPECT_TRUE(gpu.GetTexture(id).valid()) << "a texture of the GPU context";
  }
  const IH::Atlases& kept = shell->GetTexture3ds();
  EXPECT_EQ(kept.size(), 16u);
  for (const auto& [key, atlas] : kept) {
    SCOPED_TRACE(key);
    const bool hud = key == "HudTex";
    // Final and an empty bitmap go together: the atlases other than the HUD have given up their
    // pixels after the upload, while the HUD keeps its bitmap and is not final.
    EXPECT_EQ(atlas->Final(), !hud);
    EXPECT_EQ(atlas->Bitmap().empty(), !hud);
  }
  EXPECT_EQ(kept.at("HudTex")->Bitmap().width(), 2048);
}

// ---- the uploaded pixels ----

uint32_t ColourOf(const std::string& name) {
  // The colour follows from the picture's position in the list, so the fixture that makes a
  // picture and the case that expects it agree without a shared table. The name has to be one from
  // that list.
  const auto& names = GameAssets::TexturePictures();
  const auto at = std::find(names.begin(), names.end(), name);
  const uint32_t i = static_cast<uint32_t>(at - names.begin());
  // Each channel lies in 64 to 191. The multipliers are odd, so within the first 128 positions no
  // two pictures share a value in any channel. Position 1 gives 101, 123, 147, which is
  // 0xFF657B93.
  const uint32_t r = 64 + (i * 37) % 128, g = 64 + (i * 59) % 128, b = 64 + (i * 83) % 128;
  return 0xFF000000u | r << 16 | g << 8 | b;
}
// Scales the three colour channels, rounding down, and keeps alpha. There is no clamp: a product
// above 255 would spill into the next channel. The colours from ColourOf stay within range, as 191
// * 1.25 is 238.75. A channel of 101 becomes 126 at 1.25 and 75 at 0.75.
uint32_t Times(uint32_t argb, double f) {
  auto ch = [&](int shift) { return uint32_t(std::floor(((argb >> shift) & 255) * f)) << shift; };
  return (argb & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}
// Replaces whatever alpha the colour had, so an opaque colour from ColourOf can be passed as it
// is: WithAlpha(0x007D00, 64) is 0x40007D00.
uint32_t WithAlpha(uint32_t rgb, uint32_t alpha) { return alpha << 24 | (rgb & 0xFFFFFF); }

// One sampled pixel. It names the texture id rather than the shell's key, because "Ship" can be
// reached only through the render manager.
struct PixelCase {
  const char* textureId;
  const char* what;
  int x, y;           // in the atlas
  uint32_t expected;  // straight alpha
};

// Starts the shell with a known flat colour for each picture and a render manager on the recording
// layer, so a single pixel of an upload tells which picture landed there and how it was changed.
class AtlasPixels : public ShellProgram {
 protected:
  void SetUp() override {
    shelltest::ShellOptions o;
    for (const std::string& name : GameAssets::TexturePictures()) {
      // The wall fills the 1024 canvases; the overlays cover their top-left quarter.
      const bool wall = name == "Wall1";
      const bool overlay = name == "SolarPanels" || name == "VegetationWall" || name == "Elevator";
      // The sides set the scale of the overlay samples: 256 of a 1024 canvas is a quarter of its
      // width, thus 64 of the 256 pixels of a side wall's region. The overlay's opaque half then
      // spans 0 to 31 and its clear half 32 to 63, which is why the cases sample at 16 and at 48.
      const int side = wall ? 1024 : overlay ? 256 : 64;
      plat::Pixels picture(side, side, ColourOf(name));
      // Window bands and overlays are see-through in their right half, as the real ones are
      // between windows and panels: the wall must show there.
      if (overlay || name.rfind("Window", 0) == 0) {
        // Zero is fully transparent. "WindShield" does not begin with "Window", so it stays
        // opaque.
        for (int y = 0; y < side; ++y)
          for (int x = side / 2; x < side; ++x) picture.at(x, y) = 0;
      }
      o.assets[name] = shelltest::Png(picture);
    }
    o.gfx3d = [this](std::function<void()> ready) {
      return std::make_unique<Gfx3DManager>(recording, std::move(ready));
    };
    // Has to come last, because the options must hold the pictures and the render manager's
    // factory by then.
    Start(o);
  }
  // The uploaded level 0 of a texture, straight alpha.
  uint32_t Uploaded(const std::string& textureId, int x, int y) {
    const GpuHandle t = shell->GetGfx3D()->GetTexture(textureId);
    const plat::RecordingGpuContext::Texture* tex = recording.recording()->texture(t.id);
    // Returned when the texture or its level 0 is missing. Its alpha is 222, and no case expects
    // an alpha near that, so a missing upload fails rather than passing as an empty pixel.
    if (!tex || !tex->levels.count(0)) return 0xDEADBEEF;
    // Levels are stored row by row with premultiplied colours. In the 256-pixel Tree atlas, the
    // trunk1 sample (160, 192) is at index 192 * 256 + 160 = 49312.
    return plat::Pixels::Unpremultiply(tex->levels.at(0)[size_t(y) * tex->side + size_t(x)]);
  }
  plat::RecordingGpuLayer recording{loop};
};

// Allows a difference of 2 in each channel, alpha included, because premultiplying in 8 bits and
// dividing back loses precision: at alpha 127, one stored step is about two steps of the straight
// colour. The casts to int come before the subtraction, which would wrap round on unsigned values.
bool Near(uint32_t a, uint32_t b) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
  return true;
}

// Most samples lie well inside their region, away from the borders and from neighbouring pictures;
// piller2, at y 64 to 128, is read at y 96. Where a picture has a clear part, a second sample
// there expects the wall behind it.
TEST_F(AtlasPixels, EveryRegionShowsItsPictureWithItsFactors) {
  RunToReady();
  const uint32_t wall = ColourOf("Wall1");
  // A window band of a front lies across y = 142 of its region, the floor between two bands
  // across its middle; an overlay covers the top-left of its side wall.
  const PixelCase cases[] = {
      {"Building", "building1 wall", 128, 256 + 128, wall},
      {"Building", "building1 band", 64, 256 + 142, ColourOf("Window1")},
      {"Building", "building1 band, see-through part", 200, 256 + 142, wall},
      {"Building", "building2 band", 256 + 64, 256 + 142, ColourOf("Window2")},
      {"Building", "building3 band", 64, 142, ColourOf("Window3")},
      {"Building", "building4 band", 256 + 64, 142, ColourOf("Window4")},
      {"Building", "building4 band, see-through part", 256 + 200, 142, wall},
      {"Building", "building4 wall", 256 + 128, 128, wall},
      {"BuildingSide", "sidewall1", 41, 41, wall},
      {"BuildingSide", "sidewall2 overlay", 256 + 16, 16, ColourOf("SolarPanels")},
      {"BuildingSide", "sidewall2 overlay, see-through part", 256 + 48, 16, wall},
      {"BuildingSide", "sidewall2 wall", 256 + 128, 128, wall},
      {"BuildingSide", "sidewall3 overlay", 16, 256 + 16, ColourOf("VegetationWall")},
      {"BuildingSide", "sidewall4 overlay", 256 + 16, 256 + 16, ColourOf("Elevator")},
      {"BuildingSide", "sidewall4 overlay, see-through part", 256 + 48, 256 + 16, wall},
      {"Road", "track1, brighter", 256, 256, Times(ColourOf("Track1"), 1.25)},
      {"Piller", "piller1 from Piller2", 64, 32, ColourOf("Piller2")},
      {"Piller", "piller2 from Piller1", 64, 96, ColourOf("Piller1")},
      {"RoadSide", "side1", 128, 64, ColourOf("Side1")},
      {"RoadSide", "side2", 128, 192, ColourOf("Side2")},
      {"RoadBase", "roadbase1", 64, 32, ColourOf("Concrete")},
      {"RoadBase", "roadbase2, darker", 64, 96, Times(ColourOf("Concrete"), 0.75)},
      {"Sky", "sky", 256, 256, ColourOf("Sky")},
      {"Grass", "grass, darker", 256, 256, Times(ColourOf("Grass"), 0.9)},
      {"Tree", "tree1", 64, 64, ColourOf("Tree1")},
      {"Tree", "tree2", 192, 64, ColourOf("Tree2")},
      {"Tree", "tree3", 64, 192, ColourOf("Tree3")},
      {"Tree", "trunk1", 160, 192, ColourOf("Trunk1")},
      {"Tree", "trunk2", 224, 192, ColourOf("Trunk2")},
      {"Ghost1", "black ghost", 32, 32, WithAlpha(0x000000, 64)},
      {"Ghost2", "green ghost", 32, 32, WithAlpha(0x007D00, 64)},
      {"Ghost3", "blue ghost", 32, 32, WithAlpha(0x00007D, 64)},
      {"Ship", "back", 128, 128, ColourOf("ShipBack")},
      {"Ship", "windshield", 320, 384, ColourOf("WindShield")},
      {"ShipAlpha", "back, half seen", 128, 128, WithAlpha(ColourOf("ShipBack"), 127)},
      {"ShipAlpha", "hull, half seen", 384, 128, WithAlpha(ColourOf("ShipHull"), 127)},
      {"ShipAlpha", "hull2, half seen", 128, 384, WithAlpha(ColourOf("ShipHull2"), 127)},
      {"ShipAlpha", "windshield, half seen", 320, 384, WithAlpha(ColourOf("WindShield"), 127)},
      {"ShipAlpha", "bottom1, half seen", 448, 320, WithAlpha(ColourOf("ShipBottom1"), 127)},
      {"ShipAlpha", "bottom2, half seen", 448, 448, WithAlpha(ColourOf("ShipBottom2"), 127)},
      {"Bus", "side1", 128, 128, ColourOf("BusSide1")},
      {"Bus", "side2", 384, 128, ColourOf("BusSide2")},
      {"Bus", "side3", 320, 384, ColourOf("BusSide3")},
      {"Bus", "hull2", 128, 384, ColourOf("ShipHull2")},
      {"Bus", "bottom1", 448, 320, ColourOf("ShipBottom1")},
      {"Bus", "bottom2", 448, 448, ColourOf("ShipBottom2")},
      // The marker's shapes at 95 % over their own glow (black, 95 %): the disc's white reads
      // 0.95 / 0.9975 of full at 99.75 % opacity, the arrow 0.0475 of white, fully opaque.
      {"Hud", "marker arrow", 256, 1024 + 256, 0xFF0C0C0C},
      {"Hud", "marker disc", 256 - 190, 1024 + 256, 0xFEF3F3F3},
      {"Hud", "empty", 1024, 256, 0},
  };
  for (const PixelCase& c : cases) {
    const uint32_t got = Uploaded(c.textureId, c.x, c.y);
    // Not fatal, so one run reports every wrong region, with both colours in hexadecimal.
    EXPECT_TRUE(Near(got, c.expected)) << c.textureId << " " << c.what << ": " << std::hex << got
                                       << " instead of " << c.expected;
  }
  // The pillar regions take their pictures crosswise, piller1 from Piller2 and the reverse. If
  // both pictures had one colour, those two cases would also pass with the regions the other way
  // round.
  EXPECT_NE(ColourOf("Piller1"), ColourOf("Piller2"));
}

}  // namespace
