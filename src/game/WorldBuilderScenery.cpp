// The scenery of a render section: at every fourth point the bridges and walkways over the road,
// the building blocks of both sides and the trees where the nearest row leaves the ground free,
// and the grass under the track. Every placement is in a point's unbanked ground frame (x across,
// y up, z along); every choice reads the track's random table, so a track always gets the same
// city.

#include <cmath>

#include "KH.h"
#include "game/TrackConstants.h"
#include "game/WorldBuilder.h"
#include "gfx3d/Mesh3D.h"

namespace {

using K = TrackConstants;

constexpr int kBlockPoints = 4;  // a block runs from one building point to the next
constexpr const char* kLeft = "LBuild";
constexpr const char* kRight = "RBuild";

constexpr double kInnerFace = K::BldOff;                   // row 0's face towards the road
constexpr double kTreeRow = K::BldOff + K::BldWid / 2;     // the middle of row 0
constexpr double kTreeJitter = K::BldWid / 3;
constexpr double kCrownOverlap = K::Meter;
constexpr double kGrassHalf = 100 * K::Meter + 200 * K::Meter;
constexpr double kWalkwayInset = K::BldSHei / 4;
constexpr double kInnerWalkway = K::BldOff + K::BldWid;        // between rows 1
constexpr double kOuterWalkway = K::BldOff + 2 * K::BldWid;    // between rows 2
constexpr int kGrassTiles = 5;

// The middle half, top to bottom, of a facade image.
const UVRect kWalkwaySelector{0, 1, 0.25, 0.75};
const UVRect kWholeAtlas{0, 1, 0, 1};

// A turn about the vertical axis (positive takes +z towards +x) after a scale, then a move.
Matrix3D PlaceOnGround(double sx, double sy, double sz, double angle, const Vector3D& at) {
  const double r = KH::DegToRad(angle), c = std::cos(r), s = std::sin(r);
  Matrix3D m;
  m.m = {c * sx, 0, -s * sx, 0, 0, sy, 0, 0, s * sz, 0, c * sz, 0, at.x, at.y, at.z, 1};
  return m;
}

}  // namespace

Vector3D WorldBuilder::G(int i, double x, double y, double z) const {
  return Track.GetSectionPoint(i, Vector3D{x, y, z}, {}, false, false);
}

WorldBuilder::Surround WorldBuilder::GetBuildingSurround(int point, int row, int level,
                                                         std::string_view side) const {
  Surround s;
  s.F = row > 0 && HasBuilding(point, row - 1, level, side);
  s.T = HasBuilding(point, row, level + 1, side);
  s.L = HasBuilding(point - kBlockPoints, row, level, side);
  s.R = HasBuilding(point + kBlockPoints, row, level, side);
  return s;
}

void WorldBuilder::AddScenery(const SceneryMeshes& meshes, int first, int count) {
  for (int j = 0; j < count; ++j) {
    const int i = first + j;
    if (i % kBlockPoints != 0) continue;
    const int o = 100 * j;
    CreateBuildingTunnel(meshes, i, o);
    CreateBuilding(meshes, i, o);
    CreateTrees(*meshes.trees, i, o);
  }
}

// The ground image runs one fifth per block along the track.
void WorldBuilder::AddGrass(Mesh3D& mesh, int first, int count) const {
  for (int j = 0; j < count; ++j) {
    const int i = first + j;
    if (i % kBlockPoints != 0) continue;
    const double t = (i / kBlockPoints) % kGrassTiles;
    const UVRect tile{t / kGrassTiles, (t + 1) / kGrassTiles, 0, 1};
    const int o = 15 * j + 15;
    const int n = i + kBlockPoints;
    mesh.AddPoly(G(i, 0, 0, 0), G(n, 0, 0, 0), G(i, kGrassHalf, 0, 0), G(n, kGrassHalf, 0, 0),
                 Suvs.grass, tile, o);
    mesh.AddPoly(G(i, -kGrassHalf, 0, 0), G(n, -kGrassHalf, 0, 0), G(i, 0, 0, 0), G(n, 0, 0, 0),
                 Suvs.grass, tile, o);
  }
}

// ---- bridges and walkways ----

bool WorldBuilder::HasBridge(int i, int level) const {
  return HasBuilding(i, 0, level, kLeft) && HasBuilding(i, 0, level, kRight);
}

void WorldBuilder::CreateBuildingTunnel(const SceneryMeshes& meshes, int i, int o) const {
  const UVRect& facade = Suvs.building[size_t(GetCurPoint(i).BuildType) % 4];
  int levels = 0;
  for (int k = 1; k <= 2 && HasBridge(i, k); ++k, ++levels)
    AddBridgeLevel(meshes, i, k, facade, o);
  bool walkway = false;
  if (levels == 0) {
    const int k = int(GetRandom(2, 4, i));
    if (HasBuilding(i, 1, k, kRight) && HasBuilding(i, 1, k, kLeft) &&
        !HasBuilding(i, 0, k, kRight) && !HasBuilding(i, 0, k, kLeft)) {
      AddWalkway(meshes, i, i + kBlockPoints, kInnerWalkway, k, facade, o);
      walkway = true;
    }
  }
  if (walkway) return;
  const int k = int(GetRandom(3, 6, i));
  if (HasBuilding(i, 2, k, kRight) && HasBuilding(i, 2, k, kLeft) &&
      !HasBuilding(i, 1, k, kRight) && !HasBuilding(i, 1, k, kLeft)) {
    AddWalkway(meshes, i + 1, i + 3, kOuterWalkway, k, facade, o);
  }
}

