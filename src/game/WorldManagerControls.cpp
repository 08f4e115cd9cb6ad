// The race's controls: four touch zones or the arrow keys, written to the control block.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "KE.h"
#include "cmp/Kit.h"
#include "cmp/scr/Interface.h"
#include "cmp/sub/Asset.h"
#include "game/WorldManager.h"
#include "plat/display/Event.h"
#include "plat/loop/SharedBytes.h"
#include "sys/IM.h"

namespace {

constexpr int32_t kDefaultSize = 30;
constexpr double kMinSize = 0;
constexpr double kMaxSize = 100;

constexpr const char* kThrust = "Thrust";
constexpr const char* kBreak = "Break";
constexpr const char* kLSteer = "LSteer";
constexpr const char* kRSteer = "RSteer";
// RemoveCtrls walks this list, so a zone registered in UpdateButtons but not named here would stay
// in IM after the race.
constexpr const char* kZones[] = {kThrust, kBreak, kLSteer, kRSteer};

constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

bool Held(const IM& im, const char* zone, int key) {
  return im.GetTouchButtonStat(zone) || im.GetKeyStat(key);
}

}  // namespace

// The store is outside input: a value written by an older or a broken version must not give
// zones larger than the stage or of negative size.
int32_t WorldManager::StoredControllerSize() {
  if (!KE::ITM) return kDefaultSize;
  const plat::Value stored = KE::ITM->GetLocalData(kControllerSizeKey);
  // NaN must be caught before the clamp, which would pass it through because its comparisons are
  // all false.
  if (!stored.isNumber() || std::isnan(stored.number())) return kDefaultSize;
  return kit::Cut(std::clamp(stored.number(), kMinSize, kMaxSize));
}

void WorldManager::ChooseControls() {
  // A nonzero ControllerListener means input is already chosen, so a second call adds no second
  // listener.
  if (!KE::ITM || ControllerListener) return;
  IM& im = *KE::ITM;
  if (im.GetHolderType() == "Android") {
    im.ActivateTouch();
    ControllerEvent = "OnTouchChange";
  } else {
    im.ActivateKeyboard();
    ControllerEvent = "OnKeyboardChange";
  }
  std::weak_ptr<bool> alive = Alive;
  ControllerListener = im.Events().addListener(ControllerEvent, [this, alive](plat::Event&) {
    if (alive.lock()) OnControllerChange();
  });
}

void WorldManager::OnControllerChange() { UpdateCtrlData(); }

// Brake wins over thrust and right over left, whichever was pressed first.
void WorldManager::UpdateCtrlData() {
  if (!KE::ITM) return;
  const IM& im = *KE::ITM;
  // Both pads are rebuilt from what is held now, so a release needs no handling of its own. The
  // later test overwrites the earlier: up and down together give TPad -1.
  TPad = 0;
  if (Held(im, kThrust, kKeyUp)) TPad = 1;
  if (Held(im, kBreak, kKeyDown)) TPad = -1;
  DPad = 0;
  if (Held(im, kLSteer, kKeyLeft)) DPad = -1;
  if (Held(im, kRSteer, kKeyRight)) DPad = 1;
  UpdateSharedCtrlData();
}

void WorldManager::UpdateSharedCtrlData() {
  if (!SharedCtrlData) return;
  SharedCtrlData->access([this](plat::Bytes& b) {
    // Clearing first puts DPad at offset 0 and TPad at 4, the order in which the block is read.
    b.clear();
    b.writeInt32(DPad);
    b.writeInt32(TPad);
  });
}

// The drawn controls stay where they are: only the input to them ends.
void WorldManager::RemoveCtrls() {
  // With this false UpdateButtons returns at once, so a later resize cannot register the zones
  // again.
  HasCtlr = false;
  if (KE::ITM) {
    if (ControllerListener) KE::ITM->Events().removeListener(ControllerListener);
    for (const char* zone : kZones) KE::ITM->RemoveTouchButton(zone);
  }
  ControllerListener = 0;
  if (MenBut) {
    MenBut->removeListener(MenButListener);
    MenBut->setPointerEnabled(false);
  }
  MenButListener = 0;
}

