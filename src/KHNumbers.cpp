// Arithmetic and angle helpers. Whole-number arguments are cut and wrapped to 32 bits as the
// script language stores them, so the results match the server's arithmetic bit for bit.

#include <cmath>
#include <random>

#include "KH.h"
#include "plat/Ecma.h"

namespace {

// The script language's min and max: any NaN argument gives NaN.
double JsMin(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return NAN;
  return b < a ? b : a;
}

double JsMax(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return NAN;
  return b > a ? b : a;
}

int32_t Whole(double x) { return plat::Ecma::ToInt32(x); }

std::mt19937_64& Generator() {
  // Each thread has its own generator, so SeedRandom makes only the calling thread's numbers
  // repeatable.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

}  // namespace

double KH::Abs(double x) { return x < 0 ? -x : x; }

// Zero counts as positive, and NaN gives -1 because the comparison fails.
int32_t KH::GetSign(double num) { return num >= 0 ? 1 : -1; }

double KH::GetDiff(double num1, double num2) { return num2 - num1; }

// digits may be negative to round before the decimal point: 1234.5678 gives 1234.57 with 2 digits
// and 1200 with -2.
double KH::Round(double num, double digits) {
  double scale = std::pow(10.0, digits);
  return plat::Ecma::RoundHalfUp(num * scale) / scale;
}

double KH::Ceil(double num, double digits) {
  double scale = std::pow(10.0, digits);
  return std::ceil(num * scale) / scale;
}

double KH::Floor(double num, double digits) {
  double scale = std::pow(10.0, digits);
  return std::floor(num * scale) / scale;
}

// The lower limit is applied last, so it wins when min is greater than max.
double KH::TrimNum(double num, double min, double max) { return JsMax(min, JsMin(max, num)); }

bool KH::IsEven(double num) { return std::fmod(num, 2.0) == 0; }

double KH::Random(double min, double max) {
  // 53 random bits: uniform in [0, 1).
  double r = static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
  // Both ends can occur, but each covers only half a rounding interval. From 0 to 3, the ends come
  // up about half as often as 1 and 2.
  return min + plat::Ecma::RoundHalfUp(r * (max - min));
}

void KH::SeedRandom(uint64_t seed) { Generator().seed(seed); }

// The floor brings negative angles into 0 to 360 as well: -30 becomes 330, and 360 becomes 0.
double KH::DegToBound(double deg) { return deg - std::floor(deg / 360) * 360; }

double KH::DegToRad(double angle) { return angle * kDegToRad; }

double KH::RadToDeg(double angle) { return angle * kRadToDeg; }

double KH::GetCirc(double radius) { return 2 * kPi * radius; }

int32_t KH::TrimNumCirc(double i, double max) {
  int32_t period = Whole(static_cast<double>(Whole(max)) + 1);
  // Numbers run in a ring from 0 to max. Adding 100 periods lifts negative input above zero, so i
  // must not lie below -100 periods. With max 9, -1 becomes 999 and then 9.
  int32_t raised = Whole(static_cast<double>(Whole(i)) + 100.0 * period);
  double a = std::fabs(static_cast<double>(raised));
  return Whole(a - std::floor(a / period) * period);
}

int32_t KH::GetCirDiff(double num1, double num2, double tot) {
  const int32_t n1 = Whole(num1), n2 = Whole(num2), t = Whole(tot);
  const int32_t plain = Whole(static_cast<double>(TrimNumCirc(n2, t)) - TrimNumCirc(n1, t));
  const double half = t / 2.0;
  // Moving both numbers half a ring on shifts the point where counting wraps. From 9 to 0 with tot
  // 9 the plain difference is -9, the shifted one 4 - 3 = 1, and the shorter is returned.
  const int32_t shifted = Whole(static_cast<double>(TrimNumCirc(Whole(n2 + half), t)) -
                                TrimNumCirc(Whole(n1 + half), t));
  return std::abs(static_cast<double>(plain)) > std::abs(static_cast<double>(shifted)) ? shifted
                                                                                       : plain;
}

double KH::GetAngleDiff(double angle1, double angle2) {
  const double a1 = DegToBound(angle1), a2 = DegToBound(angle2);
  const double plain = a2 - a1;
  // The same half-turn shift applies to degrees: from 350 to 10 plain is -340 and shifted 190 -
  // 170 = 20. On a tie plain is kept, so 0 to 180 gives 180.
  const double shifted = DegToBound(a2 + 180) - DegToBound(a1 + 180);
  return std::fabs(plain) > std::fabs(shifted) ? shifted : plain;
}

plat::Value KH::GetProjectionData(double angle1, double angle2, double force) {
  const double d = DegToBound(angle1 - angle2);
  // The two terms are the angle between the directions and its supplement. The smaller lies
  // between 0 and 90, so R is not negative and the direction is carried by D and A.
  const double m = JsMin(std::fabs(DegToBound(angle1 + 180 - angle2) - 180), std::fabs(d - 180));
  const double r = std::cos(DegToRad(m));
  double a, dir;
  if (d > 270 || d < 90) {
    dir = 1;
    a = angle1;
  } else {
    // The force points against angle1, so the axis is reversed. For angles 120 and 0 with force
    // 10, m is 60, L is 5, A is 300 and D is -1.
    dir = -1;
    a = angle1 - 180;
  }
  plat::Value out = plat::Value::NewRecord();
  out.set("L", r * force);
  out.set("A", DegToBound(a));
  out.set("R", r);
  out.set("D", dir);
  out.set("AD", d <= 180 ? d : d - 360);
  return out;
}

double KH::CorrectPrecision(double val) {
  // Only values strictly between 0 and 1 are treated; the negated test also returns NaN unchanged.
  if (!(val > 0 && val < 1)) return val;
  std::string text = plat::Ecma::NumberToString(val);
  size_t point = text.find('.');
  // Below 0.000001 the text has an exponent and no run of digits to cut.
  if (point == std::string::npos || text.find('e') != std::string::npos) return val;
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
  for (const char* run : {"00000", "99999"}) {
    size_t at = fraction.find(run);
    // The fraction is cut where the run begins, but only if two digits remain before it:
    // 0.1200000000001 becomes 0.12.
    if (at != std::string::npos && at >= 2) fraction.resize(at);
  }
  return plat::Ecma::StringToNumber(whole + "." + fraction);
}
