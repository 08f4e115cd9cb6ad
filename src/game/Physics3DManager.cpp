#include "game/Physics3DManager.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "KH.h"

namespace {

double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double Length(const Vector3D& v) { return std::sqrt(Dot(v, v)); }

// The block checks read through the caller's block; its position and byte order are the caller's
// again afterwards, whatever the records held.
class BlockReadState {
 public:
  explicit BlockReadState(plat::Bytes& block)
      : block_(block), position_(block.position()), little_(block.littleEndian()) {
    block_.setLittleEndian(false);
  }
  ~BlockReadState() {
    block_.setLittleEndian(little_);
    block_.setPosition(position_);
  }
  BlockReadState(const BlockReadState&) = delete;
  BlockReadState& operator=(const BlockReadState&) = delete;

 private:
  plat::Bytes& block_;
  size_t position_;
  bool little_;
};

// Refuses, before anything is read, a range that leaves the block or whose last record the block
// cuts off, so that a pass never holds the contacts of half a block.
void RequireWholeRecords(const plat::Bytes& block, size_t start, size_t length) {
  const size_t size = block.size();
  const auto refuse = [size](const std::string& why) {
    throw plat::BytesError("collision block of " + std::to_string(size) + " bytes: " + why);
  };
  if (start > size || length > size - start) {
    refuse("range " + std::to_string(start) + " + " + std::to_string(length) +
           " reaches past its end");
  }
  if (length == 0) return;
  const size_t rec = Physics3DManager::kRecordBytes;
  const size_t last = start + (length - 1) / rec * rec;
  if (size - last < rec) {
    refuse("the record at offset " + std::to_string(last) + " is cut off by its end (records are " +
           std::to_string(rec) + " bytes)");
  }
}

void RequirePass(const PhysicsSphere& obj) {
  if (!obj.objpos || !obj.objvel) {
    throw std::logic_error("collision sphere without a pass: SetSphereColObj comes first");
  }
}

bool IsUsableScale(double s) { return std::isfinite(s) && s != 0; }

}  // namespace

PhysicsSphere Physics3DManager::CreateSphereColObj(double radius, double damping) {
  PhysicsSphere obj;
  obj.rad = radius;
  obj.damping = damping;
  return obj;
}

void Physics3DManager::SetSphereColObj(PhysicsSphere& obj, Vector3D& position, Vector3D& velocity,
                                       const Matrix3D& mat, double xs, double ys, double zs) {
  if (!IsUsableScale(xs) || !IsUsableScale(ys) || !IsUsableScale(zs)) {
    throw std::invalid_argument("collision sphere: each scale must be finite and not zero");
  }
  obj.objpos = &position;
  obj.objvel = &velocity;
  obj.pos = {position.x / xs, position.y / ys, position.z / zs, position.w};
  obj.vel = {velocity.x / xs, velocity.y / ys, velocity.z / zs, velocity.w};
  obj.trans = mat;
  obj.xs = xs;
  obj.ys = ys;
  obj.zs = zs;
  obj.numcols = 0;
}

void Physics3DManager::AddSphereCollision(PhysicsContactKind kind, PhysicsSphere& obj,
                                          const Vector3D& hit) {
  if (!HasNormal || IsDuplicate(obj, hit)) return;
  KH::GetVecDiff(hit, obj.pos, Diff);
  // A centre in the plane has no direction to the hit point; the unit helper gives (0, 0, 0)
  // then, which counts as the front. NaN counts as behind.
  if (!(Dot(N, KH::GetNormalVector(Diff)) >= 0)) return;
  if (obj.numcols < obj.cols.size()) {
    obj.cols[obj.numcols] = {hit, kind};
  } else {
    obj.cols.push_back({hit, kind});
  }
  ++obj.numcols;
}

bool Physics3DManager::IsDuplicate(const PhysicsSphere& obj, const Vector3D& hit) const {
  for (size_t i = 0; i < obj.numcols; ++i) {
    const Vector3D& h = obj.cols[i].H;
    if (std::abs(h.x - hit.x) < 2 && std::abs(h.y - hit.y) < 2 && std::abs(h.z - hit.z) < 2) {
      return true;
    }
  }
  return false;
}

const Vector3D* Physics3DManager::ApplySphereCollision(PhysicsSphere& obj) {
  if (obj.numcols == 0) return nullptr;
  RequirePass(obj);
  Correction = {};
  for (size_t i = 0; i < obj.numcols; ++i) {
    KH::GetVecDiff(obj.cols[i].H, obj.pos, Diff);
    const double push = std::abs(obj.rad - Length(Diff));
    // A contact at the centre itself has no direction and pushes by nothing.
    const Vector3D u = KH::GetNormalVector(Diff, push);
    Correction.x += u.x;
    Correction.y += u.y;
    Correction.z += u.z;
  }
  KH::ScaleVector(Correction, obj.xs * 0.5, obj.ys * 0.5, obj.zs * 0.5);
  obj.objpos->x += Correction.x;
  obj.objpos->y += Correction.y;
  obj.objpos->z += Correction.z;
  obj.objvel->x += Correction.x;
  obj.objvel->y += Correction.y;
  obj.objvel->z += Correction.z;
  return &Correction;
}

