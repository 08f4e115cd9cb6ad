/*
 * Turns content sizes, two ratios and pointer input into bar geometry, a mask and a content
 * offset. The setters store a size or a ratio and call Update, which lays out again once a box is
 * known; pixel offsets are derived afresh there, so the ratios are the lasting state. A press
 * opens a stage capture whose events reach DragTo and Release, and a thumb move turns pixels back
 * into a ratio before the next layout. The wheel takes the other way in, through Scroll and the
 * position setters.
 */
#include "cmp/itf/Scroller.h"

#include <algorithm>
#include <cmath>

#include "cmp/Kit.h"
#include "plat/display/Stage.h"

namespace {

// Rounded down with the kit's snapping: a ratio found from a pixel position and multiplied back
// (30 / 70 x 70 is 29.999999999999996) must give that position again.
int32_t Floor(double v) { return -kit::Ceil(-v); }

// The ratio of a pixel position within `room` pixels: clamped to the room; with no room the
// start; when the room is negative (content smaller than the box, a thumb longer than its
// track) the start for a position before it and the end otherwise.
double RatioOf(double pos, double room) {
  if (room > 0) return std::clamp(pos, 0.0, room) / room;
  if (room == 0) return 0;
  return pos < 0 ? 0 : 1;
}

// The not-a-number test has to come first: std::clamp compares with < and would hand such a value
// straight through into the layout.
double ValidRatio(double ratio) { return std::isnan(ratio) ? 0 : std::clamp(ratio, 0.0, 1.0); }

}  // namespace

Scroller::Scroller()
    : Its(kit::ITS()),
      HitFrame(std::make_shared<Frame>("DatSup")),
      Cnt(plat::Node::Create()),
      Mask(plat::Node::Create()) {
  name = "Scroller";
  HitFrame->setAlpha(0);
  Cnt->name = "Cnt";
  Mask->name = "Mask";
  addChild(HitFrame);
  addChild(Cnt);
  addChild(Mask);
  Cnt->setMask(Mask);
  VBar = MakeBar(Which::V, Its / 2.2);
  HBar = MakeBar(Which::H, Its / 2.1);
  addListener(plat::Event::Wheel, [this](plat::Event& e) {
    if (auto* p = dynamic_cast<plat::PointerEvent*>(&e)) Wheel(*p);
  });
  // A drag cannot outlast the scroller's place on the stage.
  addListener(plat::Event::RemovedFromStage, [this](plat::Event&) { EndDrag(); });
}

Scroller::~Scroller() {
  EndDrag();
  // The bar getters hand out shared pointers, so a frame can outlive the scroller; its listeners
  // hold a plain `this` and must go first.
  for (Bar* bar : {&VBar, &HBar}) {
    bar->Track->removeAllListeners();
    bar->Thumb->removeAllListeners();
  }
}

Scroller::Bar Scroller::MakeBar(Which which, double thumbInset) {
  const char* name = which == Which::V ? "V" : "H";
  Bar bar;
  bar.Group = plat::Node::Create();
  bar.Group->name = name;
  bar.Group->setVisible(false);
  bar.Track = std::make_shared<Frame>("ScrSup");
  bar.Track->name = name;
  bar.Thumb = std::make_shared<Frame>("ScrBar");
  bar.Thumb->name = name;
  bar.Thumb->SetOffset(thumbInset);
  bar.Group->addChild(bar.Track);
  bar.Group->addChild(bar.Thumb);
  addChild(bar.Group);
  // Track and thumb share one handler, so a press on either starts a drag and a tap on either
  // centres the thumb.
  for (const auto& frame : {bar.Track, bar.Thumb}) {
    frame->addListener(plat::Event::PointerDown, [this, which](plat::Event& e) {
      if (auto* p = dynamic_cast<plat::PointerEvent*>(&e)) Press(which, *p);
    });
  }
  return bar;
}

// --- positions ---

void Scroller::SetVPosition(double pos) {
  // The room depends on the bar flags of the last layout. With content 1000 high and 200 visible,
  // position 400 gives 400 / 800 = 0.5, and LayOut turns that back into an offset of 400.
  VPosRatio = RatioOf(kit::Cut(pos), double(ContentH) - GetCntH());
  Update();
}

void Scroller::SetHPosition(double pos) {
  HPosRatio = RatioOf(kit::Cut(pos), double(ContentW) - GetCntW());
  Update();
}

void Scroller::MoveToVisible(double pos, double offset) {
  const double top = std::abs(GetVCntY());
  const double height = GetCntH();
  // The upper edge is tested first, so it wins when the band is taller than the view. With 100 to
  // 300 visible, position 350 and offset 20 lead to 350 + 20 - 200 = 170.
  if (top > pos - offset) {
    SetVPosition(pos - offset);
  } else if (top + height < pos + offset) {
    SetVPosition(pos + offset - height);
  }
}

void Scroller::Reset() {
  VPosRatio = HPosRatio = 0;
  ContentW = ContentH = 0;
  Update();
}

