/*
 * One worker thread decodes the blocks in order and files each clip or exception under its block's
 * address; take waits for that entry, removes it and returns the clip or rethrows.
 */
#include "plat/audio/Mp3DecodeAhead.h"

#include <stdexcept>

#include "plat/audio/Mp3Decoder.h"

namespace plat {

Mp3DecodeAhead::Mp3DecodeAhead(std::vector<BytesRef> blocks) : blocks_(std::move(blocks)) {
  // Entries exist before the thread starts, so take can tell a block still waiting from one never
  // given.
  for (const BytesRef& block : blocks_) outcomes_[block.get()];
  thread_ = std::thread([this] { run(); });
}

Mp3DecodeAhead::~Mp3DecodeAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  thread_.join();
}

void Mp3DecodeAhead::run() {
  for (const BytesRef& block : blocks_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    // Decoding runs outside the lock, so take can fetch finished clips meanwhile.
    Outcome outcome;
    try {
      if (!block) throw std::invalid_argument("no MP3 bytes");
      outcome.clip = Mp3Decoder::Decode(block->data(), block->size());
    } catch (...) {
      outcome.error = std::current_exception();
    }
    outcome.done = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      outcomes_[block.get()] = std::move(outcome);
    }
    decoded_.notify_all();
  }
}

std::shared_ptr<const AudioClip> Mp3DecodeAhead::take(const BytesRef& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = outcomes_.find(block.get());
  if (it == outcomes_.end()) throw std::invalid_argument("that MP3 block is not being decoded");
  // Inserting or erasing other map entries leaves this iterator valid during the wait.
  decoded_.wait(lock, [&] { return it->second.done; });
  Outcome outcome = std::move(it->second);
  outcomes_.erase(it);
  if (outcome.error) std::rethrow_exception(outcome.error);
  return outcome.clip;
}

}  // namespace plat
