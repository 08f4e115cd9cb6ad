#pragma once
// The 33 pictures the game embeds: name (the embedded name), file format, size and maker. Sizes
// are what each one's use needs at full texture size, so nothing is enlarged on big screens.

#include <functional>
#include <string>
#include <vector>

#include "plat/Pixels.h"

namespace pictures {

enum class PictureFormat { Jpeg, Png };

struct PictureRecipe {
  std::string name;
  PictureFormat format;
  int width;
  int height;
  std::function<plat::Pixels()> make;

  std::string FileName() const { return name + (format == PictureFormat::Jpeg ? ".jpg" : ".png"); }
};

const std::vector<PictureRecipe>& Catalog();

}  // namespace pictures
