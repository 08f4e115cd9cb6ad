// Record decoding of hostile bytes. The first byte picks the path: 0 zlib, 1 lzma, anything else
// the uncompressed form directly (which reaches the parser without a checksum in the way).
// Whatever decodes must encode again, and that encoding must be a fixed point: decoding and
// encoding it once more gives the same bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KH.h"

namespace {

plat::Value Decode(const uint8_t* data, size_t size) {
  const uint8_t path = data[0];
  if (path == 0 || path == 1) {
    plat::Bytes block(data + 1, size - 1);
    return KH::DecodeData(block, path == 0 ? "zlib" : "lzma");
  }
  return KH::DecodeUncompressed(data + 1, size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  plat::Value value;
  try {
    value = Decode(data, size);
  } catch (const KH::DecodeError&) {
    return 0;
  }
  // Absent values and NaN become null on the first encoding; after that nothing may change.
  const std::vector<uint8_t> once = KH::EncodeUncompressed(value);
  const plat::Value again = KH::DecodeUncompressed(once.data(), once.size());
  if (KH::EncodeUncompressed(again) != once) std::abort();
  if (!KH::DecodeData(KH::EncodeData(again)).deepEquals(again)) std::abort();
  return 0;
}
