// The atlas steps of the start-up: the texture pictures (and the pictures the shell composes
// from them) packed into the race's texture atlases, six steps of a few atlases each.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "IH.h"
#include "KE.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/display/GlowFilter.h"
#include "plat/display/Node.h"
#include "plat/image/BitmapOps.h"

namespace {

constexpr double kBetweenAtlasStepsMs = 50;
constexpr double kSoundsAfterAtlasesMs = 20;
// Sides and rectangles of the plans are given at this texture size factor.
constexpr double kPlanTexMut = 0.5;
// The composed building fronts and side walls.
constexpr int kWallSide = 1024;
// Side in pixels, before the picture is compiled into its region
constexpr int kPictureSide = 128;  // ghosts and the map marker
constexpr double kGhostAlpha = 0.25;

}  // namespace

// The layout of one atlas as plain data. BuildAtlas walks the regions in order, and the optional
// last two values of a region default to 1 and are handed to CompileTexture as they are.
struct IH::AtlasPlan {
  struct Region {
    const char* uvid;
    const char* source;  // a texture picture, or a picture the step composed
    double x, y, w, h;
    double brighten = 1;
    double alpha = 1;
  };
  const char* key;        // in Texture3ds
  const char* textureId;  // with the render manager
  int side;               // at texmut 0.5
  // When false, the side and the rectangles are pixels as written, whatever texmut is.
  bool scales;            // side and rectangles follow texmut
  bool transparent;
  std::vector<Region> regions;
};

// ---- the steps ----

void IH::CreateTextures() {
  // Atlases of an earlier run of the chain are let go before new ones are made.
  Texture3ds.clear();
  static const AtlasPlan kBuilding{"Building", "Building", 512, true, false,
                                   {{"building1", "Building1", 0, 256, 256, 256},
                                    {"building2", "Building2", 256, 256, 256, 256},
                                    {"building3", "Building3", 0, 0, 256, 256},
                                    {"building4", "Building4", 256, 0, 256, 256}}};
  {
    const plat::Pixels& wall = SourcePicture("Wall1");
    plat::Pixels front;
    // All four fronts are drawn in turn on the one canvas. That works because BuildAtlas compiles
    // a region before it asks for the next picture; collecting the pointers first would give four
    // times the last front.
    BuildAtlas(kBuilding, [&](const std::string& source) -> const plat::Pixels* {
      if (source.rfind("Building", 0) != 0) return nullptr;
      // "Building" has eight letters, so substr(8) leaves the number: "Building3" is composed with
      // "Window3".
      CreateBuildingWall(front, wall, SourcePicture("Window" + source.substr(8)), kWallSide);
      return &front;
    });
  }
  // Wall1 is not in the list because the side walls of the next step are composed from it too.
  EndAtlasStep({"Window1", "Window2", "Window3", "Window4"}, kBetweenAtlasStepsMs,
               &IH::CreateTextures2);
}

void IH::CreateTextures2() {
  static const AtlasPlan kSide{"BuildingSide", "BuildingSide", 512, true, false,
                               {{"sidewall1", "SideWall1", 0, 0, 256, 256},
                                {"sidewall2", "SideWall2", 256, 0, 256, 256},
                                {"sidewall3", "SideWall3", 0, 256, 256, 256},
                                {"sidewall4", "SideWall4", 256, 256, 256, 256}}};
  {
    const plat::Pixels& wall = SourcePicture("Wall1");
    // A null overlay means the bare wall, while a name not in the map means that the picture is
    // not composed here and is looked up in Textures.
    const std::map<std::string, const char*> overlays = {{"SideWall1", nullptr},
                                                         {"SideWall2", "SolarPanels"},
                                                         {"SideWall3", "VegetationWall"},
                                                         {"SideWall4", "Elevator"}};
    // Shared by the four regions in turn, like the canvas of the building fronts.
    plat::Pixels side;
    BuildAtlas(kSide, [&](const std::string& source) -> const plat::Pixels* {
      auto it = overlays.find(source);
      if (it == overlays.end()) return nullptr;
      CreateSideWall(side, wall, it->second ? &SourcePicture(it->second) : nullptr);
      return &side;
    });
  }
  EndAtlasStep({"Wall1", "SolarPanels", "VegetationWall", "Elevator"}, kBetweenAtlasStepsMs,
               &IH::CreateTextures3);
}

