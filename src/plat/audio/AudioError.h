#pragma once
// What the sound facility throws when input cannot be decoded or a device cannot be opened; the
// message says why in words a log reader understands.

#include <stdexcept>

namespace plat {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace plat
