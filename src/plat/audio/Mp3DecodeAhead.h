#pragma once
// Decodes MP3 byte blocks on a thread of its own, in the order given, ahead of their use: a
// program that needs its sounds only after a long start-up lets the decoding run beside it. take()
// hands over one block's clip, waiting for it when it is not decoded yet. Destroying the decoder
// stops after the block being decoded.

#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"
#include "plat/audio/AudioClip.h"

namespace plat {

class Mp3DecodeAhead {
 public:
  explicit Mp3DecodeAhead(std::vector<BytesRef> blocks);
  ~Mp3DecodeAhead();
  Mp3DecodeAhead(const Mp3DecodeAhead&) = delete;
  Mp3DecodeAhead& operator=(const Mp3DecodeAhead&) = delete;

  // The clip of a block given to the constructor (the same BytesRef), once; throws the decoder's
  // AudioError for a block that does not decode, and std::invalid_argument for a block that was
  // not given or was taken already.
  std::shared_ptr<const AudioClip> take(const BytesRef& block);

 private:
  struct Outcome {
    std::shared_ptr<const AudioClip> clip;
    std::exception_ptr error;
    bool done = false;
  };

  void run();

  std::vector<BytesRef> blocks_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  std::map<const Bytes*, Outcome> outcomes_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once everything above is set up
};

}  // namespace plat
