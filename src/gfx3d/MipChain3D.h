#pragma once
// The mip chain of a square texture, made on the CPU. Level n is the source drawn from the
// top-left corner scaled by 0.5^n, each pixel the average of the source pixels it covers, taken in
// linear light with colours weighted by their alpha (as a supersampled, premultiplied drawing
// would give). Averaging the level before gives the same averages as going back to the full
// source every time, so each level is made from the previous one in full float precision.

#include <cstdint>
#include <functional>
#include <vector>

#include "plat/display/BandWorkers.h"

class MipChain3D {
 public:
  // level, side of the level, first row, row count, and those rows of the level: row count x side
  // premultiplied 0xAARRGGBB pixels (rows from the top). Each level comes in one or more chunks
  // of rows, in order; the pixels are valid during the call only.
  using Emit = std::function<void(int, int, int, int, const uint32_t*)>;

  // src: straight-alpha 0xAARRGGBB, srcWidth x srcHeight, srcStride pixels per row. Parts of the
  // texture that the source does not cover are transparent black. withMips false: level 0 only.
  // With workers, the rows of the large levels are shared out among them.
  static void Build(int side, const uint32_t* src, int srcWidth, int srcHeight, int srcStride,
                    bool withMips, const Emit& emit, plat::BandWorkers* workers = nullptr);

  // Straight 0xAARRGGBB -> premultiplied, rounding to nearest.
  static uint32_t Premultiply(uint32_t argb);
};
