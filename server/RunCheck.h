#pragma once
// What a saved run must show before it is kept: times within what a race can take, the
// validation record that the game enciphered with the start's key, and a recording of one byte
// per racing step that fits the race time. A racing step lasts 100/30 hundredths of a second.
// Failures throw CommandFailure with a text for the player.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plat/Bytes.h"

namespace gameserver {

class RunCheck {
 public:
  // Six minutes (36000 hundredths) and one step more: no race lasts longer.
  static constexpr int64_t kMaxRaceTime = 36003;
  // The compressed recording, and what it inflates to: the longest race records about 10,800
  // steps.
  static constexpr size_t kMaxRecordingBytes = size_t{64} << 10;
  // The LZMA dictionary a recording may ask for (what the standard presets use at most up to
  // level 6). The decoder allocates it before reading a byte, so a header may not ask for more.
  static constexpr uint32_t kMaxDictionaryBytes = uint32_t{8} << 20;
  // What the validation record, two small numbers, may decode to.
  static constexpr size_t kMaxValidationBytes = 1024;

  // Race time 0 to kMaxRaceTime, best lap 0 to the race time.
  static void CheckTimes(int64_t racetime, int64_t bestlap);
  // Whether vdatenc, unscrambled with the key and decoded, is {rt: racetime, rl: recordingBytes}.
  static bool ValidationMatches(const plat::Bytes& vdatenc, std::string_view valkey,
                                int64_t racetime, size_t recordingBytes);
  // The number of racing steps the LZMA recording holds, at least 1.
  static size_t RecordedSteps(const plat::Bytes& recdata);
  // A run of `steps` recorded steps finished within a step of racetime.
  static void CheckStepsMatch(int64_t racetime, size_t steps);
};

}  // namespace gameserver