void WorldManager::UpdateButtons() {
  if (!HasCtlr || IsShutDown || !KE::ITM || !IntCtx) return;
  const double its = kit::ITS(), iof = kit::IOF();
  // The side grows from 5 to 10 times its as ControllerSize goes from 0 to 100: with its 40 and
  // size 30, s is 200 + 60 = 260 and each zone is 130 thick.
  const double s = kit::Cut(its * 5 + its * 5 * ControllerSize / 100);
  const double h = s / 2;
  IM& im = *KE::ITM;
  // Thrust lies above brake in the bottom left square, and the steering halves stand side by side
  // in the bottom right one. The zones reach the stage edges and touch each other.
  im.SetTouchButton(kThrust, 0, CH - s, s, h);
  im.SetTouchButton(kBreak, 0, CH - h, s, h);
  im.SetTouchButton(kLSteer, CW - s, CH - s, h, s);
  im.SetTouchButton(kRSteer, CW - h, CH - s, h, s);

  // The nodes are made on the first layout and kept; later calls redraw them with the new sizes.
  if (!IntCnt) {
    IntCnt = plat::Node::Create();
    IntCnt->name = "IntCnt";
    IntCtx->GetCnt()->addChild(IntCnt);
    CtrlBut = plat::Node::Create();
    CtrlBut->name = "CtrlBut";
    IntCnt->addChild(CtrlBut);
  }
  const double m = kit::Cut(iof / 2);
  const double corner = iof * 3;
  const double fillAlpha = IntAlpha / 2;
  plat::Pen& pen = CtrlBut->pen();
  pen.clear();
  // The drawn shapes keep a margin m from the edges and a gap m within each pair, so they sit
  // slightly inward of the zones that take the touch.
  const double rects[4][4] = {{m, CH - 2 * m - s, s, h},
                              {m, CH - m - h, s, h},
                              {CW - 2 * m - s, CH - s - m, h, s},
                              {CW - m - h, CH - s - m, h, s}};
  for (const auto& r : rects) {
    pen.fill(IntColor, fillAlpha);
    pen.roundRect(r[0], r[1], r[2], r[3], corner, corner);
  }
  pen.endFill();

  if (!MenBut) {
    MenBut = plat::Node::Create();
    MenBut->name = "MenBut";
    IntCtx->GetCnt()->addChild(MenBut);
    std::weak_ptr<bool> alive = Alive;
    MenButListener = MenBut->addListener(plat::Event::PointerDown, [this, alive](plat::Event&) {
      if (alive.lock()) OnMenuDown();
    });
    MenOptIco = std::make_shared<Asset>(std::string("Options"), s, 0);
    MenOptIco->setAlpha(fillAlpha);
    MenBut->addChild(MenOptIco);
  }
  const double b = s / 3;
  plat::Pen& bpen = MenBut->pen();
  bpen.clear();
  bpen.fill(IntColor, fillAlpha);
  bpen.roundRect(0, 0, b, b, corner, corner);
  bpen.endFill();
  // Places the button left of the steering pair, with a gap of m between them.
  MenBut->setPosition(CW - 2 * m - s - b - m, CH - b - m);
  MenOptIco->setPosition(corner / 2, corner / 2);
  // The icon fills what the corner padding leaves: b 100 and corner 30 leave 70, so an icon of
  // size 140 is scaled by 0.5. The limits prevent a negative scale and a division by zero.
  const double icon = std::max(0.0, b - corner) / std::max(1, MenOptIco->GetSize());
  MenOptIco->setScale(icon, icon);
}

// Nothing of the race stays in the interface manager or in the screen host's content.
void WorldManager::ReleaseControls() {
  // Must come before the resets, since it takes the listener off MenBut while the node is still
  // held.
  RemoveCtrls();
  for (const plat::NodeRef& node : {IntCnt, MenBut})
    if (node) node->removeFromParent();
  IntCnt.reset();
  CtrlBut.reset();
  MenBut.reset();
  MenOptIco.reset();
}
