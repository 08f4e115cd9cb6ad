#pragma once
// The track world of one race: generates, from the server's track data and deterministically,
// the race's scene (render sections of drawables whose meshes hold the road, its barriers, its
// base, the gates over it, the supports under it and the city around it: buildings, bridges,
// walkways, trees and grass), the sky dome, the ship and bus models, and the world data record
// the ship simulation needs. Main thread only; one LoadMap per builder.
//
// A bad track throws TrackDataError from LoadMap before anything of it is built.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/TrackPoints.h"
#include "game/TrackRandom.h"
#include "gfx3d/UVRect.h"
#include "plat/Bytes.h"

class Gfx3DManager;
class Mesh3D;
class Obj3D;
class Texture3D;
class WorldData;
namespace plat {
class Pixels;
class SharedBytes;
}  // namespace plat

class WorldBuilder {
 public:
  // The game shell's atlases by key ("Building", "RoadTex", ...).
  using Atlases = std::map<std::string, std::shared_ptr<Texture3D>>;

  // One stretch of road and its scenery, drawn together.
  struct RenderSection {
    std::shared_ptr<Obj3D> SRO;              // the road, whose mesh has bounds
    std::vector<std::shared_ptr<Obj3D>> OL;  // the nine drawables in drawing order
    int NO = 0;                              // their number
    int SS = 0;                              // first point
    int ES = 0;                              // first point after it
  };

  struct SectionPlan {
    int NumRendSecs = 0;
    int PointPerSec = 0;  // the last section takes all remaining points
  };
  static SectionPlan PlanSections(int numPoints);

  // The bus body's eight walls in the bus's own coordinates (front first), each as the corners
  // of its quad.
  using Quad = std::array<Vector3D, 4>;
  static std::array<Quad, 8> BusWalls();

  WorldBuilder(Gfx3DManager& manager, Atlases atlases);
  ~WorldBuilder();
  WorldBuilder(const WorldBuilder&) = delete;
  WorldBuilder& operator=(const WorldBuilder&) = delete;

  // Drops the atlases, the track points and the render sections; the meshes stay with the
  // render manager, which disposes every mesh of the race.
  void Dispose();

  const TrackPoint& GetNxtPoint(int index) const { return Track.GetNxtPoint(index); }
  const TrackPoint& GetPrePoint(int index) const { return Track.GetPrePoint(index); }
  const TrackPoint& GetCurPoint(int index) const { return Track.GetCurPoint(index); }
  int GetPointBound(int index) const { return Track.GetPointBound(index); }
  static int TrimNumCirc(int index, int total);

  // Builds the whole scene from the track data (an LZMA record), empties the block once it is
  // decoded and checked, and returns the encoded world data. Throws TrackDataError for bad track data (and
  // builds nothing), std::invalid_argument when an atlas or a UV id the road needs is missing
  // (a missing scenery or model region draws its whole atlas instead),
  // std::logic_error on a second call.
  plat::BytesRef LoadMap(plat::Bytes& trackData);

  bool HasBuilding(int point, int row, int level, std::string_view side) const {
    return Track.HasBuilding(point, row, level, side);
  }
  Vector3D GetSectionPoint(int i, const Vector3D& offset, const Vector3D& second = {},
                           bool bank = true, bool height = true) const {
    return Track.GetSectionPoint(i, offset, second, bank, height);
  }
  Matrix3D& GetSectionPointMat(Matrix3D& target, int i) const {
    return Track.GetSectionPointMat(target, i);
  }
  double GetRandom(double min, double max) { return Random.GetRandom(min, max); }
  double GetRandom(double min, double max, int position) const {
    return Random.GetRandom(min, max, position);
  }

  int NumPoints() const { return Track.NumPoints(); }
  double TrackLen() const { return Track.TrackLen(); }
  const TrackPoints& Points() const { return Track; }

  // The neighbours of one building cell: the row in front (nearer the road), the level on top,
  // and the blocks towards the previous and the next building point.
  struct Surround {
    bool F = false;
    bool T = false;
    bool L = false;
    bool R = false;
  };
  Surround GetBuildingSurround(int point, int row, int level, std::string_view side) const;

  // Walls (cap 0), inward-leaning walls (0 < cap < 1) or a fan to the raised centre (cap 1)
  // above or below a closed outline; returns the outline at the top.
  static std::vector<Vector3D> Extrude(Mesh3D& mesh, const std::vector<Vector3D>& outline,
                                       const UVRect& uvs, double height, double cap);

  // ---- drawing, every frame (WorldBuilderRender.cpp) ----
  // A bus the worker placed near the view: type 1-3, lane 1-4, position in track points.
  struct VisibleBus {
    int32_t type = 1;
    int32_t lane = 1;
    double pos = 0;
  };
  static constexpr size_t kBusEntryBytes = 6;
  static constexpr double kMapSide = 512;

