#pragma once
// The nine sounds the game embeds, by the names the game asks for, each with how it is made.

#include <string>
#include <vector>

#include "StereoBuffer.h"

struct SoundRecipe {
  std::string name;
  StereoBuffer (*render)();
};

class SoundSet {
 public:
  static const std::vector<SoundRecipe>& All();
  // The recipe called `name`, or nullptr.
  static const SoundRecipe* Find(const std::string& name);
};
