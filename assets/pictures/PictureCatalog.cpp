/*
 * Keeps the table of pictures and turns a row of it into finished pixels. MakePicture runs the
 * row's maker, compares the result with the stored size times drawnAt, and then has Reduce average
 * it down to the stored size. The table holds makers rather than images, so nothing is drawn until
 * MakePicture is called.
 */
#include "PictureCatalog.h"

#include "Pictures.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pictures {

const std::vector<PictureRecipe>& Catalog() {
  using F = PictureFormat;
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Rows without a last number keep drawnAt at 1. Track1's 2 means MakeTrack must draw 1024 x 1024
  // for a stored 512 x 512.
  static const std::vector<PictureRecipe> all = {
      {"Background", F::Jpeg, 2048, 1536, MakeBackground},
      {"Frame", F::Jpeg, 1024, 1024, MakeFrame},
      {"Logo", F::Png, 1280, 128, MakeLogo},
      // The building composites are 1024 wide; each window band is scaled to 972 x 64 there.
      {"Wall1", F::Jpeg, 1024, 1024, MakeWall},
      {"Window1", F::Png, 972, 64, [] { return MakeWindowBand(1); }},
      {"Window2", F::Png, 972, 64, [] { return MakeWindowBand(2); }},
      {"Window3", F::Png, 972, 64, [] { return MakeWindowBand(3); }},
      {"Window4", F::Png, 972, 64, [] { return MakeWindowBand(4); }},
      {"SolarPanels", F::Png, 1024, 1024, MakeSolarPanels},
      {"VegetationWall", F::Png, 1024, 1024, MakeVegetationWall},
      {"Elevator", F::Png, 1024, 1024, MakeElevator},
      {"Track1", F::Jpeg, 512, 512, MakeTrack, 2},
      {"Side1", F::Jpeg, 256, 128, MakeBarrierSlope, 2},
      {"Side2", F::Jpeg, 256, 128, MakeBarrierTop, 2},
      {"Piller1", F::Jpeg, 128, 64, MakeSupport, 2},
      {"Piller2", F::Jpeg, 128, 64, MakeGate, 2},
      {"Concrete", F::Jpeg, 128, 64, MakeConcrete, 2},
      {"Sky", F::Jpeg, 512, 512, MakeSky, 2},
      {"Grass", F::Jpeg, 512, 512, MakeGrass, 2},
      {"Tree1", F::Png, 128, 128, [] { return MakeTreeCrown(1); }, 2},
      {"Tree2", F::Png, 128, 128, [] { return MakeTreeCrown(2); }, 2},
      {"Tree3", F::Png, 128, 128, [] { return MakeTreeCrown(3); }, 2},
      {"Trunk1", F::Jpeg, 64, 128, [] { return MakeTrunk(1); }, 2},
      {"Trunk2", F::Jpeg, 64, 128, [] { return MakeTrunk(2); }, 2},
      {"ShipBack", F::Jpeg, 256, 256, MakeShipBack, 2},
      {"ShipHull", F::Jpeg, 256, 256, MakeShipHull, 2},
      {"ShipHull2", F::Jpeg, 256, 256, MakeShipNose, 2},
      {"WindShield", F::Jpeg, 128, 256, MakeWindshield, 2},
      {"ShipBottom1", F::Jpeg, 128, 128, [] { return MakeShipBottom(1); }, 2},
      {"ShipBottom2", F::Jpeg, 128, 128, [] { return MakeShipBottom(2); }, 2},
      {"BusSide1", F::Jpeg, 256, 256, [] { return MakeBusSide(1); }, 2},
      {"BusSide2", F::Jpeg, 256, 256, [] { return MakeBusSide(2); }, 2},
      {"BusSide3", F::Jpeg, 128, 256, [] { return MakeBusSide(3); }, 2},
  };
  return all;
}

plat::Pixels Reduce(const plat::Pixels& drawn, int factor) {
  // Zero and negative factors also end here, before the divisions below.
  if (factor <= 1) return drawn;
  const int w = drawn.width() / factor, h = drawn.height() / factor;
  plat::Pixels out(w, h);
  const int n = factor * factor;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Colour weighted by alpha, so a transparent pixel's colour does not bleed into an edge.
      uint64_t a = 0, r = 0, g = 0, b = 0;
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const uint32_t p = drawn.at(x * factor + dx, y * factor + dy);
          const uint32_t pa = p >> 24;
          a += pa;
          r += pa * ((p >> 16) & 255);
          g += pa * ((p >> 8) & 255);
          b += pa * (p & 255);
        }
      }
      uint32_t pixel = 0;
      // A wholly transparent square has no weights to divide by and stays 0.
      if (a > 0) {
        auto channel = [a](uint64_t sum) { return uint32_t((sum + a / 2) / a); };
        // Colours are divided by the alpha sum, alpha by the pixel count, both rounded to nearest.
        // At factor 2, one opaque red pixel among three clear ones gives a = 255 and r = 65025, so
        // red stays 255 while alpha becomes 257 / 4 = 64.
        pixel = uint32_t((a + n / 2) / n) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
      }
      out.at(x, y) = pixel;
    }
  }
  return out;
}

plat::Pixels MakePicture(const PictureRecipe& recipe) {
  plat::Pixels drawn = recipe.make();
  const int k = std::max(recipe.drawnAt, 1);
  // Checked before Reduce, which would drop leftover columns silently: a picture 1025 wide at
  // factor 2 would still come out 512 wide.
  if (drawn.width() != recipe.width * k || drawn.height() != recipe.height * k) {
    throw std::runtime_error(recipe.name + " came out " + std::to_string(drawn.width()) + "x" +
                             std::to_string(drawn.height()) + " instead of " +
                             std::to_string(recipe.width * k) + "x" +
                             std::to_string(recipe.height * k));
  }
  return Reduce(drawn, k);
}

}  // namespace pictures
