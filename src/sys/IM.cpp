// IM: start-up, stage set-up, the three layers, the interface metrics and the layout pass.
#include "sys/IM.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameHandler.h"
#include "KE.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "plat/display/Stage.h"
#include "plat/display/TextNode.h"
#include "sys/TopBackdrop.h"

namespace {

// No line taller than the 500 x 500 measuring field can be measured, so the size search ends
// there even if a font never reports a line higher than the pixel height.
constexpr int kMaxFontSize = 500;
constexpr int kFullScreenKey = 122;  // F11
constexpr double kFadeStep = 0.08;

double PangoMeasure(const plat::FontSpec& font) {
  if (font.size <= 0) return 0;
  plat::LineMetrics m = plat::TextMetrics::Line(font);
  return m.ascent + m.descent;
}

double Num(const plat::Value& v) { return v.numberOr(0); }

// Breaks a text into lines no wider than `width` at spaces (a single longer word keeps its line).
std::string WrapText(const std::string& text, const plat::FontSpec& font, double width) {
  std::string out, line, word;
  auto flushWord = [&] {
    if (word.empty()) return;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && plat::TextMetrics::Measure(font, joined).width > width) {
      out += line + "\n";
      line = word;
    } else {
      line = joined;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flushWord();
    } else {
      word += c;
    }
  }
  flushWord();
  return out + line;
}

}  // namespace

IM::IM() : TopCntSup(TopBackdrop::Plain()), Measure(PangoMeasure) {
  // The sections of this program that take part in the start-up.
  Startup.KeepInterfaceOptions = [this](const plat::Value& o) { KeepInterfaceOptions(o); };
  UseThemeSection();
}

IM::~IM() {
  *Alive = false;
  if (Stage && Stage->root()) {
    Stage->root()->removeListener(ResizeListener);
    Stage->root()->removeListener(KeyListener);
    Stage->root()->removeListener(FadeListener);
  }
}

void IM::Init(const plat::Value& url, plat::Stage* stage, const std::string& holdertype,
              std::shared_ptr<void> holdercls) {
  plat::Value& dat = KE::DAT;
  dat.set("EmbdFont", false);
  dat.set("FNT", "verdana");
  // The stage draws one stage pixel per window pixel from the top-left corner and has no
  // context menu of its own; what is left to set is the rate and the colour.
  if (stage) stage->setBackground(0x000000);
  if (KE::LOOP) KE::LOOP->setFrameRate(30);
  Stage = stage;
  HolderType = holdertype;
  HolderCls = std::move(holdercls);
  dat.set("Server", url.isAbsent() ? plat::Value(nullptr) : url);
  dat.set("DrawBounds", false);
  if (plat::Worker::Current())
    InitWorkerProgram();
  else
    InitGameProgram();
}

void IM::InitGameProgram() {
  BckCnt = plat::Node::Create();
  IntCnt = plat::Node::Create();
  TopCnt = plat::Node::Create();
  BckCnt->name = "BckCnt";
  IntCnt->name = "IntCnt";
  TopCnt->name = "TopCnt";
  if (Stage) {
    Stage->root()->addChild(BckCnt);
    Stage->root()->addChild(IntCnt);
    Stage->root()->addChild(TopCnt);
  }
  TopCnt->addChild(TopCntSup->GetSprite());
  IntMsk = plat::Node::Create();
  IntMsk->name = "IntMsk";

  const plat::Value options = GetDefaultOptions();
  if (Startup.KeepInterfaceOptions) Startup.KeepInterfaceOptions(options);
  InterfaceSize = static_cast<int>(options.get("InterfaceSize").numberOr(0));
  UpdateProperties();
  if (Startup.SetSpellCheckerLanguage) Startup.SetSpellCheckerLanguage();
  if (HolderType != "Android" && Stage) {
    KeyListener = Stage->root()->addListener(plat::Event::KeyDown,
                                             [this](plat::Event& e) { OnKeyDown(e); });
  }
  if (!Startup.LoadTheme) {
    OnThemeReady();
    return;
  }
  std::weak_ptr<bool> alive = Alive;
  Startup.LoadTheme(
      [this, alive] {
        if (auto a = alive.lock(); a && *a) OnThemeReady();
      },
      [this, alive](const std::string& reason) {
        if (auto a = alive.lock(); a && *a) OnStartupFailed(reason);
      });
}