// A bridge level continues the nearest blocks across the road; its end facades show only where
// the neighbouring point has no bridge at that level.
void WorldBuilder::AddBridgeLevel(const SceneryMeshes& meshes, int i, int level,
                                  const UVRect& facade, int o) const {
  const int n = i + kBlockPoints;
  const double top = K::BldSHei * (level + 1), bottom = K::BldSHei * level;
  const double x = kInnerFace;
  const Vector3D a1 = G(i, -x, top, 0), a2 = G(i, 0, top, 0), a3 = G(i, x, top, 0);
  const Vector3D a4 = G(i, -x, bottom, 0), a5 = G(i, 0, bottom, 0), a6 = G(i, x, bottom, 0);
  const Vector3D b1 = G(n, -x, top, 0), b2 = G(n, 0, top, 0), b3 = G(n, x, top, 0);
  const Vector3D b4 = G(n, -x, bottom, 0), b5 = G(n, 0, bottom, 0), b6 = G(n, x, bottom, 0);
  if (!HasBridge(i - kBlockPoints, level)) {
    meshes.bridges->AddPoly(a1, a2, a4, a5, facade, std::nullopt, o + 1);
    meshes.bridges->AddPoly(a2, a3, a5, a6, facade, std::nullopt, o + 1);
  }
  if (!HasBridge(n, level)) {
    meshes.bridges->AddPoly(b2, b1, b5, b4, facade, std::nullopt, o + 1);
    meshes.bridges->AddPoly(b3, b2, b6, b5, facade, std::nullopt, o + 1);
  }
  if (level == 1) {
    meshes.sides->AddPoly(a4, a5, b4, b5, Suvs.sidewall[0], std::nullopt, o + 1);
    meshes.sides->AddPoly(a5, a6, b5, b6, Suvs.sidewall[0], std::nullopt, o + 1);
  }
}

// A walkway hangs inside its level between two rows: both end facades and an underside.
void WorldBuilder::AddWalkway(const SceneryMeshes& meshes, int a, int b, double x, int level,
                              const UVRect& facade, int o) const {
  const double ceiling = K::BldSHei * (level + 1) - kWalkwayInset;
  const double floor = K::BldSHei * level + kWalkwayInset;
  const Vector3D a1 = G(a, -x, ceiling, 0), a2 = G(a, 0, ceiling, 0), a3 = G(a, x, ceiling, 0);
  const Vector3D a4 = G(a, -x, floor, 0), a5 = G(a, 0, floor, 0), a6 = G(a, x, floor, 0);
  const Vector3D b1 = G(b, -x, ceiling, 0), b2 = G(b, 0, ceiling, 0), b3 = G(b, x, ceiling, 0);
  const Vector3D b4 = G(b, -x, floor, 0), b5 = G(b, 0, floor, 0), b6 = G(b, x, floor, 0);
  Mesh3D& front = *meshes.bridges;
  front.AddPoly(a1, a2, a4, a5, facade, kWalkwaySelector, o + 100);
  front.AddPoly(a2, a3, a5, a6, facade, kWalkwaySelector, o + 100);
  front.AddPoly(b2, b1, b5, b4, facade, kWalkwaySelector, o + 100);
  front.AddPoly(b3, b2, b6, b5, facade, kWalkwaySelector, o + 100);
  meshes.sides->AddPoly(a4, a5, b4, b5, Suvs.sidewall[0], std::nullopt, o + 100);
  meshes.sides->AddPoly(a5, a6, b5, b6, Suvs.sidewall[0], std::nullopt, o + 100);
}

// ---- building blocks ----

void WorldBuilder::CreateBuilding(const SceneryMeshes& meshes, int i, int o) const {
  for (int r = 0; r < K::MaxRows; ++r) {
    const UVRect& facade = Suvs.building[size_t(GetRandom(1, 4, i + r)) - 1];
    const UVRect& wall = Suvs.sidewall[size_t(GetRandom(1, 4, i + r + 1)) - 1];
    for (int k = 0; k < K::MaxBldHei; ++k) {
      const bool left = HasBuilding(i, r, k, kLeft), right = HasBuilding(i, r, k, kRight);
      if (!left && !right) break;
      // A bridge continues row 0 across the road at its levels 1 and 2.
      const bool bridged = (k == 1 || k == 2) && HasBridge(i, k);
      const int ro = o + 100 * r;
      if (left) AddBlockCell(meshes, i, r, k, false, facade, wall, bridged, ro);
      if (right) AddBlockCell(meshes, i, r, k, true, facade, wall, bridged, ro);
    }
  }
}