void IH::CreateTextures3() {
  // The seventh value of a region, where given, is its brighten factor. Concrete is compiled twice
  // from the same picture, once at 1 and once at 0.75, so the two road bases differ without a
  // second picture.
  static const AtlasPlan kPlans[] = {
      {"RoadTex", "Road", 512, true, false, {{"track1", "Track1", 0, 0, 512, 512, 1.25}}},
      // Crossed on purpose: the support region piller1 shows the picture Piller2.
      {"PillerTex", "Piller", 128, true, true,
       {{"piller1", "Piller2", 0, 0, 128, 64}, {"piller2", "Piller1", 0, 64, 128, 64}}},
      {"SideTex", "RoadSide", 256, true, false,
       {{"side1", "Side1", 0, 0, 256, 128}, {"side2", "Side2", 0, 128, 256, 128}}},
      {"RoadBaseTex", "RoadBase", 128, true, false,
       {{"roadbase1", "Concrete", 0, 0, 128, 64}, {"roadbase2", "Concrete", 0, 64, 128, 64, 0.75}}},
      {"SkyTex", "Sky", 512, true, false, {{"sky", "Sky", 0, 0, 512, 512}}}};
  for (const AtlasPlan& plan : kPlans) BuildAtlas(plan);
  EndAtlasStep({"Track1", "Piller2", "Piller1", "Side1", "Side2", "Concrete"},
               kBetweenAtlasStepsMs, &IH::CreateTextures4);
}

void IH::CreateTextures4() {
  static const AtlasPlan kPlans[] = {
      {"GrassTex", "Grass", 512, true, false, {{"grass", "Grass", 0, 0, 512, 512, 0.9}}},
      {"TreeTex", "Tree", 256, true, false,
       {{"tree1", "Tree1", 0, 0, 128, 128}, {"tree2", "Tree2", 128, 0, 128, 128},
        {"tree3", "Tree3", 0, 128, 128, 128}, {"trunk1", "Trunk1", 128, 128, 64, 128},
        {"trunk2", "Trunk2", 192, 128, 64, 128}}},
      {"ghost1", "Ghost1", 64, false, true, {{"ghost1", "Ghost1", 0, 0, 64, 64}}},
      {"ghost2", "Ghost2", 64, false, true, {{"ghost2", "Ghost2", 0, 0, 64, 64}}},
      {"ghost3", "Ghost3", 64, false, true, {{"ghost3", "Ghost3", 0, 0, 64, 64}}}};
  {
    // The ghosts must stay alive until the loop ends, since From keeps only a reference to this
    // map. For the grass and tree plans the lookup finds nothing and SourcePicture falls back to
    // Textures.
    Composed ghosts;
    ghosts["Ghost1"] = CreateGhostTexture(0x000000);
    ghosts["Ghost2"] = CreateGhostTexture(0x007D00);
    ghosts["Ghost3"] = CreateGhostTexture(0x00007D);
    for (const AtlasPlan& plan : kPlans) BuildAtlas(plan, From(ghosts));
  }
  EndAtlasStep({"Grass", "Tree1", "Tree2", "Tree3", "Trunk1", "Trunk2"}, kBetweenAtlasStepsMs,
               &IH::CreateTextures5);
}

void IH::CreateTextures5() {
  // The race reads the ship's UV ids from the see-through atlas, which takes the opaque one's
  // key: both are made, only the second stays in Texture3ds.
  static const AtlasPlan kShip{"ShipTex", "Ship", 512, true, false,
                               {{"back", "ShipBack", 0, 0, 256, 256},
                                {"hull", "ShipHull", 256, 0, 256, 256},
                                {"hull2", "ShipHull2", 0, 256, 256, 256},
                                {"windshield", "WindShield", 256, 256, 128, 256},
                                {"bottom1", "ShipBottom1", 384, 256, 128, 128},
                                {"bottom2", "ShipBottom2", 384, 384, 128, 128}}};
  // A copy of the opaque plan, so a change to the ship's regions reaches both atlases. Only the id
  // with the render manager, the transparency and the alpha of the regions differ.
  static const AtlasPlan kShipAlpha = [] {
    AtlasPlan plan = kShip;
    plan.textureId = "ShipAlpha";
    plan.transparent = true;
    for (AtlasPlan::Region& r : plan.regions) r.alpha = 0.5;
    return plan;
  }();
  // The order matters: both plans carry the key "ShipTex", and the atlas built last is the one
  // that stays under it.
  BuildAtlas(kShip);
  BuildAtlas(kShipAlpha);
  // Nothing is disposed yet, because the bus atlas of the next step also uses ShipHull2,
  // ShipBottom1 and ShipBottom2.
  EndAtlasStep({}, kBetweenAtlasStepsMs, &IH::CreateTextures6);
}

