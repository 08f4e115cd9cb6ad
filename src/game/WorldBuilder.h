#pragma once
// The track world of one race: generates, from the server's track data and deterministically,
// the race's scene (render sections of drawables whose meshes hold the road, its barriers, its
// base, the gates over it and the supports under it) and the world data record the ship
// simulation needs. Main thread only; one LoadMap per builder.
//
// A bad track throws TrackDataError from LoadMap before anything of it is built.

#include <array>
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
  // builds nothing), std::invalid_argument when an atlas or a UV id the road needs is missing,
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

  int NumRendSecs = 0;
  int PointPerSec = 0;
  std::vector<RenderSection> RenSecs;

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

  Gfx3DManager& Gfx3DMng;
  Atlases Texture3ds;
  Atlases Fields;  // the atlases the world takes, looked up at the scene start
  RoadUVs Uvs;
  TrackRandom Random;
  TrackPoints Track;
  double GateCount = 0;
  double GateStep = 0;
  Profile Cur{};   // the cross-section at the point being built
  Profile Next{};  // and at the next point
  bool loaded_ = false;
};
