#pragma once
// The kit's scroll viewport. The owner puts its content into GetCnt(), tells the scroller the
// content's height (and, to scroll sideways, its width) and lays it out in a box; the scroller
// masks the content to the box, shows a bar one row (ITS) wide for each direction in which the
// content is larger than the box, and moves the content. The user scrolls by dragging a bar's
// thumb, by tapping a bar's track and with the wheel.
//
// Each position is a ratio from 0 (start) to 1 (end), so it survives changes of the content's
// size: scrolled to the end, the view stays at the end when the content grows.
//
// Bar layout: "H" when the content is at least as tall as it is wide (the bars stand in a
// column along the right side, the vertical one above the horizontal one), "V" otherwise (both
// lie in a row along the bottom). Either way the vertical bar drives the vertical position.
//
// Owners lay out so: scale the scroller to the box (setting the content height to 0 first when
// they start over, so that no bar is reserved), read GetCntW(), lay the content out for that
// width and set the content height; when GetCntW() then changed (a bar came or went), lay the
// content out again and set the content height again.
//
// Events, each made once and dispatched at the scroller: MoveEvent ("OnMove") after each drag
// step of a thumb and after a tap on a bar, ScrollEvent ("OnScroll") after each wheel step.
// Positions set by the owner dispatch nothing. A drag holds the whole stage's pointer events
// (no other node receives them) until the release, or until the scroller leaves the stage or
// is destroyed.

#include <cstdint>
#include <memory>

#include "cmp/Widget.h"
#include "cmp/itf/StageCapture.h"
#include "cmp/sub/Frame.h"
#include "plat/display/Event.h"

class Scroller : public Widget {
 public:
  static constexpr const char* MoveEvent = "OnMove";
  static constexpr const char* ScrollEvent = "OnScroll";

  enum class Layout { None, H, V };  // None until the first layout

  // A bar: its group (track under thumb) and the lengths of the last layout along its strip.
  struct Bar {
    plat::NodeRef Group;
    std::shared_ptr<Frame> Track;
    std::shared_ptr<Frame> Thumb;
    int32_t TrackLength = 0;
    int32_t ThumbLength = 0;
    int32_t ThumbPosition = 0;
  };

  Scroller();
  ~Scroller() override;

  // One wheel step (a quarter of the visible height, or of the visible width while the
  // horizontal bar is the one last pressed) in the direction of the last wheel turn, then
  // "OnScroll".
  void Scroll();
  // Scrolls vertically the least needed to show the content band pos - offset .. pos + offset.
  void MoveToVisible(double pos, double offset);
  void MoveToBottom() { SetVPosition(ContentH); }
  // Pixels from the content's top (left); outside the content the position is clamped.
  void SetVPosition(double pos);
  void SetHPosition(double pos);
  // Top-left, no content size, no bars.
  void Reset();

  // The content's offsets of the last layout (0 or negative).
  int32_t GetVCntY() const { return CntY; }
  int32_t GetVCntX() const { return CntX; }
  // Sets the reported offset (above 0 counts as 0) until the next layout computes it again.
  void SetCntY(double y);
  void SetCntX(double x);

  const plat::NodeRef& GetCnt() const { return Cnt; }
  // The visible content size: the box less the bars' room (a column on the right in layout
  // "H", a row at the bottom in layout "V").
  int32_t GetCntW() const;
  int32_t GetCntH() const;
  int32_t GetBarSize() const { return Its; }

  double GetHPosRatio() const { return HPosRatio; }
  double GetVPosRatio() const { return VPosRatio; }
  // A ratio outside 0..1 is clamped; not-a-number counts as 0.
  void SetHRatio(double ratio);
  void SetVPosRatio(double ratio);

  int32_t GetContentW() const { return ContentW; }
  int32_t GetContentH() const { return ContentH; }
  void SetContentW(double size);
  void SetContentH(double size);

  // Scale at the kept size when both are non-zero.
  void Update();
  // Keeps w x h and lays out; a box without area draws nothing.
  void Scale(double w, double h);

  // What the last layout decided.
  bool GetVActive() const { return VActive; }
  bool GetHActive() const { return HActive; }
  Layout GetLayout() const { return CL; }
  const Bar& GetVBar() const { return VBar; }
  const Bar& GetHBar() const { return HBar; }
  bool Dragging() const { return Capture != nullptr; }

 private:
  enum class Which { V, H };
  struct Drag {
    Which bar = Which::V;
    int pointId = 0;
    int32_t pressX = 0;  // in the bar group's coordinates, whole pixels
    int32_t pressY = 0;
    int32_t thumbAtPress = 0;
  };

  Bar MakeBar(Which which, double thumbInset);
  void LayOut();
  void PlaceBars();
  void Clear();
  void PaintBounds();
  Bar& BarOf(Which which) { return which == Which::V ? VBar : HBar; }
  // The pointer along the strip of the current bar, in its group's coordinates.
  plat::Point GroupPoint(const plat::PointerEvent& e) const;
  double Along(plat::Point p) const { return CL == Layout::V ? p.x : p.y; }

  void Press(Which which, const plat::PointerEvent& e);
  void Captured(plat::PointerEvent& e);
  void DragTo(const plat::PointerEvent& e);
  void Release(const plat::PointerEvent& e);
  void EndDrag();
  // Moves the current bar's thumb to `position` (pixels along its track), then "OnMove".
  void MoveThumb(int32_t position);
  void Wheel(const plat::PointerEvent& e);

  int32_t Its;
  std::shared_ptr<Frame> HitFrame;
  plat::NodeRef Cnt;
  plat::NodeRef Mask;
  Bar VBar;
  Bar HBar;
  int32_t ContentW = 0;
  int32_t ContentH = 0;
  double VPosRatio = 0;
  double HPosRatio = 0;
  bool VActive = false;
  bool HActive = false;
  Layout CL = Layout::None;
  int32_t CntY = 0;
  int32_t CntX = 0;

  Which Current = Which::V;  // the bar last pressed: the one the wheel moves
  int WheelDirection = 1;    // +1 towards the end, -1 towards the start
  Drag DragState;
  std::unique_ptr<StageCapture> Capture;  // while a drag lasts

  plat::Event OnMove{MoveEvent};
  plat::Event OnScroll{ScrollEvent};
};