void IH::CreateTextures6() {
  // Some region ids, such as "hull2" and "bottom1", also occur in the ship's atlas, so an id is
  // meaningful only together with its atlas.
  static const AtlasPlan kBus{"BusTex", "Bus", 512, true, false,
                              {{"side1", "BusSide1", 0, 0, 256, 256},
                               {"side2", "BusSide2", 256, 0, 256, 256},
                               {"side3", "BusSide3", 256, 256, 128, 256},
                               {"hull2", "ShipHull2", 0, 256, 256, 256},
                               {"bottom1", "ShipBottom1", 384, 256, 128, 128},
                               {"bottom2", "ShipBottom2", 384, 384, 128, 128}}};
  // The marker fills x 0 to 512 and y 1024 to 1536. The plan does not scale, so these pixel
  // positions hold at any texmut.
  static const AtlasPlan kHud{"HudTex", "Hud", 2048, false, true,
                              {{"mappnt", "MapPoint", 0, 1024, 512, 512}}};
  BuildAtlas(kBus);
  {
    Composed marker;
    marker["MapPoint"] = CreateMapPointBmd();
    // The race draws each race's map into it and uploads it again.
    BuildAtlas(kHud, From(marker), true);
  }
  // Built by hand rather than through a plan, because its content is drawn from a font and not
  // compiled from pictures.
  auto chars = std::make_shared<Texture3D>(*Gfx3DMng, "TxtChars", 1024, true, true);
  Texture3ds["TxtCharsTex"] = chars;
  plat::Value white = plat::Value::NewRecord();
  white.set("R", 255);
  white.set("G", 255);
  white.set("B", 255);
  // Alpha is given here in hundredths: a DisAlpha of 0.95 becomes 95.
  white.set("A", std::round(DisAlpha * 100));
  chars->CreateTextCharsTexture("chars", 1024, 0, 0, 1024, 1024, "testfont", true, white);
  chars->UpdateTexture();
  for (const char* name : {"ShipBack", "ShipHull", "ShipHull2", "WindShield", "ShipBottom1",
                           "ShipBottom2", "BusSide1", "BusSide2", "BusSide3"})
    DisposeTexture(name);
  // Empties the map of whatever no step disposed by name, such as Sky. From here on SourcePicture
  // would throw for a texture picture.
  DisposeTextures();
  Collect();
  After(kSoundsAfterAtlasesMs, &IH::InitSounds);
}

// ---- building atlases ----

int IH::AtlasSide(const AtlasPlan& plan) const {
  // With texmut at 0.5 a side of 512 stays 512; at 1 it would become 1024. Plans that do not scale
  // keep their side.
  if (!plan.scales) return plan.side;
  return static_cast<int>(std::lround(plan.side * texmut / kPlanTexMut));
}

std::shared_ptr<Texture3D> IH::BuildAtlas(const AtlasPlan& plan, const Composer& compose,
                                          bool keepDrawing) {
  // The same factor as in AtlasSide, so the rectangles keep their share of the atlas when the side
  // changes.
  const double f = plan.scales ? texmut / kPlanTexMut : 1;
  auto atlas = std::make_shared<Texture3D>(*Gfx3DMng, plan.textureId, AtlasSide(plan), true,
                                           plan.transparent);
  // Stored before the regions are compiled, so if a source picture is missing the exception leaves
  // an unfinished atlas under the key. An atlas already there is replaced.
  Texture3ds[plan.key] = atlas;
  for (const AtlasPlan::Region& r : plan.regions) {
    atlas->CompileTexture(r.uvid, SourcePicture(r.source, compose), r.x * f, r.y * f, r.w * f,
                          r.h * f, r.brighten, r.alpha);
  }
  // The argument is the opposite of keepDrawing: true lets the drawing bitmap go after the upload.
  atlas->UpdateTexture(!keepDrawing);
  return atlas;
}

// Captures the map by reference, so the composer must not outlive it. The steps pass it straight
// to BuildAtlas, which is done with it on return.
IH::Composer IH::From(const Composed& composed) {
  return [&composed](const std::string& source) -> const plat::Pixels* {
    auto it = composed.find(source);
    return it == composed.end() ? nullptr : it->second.get();
  };
}

// A composed picture wins over a texture picture of the same name. The reference returned is
// borrowed: it lasts until the entry is disposed or the composer draws on its canvas again.
const plat::Pixels& IH::SourcePicture(const std::string& name, const Composer& compose) const {
  if (compose) {
    if (const plat::Pixels* made = compose(name)) return *made;
  }
  auto it = Textures.find(name);
  const KH::Bitmap* bitmap = it == Textures.end() ? nullptr : std::get_if<KH::Bitmap>(&it->second);
  // An entry that still holds its encoded bytes counts as missing, just like an unknown name or a
  // null bitmap.
  if (!bitmap || !*bitmap) throw std::logic_error("The picture " + name + " is not decoded");
  return **bitmap;
}

