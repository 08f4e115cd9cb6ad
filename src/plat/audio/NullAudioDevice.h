#pragma once
// The output of a machine without sound: it takes frames at the rate a sound card would, paced
// by the program's loop clock (so a virtual clock gives the same frames on every run), and the
// mixer renders them on the main thread. Nothing is heard, but everything is mixed: positions
// move, sounds complete and a tap can read the samples.

#include <cstddef>
#include <cstdint>

namespace plat {

class NullAudioDevice {
 public:
  // More than this is not caught up after a stall: the frames in between are skipped.
  static constexpr size_t kMaxCatchUpFrames = 44100;

  explicit NullAudioDevice(double startMs) : startMs_(startMs) {}

  // Frames the device has taken by `nowMs` that were not yet handed out; the caller renders
  // exactly that many.
  size_t take(double nowMs);
  uint64_t framesTaken() const { return taken_; }

 private:
  double startMs_;
  uint64_t taken_ = 0;
};

}  // namespace plat
