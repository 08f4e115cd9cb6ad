#pragma once
// JPEG XR encoding of a bitmap (jxrlib), alpha included, at a quantization level (0 lossless up
// to 255; larger is smaller and coarser).

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "plat/Pixels.h"

namespace plat {

class JxrError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> EncodeJxr(const Pixels& p, int quant);

}  // namespace plat
