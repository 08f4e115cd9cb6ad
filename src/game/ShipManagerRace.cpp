// ShipManager: the race update (controls, motion and collision, tilt, braking, sideways damping),
// the resets, the track section, checkpoints and laps, the camera and the mini-map position.
#include <cmath>

#include "KH.h"
#include "game/RaceClock.h"
#include "game/ShipManager.h"
#include "game/TrackRotation.h"
#include "gfx3d/MatrixOps3D.h"
#include "plat/Bytes.h"

namespace {

// Thrust grows by the double 0.1 + 0.2 (a hair above 0.3) per step held: ten steps reach the
// maximum exactly, where ten additions of 0.3 would stay just below it.
constexpr double kThrustStep = 0.1 + 0.2;
constexpr double kMaxThrust = 3;
constexpr double kBrakeStep = 0.05;
constexpr double kMaxBrake = 1;
constexpr double kYamStep = 0.2;
constexpr double kMaxYam = 5;
constexpr double kMaxBraking = 30;        // units per step per step at full brake
constexpr double kMaxSideDamping = 20;    // units per step per step
constexpr double kUnitsPerSubStep = 150;  // one more sub-step per this much speed
constexpr int kMinSubSteps = 6;
constexpr int kMaxSubSteps = 10;
constexpr double kHardHit = 100;  // collision corrections of one update above this
constexpr int32_t kCrashResetSteps = 25;
constexpr int32_t kSeeThroughSteps = 40;
constexpr int kResetHeadingPoints = 6;
constexpr double kResetKmh = 650;
constexpr double kCheckpointHalfWidth = 1.5;  // of half the road width

const Vector3D kUp{0, 1, 0};
const Vector3D kWorldZ{0, 0, 1};

double Length(const Vector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void Cross(const Vector3D& a, const Vector3D& b, Vector3D& out) {
  const double x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
  out.x = x;
  out.y = y;
  out.z = z;
}

// Scaled to unit length; a vector of length 0 stays (0, 0, 0). Answers the length it had.
double Normalise(Vector3D& v) {
  const double len = Length(v);
  if (len == 0 || !std::isfinite(len)) {
    v.x = v.y = v.z = 0;
    return 0;
  }
  v.x /= len;
  v.y /= len;
  v.z /= len;
  return len;
}

void AddScaled(Vector3D& v, const Vector3D& d, double s) {
  v.x += d.x * s;
  v.y += d.y * s;
  v.z += d.z * s;
}

// The point p in the frame whose inverse is inv.
void IntoFrame(const Matrix3D& inv, const Vector3D& p, Vector3D& out) {
  const double x = p.x, y = p.y, z = p.z;
  out.x = inv[0] * x + inv[4] * y + inv[8] * z + inv[12];
  out.y = inv[1] * x + inv[5] * y + inv[9] * z + inv[13];
  out.z = inv[2] * x + inv[6] * y + inv[10] * z + inv[14];
}

// A direction through the rotation part of m alone.
void Rotate(const Matrix3D& m, const Vector3D& d, Vector3D& out) {
  const double x = d.x, y = d.y, z = d.z;
  out.x = m[0] * x + m[4] * y + m[8] * z;
  out.y = m[1] * x + m[5] * y + m[9] * z;
  out.z = m[2] * x + m[6] * y + m[10] * z;
}

void Position(const Matrix3D& m, Vector3D& out) {
  out.x = m[12];
  out.y = m[13];
  out.z = m[14];
}

void SetFrame(Matrix3D& m, const Vector3D& x, const Vector3D& y, const Vector3D& z,
              const Vector3D& pos) {
  m.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, pos.x, pos.y, pos.z, 1};
}

// The angle in degrees whose cosine is c; a cosine a rounding beyond +-1 counts as +-1.
double AcosDegrees(double c) { return std::acos(c > 1 ? 1 : (c < -1 ? -1 : c)) * KH::kRadToDeg; }

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void ShipManager::UpdateRace() {
  if (!HasSphere) {
    ShipSphere = Physics3DManager::CreateSphereColObj(Wld.ShipSize / 2, 1);
    HasSphere = true;
  }
  KH::GetMatrixVec(ShipTrans, "z", ShipZAxis);
  if (AutoPilot)
    SteerAutoPilot();
  else
    ReadInputs();
  Thrust = Clamp(Thrust, 0, kMaxThrust);
  Break = Clamp(Break, 0, kMaxBrake);
  Yam = Clamp(Yam, -kMaxYam, kMaxYam);

  KH::GetMatrixVec(ShipTrans, "y", ShipYAxis);
  TrackRotation::RotateAbout(ShipTrans, ShipYAxis, ShipPos, Yam);
  KH::GetMatrixVec(ShipTrans, "z", ShipZAxis);
  AddScaled(ShipVel, ShipZAxis, Thrust);
  AddScaled(ShipVel, GravityVec, 1);

  MoveAndCollide();
  TiltAndDamp();
  CheckForReset();
}

void ShipManager::ReadInputs() {
  SharedCtrlData->access([this](plat::Bytes& b) {
    if (b.size() < 8) {
      DPad = TPad = 0;
      return;
    }
    DPad = b.readInt32();
    TPad = b.readInt32();
  });
  if (TPad > 0)
    Thrust += kThrustStep;
  else
    Thrust = 0;
  if (TPad < 0)
    Break += kBrakeStep;
  else
    Break = 0;
  // Steering the other way starts the turn afresh instead of unwinding the old one first.
  if ((DPad > 0 && Yam < 0) || (DPad < 0 && Yam > 0)) Yam = 0;
  if (DPad != 0)
    Yam += kYamStep * DPad;
  else
    Yam = 0;
}

void ShipManager::SteerAutoPilot() {
  const double speed = Length(ShipVel);
  const double ahead = 5 + KH::Random(0, 1) + KH::Round(speed / 200);
  const ShipPoint& target = Wld.GetCurPoint(double(CurSection) + ahead);
  Position(target.roadintmat, TmpVec);
  TmpVec.x -= ShipPos.x;
  TmpVec.y -= ShipPos.y;
  TmpVec.z -= ShipPos.z;
  Normalise(TmpVec);
  const double a = KH::GetVectorAngleDiff(ShipZAxis, TmpVec, kUp);
  Yam += (a / 8 - Yam) / 8;
  const double dv = RaceClock::UnitsPerStep(AutoSpeed, Wld.Meter) - speed;
  Thrust += dv / 10;
  Break = dv > 0 ? 0 : 0.25;
}

void ShipManager::MoveAndCollide() {
  CurColAmt = 0;
  const double steps = std::ceil(Length(ShipVel) / kUnitsPerSubStep);
  const int n =
      steps >= kMaxSubSteps ? kMaxSubSteps : (steps > kMinSubSteps ? int(steps) : kMinSubSteps);
  for (int i = 0; i < n; ++i) {
    UpdateSectionPos();
    ShipSubVel.x = ShipVel.x / n;
    ShipSubVel.y = ShipVel.y / n;
    ShipSubVel.z = ShipVel.z / n;
    AddScaled(ShipPos, ShipSubVel, 1);
    Physics.SetSphereColObj(ShipSphere, ShipPos, ShipSubVel, ShipTrans, 1, 1, 1);
    const ShipPoint& before = Wld.GetPrePoint(CurSection);
    const ShipPoint& here = Wld.GetCurPoint(CurSection);
    Physics.SphereInTriangleCheck(Wld.PhysRecords, before.physFirst, before.physCount, ShipSphere);
    Physics.SphereInTriangleCheck(Wld.PhysRecords, here.physFirst, here.physCount, ShipSphere);
    UpdateBuseCollisions();
    if (const Vector3D* c = Physics.ApplySphereCollision(ShipSphere)) {
      ContactNorm = *c;
      CurColAmt += Normalise(ContactNorm);
    } else {
      ContactNorm = kUp;
    }
    AddScaled(RelCntNorm, ContactNorm, 1.0 / n / 2);
    Normalise(RelCntNorm);
    ShipVel.x = ShipSubVel.x * n;
    ShipVel.y = ShipSubVel.y * n;
    ShipVel.z = ShipSubVel.z * n;
  }
}

void ShipManager::TiltAndDamp() {
  // Tilt: the up axis turns onto the smoothed contact normal.
  KH::GetMatrixVec(ShipTrans, "y", ShipYAxis);
  Cross(ShipYAxis, RelCntNorm, TmpVec);
  if (Normalise(TmpVec) > 0) {
    TrackRotation::RotateAbout(ShipTrans, TmpVec, ShipPos, AcosDegrees(Dot(ShipYAxis, RelCntNorm)));
  }
  ShipTrans[12] = ShipPos.x;
  ShipTrans[13] = ShipPos.y;
  ShipTrans[14] = ShipPos.z;
  ShipTrans[15] = 1;

  // Braking acts on the horizontal motion only.
  TmpVec = ShipVel;
  const double speed = Normalise(TmpVec);
  const double braking = speed < kMaxBraking * Break ? speed : kMaxBraking * Break;
  ShipVel.x -= TmpVec.x * braking;
  ShipVel.z -= TmpVec.z * braking;

  // Sideways damping, in the ship's own frame.
  if (!MatrixOps3D::Invert(ShipTrans, InvShipTrans)) {
    ShipLatVel = 0;
    return;
  }
  Rotate(InvShipTrans, ShipVel, TmpVec);
  ShipLatVel = TmpVec.x;
  TmpVec2 = {TmpVec.x, 0, 0};
  Rotate(ShipTrans, TmpVec2, TmpVec);
  const double side = Length(TmpVec);
  const double damping = side > kMaxSideDamping ? kMaxSideDamping / side : 1;
  AddScaled(ShipVel, TmpVec, -damping);
}

void ShipManager::CheckForReset() {
  --ResetElapsedTime;
  if (CheckForCrash() || CheckOutOfBounds()) {
    CrashResetTimeout = 0;
    ResetElapsedTime = kSeeThroughSteps;
    ResetPosition(CurSection);
  }
}

// A hard hit starts the count; the reset comes in the update the count runs out (24 updates
// after the hit), unless another hard hit starts it again.
bool ShipManager::CheckForCrash() {
  if (CurColAmt > kHardHit) CrashResetTimeout = kCrashResetSteps;
  if (CrashResetTimeout > 0) {
    --CrashResetTimeout;
    if (CrashResetTimeout == 0) return true;
  }
  return false;
}

bool ShipManager::CheckOutOfBounds() {
  IntoFrame(Wld.GetCurPoint(CurSection).invroadintmat, ShipPos, TmpVec);
  return std::fabs(TmpVec.x) > Wld.RoadWid / 2 + Wld.RoadSideHei * 8 ||
         TmpVec.y < Wld.ShipSize / 2 || TmpVec.y > 15 * Wld.Meter;
}

void ShipManager::ResetPosition(int point) {
  const ShipPoint& at = Wld.GetCurPoint(point);
  const ShipPoint& ahead = Wld.Points[size_t(Wld.Wrap(int64_t(point) + kResetHeadingPoints))];
  ShipZAxis = {ahead.resetpos.x - at.resetpos.x, ahead.resetpos.y - at.resetpos.y,
               ahead.resetpos.z - at.resetpos.z};
  Normalise(ShipZAxis);
  ShipYAxis = kUp;
  // Not made orthonormal when the heading climbs or falls: the tilt of the next updates does.
  Cross(ShipYAxis, ShipZAxis, ShipXAxis);
  SetFrame(ShipTrans, ShipXAxis, ShipYAxis, ShipZAxis, at.resetpos);
  ShipPos = at.resetpos;
  ShipPos.w = 0;
  KH::GetMatrixVec(ShipTrans, "z", ShipVel);
  const double speed = RaceClock::UnitsPerStep(kResetKmh, Wld.Meter);
  ShipVel.x *= speed;
  ShipVel.y *= speed;
  ShipVel.z *= speed;
  ShipLatVel = 0;
  CurSection = Wld.GetPointBound(point);
  Thrust = 1;
  Yam = 0;
  Break = 0;
}

void ShipManager::UpdateSectionPos() {
  // Each move goes to a strictly nearer point, so this ends; the bound only keeps it obviously so.
  for (int moves = 0; moves < Wld.NumPoints(); ++moves) {
    Position(Wld.GetPrePoint(CurSection).roadintmat, TmpVec);
    const double pre = KH::GetVecDiffLen(ShipPos, TmpVec);
    Position(Wld.GetCurPoint(CurSection).roadintmat, TmpVec);
    const double cur = KH::GetVecDiffLen(ShipPos, TmpVec);
    Position(Wld.GetNxtPoint(CurSection).roadintmat, TmpVec);
    const double nxt = KH::GetVecDiffLen(ShipPos, TmpVec);
    if (pre < cur && pre < nxt)
      CurSection = Wld.Wrap(int64_t(CurSection) - 1);
    else if (nxt < cur && nxt < pre)
      CurSection = Wld.Wrap(int64_t(CurSection) + 1);
    else
      return;
  }
}

void ShipManager::LapCheck() {
  const int64_t points = Wld.NumPoints();
  const double halfWidth = Wld.RoadWid / 2 * kCheckpointHalfWidth;
  // At most one lap of checkpoints in one step: a ship that is past every plane at once (a
  // track folded onto itself) cannot hold the step up.
  for (int64_t passed = 0; passed < points; ++passed) {
    const ShipPoint& plane = Wld.Points[size_t(Wld.Wrap(NxtCheckPnt % points + 1))];
    IntoFrame(plane.invroadintmat, ShipPos, TmpVec);
    if (!(TmpVec.z > 0 && std::fabs(TmpVec.x) < halfWidth)) return;
    Rotate(plane.invroadintmat, ShipVel, TmpVec2);
    // The part of this step since the crossing: within the step, and none when the ship does
    // not move across the plane (a reset can put it beyond).
    const double w = TmpVec2.z;
    const double f = w > 0 ? Clamp(TmpVec.z / w, 0, 1) : 0;
    RaceTime = RaceClock::CrossingTime(FrameCount, f);
    // Lap times are differences of race times, so the laps add up to the race time.
    LapTime = RaceTime - LapStartTime;
    ++NxtCheckPnt;
    CurCheckPnt = NxtCheckPnt - 1;
    const int32_t lap = int32_t(CurCheckPnt / points + 1);
    if (lap != CurLap) {
      if (LapTime > BestLapTime) BestLapTime = LapTime;
      LapStartTime = RaceTime;
      CurLap = lap;
      if (CurLap > NumLaps) return;  // the finish: its crossing is the race time
    }
  }
}

void ShipManager::UpdateCam() {
  const double height = Wld.ShipSize * CamDis;
  const double distance = Wld.ShipSize * 3 * CamDis;
  if (CamMode == CameraMode::Circle) {
    CamCircleAng += 1;
  } else {
    TmpVec = {-ShipVel.x, 0, -ShipVel.z};
    // Without horizontal speed there is nothing to follow: the camera keeps its angle.
    if (Normalise(TmpVec) > 0) {
      const double target = AcosDegrees(TmpVec.x) * KH::GetSign(TmpVec.z);
      CamCircleAng += KH::GetAngleDiff(CamCircleAng, target) / 3;
    }
  }
  const double a = KH::DegToRad(CamCircleAng);
  CamPos = {ShipPos.x + std::cos(a) * distance, ShipPos.y + height,
            ShipPos.z + std::sin(a) * distance};
  CamZAxis = {ShipPos.x - CamPos.x, 0, ShipPos.z - CamPos.z};
  Normalise(CamZAxis);
  Cross(kUp, CamZAxis, CamXAxis);
  Normalise(CamXAxis);
  Cross(CamZAxis, CamXAxis, CamYAxis);
  SetFrame(CamMat, CamXAxis, CamYAxis, CamZAxis, CamPos);
  MatrixOps3D::Invert(CamMat, InvCamMat);
}

void ShipManager::UpdateMapPos() {
  KH::GetMatrixVec(ShipTrans, "z", TmpVec);
  TmpVec.y = 0;
  // A ship pointing straight up or down has no heading: the marker keeps its last one.
  if (Normalise(TmpVec) > 0) MapPos.z = 90 - KH::GetVectorAngleDiff(kWorldZ, TmpVec, kUp);
  MapPos.x = ShipPos.x / Wld.ScaleMult / 500;
  MapPos.y = ShipPos.z / Wld.ScaleMult / 500;
}
