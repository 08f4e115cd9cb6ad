// The road loop of a render section: for each point the road surface, the gate over it or the
// support under it, the barriers and the road body, with their collision quads, the point's
// collision index entry and its road frame.

#include <cmath>

#include "game/TrackCollision.h"
#include "game/TrackConstants.h"
#include "game/WorldBuilder.h"
#include "game/WorldData.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Mesh3D.h"

namespace {

using K = TrackConstants;

// The cross-section c0 to c16 in a point's frame. All but the feet of the support are banked
// and keep their height; the feet stand on the ground plane, unbanked.
struct ProfileOffset {
  double x;
  double y;
  bool banked;
};
constexpr double kHalf = K::RoadWid / 2;                  // road edge
constexpr double kSlope = kHalf + K::RoadSideHei;         // top of a barrier slope
constexpr double kOuter = kHalf + 2 * K::RoadSideHei;     // outer edge of a barrier top
constexpr double kSurface = K::RoadHei;
constexpr double kBarrierTop = K::RoadHei + K::RoadSideHei;
constexpr double kPostTop = kBarrierTop + K::TunnelHei;
constexpr double kBeamTop = kPostTop + K::RoadSideHei;
constexpr double kFoot = K::RoadWid / 8;
constexpr ProfileOffset kProfile[17] = {
    {0, kSurface, true},         {-kHalf, kSurface, true},    {kHalf, kSurface, true},
    {-kSlope, kBarrierTop, true}, {kSlope, kBarrierTop, true}, {-kOuter, kBarrierTop, true},
    {kOuter, kBarrierTop, true},  {-kOuter, kPostTop, true},   {kOuter, kPostTop, true},
    {-kSlope, kPostTop, true},    {kSlope, kPostTop, true},    {-kOuter, kBeamTop, true},
    {kOuter, kBeamTop, true},     {-kOuter, 0, true},          {kOuter, 0, true},
    {-kFoot, 0, false},           {kFoot, 0, false}};
// The reset point: the ship's centre on the road surface.
const Vector3D kResetOffset{0, K::RoadHei + K::ShipSize / 2, 0};

// Corner ids: c0 to c16 at the point, N(k) the same corner at the next point.
constexpr int N(int k) { return k + 17; }

// The gate faces: drawn quad, then the quad its collision record has.
struct GateFace {
  int drawn[4];
  int record[4];
};
constexpr GateFace kGateFaces[12] = {
    {{7, 9, 5, 3}, {7, 9, 5, 3}},                          // left post, facing back
    {{11, 12, 7, 8}, {11, 12, 7, 10}},                     // beam, facing back
    {{10, 8, 4, 6}, {10, 8, 4, 6}},                        // right post, facing back
    {{9, N(9), 3, N(3)}, {9, N(9), 3, N(3)}},              // left post, inner side
    {{N(10), 10, N(4), 4}, {N(10), 10, N(4), 4}},          // right post, inner side
    {{7, 8, N(7), N(8)}, {9, 10, N(9), N(10)}},            // beam underside, between the posts
    {{N(11), 11, N(5), 5}, {N(11), 11, N(5), 5}},          // left outer side
    {{12, N(12), 6, N(6)}, {12, N(12), 6, N(6)}},          // right outer side
    {{N(11), N(12), 11, 12}, {N(11), N(12), 11, 12}},      // beam top
    {{N(12), N(11), N(8), N(7)}, {N(12), N(11), N(8), N(7)}},  // beam, facing forward
    {{N(9), N(7), N(3), N(5)}, {N(9), N(7), N(3), N(5)}},      // left post, facing forward
    {{N(8), N(10), N(6), N(4)}, {N(8), N(10), N(6), N(4)}}};   // right post, facing forward

}  // namespace

void WorldBuilder::PlaceProfile(int i, Profile& c) const {
  for (size_t k = 0; k < c.size(); ++k) {
    const ProfileOffset& o = kProfile[k];
    c[k] = Track.GetSectionPoint(i, Vector3D{o.x, o.y, 0}, {}, o.banked, o.banked);
  }
}

const Vector3D& WorldBuilder::Corner(int id) const {
  return id < 17 ? Cur[size_t(id)] : Next[size_t(id - 17)];
}

