// Feeds arbitrary bytes to the picture and symbol-library decoders: each must either give a
// bitmap within the limits or throw its error, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "plat/image/ContentLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::ImageLimits limits{2048, int64_t{2048} * 2048};
  try {
    plat::LoadedContent c = plat::ContentLoader::Decode(data, size, limits);
    if (c.image && (c.image->width() > limits.maxSide || c.image->height() > limits.maxSide)) {
      __builtin_trap();
    }
  } catch (const plat::ImageError&) {
  } catch (const plat::SymbolError&) {
  } catch (const plat::PixelsError&) {
  }
  return 0;
}
