// The HUD text: speed, lap and position at the top left, the start countdown in the middle.
#include <cmath>
#include <string>
#include <vector>

#include "cmp/Kit.h"
#include "game/RaceHost.h"
#include "game/TrackConstants.h"
#include "game/WorldManager.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"

namespace {

constexpr const char* kCharsAtlas = "TxtCharsTex";
constexpr const char* kGlyphs = "chars";
constexpr int64_t kLargestNumber = 4999;
constexpr int kHudCells = 12, kHudLines = 5;
constexpr int kCountCells = 12, kCountLines = 2;
// The numbers change on screen at most this often (in HUD frames), so that they stay readable
// and the mesh is not sent every frame.
constexpr int kHudRefreshFrames = 9;
constexpr int32_t kStepsPerSecond = 30;
// After the "go" the word stays this many steps.
constexpr int32_t kGoSteps = 30;
// The words replaced by numbers; the rest are labels and line breaks.
constexpr size_t kSpeedWord = 1, kLapWord = 4, kLapsWord = 6, kPosWord = 9, kRanksWord = 11;

std::vector<std::string> InitialHudWords() {
  return {"Kph : ", " ", "\n", "Lap : ", "0", "/", "0", "\n", "Pos : ", "0", "/", "0", "\n"};
}

// Per step, in world units, to km/h. A speed that is not a number shows as 0. (Not hypot: it
// makes an endless component not a number.)
int64_t KmPerHour(const Vector3D& vel) {
  const double length = std::sqrt(vel.x * vel.x + vel.y * vel.y + vel.z * vel.z);
  const double kph = std::round(length * kStepsPerSecond / TrackConstants::Meter / 1000 * 3600);
  if (!(kph >= 0)) return 0;
  return kph > double(kLargestNumber) ? kLargestNumber : int64_t(kph);
}

}  // namespace

const std::string& WorldManager::HudNumber(int64_t n) {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t;
    t.reserve(size_t(kLargestNumber) + 1);
    for (int64_t k = 0; k <= kLargestNumber; ++k) t.push_back(std::to_string(k));
    return t;
  }();
  if (n < 0) n = 0;
  if (n > kLargestNumber) n = kLargestNumber;
  return table[size_t(n)];
}

void WorldManager::UpdateText() {
  if (!TextObj) {
    const Texture3D* atlas = HostAtlas(kCharsAtlas);
    const GlyphTable* glyphs = atlas ? atlas->GetGlyphTable(kGlyphs) : nullptr;
    if (!glyphs) return;  // the race runs without HUD text (said once at loading)
    std::shared_ptr<Mesh3D> mesh = Mesh3D::Create(*Gfx3DMng);
    TextGeom = std::make_unique<TextGeometry3D>(mesh, *glyphs, kHudCells, kHudLines);
    CountGeom =
        std::make_unique<TextGeometry3D>(mesh, *glyphs, kCountCells, kCountLines, true, true);
    mesh->Build(false, false);
    TextObj = std::make_shared<Obj3D>(*Gfx3DMng, "2d", mesh, MatTransPrograms::kMipMapId,
                                      atlas->TextureId);
    HudWords = InitialHudWords();
    CountDownWords = {"0"};
    CountDownCT.clear();
    FCount = 0;
  }
  std::string count;
  if (Ship.RaceStat == kCountdown) {
    count = std::to_string(int64_t(std::ceil(double(Ship.StartCountDown) / kStepsPerSecond)));
  } else if (Ship.RaceStat == kRacing && Ship.StartCountDown > -kGoSteps) {
    count = "GO!";
  }
  // A resized stage lays the countdown out again, or it would stay where the old centre was.
  if (count != CountDownCT || CountGeom->RW != CW || CountGeom->RH != CH) {
    CountDownCT = count;
    CountDownWords[0] = count;
    const double cell = 2.0 * kit::ITS();
    CountGeom->SetRefSize(CW, CH, CW / 2.0, CH / 2.0, cell, cell);
    CountGeom->SetMeshText(CountDownWords);
  }

  if (++FCount >= kHudRefreshFrames) {
    FCount = 0;
    HudWords[kSpeedWord] = HudNumber(KmPerHour(Ship.ShipVel));
    HudWords[kLapWord] = HudNumber(Ship.CurLap);
    HudWords[kLapsWord] = HudNumber(Ship.NumLaps);
    HudWords[kPosWord] = HudNumber(Ship.Curpos);
    HudWords[kRanksWord] = HudNumber(int64_t(Ship.NumGhosts) + 1);
    const double its = kit::ITS();
    TextGeom->SetRefSize(CW, CH, kit::IOF(), kit::IOF(), 0.9 * its, its);
    TextGeom->SetMeshText(HudWords);
  }

  // Sent in every frame, changed or not, so that each frame costs the same (the mesh is small:
  // 84 quads); the layouts above touch only the cells whose text changed.
  TextObj->GetMesh()->UpdateVertextBuffer();
  TextObj->Update2DObj(0, 0, CW, CH, 0);
  TextObj->Draw();
}
