/*
 * Serves requests from the shared word on the calling thread, answering each one only after its
 * callback has returned, so a 0 means the work is finished.
 */
#include "game/RaceStepLoop.h"

#include <memory>

#include "plat/loop/StepWord.h"
#include "plat/loop/Worker.h"

void RaceStepLoop::Run(const plat::Worker& worker, const std::string& name,
                       const std::function<void()>& step, const std::function<void()>& reset) {
  for (;;) {
    // Looked up on every turn: a terminated worker no longer shares it.
    const std::shared_ptr<plat::StepWord> word = worker.getShared(name).stepWord();
    if (!word) return;
    const int32_t request = word->waitWhile(kDone);
    if (word->interrupted()) return;
    switch (request) {
      case kDone:
        break;
      case kGo:
        step();
        break;
      case kReset:
        reset();
        break;
      case kLeave:
        return;
      default:
        break;
    }
    // Fails if a 3 came in during the callback; the next turn's wait then returns that 3 at once.
    if (request != kDone) word->compareExchange(request, kDone);
  }
}
