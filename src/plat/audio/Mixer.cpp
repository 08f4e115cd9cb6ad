/*
 * Keeps the main thread's record of each sound channel and steers the engine that mixes them,
 * which may run on another thread. Starting a sound claims a slot and answers an id packing slot
 * and generation; commands leave through send, and ended channels come back through
 * deliverNotices. Clips and rings are lent to the engine by raw pointer, so a slot the engine
 * knows of stays taken until its notice is handled. On each loop frame pump hands out notices,
 * retries queued commands and refills streams, in that order.
 */
#include "plat/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "plat/Log.h"
#include "plat/audio/AudioError.h"
#include "plat/audio/NullAudioDevice.h"
#include "plat/audio/SampleRing.h"
#include "plat/audio/SdlAudioDevice.h"
#include "plat/loop/Loop.h"

namespace plat {
namespace {

constexpr const char* kFacility = "audio";
// Frames mixed at a time on the main thread, with the streams refilled in between.
constexpr size_t kMainChunk = 512;

// NaN is caught first because std::clamp would hand it back unchanged; infinities end at lo or hi.
float Clamped(double v, double lo, double hi) {
  if (std::isnan(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, lo, hi));
}

// Volume 1 with pan 0.5 gives left 0.5 and right 1; pan -1 gives left 1 and right 0.
void Balance(const Mixer::Gain& g, float& left, float& right) {
  // Far beyond any sensible gain, but keeps a wild value from filling the output with clipping.
  const float volume = Clamped(g.volume, 0.0, 16.0);
  const float pan = Clamped(g.pan, -1.0, 1.0);
  left = volume * (pan > 0 ? 1.0f - pan : 1.0f);
  right = volume * (pan < 0 ? 1.0f + pan : 1.0f);
}

// The engine's final clamp lets NaN through, so a producer's bad values are zeroed before they
// reach the ring.
void Sanitize(float* samples, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(samples[i])) samples[i] = 0.0f;
}

// An id is generation * kSlots + slot: with 64 slots, id 322 is slot 2 of generation 5.
// Generations start at 1, so no channel's id is below 64.
uint32_t SlotOf(Mixer::ChannelId id) { return static_cast<uint32_t>(id % MixEngine::kSlots); }
uint64_t GenerationOf(Mixer::ChannelId id) { return id / MixEngine::kSlots; }

}  // namespace

Mixer::Mixer(Loop& loop, Output output)
    : loop_(loop), output_(output), engine_(std::make_unique<MixEngine>()) {
  if (output_ == Output::Device) {
    try {
      device_ = SdlAudioDevice::Open(*engine_);
      outputName_ = device_->driver();
      LogInfo(kFacility, "sound through SDL's " + outputName_ + " driver");
    } catch (const AudioError& e) {
      // The Null test below is a separate if, so this change makes it create the null device.
      output_ = Output::Null;
      LogWarning(kFacility, std::string("no sound output (") + e.what() +
                                "); the game plays silently on the null device");
    }
  } else if (output_ == Output::Null) {
    LogInfo(kFacility, "sound on the null device: mixed, not heard");
  }
  if (output_ == Output::Null) {
    null_ = std::make_unique<NullAudioDevice>(loop_.now());
    outputName_ = "null";
  }
  if (output_ == Output::Offline) outputName_ = "offline";
  frameListener_ = loop_.addFrameListener([this] { pump(); });
}

Mixer::~Mixer() {
  // The listener goes first, so that no later frame calls pump on a destroyed mixer.
  loop_.removeFrameListener(frameListener_);
  device_.reset();
}

// ---- channels ----

Mixer::Channel* Mixer::find(ChannelId id) {
  // Without this test id 0 would match slot 0 before its first use, when its generation is still
  // 0.
  if (id == 0) return nullptr;
  Channel& ch = channels_[SlotOf(id)];
  return ch.generation == GenerationOf(id) ? &ch : nullptr;
}

const Mixer::Channel* Mixer::find(ChannelId id) const { return const_cast<Mixer*>(this)->find(id); }

int Mixer::freeSlot() {
  // Ending slots are passed over as well: the engine may still be reading their clip or ring.
  for (uint32_t i = 0; i < MixEngine::kSlots; ++i)
    if (channels_[i].state == Channel::State::Free) return static_cast<int>(i);
  if (!noSlotLogged_) LogWarning(kFacility, "every sound channel is in use; a sound is left out");
  noSlotLogged_ = true;
  return -1;
}

Mixer::ChannelId Mixer::begin(int slot, Gain gain) {
  Channel& ch = channels_[static_cast<size_t>(slot)];
  ch.state = Channel::State::Playing;
  ch.generation = nextGeneration_++;
  Balance(gain, ch.left, ch.right);
  ch.started = ch.producerDone = ch.endSent = false;
  ch.pending.clear();
  ch.pendingAt = 0;
  ch.endFrames = 0;
  return ch.generation * MixEngine::kSlots + static_cast<uint32_t>(slot);
}

