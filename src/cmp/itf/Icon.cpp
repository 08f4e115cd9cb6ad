/*
 * Shows a picture centred on a themed frame and passes taps to one replaceable callback. Disable
 * and Select only record their state and leave the colours to DrawLook, while the tap listener
 * reads Deactivated at the moment of the tap.
 */
#include "cmp/itf/Icon.h"

#include <utility>

#include "cmp/Kit.h"

namespace {

// Ahead of the owner's own tap handlers on the icon.
constexpr int kTapPriority = 10;
constexpr double kSmallInsetDivisor = 2.8;

}  // namespace

Icon::Icon(std::string theme, Asset::Source icon, bool small, double rotation)
    : Its(kit::ITS()), Theme(std::move(theme)) {
  name = "Icon";
  Fra = std::make_shared<Frame>(kit::ThemeKey(Theme, "Sup"));
  Fra->name = "Fra";
  addChild(Fra);
  const double inset = small ? kit::Cut(Its / kSmallInsetDivisor) : kit::IOF();
  IcoAsset = std::make_shared<Asset>(std::move(icon), Its, inset, rotation);
  IcoAsset->SetTheme(Tint);
  addChild(IcoAsset);
}

void Icon::SetCall(Callback<>::Plain onclick) {
  OnClick.Set(std::move(onclick));
  Hook();
}

void Icon::SetCall(Callback<>::WithMeta onclick, plat::Value meta) {
  OnClick.Set(std::move(onclick), std::move(meta));
  Hook();
}

void Icon::Hook() {
  // One listener serves every later SetCall, which only swaps OnClick; a second one would make a
  // tap call back twice.
  if (Hooked) return;
  Hooked = true;
  addListener(
      plat::Event::PointerTap,
      [this](plat::Event&) {
        if (!Deactivated) OnClick.Call();
      },
      kTapPriority);
}

void Icon::Scale(double w, double h) {
  KeepSize(w, h);
  Fra->Scale(CW, CH);
  // The picture keeps its ITS size and only the frame stretches: 60 wide at ITS 40 puts it at x =
  // 10.
  IcoAsset->Move(kit::Cut(CW / 2.0 - Its / 2.0), kit::Cut(CH / 2.0 - Its / 2.0));
}

void Icon::Disable(bool stat) {
  Deactivated = stat;
  DrawLook();
}

void Icon::ToggleSelect() { Select(!Selected); }

void Icon::Select(bool stat) {
  Selected = stat;
  DrawLook();
}

void Icon::ChangeIcon(Asset::Source asset) { IcoAsset->SetAsset(std::move(asset)); }

void Icon::DrawLook() {
  if (Theme.empty()) return;
  std::string frame = kit::ThemeKey(Theme, "Sup");
  // Disabled wins over selected, but Selected is kept, so enabling the icon brings its look back.
  // In a menu, selection changes the frame; elsewhere it changes the tint.
  if (Deactivated) {
    Tint = kit::ThemeKey(Theme, "Dis", "Weak");
  } else if (Kind == SelectionType::Menu) {
    if (Selected) frame = kit::ThemeKey(Theme, "Sup", "Hig");
    Tint = kit::ThemeKey(Theme, "Dis");
  } else {
    Tint = kit::ThemeKey(Theme, "Dis", Selected ? "" : "Medium");
  }
  Fra->SetTheme(frame);
  IcoAsset->SetTheme(Tint);
}
