#pragma once
// The audio thread's half of the mixer: a fixed table of channel slots, mixed into the output
// buffer on each render() call. Everything it touches is made before it runs (the clips, the
// rings, the slot table), so render() neither locks nor allocates. Commands arrive through one
// queue, and ended channels leave through another (see Mixer for the main thread's half).
//
// Starting and ending are click-free: a channel's gain rises from 0 over kDeclickFrames frames
// when it starts, falls to 0 over as many when it is stopped, and glides to a new gain over as
// many when it changes.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "plat/audio/MixCommand.h"
#include "plat/audio/MixNotice.h"
#include "plat/audio/SpscQueue.h"

namespace plat {

class MixEngine {
 public:
  static constexpr uint32_t kSlots = 64;
  static constexpr uint32_t kDeclickFrames = 64;

  MixEngine() = default;
  MixEngine(const MixEngine&) = delete;
  MixEngine& operator=(const MixEngine&) = delete;

  // ---- the audio thread (or whichever thread renders) ----
  // Writes `frames` interleaved stereo frames to `out`, each sample within -1..1.
  void render(float* out, size_t frames);

  // ---- the main thread ----
  bool send(const MixCommand& command) { return commands_.push(command); }
  bool receive(MixNotice& notice) { return notices_.pop(notice); }
  // The slot's position: a clip's frame index of the next frame to mix, or a stream's frames
  // mixed so far. Set by the main thread before a channel starts, then by the renderer.
  int64_t position(uint32_t slot) const { return positions_[slot].load(std::memory_order_relaxed); }
  void setPosition(uint32_t slot, int64_t frames) {
    positions_[slot].store(frames, std::memory_order_relaxed);
  }
  // How often a stream's ring ran dry while its producer still had more to give.
  uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  enum class Kind : uint8_t { Idle, Clip, Stream };
  struct Slot {
    Kind kind = Kind::Idle;
    uint64_t generation = 0;
    const float* clip = nullptr;
    int64_t clipFrames = 0;
    int64_t startFrame = 0;
    int64_t repeats = 0;
    SampleRing* ring = nullptr;
    bool draining = false;
    int64_t pos = 0;
    // The gain glide: current, target, step per frame and frames left.
    float curL = 0, curR = 0, tgtL = 0, tgtR = 0, stepL = 0, stepR = 0;
    uint32_t glide = 0;
    bool stopping = false;
  };

  void applyCommands();
  void apply(const MixCommand& c);
  void glideTo(Slot& s, float left, float right);
  void mixClip(uint32_t index, float* out, size_t frames);
  void mixStream(uint32_t index, float* out, size_t frames);
  // Adds n frames of src times the gain to out; stops early when a stop's fade has ended.
  size_t mixRun(Slot& s, const float* src, float* out, size_t n);
  bool fadedOut(const Slot& s) const { return s.stopping && s.glide == 0; }
  void finish(uint32_t index, bool completed);

  std::array<Slot, kSlots> slots_{};
  std::array<std::atomic<int64_t>, kSlots> positions_{};
  SpscQueue<MixCommand, 1024> commands_;
  SpscQueue<MixNotice, 256> notices_;  // at most one per slot is ever outstanding
  std::atomic<uint64_t> underruns_{0};
};

}  // namespace plat