// One level of one block: only the faces nothing closes. Corners run so that each face's front
// looks out of the block.
void WorldBuilder::AddBlockCell(const SceneryMeshes& meshes, int i, int row, int level,
                                bool right, const UVRect& facade, const UVRect& wall,
                                bool bridged, int o) const {
  const Surround s = GetBuildingSurround(i, row, level, right ? kRight : kLeft);
  const double sign = right ? 1 : -1;
  const double xi = sign * (kInnerFace + K::BldWid * row);
  const double xo = sign * (kInnerFace + K::BldWid * (row + 1));
  const double y0 = K::BldSHei * level, y1 = K::BldSHei * (level + 1);
  const int n = i + kBlockPoints;
  // The corners at (point, face) as left side order; the right side swaps each pair.
  auto quad = [&](Mesh3D& mesh, int p1, double x1, int p2, double x2, double ya, double yb,
                  const UVRect& uv) {
    if (right) {
      mesh.AddPoly(G(p2, x2, ya, 0), G(p1, x1, ya, 0), G(p2, x2, yb, 0), G(p1, x1, yb, 0), uv,
                   std::nullopt, o);
    } else {
      mesh.AddPoly(G(p1, x1, ya, 0), G(p2, x2, ya, 0), G(p1, x1, yb, 0), G(p2, x2, yb, 0), uv,
                   std::nullopt, o);
    }
  };
  if (!s.F && !bridged) quad(*meshes.buildings, i, xi, n, xi, y1, y0, facade);
  if (!s.L) quad(*meshes.sides, i, xo, i, xi, y1, y0, wall);
  if (!s.R) quad(*meshes.sides, n, xi, n, xo, y1, y0, wall);
  if (!s.T) {
    const Vector3D p1 = G(n, right ? xi : xo, y1, 0), p2 = G(n, right ? xo : xi, y1, 0);
    const Vector3D p3 = G(i, right ? xi : xo, y1, 0), p4 = G(i, right ? xo : xi, y1, 0);
    meshes.sides->AddPoly(p1, p2, p3, p4, kWholeAtlas, std::nullopt, o);
  }
}

// ---- trees ----

void WorldBuilder::CreateTrees(Mesh3D& mesh, int i, int o) {
  static const Vector3D kForward{0, 0, 1}, kUp{0, 1, 0};
  const double angle = KH::GetVectorAngleDiff(kForward, GetCurPoint(i + 2).dirvec, kUp);
  const bool leftFree = !HasBuilding(i, 0, 0, kLeft);
  const bool rightFree = !HasBuilding(i, 0, 0, kRight);
  double along = 0;
  for (int t = 0; t < 6; ++t) {
    const bool onRight = t >= 3;
    const double x = onRight ? kTreeRow : -kTreeRow;
    const Vector3D from = G(i, x, 0, 0), to = G(i + kBlockPoints, x, 0, 0);
    const double d = std::sqrt((to.x - from.x) * (to.x - from.x) +
                               (to.y - from.y) * (to.y - from.y) +
                               (to.z - from.z) * (to.z - from.z));
    along = (t == 0 || t == 3) ? d / 5 : along + d / 5;
    if (!(onRight ? rightFree : leftFree)) continue;
    const double jitter = GetRandom(-kTreeJitter, kTreeJitter);
    AddTree(mesh, G(i, x + jitter, 0, along), angle, o);
  }
}

// Two crossed planes for the trunk at 45 degrees to the road, two crossed discs for the crown.
void WorldBuilder::AddTree(Mesh3D& mesh, const Vector3D& foot, double angle, int o) {
  static const Vector3D kTrunk[4] = {{0, 1, -0.75}, {0, 1, 0.75}, {0, 0, -1}, {0, 0, 1}};
  static const Vector3D kCentre{0, 0, 0};
  const int crown = int(GetRandom(1, 4));
  const int trunk = int(GetRandom(1, 2));
  const UVRect& crownUV = Suvs.tree[size_t(crown >= 3 ? 3 : crown) - 1];
  const UVRect& trunkUV = Suvs.trunk[size_t(trunk) - 1];
  const double tw = 100 * GetRandom(1, 3);
  const double th = 100 * GetRandom(8, 11);
  const double ch = 100 * GetRandom(20, 24);
  const double cw = 100 * GetRandom(12, 16);
  const Vector3D base{foot.x, 0, foot.z};
  for (double turn : {45.0, 135.0}) {
    const Matrix3D m = PlaceOnGround(tw, th, tw, angle + turn, base);
    mesh.AddPoly(kTrunk[0], kTrunk[1], kTrunk[2], kTrunk[3], trunkUV, std::nullopt, o, &m);
  }
  const Vector3D centre{foot.x, th + ch / 2 - kCrownOverlap, foot.z};
  for (double turn : {0.0, 90.0}) {
    const Matrix3D m = PlaceOnGround(cw, ch, 1, angle + turn, centre);
    mesh.AddMeshCircle(kCentre, 0.5, 9, crownUV, std::nullopt, o, &m);
  }
}
