#pragma once
// The player's volumes: three fractions from 0 to 1 kept in the local store under "Volume"
// ({Global, Music, Effects}). The sound group "Music" plays at Global x Music and "SFX" at
// Global x Effects.
//
// The stored record is outside input: a record that is not one, or whose fields are not all
// finite numbers, reads as none; a number outside 0..1 is brought into it.

#include <optional>

class VolumeSettings {
 public:
  static constexpr const char* StoreKey = "Volume";
  static constexpr double kDefaultGlobal = 0.15;
  static constexpr double kDefaultMusic = 0.5;
  static constexpr double kDefaultEffects = 0.4;

  double Global = kDefaultGlobal;
  double Music = kDefaultMusic;
  double Effects = kDefaultEffects;

  // The stored volumes, or none.
  static std::optional<VolumeSettings> Read();
  // The stored volumes, or the defaults (which are not stored).
  static VolumeSettings ReadOrDefaults();
  void Store() const;
  // Sets the two sound groups.
  void Apply() const;
};
