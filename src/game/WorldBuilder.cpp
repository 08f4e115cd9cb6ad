/*
 * Turns track data into a race's render sections and models and the encoded world data. LoadMap
 * decodes the track and looks up the atlases before it creates anything; then it makes the models,
 * plans the sections, builds them in track order and ends with the bus table. BuildSection creates
 * one drawable per slot and fills the road meshes, then the scenery and the grass. The points, the
 * atlas rectangles and the gate counters are shared members, so they must be set before the first
 * section is built.
 */
#include "game/WorldBuilder.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "game/TrackCollision.h"
#include "game/TrackConstants.h"
#include "game/TrackData.h"
#include "game/TrackWrap.h"
#include "game/WorldData.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"

namespace {

// The shell's atlases that the world takes, by key.
const char* const kAtlasKeys[] = {"Building", "BuildingSide", "RoadTex", "PillerTex",
                                  "SideTex",  "RoadBaseTex",  "ShipTex", "SkyTex",
                                  "TreeTex",  "GrassTex",     "BusTex"};

// The drawables of a section in drawing order, by texture id.
enum SectionSlot { kRoad, kRoadSides, kRoadBase, kGates, kTrees, kBuildings, kBuildingSides,
                   kBridges, kGrass, kSlots };
// Indexed by SectionSlot, so both lists must change together. Bridges share the "Building" texture
// but keep a drawable of their own.
const char* const kSlotTextures[kSlots] = {"Road", "RoadSide", "RoadBase",     "Piller", "Tree",
                                           "Building", "BuildingSide", "Building", "Grass"};

constexpr int kPointsPerSection = 28;
constexpr int kPointsPerGate = 30;
constexpr int kPointsPerBus = 8;

}  // namespace

WorldBuilder::SectionPlan WorldBuilder::PlanSections(int numPoints) {
  SectionPlan plan;
  // 100 points give 100 / 28 = 3 sections of floor(33.3 + 0.5) = 33 points, and the last one takes
  // 34. Fewer than 28 points give no section, and the test below then avoids a division by zero.
  plan.NumRendSecs = numPoints / kPointsPerSection;
  if (plan.NumRendSecs > 0)
    plan.PointPerSec = static_cast<int>(std::floor(double(numPoints) / plan.NumRendSecs + 0.5));
  return plan;
}

std::array<WorldBuilder::Quad, 8> WorldBuilder::BusWalls() {
  const double h = TrackConstants::BusHei, w = TrackConstants::BusWid, l = TrackConstants::BusLen;
  // Top corners T1 to T8 (an octagon with cut corners, the nose at +z), bottom ones Q1 to Q8.
  const std::array<Vector3D, 8> t = {Vector3D{-w / 4, h, l / 2},  Vector3D{w / 4, h, l / 2},
                                     Vector3D{-w / 2, h, l / 3},  Vector3D{w / 2, h, l / 3},
                                     Vector3D{-w / 2, h, -l / 3}, Vector3D{w / 2, h, -l / 3},
                                     Vector3D{-w / 4, h, -l / 2}, Vector3D{w / 4, h, -l / 2}};
  std::array<Vector3D, 8> q = t;
  for (Vector3D& v : q) v.y = 0;
  // Front, front right, front left, right, left, back, back left, back right (1-based corners).
  static constexpr int kWalls[8][2] = {{2, 1}, {4, 2}, {1, 3}, {6, 4},
                                       {3, 5}, {7, 8}, {5, 7}, {8, 6}};
  std::array<Quad, 8> walls;
  for (size_t k = 0; k < walls.size(); ++k) {
    // The table counts corners from 1. Its first wall {2, 1} becomes the quad T2, T1, Q2, Q1: the
    // top edge first, then the bottom edge in the same direction.
    const size_t a = size_t(kWalls[k][0] - 1), b = size_t(kWalls[k][1] - 1);
    walls[k] = {t[a], t[b], q[a], q[b]};
  }
  return walls;
}

