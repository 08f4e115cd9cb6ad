#pragma once
// The program's sound: channels that play decoded clips (from a position, with repeats that
// each restart at that position) or generated streams, each with a gain and a balance pan, and
// a notice when a channel has played to its end. Main thread only.
//
// The mix runs on the output's thread (SDL's audio thread for a sound card). Between the two
// threads go only lock-free queues: commands one way, ended channels the other, and for each
// generated stream a ring of frames that the main thread keeps at least two blocks ahead. The
// main thread's half runs on every frame of the loop: it hands out the notices (so each arrives
// on the loop, after the call that started the channel has returned) and asks the producers of
// generated streams for more blocks.
//
// Outputs: Device is the sound card through SDL, or the null device when none opens (said once
// in the log); Null is the null device, mixing on the loop's clock without a sound card; Offline
// mixes only when render() is called, for tests and for writing a mix to a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/audio/AudioClip.h"
#include "plat/audio/AudioFormat.h"
#include "plat/audio/MixCommand.h"
#include "plat/audio/MixEngine.h"

namespace plat {

class Loop;
class SampleRing;
class SdlAudioDevice;
class NullAudioDevice;

class Mixer {
 public:
  enum class Output { Device, Null, Offline };
  using ChannelId = uint64_t;  // 0 is never a channel
  using Notice = std::function<void()>;
  // Appends the next block of a generated stream to `block` (interleaved stereo, empty on
  // entry). A block of fewer than audio::kMinBlockFrames frames is the last: the stream
  // completes once it has played.
  using Producer = std::function<void(std::vector<float>& block)>;
  // The null device's mixed frames, as it takes them.
  using Tap = std::function<void(const float* samples, size_t frames)>;

  // Volume 0 and up (1 plays the samples as they are); pan -1 (left only) to 1 (right only),
  // as a balance: the far side is turned down, the near side stays. Out-of-range values are
  // clamped, NaN is 0.
  struct Gain {
    double volume = 1;
    double pan = 0;
  };

  static constexpr size_t kRingFrames = 16384;
  // A generated stream is refilled until this much is queued: two blocks.
  static constexpr size_t kQueuedFrames = 2 * audio::kMinBlockFrames;
  // A longer block is cut to this.
  static constexpr size_t kMaxBlockFrames = kRingFrames;

  Mixer(Loop& loop, Output output);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  Output output() const { return output_; }
  // The SDL driver in use, or "null", or "offline".
  const std::string& outputName() const { return outputName_; }

  // Plays `clip` from `startMs`, then `repeats` more times from `startMs` again. Answers 0 when
  // every channel is in use or there is no clip.
  ChannelId play(std::shared_ptr<const AudioClip> clip, double startMs, int64_t repeats, Gain gain,
                 Notice onComplete = nullptr);
  ChannelId playGenerated(Producer producer, Gain gain, Notice onComplete = nullptr);
  // Both do nothing for a channel that has ended.
  void setGain(ChannelId id, Gain gain);
  // Ends the channel with a short fade, without its notice.
  void stop(ChannelId id);

  bool playing(ChannelId id) const;
  // A clip channel's position within the clip, a stream's time played; after the end, where
  // it ended.
  double positionMs(ChannelId id) const;
  size_t channelsInUse() const;
  uint64_t underruns() const { return engine_->underruns(); }

  // The main thread's half (the loop runs it every frame): notices, refills, and for the null
  // device the mixing of the frames it took.
  void pump();
  // Offline only (std::logic_error otherwise): mixes `frames` frames into `out`, refilling the
  // streams as it goes; the notices of channels that ended are handed out before it returns.
  void render(float* out, size_t frames);
  // Null device only: receives every frame it mixes.
  void setTap(Tap tap) { tap_ = std::move(tap); }

 private:
  struct Channel {
    enum class State { Free, Playing, Ending };  // Ending: stopped, still fading out
    State state = State::Free;
    uint64_t generation = 0;
    float left = 0, right = 0;
    std::shared_ptr<const AudioClip> clip;
    // A generated stream's: kept for the slot's next stream.
    std::unique_ptr<SampleRing> ring;
    Producer producer;
    Notice onComplete;
    bool generated = false;
    bool started = false;  // the renderer knows the stream
    bool producerDone = false;
    bool endSent = false;
    std::vector<float> pending;  // produced but not yet in the ring
    size_t pendingAt = 0;        // frames of `pending` already moved
    int64_t endFrames = 0;       // the position where it ended
  };

  Channel* find(ChannelId id);
  const Channel* find(ChannelId id) const;
  // A free channel's slot, or -1 (said once in the log) when every channel plays.
  int freeSlot();
  ChannelId begin(int slot, Gain gain);
  void send(const MixCommand& c);
  void flushBacklog();
  void refill(uint32_t slot);
  void refillAll();
  bool movePending(Channel& ch);
  void release(Channel& ch);
  void deliverNotices();
  void mixNullDevice();
  void renderChunked(float* out, size_t frames);

  Loop& loop_;
  Output output_;
  std::string outputName_;
  std::unique_ptr<MixEngine> engine_;
  std::array<Channel, MixEngine::kSlots> channels_;
  uint64_t nextGeneration_ = 1;
  std::deque<MixCommand> backlog_;  // commands the full queue did not take yet
  std::vector<float> block_;        // a producer's block, reused
  std::vector<float> scratch_;      // the null device's frames
  Tap tap_;
  uint64_t frameListener_ = 0;
  bool noSlotLogged_ = false;
  // Declared last: it goes first, so the audio thread has stopped before anything it reads.
  std::unique_ptr<NullAudioDevice> null_;
  std::unique_ptr<SdlAudioDevice> device_;
};

}  // namespace plat