void Scroller::SetCntY(double y) { CntY = std::min(kit::Cut(y), 0); }
void Scroller::SetCntX(double x) { CntX = std::min(kit::Cut(x), 0); }

int32_t Scroller::GetCntW() const {
  // Both bars share one strip, so a single active bar already takes the full row from this side,
  // and a second one takes nothing more.
  return CL == Layout::H && (VActive || HActive) ? CW - Its : CW;
}

int32_t Scroller::GetCntH() const {
  return CL == Layout::V && (VActive || HActive) ? CH - Its : CH;
}

void Scroller::SetHRatio(double ratio) {
  HPosRatio = ValidRatio(ratio);
  Update();
}

void Scroller::SetVPosRatio(double ratio) {
  VPosRatio = ValidRatio(ratio);
  Update();
}

void Scroller::SetContentW(double size) {
  ContentW = kit::Cut(size);
  Update();
}

void Scroller::SetContentH(double size) {
  ContentH = kit::Cut(size);
  Update();
}

// --- layout ---

void Scroller::Update() {
  // Before the owner has given a box, setters only store their values; the first Scale then uses
  // them.
  if (CW != 0 && CH != 0) Scale(CW, CH);
}

void Scroller::Scale(double w, double h) {
  KeepSize(w, h);
  if (CW <= 0 || CH <= 0) {
    Clear();
    return;
  }
  PaintBounds();
  HitFrame->Scale(CW, CH);
  // Chosen before LayOut because GetCntW and GetCntH look at it to decide which side gives up room
  // to the bars.
  CL = ContentH >= ContentW ? Layout::H : Layout::V;
  LayOut();
}

void Scroller::Clear() {
  // Content sizes and ratios are left alone, so a later Scale with a real area brings the old view
  // back.
  pen().clear();
  HitFrame->Scale(0, 0);
  VActive = HActive = false;
  VBar.Group->setVisible(false);
  HBar.Group->setVisible(false);
  Mask->pen().clear();  // an empty mask shows nothing of the content
  CntX = CntY = 0;
}

void Scroller::PaintBounds() {
  plat::Pen& p = pen();
  p.clear();
  if (!kit::DrawBounds()) return;
  p.fill(0x000000, 0.2);
  p.rect(0, 0, CW, CH);
  p.endFill();
}

void Scroller::LayOut() {
  // In this order, each test seeing the bars' room as the flags stand at that moment: the
  // vertical one those of the last layout, the horizontal one the new vertical flag.
  VActive = ContentH > GetCntH();
  HActive = ContentW > GetCntW();

  const int32_t strip = CL == Layout::H ? CH : CW;
  // With both bars active each gets about half the strip. The horizontal one takes what is left
  // rather than a second half, so the two lengths add up even when the strip is odd.
  VBar.TrackLength = VActive ? (HActive ? kit::Cut(strip / 2.0) : strip) : 0;
  HBar.TrackLength = HActive ? strip - VBar.TrackLength : 0;

  // Divisions by an empty content give not-a-number or infinity, which Cut turns into 0.
  const int32_t cntW = GetCntW(), cntH = GetCntH();
  // The lower limit of two rows can make this thumb longer than its track, which is how the room
  // below becomes negative. The horizontal thumb has no such limit.
  VBar.ThumbLength = std::max(kit::Cut(double(cntH) / ContentH * VBar.TrackLength), 2 * Its);
  HBar.ThumbLength = kit::Cut(double(cntW) / ContentW * HBar.TrackLength);
  for (auto [bar, ratio] : {std::pair{&VBar, VPosRatio}, std::pair{&HBar, HPosRatio}}) {
    const int32_t room = bar->TrackLength - bar->ThumbLength;
    // Thumb 60 on a track of 200 at ratio 0.5 stands at 70. The minimum only matters for negative
    // room: with room -10 and ratio 0 the product is 0, and the position becomes -10.
    bar->ThumbPosition = std::min(Floor(room * ratio), room);
  }
  // Content shorter than the view gives a negative product, for example (100 - 200) x 1 = -100;
  // the maximum keeps such content at the top.
  const int32_t vOffset = std::max(Floor((double(ContentH) - cntH) * VPosRatio), 0);
  const int32_t hOffset = std::max(Floor((double(ContentW) - cntW) * HPosRatio), 0);

  PlaceBars();
  CntX = -hOffset;
  CntY = -vOffset;
  plat::Pen& mask = Mask->pen();
  mask.clear();
  mask.fill(0x000000, 1);
  // The mask covers the visible content size, not the box, so content does not show in the strip
  // kept for the bars.
  mask.rect(0, 0, std::max(cntW, 0), std::max(cntH, 0));
  mask.endFill();
  Cnt->setPosition(HActive ? -hOffset : 0, VActive ? -vOffset : 0);
}

