// The keyed byte scrambler: each byte plus (or minus) a key code unit, the key walked in a cycle of
// its first L - 1 units. The server reverses it the same way, so the cycle is part of the format.

#include <stdexcept>

#include "codec/Scrambler.h"
#include "plat/Ecma.h"

namespace {

plat::BytesRef Apply(const plat::Bytes& data, std::string_view key, int sign) {
  std::u16string code = plat::Ecma::Utf8ToUtf16(key);
  // With fewer than two units the key position would never wrap and would run past the key.
  if (code.size() < 2) {
    throw std::invalid_argument("scrambler key must have at least two characters");
  }
  auto out = plat::Bytes::Make(data.vector());
  const size_t cycle = code.size() - 1;
  size_t j = 0;
  for (uint8_t& byte : out->vector()) {
    byte = static_cast<uint8_t>(byte + sign * static_cast<int>(code[j] & 0xFF));
    if (++j == cycle) j = 0;
  }
  return out;
}

}  // namespace

plat::BytesRef Scrambler::Scramble(const plat::Bytes& data, std::string_view key) {
  return Apply(data, key, 1);
}

plat::BytesRef Scrambler::Unscramble(const plat::Bytes& data, std::string_view key) {
  return Apply(data, key, -1);
}