void IH::EndAtlasStep(const std::vector<std::string>& disposed, double delayMs, Step next) {
  // The pictures go before the collection, and the next step starts from the timer, so the loop
  // gets a turn in between.
  for (const std::string& name : disposed) DisposeTexture(name);
  Collect();
  After(delayMs, next);
}

// ---- the pictures the shell composes ----

// The wall, then eight window bands on the rhythm of the wall's floors.
// Window bands and wall overlays are drawn over the wall, not copied: a plain copy would put
// their see-through pixels into an opaque atlas, where they show black instead of the wall.
void IH::DrawOver(plat::Pixels& canvas, const plat::Pixels& picture, double x, double y) {
  // Positions are cut to whole pixels towards zero, so 25.6 becomes 25.
  plat::BlendPixels(canvas, picture, static_cast<int>(std::trunc(x)),
                    static_cast<int>(std::trunc(y)));
}

void IH::CreateBuildingWall(plat::Pixels& canvas, const plat::Pixels& wall,
                            const plat::Pixels& window, double side) const {
  const int s = static_cast<int>(side);
  // The canvas starts out empty, so the first call allocates it and later calls of the same size
  // reuse it.
  if (canvas.width() != s || canvas.height() != s) canvas = plat::Pixels(s, s);
  // Opaque white removes the previous front and stays visible wherever the wall picture does not
  // reach.
  std::fill(canvas.pixels().begin(), canvas.pixels().end(), 0xFFFFFFFFu);
  KH::CopyBmdToBmd(canvas, wall, 0, 0);
  // For a side of 1024 the margin is 26 and a band is 64 high, so the window is scaled to 972 by
  // 64. The tops lie at 32, 160 and so on to 928, and the last band ends at 992, inside the
  // canvas.
  const double margin = std::round(side / 40);
  const double band = side / 16;
  const KH::Bitmap scaled = KH::ScaleBitmapDataTo(window, side - 2 * margin, band);
  for (int i = 0; i < 8; ++i) DrawOver(canvas, *scaled, margin, band / 2 + 2 * band * i);
}

void IH::CreateSideWall(plat::Pixels& canvas, const plat::Pixels& wall,
                        const plat::Pixels* overlay) const {
  if (canvas.width() != kWallSide || canvas.height() != kWallSide)
    canvas = plat::Pixels(kWallSide, kWallSide);
  // Without this, the overlay of the wall before could show through on the shared canvas.
  std::fill(canvas.pixels().begin(), canvas.pixels().end(), 0xFFFFFFFFu);
  KH::CopyBmdToBmd(canvas, wall, 0, 0);
  // The overlay is drawn from the top left corner at its own size; unlike the windows it is not
  // scaled.
  if (overlay) DrawOver(canvas, *overlay, 0, 0);
}

KH::Bitmap IH::CreateGhostTexture(uint32_t rgb) const {
  // 0.25 of 255 is 63.75, rounded to 64 or 0x40, so the green ghost is filled with 0x40007D00. The
  // mask keeps stray high bits of the colour out of the alpha.
  const uint32_t alpha = static_cast<uint32_t>(std::lround(kGhostAlpha * 255));
  return std::make_shared<plat::Pixels>(kPictureSide, kPictureSide, alpha << 24 | (rgb & 0xFFFFFF));
}

// A white disc with a black arrow pointing to +x, in a black glow.
KH::Bitmap IH::CreateMapPointBmd() const {
  const double c = kPictureSide / 2.0;
  const double r = kPictureSide / 3.0;
  auto marker = plat::Node::Create();
  plat::Pen& pen = marker->pen();
  pen.fill(0xFFFFFF, DisAlpha);
  // The centre is at 64 and the radius is 58, which leaves 6 pixels on each side for the glow.
  pen.circle(c, c, c - 6);
  pen.endFill();
  pen.fill(0x000000, DisAlpha);
  // Degrees from the +x axis: the tip, then the two rear corners. With r at about 42.7 the tip
  // lies near (106.7, 64) and the corners near (31.3, 91.4) and (31.3, 36.6).
  const double angles[] = {0, 140, -140};
  // Four rounds for three corners: i % 3 brings the last one back to the tip and closes the
  // outline.
  for (int i = 0; i <= 3; ++i) {
    const double a = angles[i % 3] * KH::kDegToRad;
    const double x = c + r * std::cos(a), y = c + r * std::sin(a);
    if (i == 0)
      pen.moveTo(x, y);
    else
      pen.lineTo(x, y);
  }
  pen.endFill();
  plat::GlowFilter glow;
  glow.color = 0x000000;
  glow.alpha = DisAlpha;
  glow.blurX = 3;
  glow.blurY = 3;
  glow.strength = 3;
  glow.quality = 3;
  marker->setFilters({glow});
  return KH::SpriteToBitmapData(*marker, 1, kPictureSide, kPictureSide);
}
