// The models drawn apart from the render sections: the sky dome, the ship and the three buses,
// made once at the scene start from fixed shapes (no random draws), and the outline extrusion
// their undersides and roofs are made of.

#include <array>
#include <string>

#include "game/TrackConstants.h"
#include "game/WorldBuilder.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"

namespace {

using K = TrackConstants;

// The dome stands over the middle of the server's 500 x 500 track square and spans 1000 of its
// units, so that every track fits under it.
const Vector3D kSkyCentre{250 * K::ScaleMult, 0, 250 * K::ScaleMult};
constexpr double kSkySize = 1000 * K::ScaleMult;
constexpr int kSkySegments = 40;

Vector3D Raised(const Vector3D& p, double height) { return {p.x, p.y + height, p.z}; }

}  // namespace

// ---- atlas rectangles ----

// The scenery is decoration: a shell without one of its regions still races, and the face then
// shows the whole atlas rather than refusing the track.
UVRect WorldBuilder::SceneryUV(const std::string& key, const std::string& uvid) const {
  std::shared_ptr<Texture3D> atlas = Atlas(key);
  const UVRect* uv = atlas ? atlas->GetUVRect(uvid) : nullptr;
  return uv ? *uv : UVRect{0, 1, 0, 1};
}

void WorldBuilder::LookUpSceneryUVs() {
  for (size_t n = 0; n < 4; ++n) {
    Suvs.building[n] = SceneryUV("Building", "building" + std::to_string(n + 1));
    Suvs.sidewall[n] = SceneryUV("BuildingSide", "sidewall" + std::to_string(n + 1));
  }
  for (size_t n = 0; n < 3; ++n) {
    Suvs.tree[n] = SceneryUV("TreeTex", "tree" + std::to_string(n + 1));
    Suvs.busSide[n] = SceneryUV("BusTex", "side" + std::to_string(n + 1));
  }
  for (size_t n = 0; n < 2; ++n)
    Suvs.trunk[n] = SceneryUV("TreeTex", "trunk" + std::to_string(n + 1));
  Suvs.grass = SceneryUV("GrassTex", "grass");
  Suvs.sky = SceneryUV("SkyTex", "sky");
  Suvs.hull = SceneryUV("ShipTex", "hull");
  Suvs.hull2 = SceneryUV("ShipTex", "hull2");
  Suvs.windshield = SceneryUV("ShipTex", "windshield");
  Suvs.back = SceneryUV("ShipTex", "back");
  Suvs.shipBottom = SceneryUV("ShipTex", "bottom2");
  Suvs.busHull = SceneryUV("BusTex", "hull2");
  Suvs.busBottom = SceneryUV("BusTex", "bottom2");
}

// ---- models ----

void WorldBuilder::CreateModels() {
  CreateShip();
  BusObj1 = CreateBus(1);
  BusObj2 = CreateBus(2);
  BusObj3 = CreateBus(3);
  CreateSky();
}

std::shared_ptr<Obj3D> WorldBuilder::NewModel(const char* texture) const {
  return std::make_shared<Obj3D>(Gfx3DMng, "3d", nullptr, MatTransPrograms::kMipMapId, texture);
}

void WorldBuilder::CreateSky() {
  SkyObj = NewModel("Sky");
  SkyObj->SetCulling("none");
  Mesh3D& mesh = *SkyObj->GetMesh();
  mesh.AddMeshSphere(kSkyCentre, kSkySize, kSkySegments, kSkySegments, Suvs.sky, std::nullopt, 0,
                     nullptr, true);
  mesh.Build();
}

