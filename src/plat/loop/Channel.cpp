#include "plat/loop/Channel.h"

#include "plat/loop/Loop.h"

namespace plat {

bool Channel::send(Shared message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  queue_.push_back(std::move(message));
  scheduleLocked();
  return true;
}

void Channel::listen(Loop& loop, Listener fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loop_ != &loop) scheduled_ = false;  // a delivery posted to another loop re-posts itself
  loop_ = &loop;
  listener_ = std::move(fn);
  scheduleLocked();
}

void Channel::unlisten() {
  std::lock_guard<std::mutex> lock(mutex_);
  listener_ = nullptr;
  loop_ = nullptr;
}

void Channel::detachLoop(const Loop& loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loop_ != &loop) return;
  listener_ = nullptr;
  loop_ = nullptr;
}

void Channel::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  queue_.clear();
  listener_ = nullptr;
  loop_ = nullptr;
}

bool Channel::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

size_t Channel::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void Channel::scheduleLocked() {
  if (scheduled_ || !loop_ || !listener_ || queue_.empty()) return;
  scheduled_ = true;
  Loop* target = loop_;
  // The task keeps the channel alive; it checks on arrival that it still runs on the listener's
  // loop, because listen() may have moved the listener meanwhile.
  auto self = shared_from_this();
  target->post([self, target] {
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      if (self->loop_ != target) return;
    }
    self->deliver();
  });
}

void Channel::deliver() {
  // One message per pass, so the receiving loop interleaves its other work; a listener that
  // throws leaves the channel usable.
  Shared message;
  Listener fn;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    scheduled_ = false;
    if (closed_ || !listener_ || queue_.empty()) return;
    message = std::move(queue_.front());
    queue_.pop_front();
    fn = listener_;
    scheduleLocked();
  }
  fn(message);
}

}  // namespace plat
