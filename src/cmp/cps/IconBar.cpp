/*
 * Keeps a list of icon entries and lays the shown ones out in wrapped lines inside the separator
 * scheme's content node. Arrange and GetMinSize work from Visible, a list of positions in Icons,
 * so a change to the entries has to renew it before the next layout. Scale takes the scheme's
 * separators off the length, lets Arrange place the nodes and adds the separators to the extent it
 * answers. A tap goes from the icon's handler to Clicked, which finds the entry by pointer and
 * calls the select callback that is set.
 */
#include "cmp/cps/IconBar.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "cmp/Kit.h"

// SepSch is built from the member Theme, which is declared before it; the parameter has been moved
// from by then.
IconBar::IconBar(std::string theme, Layout layout, SelectPlain onselect, bool isbutton)
    : Its(kit::ITS()),
      Sps(kit::SPS()),
      Theme(std::move(theme)),
      Dir(layout),
      IsButton(isbutton),
      SepSch(std::make_shared<SeparatorScheme>(Theme)),
      OnSelectPlain(std::move(onselect)) {
  name = "IconBar";
  addChild(SepSch);
}

IconBar::IconBar(std::string theme, Layout layout, SelectWithMeta onselect, bool isbutton)
    : IconBar(std::move(theme), layout, SelectPlain(), isbutton) {
  OnSelectMeta = std::move(onselect);
}

IconBar::~IconBar() {
  // The icons are shared and may outlive the bar, while their handlers hold a raw this.
  for (Entry& e : Icons) e.I->SetCall(Callback<>::Plain());
}

void IconBar::SetCallback(SelectPlain onselect) {
  OnSelectPlain = std::move(onselect);
  // Clicked tries OnSelectMeta first, so one left over here would win over the new plain callback.
  OnSelectMeta = nullptr;
}

void IconBar::SetCallback(SelectWithMeta onselect) {
  OnSelectPlain = nullptr;
  OnSelectMeta = std::move(onselect);
}

// ---- layout ----

int32_t IconBar::ContentLength(int32_t length) const {
  return length - (Dir == Layout::H ? SepSch->GetSepW() : SepSch->GetSepH());
}

int32_t IconBar::Scale(double length) {
  CL = kit::Cut(length);
  const int32_t across = Arrange(ContentLength(CL));
  if (Dir == Layout::H) {
    KeepSize(CL, across + SepSch->GetSepH());
  } else {
    KeepSize(across + SepSch->GetSepW(), CL);
  }
  SepSch->Scale(CW, CH);
  return CH;
}

int32_t IconBar::GetMinSize() const {
  const int32_t seps = Dir == Layout::H ? SepSch->GetSepW() : SepSch->GetSepH();
  const auto n = static_cast<int32_t>(Visible.size());
  if (n == 0) return seps;  // an empty bar needs only its separators
  const int32_t gap = IsButton ? Sps : 0;
  // No gap follows the last icon: 3 buttons at ITS 40 and SPS 1 need 3 x 41 - 1 = 122, plus the
  // separators.
  return n * (Its + gap) + seps - gap;
}

int32_t IconBar::Arrange(int32_t length) {
  const auto n = static_cast<int32_t>(Visible.size());
  if (n == 0) return Its;
  const int32_t room = std::max(0, length);
  const int32_t gap = IsButton ? Sps : 0;
  const int32_t cell = Its + gap;
  const int32_t total = n * cell - gap;
  // More lines than icons change nothing (one icon a line either way), so without room each
  // icon simply takes a line of its own.
  const int32_t lines = room > 0 ? std::clamp(kit::Ceil(double(total) / room), 1, n) : n;
  // Rounding up can fill fewer lines than computed, so the depth comes from the last icon's row: 5
  // icons over 4 lines go 2 to a line and take 3.
  const int32_t perLine = kit::Ceil(double(n) / lines);
  const int32_t step = kit::Ceil(double(room) / perLine);
  const bool h = Dir == Layout::H;
  int32_t across = 0;
  for (int32_t k = 0; k < n; ++k) {
    Entry& e = Icons[Visible[k]];
    const int32_t column = k % perLine;
    const bool lastColumn = column == perLine - 1;
    const int32_t pos = column * step;
    // The last icon absorbs the rounding of the step: a room of 100 with 3 to a line gives steps
    // of 34 and a last icon of 100 - 68 = 32.
    const int32_t len = lastColumn ? room - pos : step;
    const int32_t iconLen = IsButton && !lastColumn ? len - Sps : len;
    across = (k / perLine) * cell;
    e.I->setVisible(true);
    if (h) {
      e.I->Move(pos, across);
      e.I->Scale(iconLen, Its);
      e.S1->Move(pos + len - Sps, across);
      e.S1->Draw("V", Its);
      e.S2->Move(0, across + Its);
      e.S2->Draw("H", room);
    } else {
      e.I->Move(across, pos);
      e.I->Scale(Its, iconLen);
      e.S1->Move(across, pos + len - Sps);
      e.S1->Draw("H", Its);
      e.S2->Move(across + Its, 0);
      e.S2->Draw("V", room);
    }
    e.S1->setVisible(IsButton && !lastColumn);
    e.S2->setVisible(IsButton && lastColumn && k != n - 1);
  }
  return across + Its;
}