  // The mini-map picture: the track's outline and start line in white with a dark glow, on a
  // transparent 512 x 512 bitmap.
  std::shared_ptr<plat::Pixels> CreateMapBmd() const;
  // Wrapped once over NumRendSecs.
  int GetRenderSec(int index) const;
  // Chooses the sections to draw around the ship's track point (SecUpdateLst, SecUpdateCount).
  void SelectSections(int curSection);
  // The selection, its sections' drawables in order, then the sky.
  void RenderWorld(int curSection);
  // Moves `matrix` down to the ship's model origin (the caller's matrix changes) and draws the
  // ship, see-through or opaque.
  void RenderShip(Matrix3D& matrix, bool seeThrough);
  // Reads the worker's visible buses (whole entries only; the list keeps its room).
  void UpdateBuses(plat::SharedBytes& block);
  void RenderBuses();
  // The drawn bus's matrix at a position in track points and a lane (1 to 4).
  Matrix3D& GetBuseMat(double pos, int lane, Matrix3D& target) const;
  const std::vector<VisibleBus>& GetVisibleBuses() const { return VisBusLst; }

  std::vector<int> SecUpdateLst;  // its first SecUpdateCount entries are this frame's
  int SecUpdateCount = 0;
  std::vector<VisibleBus> VisBusLst;
  int VisBuses = 0;

  int NumRendSecs = 0;
  int PointPerSec = 0;
  std::vector<RenderSection> RenSecs;
  // The models drawn apart from the sections, made at the scene start.
  std::shared_ptr<Obj3D> SkyObj;
  std::shared_ptr<Obj3D> ShipObj;
  std::shared_ptr<Obj3D> BusObj1;
  std::shared_ptr<Obj3D> BusObj2;
  std::shared_ptr<Obj3D> BusObj3;

 private:
  // The meshes the road loop fills, and the atlas rectangles it takes.
  struct RoadMeshes {
    Mesh3D* road = nullptr;
    Mesh3D* sides = nullptr;
    Mesh3D* base = nullptr;
    Mesh3D* gates = nullptr;
  };
  struct RoadUVs {
    UVRect track1{}, piller1{}, piller2{}, side1{}, side2{}, roadbase1{};
  };
  // The atlas rectangles of the scenery and of the models.
  struct SceneryUVs {
    std::array<UVRect, 4> building{}, sidewall{};
    std::array<UVRect, 3> tree{};
    std::array<UVRect, 2> trunk{};
    UVRect grass{}, sky{};
    UVRect hull{}, hull2{}, windshield{}, back{}, shipBottom{};
    std::array<UVRect, 3> busSide{};
    UVRect busHull{}, busBottom{};
  };
  // The meshes the scenery loop fills.
  struct SceneryMeshes {
    Mesh3D* buildings = nullptr;
    Mesh3D* sides = nullptr;
    Mesh3D* bridges = nullptr;
    Mesh3D* trees = nullptr;
  };
  // c0 to c16 of the cross-section at a point.
  using Profile = std::array<Vector3D, 17>;

  void LookUpAtlases();
  std::shared_ptr<Texture3D> Atlas(const std::string& key) const;
  UVRect RequireUV(const std::string& key, const std::string& uvid) const;
  void AddBusCollision(WorldData& world) const;

  RenderSection BuildSection(int k, WorldData& world);
  void AddRoadPoint(const RoadMeshes& meshes, WorldData& world, int i, int j);
  void PlaceProfile(int i, Profile& c) const;
  bool TakesGate(int i);
  void AddGate(Mesh3D& mesh, WorldData& world, int order);
  void AddSupport(Mesh3D& mesh, int order);
  void AddRecordedQuad(Mesh3D& mesh, WorldData& world, int a, int b, int c, int d,
                       const UVRect& uvs, const UVRect* suvs, int order);
  const Vector3D& Corner(int id) const;
  void AddBusTable(WorldData& world) const;

  void LookUpSceneryUVs();
  UVRect SceneryUV(const std::string& key, const std::string& uvid) const;
  void CreateModels();
  std::shared_ptr<Obj3D> NewModel(const char* texture) const;
  void CreateShip();
  std::shared_ptr<Obj3D> CreateBus(int type) const;
  void CreateSky();

  void AddScenery(const SceneryMeshes& meshes, int first, int count);
  void AddGrass(Mesh3D& mesh, int first, int count) const;
  bool HasBridge(int i, int level) const;
  void CreateBuildingTunnel(const SceneryMeshes& meshes, int i, int o) const;
  void AddBridgeLevel(const SceneryMeshes& meshes, int i, int level, const UVRect& facade,
                      int o) const;
  void AddWalkway(const SceneryMeshes& meshes, int a, int b, double x, int level,
                  const UVRect& facade, int o) const;
  void CreateBuilding(const SceneryMeshes& meshes, int i, int o) const;
  void AddBlockCell(const SceneryMeshes& meshes, int i, int row, int level, bool right,
                    const UVRect& facade, const UVRect& wall, bool bridged, int o) const;
  void CreateTrees(Mesh3D& mesh, int i, int o);
  void AddTree(Mesh3D& mesh, const Vector3D& foot, double angle, int o);
  Vector3D G(int i, double x, double y, double z) const;

  Gfx3DManager& Gfx3DMng;
  Atlases Texture3ds;
  Atlases Fields;  // the atlases the world takes, looked up at the scene start
  RoadUVs Uvs;
  SceneryUVs Suvs;
  TrackRandom Random;
  TrackPoints Track;
  double GateCount = 0;
  double GateStep = 0;
  Profile Cur{};   // the cross-section at the point being built
  Profile Next{};  // and at the next point
  bool loaded_ = false;
};
