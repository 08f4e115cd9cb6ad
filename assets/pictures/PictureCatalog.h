#pragma once
// The 33 pictures the game embeds: name (the embedded name), file format, size and maker. Sizes
// are what each one's use needs: the pictures that go into the race's atlases have the size of
// their atlas region, so the start-up neither decodes nor shrinks pixels that it then drops. The
// building walls and their overlays are copied unscaled onto 1024-pixel composites.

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
  // The maker draws at this many times the stored size; the generator then averages each square
  // of pixels into one, so fine detail (lane marks, panel seams) comes out smooth, not jagged.
  int drawnAt = 1;

  std::string FileName() const { return name + (format == PictureFormat::Jpeg ? ".jpg" : ".png"); }
};

const std::vector<PictureRecipe>& Catalog();

// The picture reduced by a whole factor: each factor x factor square of pixels averaged into one,
// weighted by alpha. Sides that are not multiples of the factor are cut to one.
plat::Pixels Reduce(const plat::Pixels& drawn, int factor);

// The recipe's picture at its stored size; throws std::runtime_error when the maker's picture
// does not have the size the recipe plans.
plat::Pixels MakePicture(const PictureRecipe& recipe);

}  // namespace pictures
