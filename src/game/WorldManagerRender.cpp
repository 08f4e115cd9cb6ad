// The race's drawing: the GPU programs, the mini-map, the ghost domes and the frame's order.
#include <algorithm>
#include <string>

#include "cmp/Kit.h"
#include "cmp/scr/Interface.h"
#include "game/RaceGhosts.h"
#include "game/RaceHost.h"
#include "game/WorldBuilder.h"
#include "game/WorldManager.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/MatTransPrograms.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "gfx3d/Texture3D.h"
#include "plat/Bytes.h"
#include "plat/Log.h"
#include "plat/Pixels.h"
#include "plat/loop/SharedBytes.h"

namespace {

constexpr const char* kHudAtlas = "HudTex";
constexpr const char* kCharsAtlas = "TxtCharsTex";
constexpr const char* kMapRegion = "map";
constexpr const char* kMarkerRegion = "mappnt";
// The mini-map's square in the HUD atlas.
constexpr double kMapAt = 512;
constexpr double kMapSide = WorldBuilder::kMapSide;

// The dome over a ghost: a little wider than the ship, its rim a fifth of the ship below the
// ghost's position.
constexpr double kGhostDiameter = 720;
constexpr int kGhostSegments = 7;
constexpr double kGhostDrop = 80;

// The worker writes kinds 0 to 2; anything else is drawn in the third colour rather than left
// out, so that the domes on screen always match the ghosts the worker counts.
const char* GhostTexture(int32_t kind) {
  switch (kind) {
    case 0:
      return "Ghost1";
    case 1:
      return "Ghost2";
    default:
      return "Ghost3";
  }
}

}  // namespace

// Once per run: the programs outlive every race.
void WorldManager::CreateShaders() {
  if (Gfx3DMng->HasShader(MatTransPrograms::kMipMapId)) return;
  Gfx3DMng->AddShader(MatTransPrograms::kMipMapId, MatTransPrograms::kVertex,
                      MatTransPrograms::kFragment);
  Gfx3DMng->AddShader(MatTransPrograms::kMipMapAlphaId, MatTransPrograms::kVertex,
                      MatTransPrograms::kFragmentAlpha);
}

// Uploads the atlas without clearing it: the shell's marker stays, and the next race compiles
// its own map over this one. Without a usable HUD atlas the race runs without a mini-map.
void WorldManager::CreateHudTexture() {
  if (!Host() || !WrlBldr) return;
  if (!HostAtlas(kCharsAtlas))
    plat::LogWarning("app", "race " + RaceId + ": no HUD glyph atlas, the HUD text is not drawn");
  Texture3D* hud = HostAtlas(kHudAtlas);
  if (!hud) {
    plat::LogWarning("app", "race " + RaceId + ": no HUD atlas, the mini-map is not drawn");
    return;
  }
  try {
    std::shared_ptr<plat::Pixels> bmd = WrlBldr->CreateMapBmd();
    if (!bmd) throw Texture3D::AtlasError("no mini-map picture");
    hud->CompileTexture(kMapRegion, *bmd, kMapAt, kMapAt, kMapSide, kMapSide);
    hud->UpdateTexture(false);
  } catch (const Texture3D::AtlasError& e) {
    plat::LogWarning("app", "race " + RaceId + ": the mini-map is not drawn: " + e.what());
  }
}

// The layout call only rewrites the map quad and the stage transform: anything drawn then would
// land outside the frame's Clear and Render, and the frame draws the map anyway.
void WorldManager::UpdateMap(bool updatesize) {
  if (IsShutDown) return;
  const Texture3D* hud = HostAtlas(kHudAtlas);
  if (!hud) return;
  if (!HudObj) {
    std::shared_ptr<Mesh3D> mesh = Mesh3D::Create(*Gfx3DMng);
    HudObj = std::make_shared<Obj3D>(*Gfx3DMng, "2d", mesh, MatTransPrograms::kMipMapId,
                                     hud->TextureId);
    MapGeom = std::make_unique<QuadGeometry3D>(mesh);
    MapPosGeom = std::make_unique<QuadGeometry3D>(mesh);
    mesh->Build(false, false);
  }
  const double its = kit::ITS();
  const double side = 6 * its;
  const double margin = side / 20;
  const double inner = side - 2 * margin;
  if (const UVRect* marker = hud->GetUVRect(kMarkerRegion)) {
    MapPosGeom->Update(CW, CH, CW - side + margin + Ship.MapPos.x * inner - its / 4,
                       side - margin - Ship.MapPos.y * inner - its / 4, its / 2, its / 2,
                       Ship.MapPos.z, *marker);
  }
  if (updatesize) {
    if (const UVRect* map = hud->GetUVRect(kMapRegion))
      MapGeom->Update(CW, CH, CW - side, 0, side, side, 0, *map);
    HudObj->Update2DObj(0, 0, CW, CH, 0);
  }
  HudObj->GetMesh()->UpdateVertextBuffer();
  if (!updatesize) HudObj->Draw();
}

