#pragma once
// A few threads that share one job, cut into bands, with the thread that hands it out: the stage
// composites a large redrawn area in horizontal bands at once. Bands are taken one at a time as
// threads come free, so a thread that the system has not woken yet holds nobody up: the caller
// does whatever is left itself. Header-only, like PixelsSurface.h.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

class BandWorkers {
 public:
  // `threads` helpers besides the caller of run() (0: run() works alone).
  explicit BandWorkers(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
  }
  ~BandWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  // Runs job(0) .. job(bands - 1), each once, and returns when all have finished. Jobs of one run
  // must not touch the same memory.
  void run(int bands, const std::function<void(int)>& job) {
    if (bands <= 0) return;
    uint64_t run = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      bands_ = bands;
      next_ = 0;
      finished_ = 0;
      run = ++run_;
    }
    if (bands > 1) wake_.notify_all();
    work(run);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_ == bands_; });
    job_ = nullptr;
  }

 private:
  // Takes the next band of run `run`, if that run still has one.
  bool take(uint64_t run, const std::function<void(int)>*& job, int& band) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run != run_ || !job_ || next_ >= bands_) return false;
    job = job_;
    band = next_++;
    return true;
  }
  void work(uint64_t run) {
    const std::function<void(int)>* job = nullptr;
    int band = 0;
    while (take(run, job, band)) {
      (*job)(band);
      std::lock_guard<std::mutex> lock(mutex_);
      if (++finished_ == bands_) done_.notify_all();
    }
  }
  void serve() {
    uint64_t seen = 0;
    for (;;) {
      uint64_t run = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this, seen] { return stop_ || run_ != seen; });
        if (stop_) return;
        run = seen = run_;
      }
      work(run);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool stop_ = false;
  uint64_t run_ = 0;  // which run the fields below belong to
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0, next_ = 0, finished_ = 0;
};

}  // namespace plat
