#pragma once
// A screen host that shows nothing and records every call in order, as text: the stand-in until
// the kit's host exists, and what tests read back. "Ok" and "Cancel" can be pressed by hand.

#include <functional>
#include <string>
#include <vector>

#include "plat/Ecma.h"
#include "sys/ScreenHost.h"

class RecordingScreenHost : public ScreenHost {
 public:
  void DisplayMessage(const std::string& txt) override {
    calls.push_back("DisplayMessage " + txt);
    message = txt;
  }
  void RemoveMessage() override {
    calls.push_back("RemoveMessage");
    message.clear();
  }
  void DisplayAcknowledge(std::function<void()> callback, const std::string& text) override {
    calls.push_back("DisplayAcknowledge " + text);
    acknowledge = std::move(callback);
  }
  void DisplayLoader(const std::string& txt, std::function<void()> oncancel) override {
    calls.push_back("DisplayLoader " + txt + (oncancel ? " [Cancel]" : ""));
    cancel = std::move(oncancel);
  }
  void RemoveLoader() override {
    calls.push_back("RemoveLoader");
    cancel = nullptr;
  }
  void SetLoaderProgress(double progress) override {
    calls.push_back("SetLoaderProgress " + plat::Ecma::NumberToString(progress));
  }

  // Presses "Cancel" of the open loader box; false when it has none.
  bool PressCancel() {
    if (!cancel) return false;
    auto fn = cancel;
    fn();
    return true;
  }

  std::vector<std::string> calls;
  std::string message;
  std::function<void()> acknowledge;
  std::function<void()> cancel;
};
