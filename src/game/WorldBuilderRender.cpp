// The track world's drawing in every frame: the sections near the ship, the sky, the ship and
// the buses; and the mini-map picture made at the race's load.
#include <algorithm>
#include <cmath>

#include "KH.h"
#include "game/TrackConstants.h"
#include "game/TrackRotation.h"
#include "game/WorldBuilder.h"
#include "gfx3d/Mesh3D.h"
#include "gfx3d/Obj3D.h"
#include "plat/Bytes.h"
#include "plat/Pixels.h"
#include "plat/display/GlowFilter.h"
#include "plat/display/Node.h"
#include "plat/image/BitmapOps.h"
#include "plat/loop/SharedBytes.h"

namespace {

// The map shows the 500 x 500 track-unit square at the world origin inside a margin of a
// twentieth of the picture on every side.
constexpr double kMapMargin = WorldBuilder::kMapSide / 20;
constexpr double kMapInner = WorldBuilder::kMapSide - 2 * kMapMargin;
constexpr double kMapWorld = 500 * TrackConstants::ScaleMult;
constexpr int kMapPointStep = 10;
constexpr double kMapPen = 8;
constexpr double kMapPenAlpha = 0.95;
constexpr double kStartLineHalf = 10;

double MapX(double x) { return kMapMargin + x / kMapWorld * kMapInner; }
double MapY(double z) { return WorldBuilder::kMapSide - kMapMargin - z / kMapWorld * kMapInner; }

// Each chain of sections ends after about this many track points, or at this turn.
constexpr int kReachPoints = 200;
constexpr double kMaxTurn = 100;
const Vector3D kUp{0, 1, 0};

// A chain of sections away from the ship, in one direction.
struct Chain {
  bool going = true;
  double largest = 0;
  double smallest = 0;

  // Measured against the far side of what the chain has turned so far, so that an S-bend counts
  // its whole swing and not just its net turn.
  bool Turns(double a) {
    largest = std::max(largest, a);
    smallest = std::min(smallest, a);
    const double reference = a <= 0 ? largest : smallest;
    double diff = std::fabs(a - reference);
    if (diff > 180) diff = 360 - diff;
    return diff >= kMaxTurn;
  }
};

// Wrapped as often as needed: on a track of very few sections the chains pass each other and
// run round more than once, where a single wrap would leave the table.
int WrapIndex(int index, int count) {
  const int r = index % count;
  return r < 0 ? r + count : r;
}

bool RoadInView(const WorldBuilder::RenderSection& s) {
  if (!s.SRO || !s.SRO->GetMesh()) return true;
  return s.SRO->GetMesh()->IsVisible();
}

void Draw(const std::shared_ptr<Obj3D>& obj, const Matrix3D* matrix) {
  if (!obj) return;
  obj->Update3DObj(matrix);
  obj->Draw();
}

// The road frame of point i moved out to a lane's place, 150 above the road's own plane.
Matrix3D LanePlace(const TrackPoint& p, double offset) {
  constexpr double kUp = TrackConstants::RoadHei + TrackConstants::Meter / 2;
  Matrix3D m = p.roadintmat;
  m[12] += p.roadxaxis.x * offset + p.roadyaxis.x * kUp;
  m[13] += p.roadxaxis.y * offset + p.roadyaxis.y * kUp;
  m[14] += p.roadxaxis.z * offset + p.roadyaxis.z * kUp;
  return m;
}

}  // namespace

std::shared_ptr<plat::Pixels> WorldBuilder::CreateMapBmd() const {
  const int side = int(kMapSide);
  if (NumPoints() == 0) return std::make_shared<plat::Pixels>(side, side);
  auto node = plat::Node::Create();
  plat::Pen& pen = node->pen();
  pen.lineStyle(kMapPen, 0xFFFFFF, kMapPenAlpha);
  for (int i = 0; i < NumPoints() + kMapPointStep; i += kMapPointStep) {
    const Vector3D& p = GetCurPoint(i).pos;
    if (i == 0)
      pen.moveTo(MapX(p.x), MapY(p.z));
    else
      pen.lineTo(MapX(p.x), MapY(p.z));
  }
  const TrackPoint& start = GetCurPoint(0);
  const Vector3D h = KH::GetNormalVector(Vector3D{start.dirmat[8], 0, start.dirmat[10]});
  const double mx = MapX(start.pos.x), my = MapY(start.pos.z);
  pen.moveTo(mx - kStartLineHalf * h.z, my - kStartLineHalf * h.x);
  pen.lineTo(mx + kStartLineHalf * h.z, my + kStartLineHalf * h.x);

  std::shared_ptr<plat::Pixels> picture = KH::SpriteToBitmapData(*node, 1, kMapSide, kMapSide);
  plat::GlowFilter glow;
  glow.color = 0x000000;
  glow.alpha = 0.9;
  glow.blurX = glow.blurY = 3;
  glow.strength = 3;
  glow.quality = 3;
  glow.inner = false;
  glow.knockout = false;
  plat::ApplyGlow(*picture, glow);
  return picture;
}

int WorldBuilder::GetRenderSec(int index) const {
  if (index >= NumRendSecs) return index - NumRendSecs;
  if (index < 0) return index + NumRendSecs;
  return index;
}

