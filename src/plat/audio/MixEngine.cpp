#include "plat/audio/MixEngine.h"

#include <algorithm>
#include <cstring>

#include "plat/audio/SampleRing.h"

namespace plat {
namespace {

// Frames a stream's ring is read in at a time (on the renderer's stack).
constexpr size_t kStreamChunk = 256;
// Commands taken per render call: a burst larger than this waits for the next call instead of
// making one call late.
constexpr int kCommandsPerRender = 256;

}  // namespace

void MixEngine::render(float* out, size_t frames) {
  applyCommands();
  std::memset(out, 0, frames * 2 * sizeof(float));
  for (uint32_t i = 0; i < kSlots; ++i) {
    switch (slots_[i].kind) {
      case Kind::Clip:
        mixClip(i, out, frames);
        break;
      case Kind::Stream:
        mixStream(i, out, frames);
        break;
      case Kind::Idle:
        break;
    }
  }
  for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void MixEngine::applyCommands() {
  MixCommand c;
  for (int n = 0; n < kCommandsPerRender && commands_.pop(c); ++n) apply(c);
}

void MixEngine::apply(const MixCommand& c) {
  if (c.slot >= kSlots) return;
  Slot& s = slots_[c.slot];
  switch (c.kind) {
    case MixCommand::Kind::PlayClip:
    case MixCommand::Kind::PlayStream:
      s = Slot{};
      s.generation = c.generation;
      if (c.kind == MixCommand::Kind::PlayClip) {
        s.kind = Kind::Clip;
        s.clip = c.clip;
        s.clipFrames = c.clipFrames;
        s.startFrame = std::max<int64_t>(c.startFrame, 0);
        s.repeats = c.repeats;
        s.pos = s.startFrame;
      } else {
        s.kind = Kind::Stream;
        s.ring = c.ring;
      }
      glideTo(s, c.left, c.right);
      return;
    default:
      break;
  }
  if (s.kind == Kind::Idle || s.generation != c.generation || s.stopping) return;
  if (c.kind == MixCommand::Kind::SetGain) {
    glideTo(s, c.left, c.right);
  } else if (c.kind == MixCommand::Kind::EndStream) {
    s.draining = true;
  } else if (c.kind == MixCommand::Kind::Stop) {
    glideTo(s, 0, 0);
    s.stopping = true;
  }
}

void MixEngine::glideTo(Slot& s, float left, float right) {
  s.tgtL = left;
  s.tgtR = right;
  s.stepL = (left - s.curL) / kDeclickFrames;
  s.stepR = (right - s.curR) / kDeclickFrames;
  s.glide = kDeclickFrames;
}

size_t MixEngine::mixRun(Slot& s, const float* src, float* out, size_t n) {
  size_t k = 0;
  for (; k < n && s.glide > 0; ++k) {
    s.curL += s.stepL;
    s.curR += s.stepR;
    if (--s.glide == 0) {
      s.curL = s.tgtL;
      s.curR = s.tgtR;
    }
    out[2 * k] += src[2 * k] * s.curL;
    out[2 * k + 1] += src[2 * k + 1] * s.curR;
  }
  if (fadedOut(s)) return k;
  const float l = s.curL, r = s.curR;
  for (; k < n; ++k) {
    out[2 * k] += src[2 * k] * l;
    out[2 * k + 1] += src[2 * k + 1] * r;
  }
  return k;
}

void MixEngine::mixClip(uint32_t index, float* out, size_t frames) {
  Slot& s = slots_[index];
  size_t i = 0;
  while (i < frames) {
    if (s.pos >= s.clipFrames) {
      // A start at or past the end has nothing to repeat, however many repeats are left.
      if (s.repeats > 0 && s.startFrame < s.clipFrames) {
        --s.repeats;
        s.pos = s.startFrame;
      } else {
        finish(index, true);
        return;
      }
    }
    const size_t n = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(frames - i), s.clipFrames - s.pos));
    const size_t done = mixRun(s, s.clip + s.pos * 2, out + i * 2, n);
    s.pos += static_cast<int64_t>(done);
    i += done;
    if (fadedOut(s)) {
      finish(index, false);
      return;
    }
  }
  positions_[index].store(s.pos, std::memory_order_relaxed);
}

void MixEngine::mixStream(uint32_t index, float* out, size_t frames) {
  Slot& s = slots_[index];
  float chunk[kStreamChunk * 2];
  size_t i = 0;
  while (i < frames) {
    const size_t got = s.ring->read(chunk, std::min(kStreamChunk, frames - i));
    if (got == 0) {
      if (!s.draining) underruns_.fetch_add(1, std::memory_order_relaxed);
      break;
    }
    const size_t done = mixRun(s, chunk, out + i * 2, got);
    s.pos += static_cast<int64_t>(done);
    i += done;
    if (fadedOut(s)) {
      finish(index, false);
      return;
    }
  }
  if (s.draining && s.ring->readable() == 0) {
    finish(index, true);
    return;
  }
  positions_[index].store(s.pos, std::memory_order_relaxed);
}

void MixEngine::finish(uint32_t index, bool completed) {
  Slot& s = slots_[index];
  // The position is final before the notice frees the slot for the main thread's next channel.
  positions_[index].store(s.pos, std::memory_order_relaxed);
  s.kind = Kind::Idle;
  s.ring = nullptr;
  s.clip = nullptr;
  // Cannot fail: a slot has at most one notice outstanding, and the queue holds one per slot.
  notices_.push(MixNotice{index, s.generation, completed});
}

}  // namespace plat