void WorldManager::CreateGhost() {
  GhostMesh = Mesh3D::Create(*Gfx3DMng);
  GhostMesh->AddMeshSphere(Vector3D(0, 0, 0), kGhostDiameter, kGhostSegments, kGhostSegments,
                           std::nullopt, std::nullopt, 0, nullptr, true);
  GhostMesh->Build();
}

// Whole entries only; the list and the drawables keep their room from step to step, so a frame
// allocates nothing once the most ghosts seen so far are on screen.
void WorldManager::UpdateGhosts() {
  SharedGhosts->access([this](plat::Bytes& b) {
    VisibleGhosts.clear();
    for (size_t n = b.size() / RaceGhosts::kEntryBytes; n > 0; --n) {
      VisibleGhost g;
      g.kind = b.readInt32();
      g.pos.x = b.readFloat32();
      g.pos.y = b.readFloat32();
      g.pos.z = b.readFloat32();
      VisibleGhosts.push_back(g);
    }
  });
  VisGhosts = int(VisibleGhosts.size());
  if (!GhostMesh || IsShutDown) return;
  for (size_t n = 0; n < VisibleGhosts.size(); ++n) {
    if (n == GhostObjs.size()) {
      auto obj = std::make_shared<Obj3D>(*Gfx3DMng, "3d", GhostMesh, MatTransPrograms::kMipMapId,
                                         "Ghost1");
      obj->SetAlphaBlend(true);
      GhostObjs.push_back(std::move(obj));
    }
    Obj3D& obj = *GhostObjs[n];
    const VisibleGhost& g = VisibleGhosts[n];
    const char* texture = GhostTexture(g.kind);
    if (obj.Textures().front().T != texture) obj.SetTexture(0, 0, texture);
    Matrix3D place;
    place[12] = g.pos.x;
    place[13] = g.pos.y - kGhostDrop;
    place[14] = g.pos.z;
    obj.Update3DObj(&place);
  }
}

Texture3D* WorldManager::HostAtlas(const char* key) const {
  std::shared_ptr<RaceHost> host = Host();
  if (!host) return nullptr;
  auto it = host->GetTexture3ds().find(key);
  return it == host->GetTexture3ds().end() ? nullptr : it->second.get();
}

void WorldManager::RenderGhosts() {
  const size_t count = std::min(size_t(VisGhosts), GhostObjs.size());
  for (size_t n = 0; n < count; ++n) GhostObjs[n]->Draw();
}

// The see-through ship comes after the opaque world so that the world shows through it; the
// translucent domes come last of the 3D scene, the overlays after it. The ship is drawn from a
// copy of its matrix, since drawing moves the matrix down to the model's origin: the ship block
// stays as the worker wrote it, and a frame that takes no new block (paused, or a short one
// ignored) does not sink the ship once more.
void WorldManager::DoRender() {
  if (IsShutDown || !WrlBldr) return;
  Gfx3DMng->Clear();
  Matrix3D ship = Ship.ShipTrans;
  if (Ship.ShipIsTrans) {
    WrlBldr->RenderBuses();
    WrlBldr->RenderWorld(Ship.CurSection);
    WrlBldr->RenderShip(ship, true);
  } else {
    WrlBldr->RenderShip(ship, false);
    WrlBldr->RenderBuses();
    WrlBldr->RenderWorld(Ship.CurSection);
  }
  RenderGhosts();
  if (IntCtx->InterfaceIsVisible()) {
    UpdateText();
    UpdateMap();
  }
  Gfx3DMng->Render();
}

// Every drawable goes before the render manager disposes the race's meshes.
void WorldManager::ReleaseDrawing() {
  HudObj.reset();
  MapGeom.reset();
  MapPosGeom.reset();
  GhostObjs.clear();
  GhostMesh.reset();
  VisGhosts = 0;
  TextObj.reset();
  TextGeom.reset();
  CountGeom.reset();
}