void WorldBuilder::AddRecordedQuad(Mesh3D& mesh, WorldData& world, int a, int b, int c, int d,
                                   const UVRect& uvs, const UVRect* suvs, int order) {
  const Vector3D &p1 = Corner(a), &p2 = Corner(b), &p3 = Corner(c), &p4 = Corner(d);
  mesh.AddPoly(p1, p2, p3, p4, uvs, suvs ? Mesh3D::OptUV(*suvs) : std::nullopt, order);
  TrackCollision::AddColDat(*world.PhysData, 0, p1, p2, p3, p4);
}

// Gates stand at most 30 points apart: a point takes one when it has reached the running count,
// which grows by a fixed fraction of a point each time (repeated addition, so its rounding
// decides where a gate lands when the count meets a whole number).
bool WorldBuilder::TakesGate(int i) {
  if (i < std::ceil(GateCount)) return false;
  GateCount += GateStep;
  return true;
}

void WorldBuilder::AddGate(Mesh3D& mesh, WorldData& world, int order) {
  for (const GateFace& f : kGateFaces) {
    const Vector3D &p1 = Corner(f.drawn[0]), &p2 = Corner(f.drawn[1]), &p3 = Corner(f.drawn[2]),
                   &p4 = Corner(f.drawn[3]);
    mesh.AddPoly(p1, p2, p3, p4, Uvs.piller1, std::nullopt, order);
    TrackCollision::AddColDat(*world.PhysData, 0, Corner(f.record[0]), Corner(f.record[1]),
                              Corner(f.record[2]), Corner(f.record[3]));
  }
}

// A block tapering from the road body down to its foot on the ground; the ship never reaches it,
// so it has no collision.
void WorldBuilder::AddSupport(Mesh3D& mesh, int order) {
  const UVRect& uv = Uvs.piller2;
  mesh.AddTrap(Cur[13], Cur[14], Cur[15], Cur[16], uv, std::nullopt, order);
  mesh.AddPoly(Cur[14], Next[14], Cur[16], Next[16], uv, std::nullopt, order);
  mesh.AddPoly(Next[14], Next[13], Next[16], Next[15], uv, std::nullopt, order);
  mesh.AddTrap(Next[13], Cur[13], Next[15], Cur[15], uv, std::nullopt, order);
}

void WorldBuilder::AddRoadPoint(const RoadMeshes& meshes, WorldData& world, int i, int j) {
  PlaceProfile(i, Cur);
  PlaceProfile(i + 1, Next);
  const size_t start = world.PhysData->size();
  const int o = 15 * j;

  // The road image runs one eighth per segment along the road, once across each half.
  UVRect roadTile;
  Gfx3DManager::GetFracSubUVs(roadTile, 8, i, 1, 0);
  AddRecordedQuad(*meshes.road, world, 1, N(1), 0, N(0), Uvs.track1, &roadTile, o + 2);
  AddRecordedQuad(*meshes.road, world, 0, N(0), 2, N(2), Uvs.track1, &roadTile, o + 2);

  if (TakesGate(i)) {
    if (!GetCurPoint(i).hasoverpass) AddGate(*meshes.gates, world, o);
    AddSupport(*meshes.gates, o + 1);
  }

  UVRect sideTile;
  Gfx3DManager::GetFracSubUVs(sideTile, 4, i, 1, 0);
  AddRecordedQuad(*meshes.sides, world, 3, N(3), 1, N(1), Uvs.side1, &sideTile, o + 1);
  AddRecordedQuad(*meshes.sides, world, 2, N(2), 4, N(4), Uvs.side1, &sideTile, o + 1);
  AddRecordedQuad(*meshes.sides, world, 5, N(5), 3, N(3), Uvs.side2, &sideTile, o + 1);
  AddRecordedQuad(*meshes.sides, world, 4, N(4), 6, N(6), Uvs.side2, &sideTile, o + 1);

  AddRecordedQuad(*meshes.base, world, N(13), N(5), 13, 5, Uvs.roadbase1, &sideTile, o + 1);
  AddRecordedQuad(*meshes.base, world, 14, 6, N(14), N(6), Uvs.roadbase1, &sideTile, o + 1);
  meshes.base->AddPoly(Cur[13], Cur[14], Next[13], Next[14], Uvs.roadbase1, sideTile, o + 1);

  world.AddPhysIndx(start);
  Matrix3D frame;
  GetSectionPointMat(frame, i);
  world.AddTrackFrame(frame, Cur[0], GetSectionPoint(i, kResetOffset));
}