void Physics3DManager::SphereInCubeCheck(plat::Bytes& block, const Matrix3D& mat,
                                         PhysicsSphere& obj) {
  CheckRecords(block, 0, block.size(), &mat, obj);
}

void Physics3DManager::SphereInTriangleCheck(plat::Bytes& block, size_t start, size_t length,
                                             PhysicsSphere& obj) {
  CheckRecords(block, start, length, nullptr, obj);
}

void Physics3DManager::CheckRecords(plat::Bytes& block, size_t start, size_t length,
                                    const Matrix3D* place, PhysicsSphere& obj) {
  RequirePass(obj);
  RequireWholeRecords(block, start, length);
  BlockReadState restore(block);
  const size_t end = start + length;
  for (size_t at = start; at < end; at += kRecordBytes) {
    block.setPosition(at);
    if (!ReadRecord(block, place, obj)) continue;
    SetTriangleData(Corners[0], Corners[1], Corners[2]);
    SphereInTriangle(obj);
    SetTriangleData(Corners[2], Corners[1], Corners[3]);
    SphereInTriangle(obj);
  }
}

bool Physics3DManager::ReadRecord(plat::Bytes& block, const Matrix3D* place,
                                  const PhysicsSphere& obj) {
  block.readInt16();  // the type, always 0
  const double radius = block.readFloat32();
  KH::CopyVector3dFromBytearray(Centre, block);
  if (place) KH::TransformVector(*place, Centre, Centre);
  // Touching bounding spheres are skipped: the corners are read only when they overlap.
  if (KH::GetVecDiffLen(Centre, *obj.objpos) - radius - obj.rad >= 0) return false;
  for (Vector3D& corner : Corners) {
    KH::CopyVector3dFromBytearray(corner, block);
    if (place) KH::TransformVector(*place, corner, corner);
  }
  return true;
}

void Physics3DManager::SetTriangleData(const Vector3D& p1, const Vector3D& p2,
                                       const Vector3D& p3) {
  P1 = p1;
  P2 = p2;
  P3 = p3;
  KH::GetTriangleNormal(P1, P2, P3, N);
  // The unit helper gives (0, 0, 0) for a cross product of zero or NaN length.
  HasNormal = N.x != 0 || N.y != 0 || N.z != 0;
}

void Physics3DManager::SphereInTriangle(PhysicsSphere& obj) {
  if (!HasNormal) return;
  if (FaceTest(obj)) return;
  if (EdgeTest(obj)) return;
  VertexTest(obj);
}

bool Physics3DManager::FaceTest(PhysicsSphere& obj) {
  const Vector3D& c = obj.pos;
  KH::GetVecDiff(P1, c, Diff);
  const double d = Dot(N, Diff);
  if (!(std::abs(d) <= obj.rad)) return false;
  Foot = {c.x - d * N.x, c.y - d * N.y, c.z - d * N.z};
  // Barycentric coordinates of the foot over the edges from P1.
  const Vector3D v0{P2.x - P1.x, P2.y - P1.y, P2.z - P1.z};
  const Vector3D v1{P3.x - P1.x, P3.y - P1.y, P3.z - P1.z};
  const Vector3D v2{Foot.x - P1.x, Foot.y - P1.y, Foot.z - P1.z};
  const double d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
  const double d20 = Dot(v2, v0), d21 = Dot(v2, v1);
  const double denom = d00 * d11 - d01 * d01;
  if (!(denom > 0)) return false;
  const double b = (d11 * d20 - d01 * d21) / denom;
  const double g = (d00 * d21 - d01 * d20) / denom;
  const double a = 1 - b - g;
  const auto within = [](double t) { return t >= 0 && t <= 1; };
  if (!within(a) || !within(b) || !within(g)) return false;
  // A face that matches ends the triangle's test even when its contact is refused (back side).
  AddSphereCollision(PhysicsContactKind::Normal, obj, Foot);
  return true;
}

bool Physics3DManager::EdgeTest(PhysicsSphere& obj) {
  const Vector3D& c = obj.pos;
  const Vector3D* edges[3][2] = {{&P1, &P2}, {&P2, &P3}, {&P3, &P1}};
  bool matched = false;
  for (const auto& edge : edges) {
    const Vector3D& a = *edge[0];
    KH::GetVecDiff(a, *edge[1], Diff);
    const double l = Length(Diff);
    const Vector3D e = KH::GetNormalVector(Diff);
    KH::GetVecDiff(a, c, Diff);
    const double s = Dot(e, Diff);
    Foot = {a.x + s * e.x, a.y + s * e.y, a.z + s * e.z};
    const double r = KH::GetVecDiffLen(Foot, c);
    if (r <= obj.rad && s > 0 && s <= l) {
      AddSphereCollision(PhysicsContactKind::Edge, obj, Foot);
      matched = true;
    }
  }
  return matched;
}

void Physics3DManager::VertexTest(PhysicsSphere& obj) {
  for (const Vector3D* p : {&P1, &P2, &P3}) {
    if (KH::GetVecDiffLen(*p, obj.pos) <= obj.rad) {
      AddSphereCollision(PhysicsContactKind::Vertex, obj, *p);
    }
  }
}
