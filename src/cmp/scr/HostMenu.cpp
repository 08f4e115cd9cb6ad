/*
 * Builds the background and header that stacked menus share, lays them out, and passes a back
 * press on to the host. The constructor makes the parts and adds them as children, while the back
 * icon gets its handler later from HookBackIcon. The Disable methods change a flag and ask for a
 * layout through the host, and ScaleHeader then places the row and keeps its height in HeaderH.
 */
#include "cmp/scr/HostMenu.h"

#include <algorithm>

#include "cmp/Kit.h"
#include "cmp/cps/IconBar.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

namespace {
constexpr int kCentre = 1;
}  // namespace

HostMenu::HostMenu(std::weak_ptr<Interface> host, const std::string& title)
    : Host(std::move(host)),
      Background(std::make_shared<Frame>("BasSup")),
      BackIcon(std::make_shared<IconBar>("MenInt", IconBar::Layout::H)),
      Title(std::make_shared<TextZone>("Men", true)),
      TitleSep(std::make_shared<Separator>("Men", 0, 1)) {
  Background->name = "Background";
  BackIcon->name = "BackIcon";
  Title->name = "Title";
  TitleSep->name = "TitleSeparator";
  BackIcon->AddIcon(std::string("Back"), false, {}, 0, std::string("Back"));
  // The format goes on the empty zone first, so that the text takes it and its measures.
  Title->SetAlignment(kCentre);
  Title->SetBold(true);
  Title->SetText(title);
  TitleSep->SetAsSemiWeak();
  addChild(Background);
  addChild(BackIcon);
  addChild(Title);
  addChild(TitleSep);
}

HostMenu::~HostMenu() = default;

// Cannot be done in the constructor, because WeakSelf calls shared_from_this, which needs a
// shared_ptr that already owns the menu. The weak capture keeps the icon bar, which the menu owns,
// from owning the menu in turn.
void HostMenu::HookBackIcon() {
  BackIcon->SetCallback([weak = WeakSelf<HostMenu>()](const std::string& ref) {
    if (auto self = weak.lock()) self->OnBckIcoSelect(ref);
  });
}

void HostMenu::Update() {
  if (auto host = Host.lock()) host->Update();
}

void HostMenu::DisableTitle() {
  HasTitleStat = false;
  Update();
}

void HostMenu::DisableBack() {
  HasBackStat = false;
  Update();
}

void HostMenu::OnBckIcoSelect(const std::string& /*ref: the bar has one icon*/) {
  auto host = Host.lock();
  if (host && host->GetMenuInterface().get() == this) host->OnMenuBack();
}

// With an ITS of 20 and w = 200, the icon bar is scaled to 40 and the title starts at x = 40, 160
// wide. A w under 40 leaves the title a width of 0, not a negative one.
int32_t HostMenu::ScaleHeader(int32_t w, bool showTitle, bool showBack) {
  const int32_t its = kit::ITS();
  BackIcon->setVisible(showBack);
  Title->setVisible(showTitle);
  const bool header = showTitle || showBack;
  TitleSep->setVisible(header);
  HeaderH = 0;
  if (!header) return HeaderH;
  if (showBack) {
    BackIcon->Move(0, 0);
    BackIcon->Scale(2 * its);
    Title->Move(2 * its, 0);
    Title->Scale(std::max(0, w - 2 * its), its);
  } else {
    Title->Move(0, 0);
    Title->Scale(std::max(0, w), its);
  }
  TitleSep->Move(0, its);
  TitleSep->Draw("H", std::max(0, w));
  HeaderH = its + TitleSep->GetSize();
  return HeaderH;
}

void HostMenu::ScaleBackground(int32_t w, int32_t h) {
  Background->Move(0, 0);
  Background->Scale(std::max(0, w), std::max(0, h));
}
