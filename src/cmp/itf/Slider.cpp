/*
 * Keeps an amount and the hand's pixel position in step, both ways: SetAmount and Scale place the
 * hand from the amount, while a press or a drag derives the amount from the hand's new place. Both
 * ways rest on the range, the track's width less the hand's. Changes of title, visibility or
 * bounds do not lay the slider out again, so the owner calls Scale or Update after them. Presses
 * lead to StartSlide, whose stage capture feeds Captured until the drag ends.
 */
#include "cmp/itf/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cmp/Kit.h"
#include "plat/Ecma.h"
#include "plat/display/Stage.h"

namespace {

constexpr double kLineInsetDivisor = 2.1;
constexpr double kHandInsetDivisor = 2.5;
// kit::Ceil's snapping, kept as a number: a value is not a pixel and may exceed 32 bits.
constexpr double kSnap = 1e-9;

double CeilSnapped(double v) {
  // 55.00000000000001 lies within the tolerance of 55 and stays 55, where a plain ceil would give
  // 56; 55.2 does become 56.
  const double whole = std::round(v);
  return std::fabs(v - whole) < kSnap ? whole : std::ceil(v);
}

}  // namespace

Slider::Slider(std::string theme) : Theme(std::move(theme)), Its(kit::ITS()) {
  name = "Slider";
  TBar = std::make_shared<TextZone>(Theme, true);
  TBar->name = "TBar";
  ABar = std::make_shared<TextZone>(Theme, true);
  ABar->name = "ABar";
  ABar->SetAlignment(1);
  Slid = plat::Node::Create();
  Slid->name = "Slid";
  SBar = std::make_shared<Frame>(kit::ThemeKey(Theme, "Sup"));
  SBar->name = "SBar";
  SLine = std::make_shared<Frame>(kit::ThemeKey(Theme, "Dis", "Medium"));
  SLine->name = "SLine";
  SLine->SetOffset(kit::Cut(Its / kLineInsetDivisor));
  Hand = std::make_shared<Frame>(kit::ThemeKey(Theme, "Dis"));
  Hand->name = "Hand";
  Hand->SetOffset(kit::Cut(Its / kHandInsetDivisor));
  Slid->addChild(SBar);
  Slid->addChild(SLine);
  Slid->addChild(Hand);
  addChild(TBar);
  addChild(Slid);
  addChild(ABar);
  for (const auto& track : {SBar, SLine}) {
    track->addListener(plat::Event::PointerDown, [this](plat::Event& e) {
      if (auto* p = dynamic_cast<plat::PointerEvent*>(&e)) QuickSlide(*p);
    });
  }
  Hand->addListener(plat::Event::PointerDown, [this](plat::Event& e) {
    if (auto* p = dynamic_cast<plat::PointerEvent*>(&e)) HandOnDown(*p);
  });
  // A drag cannot outlast the slider's place on the stage; the owner still hears it end.
  addListener(plat::Event::RemovedFromStage, [this](plat::Event&) {
    // Leaving the stage without a drag must not report an end that had no beginning.
    if (!Capture) return;
    EndDrag();
    dispatchEvent(OnChanged);
  });
}

Slider::~Slider() {
  EndDrag();
  // These parts are handed out as shared pointers and may outlive the slider, while their
  // listeners hold a plain `this`.
  for (const auto& part : {SBar, SLine, Hand}) part->removeAllListeners();
}

// ---- title and value box ----

void Slider::DisableTitle() {
  TitleShows = false;
  TBar->setVisible(false);
}

void Slider::DisableValue() {
  ValueShows = false;
  ABar->setVisible(false);
}

void Slider::SetTitleSize(double size) { TBar->Scale(size, Its); }

int32_t Slider::GetTitleSize() { return TBar->GetWidthFor(Its); }

void Slider::AlignTitles(const std::vector<std::shared_ptr<Slider>>& sliders) {
  // Two passes, because the widest title is known only after each one has been measured; null
  // entries are skipped in both.
  int32_t widest = 0;
  for (const auto& s : sliders) {
    if (s) widest = std::max(widest, s->GetTitleSize());
  }
  for (const auto& s : sliders) {
    if (s) s->SetTitleSize(widest);
  }
}

void Slider::ChangeTitle(const std::string& text) {
  TBar->SetText(text);
  TBar->Scale(GetTitleSize(), Its);
}

void Slider::SetMax(double max) {
  if (!std::isfinite(max)) return;
  // The text goes in before the measuring, so that the box gets the width of the maximum and not
  // of the value shown before.
  ABar->SetText(plat::Ecma::NumberToString(max));
  ABar->Scale(ABar->GetWidthFor(Its), Its);
  Max = max;
}

void Slider::ShowValue(double value) { ABar->SetText(plat::Ecma::NumberToString(value)); }

