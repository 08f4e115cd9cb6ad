#pragma once
// The keyed byte scrambler of saved-run validation, used by the game and the game server alike.
// The key is taken as UTF-16 code units; a key of fewer than two units throws std::invalid_argument.

#include <string_view>

#include "plat/Bytes.h"
#include "plat/Value.h"

class Scrambler {
 public:
  static plat::BytesRef Scramble(const plat::Bytes& data, std::string_view key);
  static plat::BytesRef Unscramble(const plat::Bytes& data, std::string_view key);
};