// The manager is kept by reference and must outlive the builder. The atlases are not examined
// until LoadMap.
WorldBuilder::WorldBuilder(Gfx3DManager& manager, Atlases atlases)
    : Gfx3DMng(manager), Texture3ds(std::move(atlases)) {}

WorldBuilder::~WorldBuilder() = default;

int WorldBuilder::TrimNumCirc(int index, int total) { return TrackWrap::TrimNumCirc(index, total); }

// Leaves loaded_ as it is, so a builder that has loaded a track cannot load another after this.
void WorldBuilder::Dispose() {
  Texture3ds.clear();
  Fields.clear();
  Track = TrackPoints();
  RenSecs.clear();
  SkyObj.reset();
  ShipObj.reset();
  BusObj1.reset();
  BusObj2.reset();
  BusObj3.reset();
  NumRendSecs = 0;
  PointPerSec = 0;
}

plat::BytesRef WorldBuilder::LoadMap(plat::Bytes& trackData) {
  if (loaded_) throw std::logic_error("a world builder loads one track only");
  // Everything that can find the track bad runs before anything is built.
  TrackData data = TrackData::Decode(trackData);
  // Reached only when decoding succeeded; if Decode throws, the caller's block is left unchanged
  // by this line.
  trackData.clear();
  TrackRandom random(std::move(data.random));
  TrackPoints track(data, random);
  LookUpAtlases();
  // Set only after the track and the required atlas regions have passed, so an earlier failure
  // does not use up the builder's one load.
  loaded_ = true;
  // Moved after the points have drawn from it, so later draws from the cursor go on where the
  // building layout stopped.
  Random = std::move(random);
  Track = std::move(track);
  try {
    WorldData world;
    world.TrackLen = Track.TrackLen();
    // Scene start: the ship and the three bus models and the sky dome are made here; they draw
    // no random numbers. The bus body's collision walls go into the world data now.
    CreateModels();
    AddBusCollision(world);
    const SectionPlan plan = PlanSections(NumPoints());
    NumRendSecs = plan.NumRendSecs;
    PointPerSec = plan.PointPerSec;
    GateCount = 0;
    const double gates = std::ceil(double(NumPoints()) / kPointsPerGate);
    // Spreads the gates evenly over the loop instead of leaving a short last gap: 100 points need
    // ceil(3.33) = 4 gates, one every 25 points.
    GateStep = NumPoints() / gates;
    // Room for every record at once: eight a point, twelve more at a gate.
    world.PhysData->vector().reserve(TrackCollision::kRecordBytes *
                                     (8 * size_t(NumPoints()) + 12 * size_t(gates)));
    RenSecs.reserve(size_t(NumRendSecs));
    for (int k = 0; k < NumRendSecs; ++k) RenSecs.push_back(BuildSection(k, world));
    AddBusTable(world);
    return world.Encode();
  } catch (...) {
    // Drops the half-built scene before passing the error on. loaded_ stays true, so a second call
    // is refused even after this failure.
    Dispose();
    throw;
  }
}

// ---- atlases ----

void WorldBuilder::LookUpAtlases() {
  Fields.clear();
  for (const char* key : kAtlasKeys) {
    // A null atlas is treated like a missing one, so Atlas returns null for both and RequireUV
    // reports either as missing.
    auto it = Texture3ds.find(key);
    if (it != Texture3ds.end() && it->second) Fields[key] = it->second;
  }
  Uvs.track1 = RequireUV("RoadTex", "track1");
  Uvs.piller1 = RequireUV("PillerTex", "piller1");
  Uvs.piller2 = RequireUV("PillerTex", "piller2");
  Uvs.side1 = RequireUV("SideTex", "side1");
  Uvs.side2 = RequireUV("SideTex", "side2");
  Uvs.roadbase1 = RequireUV("RoadBaseTex", "roadbase1");
  LookUpSceneryUVs();
}

