#include "RunCheck.h"

#include <stdexcept>
#include <string>

#include "CommandTable.h"
#include "codec/RecordCodec.h"
#include "codec/Scrambler.h"

namespace gameserver {

namespace {

// The legacy .lzma header: a properties byte, the dictionary size (32 bits, least significant
// byte first) and the uncompressed size (64 bits).
constexpr size_t kLzmaHeaderBytes = 13;

uint32_t DictionarySize(const plat::Bytes& lzma) {
  uint32_t size = 0;
  for (size_t i = 4; i >= 1; --i) size = (size << 8) | lzma[i];
  return size;
}

}  // namespace

void RunCheck::CheckTimes(int64_t racetime, int64_t bestlap) {
  if (racetime < 0 || racetime > kMaxRaceTime) throw CommandFailure("Race time out of range");
  if (bestlap < 0 || bestlap > racetime) throw CommandFailure("Best lap time out of range");
}

bool RunCheck::ValidationMatches(const plat::Bytes& vdatenc, std::string_view valkey,
                                 int64_t racetime, size_t recordingBytes) {
  plat::Value record;
  try {
    const plat::BytesRef plain = Scrambler::Unscramble(vdatenc, valkey);
    record = RecordCodec::Decode(*plain, "zlib", kMaxValidationBytes);
  } catch (const RecordCodec::DecodeError&) {
    return false;
  } catch (const std::invalid_argument&) {  // a key too short to scramble with
    return false;
  }
  const plat::Value rt = record.get("rt");
  const plat::Value rl = record.get("rl");
  // Both sides are whole numbers far inside a double's exact range.
  return rt.isNumber() && rl.isNumber() && rt.number() == static_cast<double>(racetime) &&
         rl.number() == static_cast<double>(recordingBytes);
}

size_t RunCheck::RecordedSteps(const plat::Bytes& recdata) {
  if (recdata.size() > kMaxRecordingBytes) throw CommandFailure("The run's recording is too large");
  if (recdata.size() < kLzmaHeaderBytes)
    throw CommandFailure("The run's recording is not LZMA-compressed");
  if (DictionarySize(recdata) > kMaxDictionaryBytes)
    throw CommandFailure("The run's recording asks for too large an LZMA dictionary");
  size_t steps = 0;
  try {
    steps = RecordCodec::DecompressBytes(recdata, "lzma", kMaxRecordingBytes).size();
  } catch (const RecordCodec::DecodeError& e) {
    throw CommandFailure(std::string("The run's recording is not valid (") + e.what() + ")");
  }
  if (steps == 0) throw CommandFailure("The run's recording is empty");
  return steps;
}

// With F steps at 100/30 hundredths each the time lies between (F - 1) x 100/30 - 1 and
// F x 100/30 + 1; multiplied by 30 it stays in whole numbers.
void RunCheck::CheckStepsMatch(int64_t racetime, size_t steps) {
  const auto f = static_cast<int64_t>(steps);
  if (30 * racetime < (f - 1) * 100 - 30 || 30 * racetime > f * 100 + 30)
    throw CommandFailure("The race time does not match the run's recording");
}

}  // namespace gameserver
