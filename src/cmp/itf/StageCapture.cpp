#include "cmp/itf/StageCapture.h"

#include <utility>

namespace {

constexpr const char* kPointerEvents[] = {plat::Event::PointerDown, plat::Event::PointerMove,
                                          plat::Event::PointerUp, plat::Event::PointerTap,
                                          plat::Event::Wheel};

}  // namespace

StageCapture::StageCapture(const plat::NodeRef& root, Handler handler) : Root(root) {
  if (!root) return;
  // One shared copy of the handler: each listener keeps it alive while it runs, so the owner
  // may end the capture (and itself) from inside it.
  auto shared = std::make_shared<Handler>(std::move(handler));
  for (const char* type : kPointerEvents) {
    Listeners.push_back(root->addListener(
        type,
        [shared](plat::Event& e) {
          e.stopPropagation();
          if (auto* pointer = dynamic_cast<plat::PointerEvent*>(&e)) (*shared)(*pointer);
        },
        0, true));
  }
}

StageCapture::~StageCapture() {
  plat::NodeRef root = Root.lock();
  if (!root) return;
  for (plat::ListenerId id : Listeners) root->removeListener(id);
}