std::shared_ptr<Texture3D> WorldBuilder::Atlas(const std::string& key) const {
  auto it = Fields.find(key);
  return it == Fields.end() ? nullptr : it->second;
}

UVRect WorldBuilder::RequireUV(const std::string& key, const std::string& uvid) const {
  std::shared_ptr<Texture3D> atlas = Atlas(key);
  if (!atlas) throw std::invalid_argument("world: the atlas " + key + " is missing");
  const UVRect* uv = atlas->GetUVRect(uvid);
  if (!uv) throw std::invalid_argument("world: the atlas " + key + " has no region " + uvid);
  return *uv;
}

// ---- sections ----

WorldBuilder::RenderSection WorldBuilder::BuildSection(int k, WorldData& world) {
  const int first = k * PointPerSec;
  // The last section absorbs the rounding of PointPerSec: with 100 points in 3 sections of 33,
  // section 2 starts at point 66 and takes 34.
  const int count = k == NumRendSecs - 1 ? NumPoints() - first : PointPerSec;
  RenderSection section;
  for (const char* texture : kSlotTextures) {
    section.OL.push_back(std::make_shared<Obj3D>(Gfx3DMng, "3d", nullptr,
                                                 MatTransPrograms::kMipMapId, texture));
  }
  section.OL[kTrees]->SetCulling("none");
  const RoadMeshes meshes{section.OL[kRoad]->GetMesh().get(),
                          section.OL[kRoadSides]->GetMesh().get(),
                          section.OL[kRoadBase]->GetMesh().get(),
                          section.OL[kGates]->GetMesh().get()};
  // Each point is passed twice: first + j is its index on the track, and j its order within this
  // section's own meshes.
  for (int j = 0; j < count; ++j) AddRoadPoint(meshes, world, first + j, j);
  // The road's bounds decide whether a section can be seen.
  meshes.road->Build(true);
  meshes.gates->Build();
  meshes.sides->Build();
  meshes.base->Build();
  const SceneryMeshes scenery{section.OL[kBuildings]->GetMesh().get(),
                              section.OL[kBuildingSides]->GetMesh().get(),
                              section.OL[kBridges]->GetMesh().get(),
                              section.OL[kTrees]->GetMesh().get()};
  AddScenery(scenery, first, count);
  for (SectionSlot slot : {kBuildings, kBuildingSides, kBridges, kTrees})
    section.OL[slot]->GetMesh()->Build();
  AddGrass(*section.OL[kGrass]->GetMesh(), first, count);
  section.OL[kGrass]->GetMesh()->Build();
  // The same object as the road drawable in OL, so its bounds are the ones built above.
  section.SRO = section.OL[kRoad];
  section.NO = kSlots;
  section.SS = first;
  section.ES = first + count;
  return section;
}

// ---- buses ----

void WorldBuilder::AddBusCollision(WorldData& world) const {
  for (const Quad& wall : BusWalls())
    TrackCollision::AddColDat(*world.BusColData, 0, wall[0], wall[1], wall[2], wall[3]);
}

// A bus every eight points; its lane and its type read the same table entry.
void WorldBuilder::AddBusTable(WorldData& world) const {
  // 100 points give 12 buses, 100 / 12 = 8.33 points apart, so the spacing closes the loop evenly.
  // Below eight points there are none, and the loop that uses the spacing does not run.
  const int nb = NumPoints() / kPointsPerBus;
  const double spacing = double(NumPoints()) / nb;
  world.Buses.reserve(size_t(nb));
  for (int b = 0; b < nb; ++b) {
    WorldData::Bus bus;
    bus.SP = b * spacing;
    // Reading at position b leaves the cursor where it is, so the buses do not disturb the
    // sequential draws. An entry of 500 gives lane 1 + floor(1.5 + 0.5) = 3 and type 1 + floor(1 +
    // 0.5) = 2.
    bus.L = Random.GetRandom(1, 4, b);
    bus.T = Random.GetRandom(1, 3, b);
    world.Buses.push_back(bus);
  }
}
