/*
 * Brings computed values to whole pixels and gives widgets their metrics, theme keys and interface
 * manager. Round and Ceil snap first and finish in Cut, so all three share one tolerance and one
 * result type.
 */
#include "cmp/Kit.h"

#include <cmath>
#include <stdexcept>

#include "KE.h"
#include "plat/Ecma.h"
#include "sys/IM.h"

namespace kit {

namespace {

constexpr double kSnap = 1e-9;

double Metric(const char* key) { return KE::DAT.get(key).numberOr(0); }

// A value within kSnap of a whole number becomes that number.
double Snap(double v) {
  const double whole = std::round(v);
  return std::fabs(v - whole) < kSnap ? whole : v;
}

}  // namespace

int32_t Cut(double v) {
  if (!std::isfinite(v)) return 0;
  return plat::Ecma::ToInt32(Snap(v));
}

int32_t Round(double v) { return Cut(plat::Ecma::RoundHalfUp(Snap(v))); }

// Infinities and not-a-number pass through the snap and std::ceil unchanged, and Cut makes them 0.
int32_t Ceil(double v) { return Cut(std::ceil(Snap(v))); }

// Looked up in DAT at each call, so a recomputed metric counts from the next layout.
int32_t ITS() { return Cut(Metric("ITS")); }
double IOF() { return Metric("IOF"); }
int32_t SPS() { return Cut(Metric("SPS")); }
bool DrawBounds() { return KE::DAT.get("DrawBounds").boolOr(false); }

std::string ThemeKey(const std::string& prefix, const std::string& role,
                     const std::string& strength) {
  if (prefix.empty()) return "Sup";
  return prefix + role + strength;
}

IM& Theme() {
  if (!KE::ITM) throw std::logic_error("a kit widget draws only inside a program (KE::ITM)");
  return *KE::ITM;
}

}  // namespace kit