Mixer::ChannelId Mixer::play(std::shared_ptr<const AudioClip> clip, double startMs, int64_t repeats,
                             Gain gain, Notice onComplete) {
  if (!clip) return 0;
  const int slot = freeSlot();
  if (slot < 0) return 0;
  const ChannelId id = begin(slot, gain);
  Channel& ch = channels_[static_cast<size_t>(slot)];
  ch.generated = false;
  ch.clip = std::move(clip);
  ch.onComplete = std::move(onComplete);
  // A clip is complete from the start, so the engine is told at once; a stream waits for its first
  // frames.
  ch.started = true;
  MixCommand c;
  c.kind = MixCommand::Kind::PlayClip;
  c.slot = static_cast<uint32_t>(slot);
  c.generation = ch.generation;
  // The command carries a bare pointer; ch.clip keeps the samples alive until release.
  c.clip = ch.clip->data();
  c.clipFrames = ch.clip->frames();
  c.startFrame = std::max<int64_t>(audio::FramesFromMs(startMs), 0);
  c.repeats = std::max<int64_t>(repeats, 0);
  c.left = ch.left;
  c.right = ch.right;
  // Set before the command goes out, so positionMs answers the start position even while the
  // engine has not taken the command yet.
  engine_->setPosition(c.slot, c.startFrame);
  send(c);
  return id;
}

Mixer::ChannelId Mixer::playGenerated(Producer producer, Gain gain, Notice onComplete) {
  if (!producer) return 0;
  const int slot = freeSlot();
  if (slot < 0) return 0;
  const ChannelId id = begin(slot, gain);
  Channel& ch = channels_[static_cast<size_t>(slot)];
  ch.generated = true;
  ch.producer = std::move(producer);
  ch.onComplete = std::move(onComplete);
  if (!ch.ring) ch.ring = std::make_unique<SampleRing>(kRingFrames);
  ch.ring->reset();  // the renderer let go of it when the slot's last channel ended
  engine_->setPosition(static_cast<uint32_t>(slot), 0);
  // The renderer learns of the stream with its first blocks, on the next refill: the
  // producer is never called from inside this call.
  return id;
}

void Mixer::setGain(ChannelId id, Gain gain) {
  Channel* ch = find(id);
  if (!ch || ch->state != Channel::State::Playing) return;
  Balance(gain, ch->left, ch->right);
  if (!ch->started) return;  // taken along when the stream starts
  MixCommand c;
  c.kind = MixCommand::Kind::SetGain;
  c.slot = SlotOf(id);
  c.generation = ch->generation;
  c.left = ch->left;
  c.right = ch->right;
  send(c);
}

void Mixer::stop(ChannelId id) {
  Channel* ch = find(id);
  if (!ch || ch->state != Channel::State::Playing) return;
  // Fixed before the fade, so the reported end is where stop was called, not where the fade ran
  // out.
  ch->endFrames = engine_->position(SlotOf(id));
  // The engine has not heard of this stream and would send no notice, so the slot is freed here.
  if (!ch->started) {
    release(*ch);
    return;
  }
  ch->state = Channel::State::Ending;
  MixCommand c;
  c.kind = MixCommand::Kind::Stop;
  c.slot = SlotOf(id);
  c.generation = ch->generation;
  send(c);
}

bool Mixer::playing(ChannelId id) const {
  const Channel* ch = find(id);
  return ch && ch->state == Channel::State::Playing;
}

double Mixer::positionMs(ChannelId id) const {
  const Channel* ch = find(id);
  if (!ch) return 0;
  const int64_t frames =
      ch->state == Channel::State::Playing ? engine_->position(SlotOf(id)) : ch->endFrames;
  return audio::MsFromFrames(frames);
}

size_t Mixer::channelsInUse() const {
  return static_cast<size_t>(
      std::count_if(channels_.begin(), channels_.end(),
                    [](const Channel& c) { return c.state != Channel::State::Free; }));
}

void Mixer::release(Channel& ch) {
  // The generation stays, so the channel's id still finds where it ended until the slot's
  // next channel begins.
  ch.state = Channel::State::Free;
  ch.clip.reset();
  ch.producer = nullptr;
  ch.onComplete = nullptr;
  ch.pending.clear();
}

// ---- the two threads ----

void Mixer::send(const MixCommand& c) {
  // Older commands must go first. If a Stop overtook its PlayClip, the engine would ignore it for
  // its unknown generation and then play the clip.
  flushBacklog();
  if (!backlog_.empty() || !engine_->send(c)) backlog_.push_back(c);
}

void Mixer::flushBacklog() {
  while (!backlog_.empty() && engine_->send(backlog_.front())) backlog_.pop_front();
}

