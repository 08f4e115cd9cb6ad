#pragma once
// The game shell's atlases as the track world reads them, on any render manager: every atlas key
// with its texture id and the regions the world takes, each region a quarter of its atlas in
// turn. For the world's tests and benchmarks (no test framework here).

#include <memory>
#include <vector>

#include "game/WorldBuilder.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "gfx3d/UVRect.h"

namespace worldtest {

// The atlas keys, texture ids and regions of the game shell, each region a quarter of its
// atlas in turn (the values only matter where a test reads them back).
struct AtlasPlan {
  const char* key;
  const char* textureId;
  std::vector<const char*> regions;
};
inline const std::vector<AtlasPlan>& Plans() {
  static const std::vector<AtlasPlan> plans = {
      {"Building", "Building", {"building1", "building2", "building3", "building4"}},
      {"BuildingSide", "BuildingSide", {"sidewall1", "sidewall2", "sidewall3", "sidewall4"}},
      {"RoadTex", "Road", {"track1"}},
      {"PillerTex", "Piller", {"piller1", "piller2"}},
      {"SideTex", "RoadSide", {"side1", "side2"}},
      {"RoadBaseTex", "RoadBase", {"roadbase1", "roadbase2"}},
      {"ShipTex", "ShipAlpha", {"back", "hull", "hull2", "windshield", "bottom1", "bottom2"}},
      {"SkyTex", "Sky", {"sky"}},
      {"TreeTex", "Tree", {"tree1", "tree2", "tree3", "trunk1", "trunk2"}},
      {"GrassTex", "Grass", {"grass"}},
      {"BusTex", "Bus", {"side1", "side2", "side3", "hull2", "bottom1", "bottom2"}}};
  return plans;
}

// Region n of an atlas: the n-th quarter (wrapping), inset a little like a real one.
inline UVRect RegionRect(size_t n) {
  const double l = 0.5 * double(n % 2), t = 0.5 * double((n / 2) % 2);
  return {l + 0.0625, l + 0.4375, t + 0.0625, t + 0.4375};
}

inline WorldBuilder::Atlases MakeAtlases(Gfx3DManager& manager) {
  WorldBuilder::Atlases atlases;
  for (const AtlasPlan& plan : Plans()) {
    auto atlas = std::make_shared<Texture3D>(manager, plan.textureId, 16);
    for (size_t n = 0; n < plan.regions.size(); ++n) atlas->UVS[plan.regions[n]] = RegionRect(n);
    atlases[plan.key] = atlas;
  }
  return atlases;
}

}  // namespace worldtest
