#pragma once
// Holds every pointer event of a stage for one owner while it lives: capture listeners on the
// stage's root stop each pointer event (press, move, release, tap, wheel) before it reaches any
// node below the root, and hand it to the owner's function. The root's own listeners still run.
//
// Destroying the capture gives the stage back, so an owner that dies in the middle of a drag
// cannot leave the stage deaf. It may be destroyed from inside its own function.

#include <functional>
#include <memory>
#include <vector>

#include "plat/display/Event.h"
#include "plat/display/EventTarget.h"
#include "plat/display/Node.h"

class StageCapture {
 public:
  using Handler = std::function<void(plat::PointerEvent&)>;

  // `root` is the stage's root node; the capture keeps only a weak hold on it.
  StageCapture(const plat::NodeRef& root, Handler handler);
  ~StageCapture();
  StageCapture(const StageCapture&) = delete;
  StageCapture& operator=(const StageCapture&) = delete;

 private:
  std::weak_ptr<plat::Node> Root;
  std::vector<plat::ListenerId> Listeners;
};
