/*
 * Carries the three fractions between the local store and the sound groups. Read accepts a record
 * whole or not at all, and the global factor is multiplied in only by Apply, so the stored
 * fractions stay independent of each other. Without KE::ITM a read gives none, and storing and
 * applying do nothing.
 */
#include "game/VolumeSettings.h"

#include <algorithm>
#include <cmath>

#include "KE.h"
#include "plat/Value.h"
#include "sys/IM.h"

namespace {

std::optional<double> Fraction(const plat::Value& record, const char* key) {
  const plat::Value v = record.get(key);
  // Tested before the clamp, which would not bring a NaN into the range.
  if (!v.isNumber() || !std::isfinite(v.number())) return std::nullopt;
  return std::clamp(v.number(), 0.0, 1.0);
}

}  // namespace

std::optional<VolumeSettings> VolumeSettings::Read() {
  if (!KE::ITM) return std::nullopt;
  const plat::Value stored = KE::ITM->GetLocalData(StoreKey);
  if (!stored.isRecord()) return std::nullopt;
  const std::optional<double> global = Fraction(stored, "Global");
  const std::optional<double> music = Fraction(stored, "Music");
  const std::optional<double> effects = Fraction(stored, "Effects");
  if (!global || !music || !effects) return std::nullopt;
  VolumeSettings v;
  v.Global = *global;
  v.Music = *music;
  v.Effects = *effects;
  return v;
}

VolumeSettings VolumeSettings::ReadOrDefaults() { return Read().value_or(VolumeSettings()); }

void VolumeSettings::Store() const {
  if (!KE::ITM) return;
  plat::Value record = plat::Value::NewRecord();
  record.set("Global", Global);
  record.set("Music", Music);
  record.set("Effects", Effects);
  KE::ITM->SetLocalData(StoreKey, record);
}

void VolumeSettings::Apply() const {
  if (!KE::ITM) return;
  // With the defaults this is 0.15 * 0.5 = 0.075.
  KE::ITM->SetSoundVolume("Music", Global * Music);
  KE::ITM->SetSoundVolume("SFX", Global * Effects);
}