void IM::OnThemeReady() {
  if (IsThemeReady) return;
  IsThemeReady = true;
  if (Stage)
    ResizeListener =
        Stage->root()->addListener(plat::Event::Resize, [this](plat::Event&) { Resize(); });
  if (KE::ITH) KE::ITH->Init();
  Resize();
}

// The chain stops here as it would without a message, but the player sees why and the log
// keeps the reason.
void IM::OnStartupFailed(const std::string& reason) {
  StartFailure = reason;
  plat::LogError("sys", "start-up stopped: " + reason);
  if (!Stage) return;
  plat::FontSpec font;
  font.family = "verdana";
  font.size = std::max(12.0, Num(KE::DAT.get("TXS")));
  const double margin = Num(KE::DAT.get("IOF"));
  const std::string message =
      WrapText("The game could not start: " + reason, font, GetStgWid() - 2 * margin);
  FailureText = plat::TextNode::Create(message, font, 0xFFFFFF);
  FailureText->name = "StartupFailure";
  FailureText->setPosition(margin, margin);
  Stage->root()->addChild(FailureText);
}

void IM::OnKeyDown(plat::Event& e) {
  auto* key = dynamic_cast<plat::KeyEvent*>(&e);
  if (key && key->keyCode == kFullScreenKey) ToggleFullScreen();
}

void IM::ActivateTopCnt(std::function<void(double w, double h)> func) {
  if (func) {
    IntCnt->setVisible(false);
    TopCnt->setVisible(true);
    OnTopCntScaleFunc = std::move(func);
  } else {
    IntCnt->setVisible(true);
    TopCnt->setVisible(false);
    OnTopCntScaleFunc = nullptr;
  }
  Resize();
}

void IM::Resize() {
  const double w = GetStgWid();
  const double h = GetStgHei();
  if (OnTopCntScaleFunc) {
    TopCntSup->Scale(w, h);
    auto func = OnTopCntScaleFunc;  // the function may replace itself
    func(w, h);
  }
  if (Startup.LayoutInputOverlay) Startup.LayoutInputOverlay();
  if (KE::ITH) KE::ITH->Update();
}

void IM::FadeInApp() {
  if (!Stage || !IntMsk) return;
  IntCnt->setCached(true);
  CoverAlpha = 1;
  IntMsk->setAlpha(1);
  Stage->root()->addChild(IntMsk);  // above the three layers
  FadeStep();
  if (IntMsk->parent() && !FadeListener)
    FadeListener =
        Stage->root()->addListener(plat::Event::Frame, [this](plat::Event&) { FadeStep(); });
}

void IM::FadeStep() {
  plat::Pen& pen = IntMsk->pen();
  pen.clear();
  pen.fill(0x000000, 1);
  pen.rect(0, 0, GetStgWid(), GetStgHei());
  pen.endFill();
  CoverAlpha -= kFadeStep;
  IntMsk->setAlpha(std::max(0.0, CoverAlpha));
  if (CoverAlpha > 0) return;
  IntMsk->removeFromParent();
  if (FadeListener) {
    Stage->root()->removeListener(FadeListener);
    FadeListener = 0;
  }
  IntCnt->setCached(false);
}

void IM::HideBckCnt(bool stat) {
  if (BckCnt) BckCnt->setVisible(!stat);
}

void IM::ToggleFullScreen() {
  if (Stage) Stage->setFullScreen(!Stage->fullScreen());
}