void WorldBuilder::SelectSections(int curSection) {
  SecUpdateCount = 0;
  const int count = NumRendSecs;
  if (count <= 0 || PointPerSec <= 0 || RenSecs.size() < size_t(count) || NumPoints() == 0)
    return;
  const int reach = std::max(1, kReachPoints / PointPerSec);
  const size_t room = 1 + 2 * size_t(reach);
  if (SecUpdateLst.size() < room) SecUpdateLst.resize(room);

  const int point = WrapIndex(curSection, NumPoints());
  const int c = WrapIndex(point / PointPerSec, count);
  SecUpdateLst[size_t(SecUpdateCount++)] = c;
  const Vector3D d = GetCurPoint(point).dirvec;

  auto extend = [&](Chain& chain, int index, bool backward) {
    if (!chain.going) return;
    const RenderSection& s = RenSecs[size_t(WrapIndex(index, count))];
    const Vector3D& v = GetCurPoint(backward ? s.ES : s.SS).dirvec;
    // Positive towards +x: the turn's own sign, not the banking's.
    const double a = KH::GetVectorAngleDiff(d, v, kUp);
    chain.going = RoadInView(s) && !chain.Turns(a);
    if (chain.going) SecUpdateLst[size_t(SecUpdateCount++)] = WrapIndex(index, count);
  };

  Chain backward, forward;
  for (int n = 1;; ++n) {
    extend(backward, c - n, true);
    extend(forward, c + n, false);
    if (!backward.going && !forward.going) break;
    if ((n + 1) * PointPerSec > kReachPoints) break;
  }
}

void WorldBuilder::RenderWorld(int curSection) {
  SelectSections(curSection);
  for (int k = 0; k < SecUpdateCount; ++k) {
    const RenderSection& s = RenSecs[size_t(SecUpdateLst[size_t(k)])];
    const size_t drawn = std::min(size_t(std::max(s.NO, 0)), s.OL.size());
    for (size_t j = 0; j < drawn; ++j) Draw(s.OL[j], nullptr);
  }
  Draw(SkyObj, nullptr);
}

void WorldBuilder::RenderShip(Matrix3D& matrix, bool seeThrough) {
  // The ship's matrix sits at the hover sphere's centre; the model's origin is under its belly.
  matrix[13] += -TrackConstants::ShipSize / 2 + TrackConstants::ShipSize / 6;
  if (!ShipObj) return;
  ShipObj->SetTexture(0, 0, seeThrough ? "ShipAlpha" : "Ship");
  ShipObj->SetAlphaBlend(seeThrough);
  Draw(ShipObj, &matrix);
}

void WorldBuilder::UpdateBuses(plat::SharedBytes& block) {
  block.access([this](plat::Bytes& b) {
    VisBusLst.clear();
    for (size_t n = b.size() / kBusEntryBytes; n > 0; --n) {
      VisibleBus bus;
      bus.type = b.readInt8();
      bus.lane = b.readInt8();
      bus.pos = b.readFloat32();
      VisBusLst.push_back(bus);
    }
    VisBuses = int(VisBusLst.size());
  });
}

void WorldBuilder::RenderBuses() {
  const size_t count = std::min(size_t(std::max(VisBuses, 0)), VisBusLst.size());
  for (size_t k = 0; k < count; ++k) {
    const VisibleBus& bus = VisBusLst[k];
    // The worker writes types 1 to 3 only; another has no model and is left out.
    const std::shared_ptr<Obj3D>* obj = bus.type == 1   ? &BusObj1
                                        : bus.type == 2 ? &BusObj2
                                        : bus.type == 3 ? &BusObj3
                                                        : nullptr;
    if (!obj || !*obj) continue;
    Matrix3D m;
    Draw(*obj, &GetBuseMat(bus.pos, bus.lane, m));
  }
}

Matrix3D& WorldBuilder::GetBuseMat(double pos, int lane, Matrix3D& target) const {
  const int n = NumPoints();
  if (n == 0) return target = Matrix3D{};
  if (!std::isfinite(pos)) pos = 0;
  const double whole = std::floor(pos);
  const double f = pos - whole;
  // Wrapped exactly while still a double, so that a position far outside the loop still lands
  // on one of its points.
  double wrapped = std::fmod(whole, double(n));
  if (wrapped < 0) wrapped += n;
  const int i = int(std::clamp(wrapped, 0.0, double(n - 1)));
  // Lanes 1 to 4 lie at -3/8, -1/8, 1/8 and 3/8 of the road's width; another lane is taken as
  // the nearest of them.
  const double offset = (2.0 * std::clamp(lane, 1, 4) - 5) / 8 * TrackConstants::RoadWid;
  const Matrix3D a = LanePlace(GetCurPoint(i), offset);
  const Matrix3D b = LanePlace(GetCurPoint(i + 1), offset);
  const Vector3D at{a[12] + (b[12] - a[12]) * f, a[13] + (b[13] - a[13]) * f,
                    a[14] + (b[14] - a[14]) * f};
  target = TrackRotation::ToMatrix(
      TrackRotation::Slerp(TrackRotation::FromMatrix(a), TrackRotation::FromMatrix(b), f), at);
  return target;
}
