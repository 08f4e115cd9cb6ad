#pragma once
// A horizontal value slider: an optional title on the left, a track with a thin line and a
// hand, and an optional value box on the right, one row (ITS) high.
//
// The hand is the track's width divided by the range (Max - Min), to the nearest pixel, and at
// least one row wide; it moves over range = track width - hand width pixels. A value chosen
// with the pointer is a whole number of steps above Min (with a whole Min, a whole number):
//   press on the track:  hand x = pointer x - hand width / 2, value = ceil(x / range x amp + Min)
//   drag:                hand x = hand x at the press + the pointer's travel,
//                        value = Min + ceil(x / range x amp)
// A hand exactly on a step gives that step (110 of 200 pixels over 0..100 is 55), although
// the arithmetic in doubles leaves 55.00000000000001. A zero range, or a track not wider than
// the hand, leaves the hand at the start and the value at Min; nothing is divided by zero.
//
// Events, each made once and dispatched at the slider: "OnChange" while the value moves under
// the pointer (a press on the track, each move of a drag), "OnChanged" when a press or a drag
// ends. A drag holds the whole stage's pointer events until the release, wherever it happens;
// it ends too, with "OnChanged", when the slider leaves the stage, and silently when the
// slider is destroyed.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmp/Widget.h"
#include "cmp/itf/StageCapture.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Frame.h"
#include "plat/display/Event.h"

class Slider : public Widget {
 public:
  static constexpr const char* ChangeEvent = "OnChange";
  static constexpr const char* ChangedEvent = "OnChanged";

  explicit Slider(std::string theme);
  ~Slider() override;

  void DisableTitle();
  void DisableValue();
  // The title zone becomes size x ITS.
  void SetTitleSize(double size);
  // The title's width at one row.
  int32_t GetTitleSize();
  // Every slider of the list gets the widest title among them.
  static void AlignTitles(const std::vector<std::shared_ptr<Slider>>& sliders);
  // Sets the title and sizes it to its width at one row.
  void ChangeTitle(const std::string& text);

  double GetAmp() const { return Max - Min; }
  // The value box shows `max` and takes its width at one row. A bound that is not finite
  // changes nothing.
  void SetMax(double max);
  void SetMin(double min);
  double GetMax() const { return Max; }
  double GetMin() const { return Min; }
  // Clamped into [Min, Max]; the hand moves there and the value box shows it rounded to a
  // whole number. Dispatches nothing. Not-a-number changes nothing.
  void SetAmount(double amount);
  // None until set or moved by the pointer.
  std::optional<double> GetAmount() const { return CurAmount; }

  // Pointer handling, normally reached through the stage: a press on the track or its line
  // slides the hand there and starts a drag, a press on the hand starts a drag.
  void QuickSlide(const plat::PointerEvent& e);
  void HandOnDown(const plat::PointerEvent& e);
  void StartSlide();
  void OnSliderMove(const plat::PointerEvent& e);
  void OnSliderUp(const plat::PointerEvent& e);
  bool Dragging() const { return Capture != nullptr; }

  // Lays the slider out over width w: title, track and value box.
  void Scale(double w);
  void Update() { Scale(CW); }

  const std::shared_ptr<TextZone>& GetTitle() const { return TBar; }
  const std::shared_ptr<TextZone>& GetValueBox() const { return ABar; }
  const plat::NodeRef& GetTrackGroup() const { return Slid; }
  const std::shared_ptr<Frame>& GetTrack() const { return SBar; }
  const std::shared_ptr<Frame>& GetLine() const { return SLine; }
  const std::shared_ptr<Frame>& GetHand() const { return Hand; }
  // The room the hand moves in.
  int32_t GetRange() const { return SBar->GetWidth() - Hand->GetWidth(); }

 private:
  double PointerX(const plat::PointerEvent& e, const plat::Node& space) const;
  // The hand's place for the current amount.
  int32_t HandX() const;
  // A hand position rounded and clamped into the range.
  int32_t ClampHand(double x) const;
  void ShowValue(double value);
  void Captured(plat::PointerEvent& e);
  void EndDrag();

  std::string Theme;
  int32_t Its;
  std::shared_ptr<TextZone> TBar;
  std::shared_ptr<TextZone> ABar;
  plat::NodeRef Slid;
  std::shared_ptr<Frame> SBar;
  std::shared_ptr<Frame> SLine;
  std::shared_ptr<Frame> Hand;
  bool TitleShows = true;
  bool ValueShows = true;
  double Max = 100;
  double Min = 0;
  double TX = 0;  // pointer x in slider coordinates at the start of a drag
  int32_t SX = 0;  // hand x then
  int DragPoint = 0;
  std::optional<double> CurAmount;
  std::unique_ptr<StageCapture> Capture;  // while a drag lasts

  plat::Event OnChange{ChangeEvent};
  plat::Event OnChanged{ChangedEvent};
};