// A wedge with its nose at +z and its flat bottom at y = 0, the cockpit raised in the middle.
void WorldBuilder::CreateShip() {
  const double l = K::ShipSize, w = 2 * l / 3, h = l / 6;
  const Vector3D a1{-w / 6, 0, l / 2}, a2{w / 6, 0, l / 2};
  const Vector3D b1{-w / 3, 0, l / 4}, b4{w / 3, 0, l / 4};
  const Vector3D b2{-w / 10, h / 2, l / 4}, b3{w / 10, h / 2, l / 4};
  const Vector3D c1{-w / 2, 0, -l / 6}, c4{w / 2, 0, -l / 6};
  const Vector3D c2{-w / 6, h, -l / 6}, c3{w / 6, h, -l / 6};
  const Vector3D d1{-w / 2, 0, -l / 4}, d4{w / 2, 0, -l / 4};
  const Vector3D d2{-w / 6, h, -l / 4}, d3{w / 6, h, -l / 4};
  const Vector3D e1{-w / 3, 0, -l / 2}, e2{w / 3, 0, -l / 2};
  ShipObj = NewModel("Ship");
  Mesh3D& m = *ShipObj->GetMesh();
  const UVRect &hull = Suvs.hull, &hull2 = Suvs.hull2;
  m.AddTri(b1, a1, b2, hull2);
  m.AddTri(b3, a2, b4, hull2);
  m.AddTrap(a1, a2, b2, b3, hull2);
  m.AddTrap(b1, b2, c1, c2, hull2);
  m.AddTrap(b2, b3, c2, c3, Suvs.windshield);
  m.AddTrap(b3, b4, c3, c4, hull2);
  m.AddTrap(c1, c2, d1, d2, hull);
  m.AddTrap(c2, c3, d2, d3, hull);
  m.AddTrap(c3, c4, d3, d4, hull);
  m.AddTri(d1, d2, e1, hull);
  m.AddTri(d3, d4, e2, hull);
  m.AddTrap(d2, d3, e1, e2, Suvs.back);
  const std::vector<Vector3D> bottom = {a1, b1, c1, d1, e1, e2, d4, c4, b4, a2};
  Extrude(m, Extrude(m, bottom, Suvs.shipBottom, -15, 0.05), Suvs.shipBottom, -15, 1);
  m.Build();
}

// The body's walls are those of BusWalls, whose collision records the world data already holds.
std::shared_ptr<Obj3D> WorldBuilder::CreateBus(int type) const {
  std::shared_ptr<Obj3D> bus = NewModel("Bus");
  Mesh3D& m = *bus->GetMesh();
  const UVRect& side = Suvs.busSide[size_t(type - 1)];
  for (const Quad& wall : BusWalls()) m.AddPoly(wall[0], wall[1], wall[2], wall[3], side);
  const double h = K::BusHei, w = K::BusWid, l = K::BusLen;
  const Vector3D t1{-w / 4, h, l / 2}, t2{w / 4, h, l / 2}, t3{-w / 2, h, l / 3},
      t4{w / 2, h, l / 3}, t5{-w / 2, h, -l / 3}, t6{w / 2, h, -l / 3}, t7{-w / 4, h, -l / 2},
      t8{w / 4, h, -l / 2};
  const std::vector<Vector3D> roof = {t1, t2, t4, t6, t8, t7, t5, t3};
  Extrude(m, Extrude(m, roof, Suvs.busHull, K::Meter / 2, 0.1), Suvs.busHull, 0, 1);
  std::vector<Vector3D> skirt = {t3, t5, t7, t8, t6, t4, t2, t1};
  for (Vector3D& p : skirt) p.y = 0;
  Extrude(m, skirt, Suvs.busBottom, -K::Meter / 2, 0.1);
  m.Build();
  return bus;
}

std::vector<Vector3D> WorldBuilder::Extrude(Mesh3D& mesh, const std::vector<Vector3D>& outline,
                                            const UVRect& uvs, double height, double cap) {
  std::vector<Vector3D> top;
  if (outline.empty()) return top;
  Vector3D centre;
  for (const Vector3D& p : outline) {
    centre.x += p.x;
    centre.y += p.y;
    centre.z += p.z;
  }
  const double n = double(outline.size());
  centre = {centre.x / n, centre.y / n, centre.z / n};
  const Vector3D apex = Raised(centre, height);
  auto lean = [&](const Vector3D& p) {
    if (cap == 0) return Raised(p, height);
    return Raised(Vector3D{p.x + (centre.x - p.x) * cap, p.y + (centre.y - p.y) * cap,
                           p.z + (centre.z - p.z) * cap},
                  height);
  };
  top.reserve(outline.size());
  for (size_t k = 0; k < outline.size(); ++k) {
    const Vector3D& a = outline[k];
    const Vector3D& b = outline[(k + 1) % outline.size()];
    if (cap == 1) {
      mesh.AddTri(a, b, apex, uvs);
      top.push_back(apex);
    } else {
      const Vector3D a2 = lean(a);
      mesh.AddPoly(a, b, a2, lean(b), uvs);
      top.push_back(a2);
    }
  }
  return top;
}
