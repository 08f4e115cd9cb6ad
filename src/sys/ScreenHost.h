#pragma once
// What the server client needs from a screen host: the busy message, the acknowledge box and the
// loader box with its progress bar. The kit's screen host implements it; RecordingScreenHost is
// the stand-in that records every call.

#include <functional>
#include <string>

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // Opens the message box, or changes its text when one is open.
  virtual void DisplayMessage(const std::string& txt) = 0;
  // Closes the message box (without one it only lays out again).
  virtual void RemoveMessage() = 0;
  // Opens the acknowledge box with "Ok"; `callback` (may be empty) runs when it is pressed.
  virtual void DisplayAcknowledge(std::function<void()> callback, const std::string& message) = 0;
  // Opens the loader box: an optional text (empty: none), the bar, and a "Cancel" row when
  // `oncancel` is set.
  virtual void DisplayLoader(const std::string& txt, std::function<void()> oncancel) = 0;
  // Closes the loader box; without one it does nothing.
  virtual void RemoveLoader() = 0;
  // The progress of the open loader box's bar, 0 to 1.
  virtual void SetLoaderProgress(double progress) = 0;
};