int64_t IM::GetTotalMemory() const {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

std::string IM::GetLayout() const { return GetStgHei() > GetStgWid() ? "V" : "H"; }

int IM::GetStgWid() const { return Stage ? Stage->width() : 0; }
int IM::GetStgHei() const { return Stage ? Stage->height() : 0; }

int IM::GetMaxInt() const { return std::min(GetStgWid(), GetStgHei()) / MinRes; }

int IM::GetMinInt() const { return std::min(MinIntPx, GetMaxInt()); }

plat::Value IM::GetDefaultOptions() const {
  double base;
  double factor;
  if (HolderType == "Android") {
    base = std::min(GetStgWid(), GetStgHei());
    factor = 0.6;
  } else {
    const plat::Point screen = Stage ? Stage->screenResolution() : plat::Point{};
    base = std::min(screen.x, screen.y);
    factor = 0.2;
  }
  const double minInt = GetMinInt();
  const double size = minInt + (std::floor(base / MinRes) - minInt) * factor;
  plat::Value options = plat::Value::NewRecord();
  options.set("InterfaceSize", std::trunc(size));
  return options;
}

void IM::UpdateProperties() {
  plat::Value& dat = KE::DAT;
  const int its = std::clamp(InterfaceSize, GetMinInt(), GetMaxInt());
  const double iof = its * 0.25;
  dat.set("ITS", its);
  dat.set("IOF", iof);
  dat.set("SIOF", its * 0.25 + its * 0.1);
  dat.set("SPS", std::ceil(its / 50.0));
  dat.set("TXS", PixelToFontSize(its - iof * 2));
  dat.set("LNS", std::trunc(its / 30.0));
}

int IM::PixelToFontSize(double pixels) const {
  plat::FontSpec font;
  const TextFormat format = GetDefaultTextFormat();
  font.family = format.font;
  font.bold = true;
  // Line heights grow with the size, so the last size that fits is found by halving: `fits` is
  // the largest size known to fit (-1: none yet), `tooBig` the smallest known not to (one past
  // the largest size: none yet). About nine measurements instead of one per size.
  int fits = -1;
  int tooBig = kMaxFontSize + 1;
  while (tooBig - fits > 1) {
    const int mid = fits + (tooBig - fits) / 2;
    font.size = mid;
    if (Measure(font) > pixels)
      tooBig = mid;
    else
      fits = mid;
  }
  return fits;
}

TextFormat IM::GetDefaultTextFormat() const {
  TextFormat f;
  f.font = KE::DAT.get("FNT").textOr("verdana");
  f.size = Num(KE::DAT.get("TXS"));
  f.color = 0xFF00FF;
  f.kerning = true;
  f.leading = GetTextLeading();
  f.align = TextFormat::Align::Left;
  return f;
}

int IM::GetTextLeading() const { return static_cast<int>(Num(KE::DAT.get("IOF"))); }

// Memory is freed as soon as its owner lets go; what is left to ask for is that the allocator
// hands freed pages back, which one trim every few seconds does for all of it.
bool IM::GarbageCollect() {
  const double now = KE::LOOP ? KE::LOOP->now() : 0;
  if (now - LastTrimMs < kTrimIntervalMs) return false;
  LastTrimMs = now;
  malloc_trim(0);
  return true;
}

plat::NodeRef IM::GetTopCntSup() const { return TopCntSup->GetSprite(); }

void IM::SetTopCntSup(std::shared_ptr<TopBackdrop> backdrop) {
  if (!backdrop) return;
  const plat::NodeRef old = TopCntSup->GetSprite();
  if (TopCnt && old->parent() == TopCnt.get()) {
    const size_t at = TopCnt->childIndex(old.get());
    TopCnt->removeChild(old);
    TopCnt->addChildAt(backdrop->GetSprite(), at);
  }
  TopCntSup = std::move(backdrop);
}