// ---- entries ----

void IconBar::RefreshVisible() {
  Visible.clear();
  for (size_t i = 0; i < Icons.size(); ++i) {
    if (!Icons[i].H) Visible.push_back(i);
  }
}

std::shared_ptr<Icon> IconBar::GetIcon(const std::string& ref) const {
  for (const Entry& e : Icons) {
    if (e.R == ref) return e.I;
  }
  return nullptr;
}

void IconBar::SetMeta(const std::string& ref, plat::Value meta) {
  for (Entry& e : Icons) {
    if (e.R == ref) {
      e.M = std::move(meta);
      return;
    }
  }
}

std::shared_ptr<Icon> IconBar::GetIconById(size_t i) const {
  return i < Icons.size() ? Icons[i].I : nullptr;
}

std::string IconBar::GetIconRef(size_t i) const { return i < Icons.size() ? Icons[i].R : ""; }

std::shared_ptr<Icon> IconBar::AddIcon(Asset::Source icon, bool small, plat::Value meta,
                                       double rotation, std::optional<std::string> ref) {
  Entry e;
  // The name has to be read before the source is moved into the Icon below.
  if (ref) {
    e.R = std::move(*ref);
  } else if (const auto* named = std::get_if<std::string>(&icon)) {
    e.R = *named;
  }
  e.M = std::move(meta);
  e.I = std::make_shared<Icon>(Theme, std::move(icon), small, rotation);
  e.S1 = std::make_shared<Separator>(Theme);
  e.S2 = std::make_shared<Separator>(Theme);
  // The handler holds the icon's address, not its position, which shifts when an earlier entry is
  // removed; a shared pointer here would make the icon own itself.
  e.I->SetCall([this, raw = e.I.get()] { Clicked(raw); });
  const plat::NodeRef& cnt = SepSch->GetCnt();
  cnt->addChild(e.I);
  cnt->addChild(e.S1);
  cnt->addChild(e.S2);
  std::shared_ptr<Icon> added = e.I;
  Icons.push_back(std::move(e));
  RefreshVisible();
  // This replaces the last length, so an owner with a length of its own scales the bar after
  // adding.
  Scale(GetMinSize());
  return added;
}

void IconBar::DisableAll(bool stat) {
  for (Entry& e : Icons) e.I->Disable(stat);
}

void IconBar::Drop(Entry& e) {
  e.I->SetCall(Callback<>::Plain());
  for (const plat::NodeRef& node : {plat::NodeRef(e.I), plat::NodeRef(e.S1), plat::NodeRef(e.S2)}) {
    node->removeFromParent();
  }
}

void IconBar::RemoveAll() {
  for (Entry& e : Icons) Drop(e);
  Icons.clear();
  Visible.clear();
}

void IconBar::RemoveIcon(const std::string& ref) {
  auto it = std::find_if(Icons.begin(), Icons.end(), [&](const Entry& e) { return e.R == ref; });
  if (it == Icons.end()) return;
  Drop(*it);
  // Later positions shift by one, so Visible is rebuilt; the icons left keep their places until
  // the next layout.
  Icons.erase(it);
  RefreshVisible();
}

void IconBar::HideIcon(const std::string& ref, bool stat) {
  auto it = std::find_if(Icons.begin(), Icons.end(), [&](const Entry& e) { return e.R == ref; });
  if (it == Icons.end()) return;
  it->H = stat;
  // Arrange touches only the entries in Visible, so the nodes of a hidden one have to be switched
  // off here.
  for (const plat::NodeRef& node : {plat::NodeRef(it->I), plat::NodeRef(it->S1),
                                    plat::NodeRef(it->S2)}) {
    node->setVisible(!stat);
  }
  it->I->Move(0, 0);
  RefreshVisible();
  Arrange(ContentLength(CL));
}

// ---- input ----

void IconBar::Clicked(const Icon* icon) {
  for (const Entry& e : Icons) {
    if (e.I.get() != icon) continue;
    // Copies: the callback may change or destroy the bar.
    const std::string ref = e.R;
    const plat::Value meta = e.M.isNone() ? plat::Value() : e.M;
    if (OnSelectMeta) {
      SelectWithMeta f = OnSelectMeta;
      f(ref, meta);
    } else if (OnSelectPlain) {
      SelectPlain f = OnSelectPlain;
      f(ref);
    }
    // Leaves at once, since the callback may have invalidated e and Icons.
    return;
  }
}