void Slider::SetAmount(double amount) {
  if (std::isnan(amount)) return;
  // std::clamp needs its lower bound first, and the owner may set Min above Max. The amount is
  // kept unrounded: 41.5 stays 41.5 while the box shows 42.
  CurAmount = std::clamp(amount, std::min(Min, Max), std::max(Min, Max));
  Hand->Move(HandX(), 0);
  ShowValue(plat::Ecma::RoundHalfUp(*CurAmount));
}

// ---- layout ----

void Slider::Scale(double w) {
  KeepSize(w, Its);
  // A disabled zone counts as zero wide, which gives its room to the track.
  const int32_t title = TitleShows ? TBar->GetWidth() : 0;
  const int32_t value = ValueShows ? ABar->GetWidth() : 0;
  TBar->Move(0, 0);
  ABar->Move(CW - value, 0);
  const int32_t track = CW - title - value;
  Slid->setPosition(title, 0);
  SBar->Scale(track, Its);
  SLine->Scale(track, Its);
  // One unit's width; with no range (or a range below one unit) the whole track, which leaves
  // the hand no room to move.
  const double unit = std::fabs(track / GetAmp());
  const int32_t full = std::max(track, 0);
  const int32_t handW = std::isfinite(unit) ? kit::Round(std::min(unit, double(full))) : full;
  Hand->Scale(std::max(handW, Its), Its);
  // Comes after both widths are set, since HandX reads the range from them.
  Hand->Move(HandX(), 0);
  CH = SBar->GetHeight();
}

int32_t Slider::HandX() const {
  const int32_t range = GetRange();
  const double amp = GetAmp();
  if (!CurAmount || range <= 0 || amp == 0) return 0;
  // With range 200 over 0 to 100, amount 55 lands at 110. The clamp holds an amount that a later
  // change of bounds left outside them.
  return std::clamp(kit::Ceil(range * (*CurAmount - Min) / amp), 0, range);
}

int32_t Slider::ClampHand(double x) const {
  const int32_t range = GetRange();
  return range > 0 ? std::clamp(kit::Round(x), 0, range) : 0;
}

// ---- pointer ----

double Slider::PointerX(const plat::PointerEvent& e, const plat::Node& space) const {
  return space.globalToLocal({e.stageX, e.stageY}).x;
}

void Slider::QuickSlide(const plat::PointerEvent& e) {
  const auto keep = weak_from_this().lock();  // the listeners below may drop the slider
  // Measured in the track group's coordinates, which start after the title; half the hand's width
  // centres it under the pointer.
  const int32_t x = ClampHand(PointerX(e, *Slid) - Hand->GetWidth() / 2.0);
  const int32_t range = GetRange();
  Hand->Move(x, 0);
  CurAmount = range > 0 ? CeilSnapped(double(x) / range * GetAmp() + Min) : Min;
  ShowValue(*CurAmount);
  dispatchEvent(OnChange);
  dispatchEvent(OnChanged);
  // The press goes on as a drag from the hand's new place, unless a listener has just taken the
  // slider off the stage.
  if (stage()) HandOnDown(e);
}

void Slider::HandOnDown(const plat::PointerEvent& e) {
  // Tested before the start values are written, so a second pointer cannot disturb a running drag.
  if (Capture || !stage()) return;
  TX = PointerX(e, *this);
  SX = kit::Cut(Hand->x());
  DragPoint = e.pointId;
  StartSlide();
}

void Slider::StartSlide() {
  plat::Stage* s = stage();
  if (Capture || !s) return;
  Capture = std::make_unique<StageCapture>(s->root(),
                                           [this](plat::PointerEvent& ev) { Captured(ev); });
}

void Slider::Captured(plat::PointerEvent& e) {
  if (e.pointId != DragPoint) return;
  if (e.type() == plat::Event::PointerMove) {
    OnSliderMove(e);
  } else if (e.type() == plat::Event::PointerUp) {
    OnSliderUp(e);
  }
}

void Slider::OnSliderMove(const plat::PointerEvent& e) {
  // Hand at 40, press at 100 and pointer at 130 give 70. Counting from the press keeps the hand
  // from jumping to the pointer.
  const int32_t x = ClampHand(SX + PointerX(e, *this) - TX);
  const int32_t range = GetRange();
  Hand->Move(x, 0);
  // With Min 10, Max 30 and range 200, x = 45 is 4.5 steps, rounded up to 5, so the amount is 15.
  CurAmount = range > 0 ? Min + CeilSnapped(double(x) / range * GetAmp()) : Min;
  ShowValue(*CurAmount);
  dispatchEvent(OnChange);  // last: a listener may drop the slider
}

void Slider::OnSliderUp(const plat::PointerEvent&) {
  // Ended first, so an "OnChanged" listener sees Dragging() as false.
  EndDrag();
  dispatchEvent(OnChanged);
}

void Slider::EndDrag() { Capture.reset(); }

void Slider::SetMin(double min) {
  // Only the bound changes here; the hand and the amount wait for the next Scale or SetAmount.
  if (std::isfinite(min)) Min = min;
}
