/*
 * Pairs the name of each sound with the function that renders it; a lookup compares strings and
 * renders nothing, as synthesis starts only when a caller invokes the recipe's pointer.
 */
#include "SoundSet.h"

#include "CrashSound.h"
#include "EngineSound.h"
#include "InterfaceSounds.h"
#include "MenuMusic.h"
#include "RaceMusic.h"
#include "SlideSound.h"

const std::vector<SoundRecipe>& SoundSet::All() {
  // Built on the first call and kept until the program ends, so the pointers Find returns stay
  // valid.
  static const std::vector<SoundRecipe> recipes = {
      {"Accel", &EngineSound::Render},
      {"Stabi", &SlideSound::Render},
      {"Crash", &CrashSound::Render},
      {"MusicLoop", &RaceMusic::Render},
      {"Intro", &MenuMusic::Render},
      {"OpenMenu", &InterfaceSounds::OpenMenu},
      {"CloseMenu", &InterfaceSounds::CloseMenu},
      {"CountDown1", &InterfaceSounds::CountDownTick},
      {"CountDown2", &InterfaceSounds::CountDownStart},
  };
  return recipes;
}

const SoundRecipe* SoundSet::Find(const std::string& name) {
  for (const SoundRecipe& r : All())
    if (r.name == name) return &r;
  return nullptr;
}
