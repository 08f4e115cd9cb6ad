// The shell's layout and its application menu.

#include <algorithm>

#include "IH.h"
#include "KE.h"
#include "cmp/Kit.h"
#include "cmp/itf/Button.h"
#include "cmp/scr/Interface.h"
#include "game/VolumeControl.h"
#include "sys/IM.h"

void IH::Update() {
  // The three parts below use both pointers without checking them again, so they must be entered
  // through here.
  if (!MainIntCtx || !KE::ITM) return;
  UpdateBackGround();
  UpdateInterface();
  UpdateMenuStrip();
}

// Costly at full screen, so only for a new stage size.
void IH::UpdateBackGround() {
  // Returns before the size is remembered, so the first pass after both pictures have arrived
  // still draws.
  if (!BackgroungBmd || !LogoBmd) return;
  const int W = KE::ITM->GetStgWid(), H = KE::ITM->GetStgHei();
  if (W == BckWid && H == BckHei) return;
  BckWid = W;
  BckHei = H;
  ++BackgroundDraws;
  const double its = kit::ITS(), iof = kit::IOF();
  IntBck->pen().clear();
  KH::DrawBitmapDataToSprite(*IntBck, W, H, *BackgroungBmd, "Adapt");
  IntBck->pen().endFill();
  IntBckLogo->pen().clear();
  KH::DrawBitmapDataToSprite(*IntBckLogo, 10 * its, its, *LogoBmd, "Stretch");
  IntBckLogo->pen().endFill();
  IntBckLogo->setPosition(iof, iof);
}

// Centred across the stage and in the room below the top strip.
void IH::UpdateInterface() {
  const double W = KE::ITM->GetStgWid(), H = KE::ITM->GetStgHei();
  const double its = kit::ITS(), iof = kit::IOF();
  // Leaves at least 3 * iof free on each side, unless the optimal width is smaller still.
  const double w = std::min(W - 6 * iof, static_cast<double>(MainIntCtx->GetOptimalWidth()));
  // The height comes back from Scale, so the host must be scaled before it can be centred.
  const double h = MainIntCtx->Scale(w, H - its - 8 * iof);
  const double x = W / 2 - w / 2;
  // For example, with H 600, its 40, iof 5 and h 400, the room starts at 50 and is 550 high, so y
  // is 50 + 275 - 200 = 125.
  const double y = its + 2 * iof + (H - its - 2 * iof) / 2 - h / 2;
  MainIntCtx->Move(kit::Cut(x), kit::Cut(y));
}

void IH::UpdateMenuStrip() {
  std::vector<std::string> entries = MenuEntries();
  // Layout passes are frequent, so the button is changed only when the entries differ from the
  // last ones.
  if (entries != MenButItems) {
    MenButItems = entries;
    MenBut->Change(std::move(entries));
  }
  const bool shown = IsReady && MainIntCtx->MenuIsVisible();
  MenBut->setVisible(shown);
  // Until the frame is decoded the strip is not drawn and the button is not placed.
  if (!FrameBmd) return;
  const double W = KE::ITM->GetStgWid();
  const double its = kit::ITS(), iof = kit::IOF();
  // A hidden button counts as zero wide.
  const double bw = shown ? MenBut->GetOptimalWidth() : 0;
  plat::Pen& pen = IntMenBck->pen();
  pen.clear();
  KH::DrawBitmapDataToSprite(*IntMenBck, W, its + 2 * iof, *FrameBmd, "Adapt");
  // Drawn into the same fill, the button's place is a hole in the strip.
  if (shown) pen.rect(W - bw - iof, iof, bw, its);
  pen.endFill();
  MenBut->Scale(bw);
  MenBut->Move(W - bw - iof, iof);
}

// Worked out anew on each layout pass, so a login or logout shows in the menu at the next one.
// OnMenButSel compares these same words, so both must change together.
std::vector<std::string> IH::MenuEntries() const {
  std::vector<std::string> entries = {"Volume"};
  if (IsLogggedIn) entries.push_back("Logout");
  if (KE::ITM && KE::ITM->GetHolderType() == "Android") entries.push_back("Close");
  return entries;
}

void IH::OnMenButSel(const std::string& label) {
  if (label == "Volume") {
    MainIntCtx->AddCustomMenu(std::make_shared<VolumeControl>());
  } else if (label == "Logout") {
    Logout();
  } else if (label == "Close") {
    if (KE::APP) KE::APP->CloseApp();
  }
}