void Scroller::PlaceBars() {
  const bool column = CL == Layout::H;
  // The second group starts where the first track ends, and thumb positions count from their own
  // group's origin, so neither thumb needs to know about the other bar.
  if (column) {
    VBar.Group->setPosition(CW - Its, 0);
    HBar.Group->setPosition(CW - Its, VBar.TrackLength);
  } else {
    VBar.Group->setPosition(0, CH - Its);
    HBar.Group->setPosition(VBar.TrackLength, CH - Its);
  }
  for (Bar* bar : {&VBar, &HBar}) {
    if (column) {
      bar->Track->Scale(Its, bar->TrackLength);
      bar->Thumb->Move(0, bar->ThumbPosition);
      bar->Thumb->Scale(Its, bar->ThumbLength);
    } else {
      bar->Track->Scale(bar->TrackLength, Its);
      bar->Thumb->Move(bar->ThumbPosition, 0);
      bar->Thumb->Scale(bar->ThumbLength, Its);
    }
  }
  VBar.Group->setVisible(VActive);
  HBar.Group->setVisible(HActive);
}

// --- input ---

plat::Point Scroller::GroupPoint(const plat::PointerEvent& e) const {
  const Bar& bar = DragState.bar == Which::V ? VBar : HBar;
  return bar.Group->globalToLocal({e.stageX, e.stageY});
}

void Scroller::Press(Which which, const plat::PointerEvent& e) {
  plat::Stage* s = stage();
  // A second pointer cannot take over a running drag, and without a stage there is no root to
  // capture from.
  if (Capture || !s) return;
  Current = which;
  DragState.bar = which;
  DragState.pointId = e.pointId;
  const plat::Point p = GroupPoint(e);
  DragState.pressX = kit::Cut(p.x);
  DragState.pressY = kit::Cut(p.y);
  // Each move is computed from this position and the press point, not from the previous move, so
  // rounding does not add up over a long drag. Thumb at 40, press at 100 and pointer at 130 give
  // 70.
  DragState.thumbAtPress = BarOf(which).ThumbPosition;
  Capture = std::make_unique<StageCapture>(s->root(),
                                           [this](plat::PointerEvent& ev) { Captured(ev); });
}

void Scroller::Captured(plat::PointerEvent& e) {
  // The capture receives the events of other pointers too; only the one that pressed may move or
  // release the thumb.
  if (e.pointId != DragState.pointId) return;
  if (e.type() == plat::Event::PointerMove) {
    DragTo(e);
  } else if (e.type() == plat::Event::PointerUp) {
    Release(e);
  }
}

void Scroller::DragTo(const plat::PointerEvent& e) {
  const plat::Point p = GroupPoint(e);
  const double travel = CL == Layout::V ? p.x - DragState.pressX : p.y - DragState.pressY;
  MoveThumb(kit::Round(DragState.thumbAtPress + travel));
}

void Scroller::Release(const plat::PointerEvent& e) {
  const plat::Point p = GroupPoint(e);
  // Given up before MoveThumb dispatches, so an "OnMove" listener already sees Dragging() as
  // false.
  EndDrag();
  // A tap (no travel at all, in whole pixels) centres the thumb on the pointer.
  if (kit::Cut(p.x) == DragState.pressX && kit::Cut(p.y) == DragState.pressY) {
    // A tap at 150 with a thumb 60 long asks for 120; near the ends MoveThumb's ratio is clamped,
    // so the thumb stops at the track's edge.
    MoveThumb(kit::Cut(Along(p) - BarOf(DragState.bar).ThumbLength / 2.0));
  }
}

void Scroller::EndDrag() { Capture.reset(); }

void Scroller::MoveThumb(int32_t position) {
  const Bar& bar = BarOf(DragState.bar);
  // Only the ratio is stored; the thumb itself is placed by the layout that Update runs, together
  // with the content, so the two cannot drift apart.
  const double ratio = RatioOf(position, double(bar.TrackLength) - bar.ThumbLength);
  if (DragState.bar == Which::V) {
    VPosRatio = ratio;
  } else {
    HPosRatio = ratio;
  }
  Update();
  dispatchEvent(OnMove);  // last: a listener may drop the scroller
}

void Scroller::Wheel(const plat::PointerEvent& e) {
  const plat::Point p = globalToLocal({e.stageX, e.stageY});
  if (p.x < 0 || p.x > CW || p.y < 0 || p.y > CH) return;
  WheelDirection = e.wheelDelta > 0 ? -1 : 1;
  Scroll();
}

void Scroller::Scroll() {
  // Offsets are zero or negative, hence the minus sign. With 200 visible the step is 50, so an
  // offset of -100 becomes position 150 or 50. The setters clamp at the ends, and "OnScroll" goes
  // out even when nothing moved.
  if (Current == Which::H) {
    const int32_t step = kit::Round(GetCntW() / 4.0);
    SetHPosition(kit::Round(-GetVCntX() + double(step) * WheelDirection));
  } else {
    const int32_t step = kit::Round(GetCntH() / 4.0);
    SetVPosition(kit::Round(-GetVCntY() + double(step) * WheelDirection));
  }
  dispatchEvent(OnScroll);
}