// Answers true once nothing is left to move. A full ring takes part of a block, and pendingAt
// remembers where to go on.
bool Mixer::movePending(Channel& ch) {
  const size_t frames = ch.pending.size() / 2;
  if (ch.pendingAt < frames)
    ch.pendingAt += ch.ring->write(ch.pending.data() + ch.pendingAt * 2, frames - ch.pendingAt);
  if (ch.pendingAt < frames) return false;
  ch.pending.clear();
  ch.pendingAt = 0;
  return true;
}

// Tops up one stream, then tells the engine of its start or end. From an empty ring with
// 2048-frame blocks, the producer runs twice: the queue grows from 0 to 2048 to 4096, which ends
// the loop.
void Mixer::refill(uint32_t slot) {
  Channel& ch = channels_[slot];
  const uint64_t generation = ch.generation;
  // The producer may stop its own stream and start another sound in the same slot, so the state
  // alone is not enough; the generation must match too.
  auto still = [&] { return ch.state == Channel::State::Playing && ch.generation == generation; };
  while (still() && movePending(ch) && !ch.producerDone &&
         ch.ring->capacity() - ch.ring->writable() < kQueuedFrames) {
    block_.clear();
    // Held here while it runs: a producer that stops its own stream must not be destroyed
    // from inside itself.
    Producer producer = std::move(ch.producer);
    producer(block_);
    // The block is dropped and the old producer is not put back, since the slot may already belong
    // to another channel.
    if (!still()) return;
    ch.producer = std::move(producer);
    size_t frames = std::min(block_.size() / 2, kMaxBlockFrames);
    Sanitize(block_.data(), frames * 2);
    // The length is judged after cutting to whole frames; an empty block also ends the stream.
    if (frames < audio::kMinBlockFrames) ch.producerDone = true;
    ch.pending.assign(block_.begin(), block_.begin() + static_cast<ptrdiff_t>(frames * 2));
    ch.pendingAt = 0;
  }
  if (!still()) return;
  MixCommand c;
  c.slot = slot;
  c.generation = generation;
  // Waiting for frames keeps the stream from starting on an empty ring. A stream that ends without
  // any frames is still started, so that the engine can complete it and its notice is delivered.
  if (!ch.started && (ch.ring->capacity() != ch.ring->writable() || ch.producerDone)) {
    ch.started = true;
    c.kind = MixCommand::Kind::PlayStream;
    c.ring = ch.ring.get();
    c.left = ch.left;
    c.right = ch.right;
    send(c);
  }
  // The engine completes a draining stream as soon as its ring is empty, so frames still in
  // pending would be lost if this went out earlier.
  if (ch.started && ch.producerDone && ch.pending.empty() && !ch.endSent) {
    ch.endSent = true;
    c.kind = MixCommand::Kind::EndStream;
    send(c);
  }
}

void Mixer::refillAll() {
  for (uint32_t i = 0; i < MixEngine::kSlots; ++i)
    if (channels_[i].generated && channels_[i].state == Channel::State::Playing) refill(i);
}

void Mixer::deliverNotices() {
  std::vector<Notice> due;
  MixNotice n;
  while (engine_->receive(n)) {
    Channel& ch = channels_[n.slot];
    if (ch.generation != n.generation || ch.state == Channel::State::Free) continue;
    const bool wasPlaying = ch.state == Channel::State::Playing;
    // The engine stores the final position before it sends the notice. A stopped channel keeps the
    // position stop recorded.
    if (wasPlaying) ch.endFrames = engine_->position(n.slot);
    Notice notice = std::move(ch.onComplete);
    release(ch);
    // A channel may reach its end just as stop is called; completed is then true, but wasPlaying
    // is false and the callback is dropped.
    if (wasPlaying && n.completed && notice) due.push_back(std::move(notice));
  }
  // Once the slots are consistent: a notice may well start the next sound.
  for (Notice& notice : due) notice();
}

// Each pass mixes at most 512 frames, well under the 4096 a refill aims for, so a long request
// does not drain the streams: 1200 frames go as 512, 512 and 176.
void Mixer::renderChunked(float* out, size_t frames) {
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kMainChunk, frames - done);
    flushBacklog();
    refillAll();
    engine_->render(out + done * 2, n);
    done += n;
  }
}

void Mixer::mixNullDevice() {
  const size_t frames = null_->take(loop_.now());
  if (frames == 0) return;
  scratch_.resize(frames * 2);
  renderChunked(scratch_.data(), frames);
  if (tap_) tap_(scratch_.data(), frames);
}

void Mixer::pump() {
  deliverNotices();
  flushBacklog();
  refillAll();
  if (null_) {
    mixNullDevice();
    // Channels that ended in the mix just made are reported in this same frame.
    deliverNotices();
  }
}

void Mixer::render(float* out, size_t frames) {
  // With a device, its audio thread renders the engine, and a second renderer would race on the
  // slots.
  if (output_ != Output::Offline) throw std::logic_error("Mixer::render is for offline mixers");
  renderChunked(out, frames);
  deliverNotices();
}

}  // namespace plat
