/*
 * Shows a caller's module below the menu's header row, or a message in its place when the width is
 * too small. Create builds the menu, hooks the back icon and then hands the module its interface
 * context. Each Scale call decides afresh which of the two shows. Both stay children throughout,
 * and Fits switches their visibility.
 */
#include "cmp/scr/CustomMenu.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "cmp/Kit.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "cmp/scr/MenuModule.h"

namespace {

constexpr int kCentre = 1;

// The title is asked before the wrapper exists, so a null module is refused there.
std::string TitleOf(const std::shared_ptr<MenuModule>& module) {
  if (!module) throw std::invalid_argument("a custom menu needs a module");
  return module->GetTitle();
}

}  // namespace

CustomMenu::CustomMenu(Key, const std::shared_ptr<Interface>& intctx,
                       std::shared_ptr<MenuModule> module)
    : HostMenu(intctx, TitleOf(module)),
      TooNarrow(std::make_shared<TextZone>("Dat", true)),
      Module(std::move(module)) {
  name = "CustomMenu";
  TooNarrow->name = "TooNarrow";
  TooNarrow->SetAlignment(kCentre);
  TooNarrow->SetText(TooNarrowText);
  TooNarrow->setVisible(false);
  addChild(TooNarrow);
  addChild(Module);
}

CustomMenu::~CustomMenu() = default;

std::shared_ptr<CustomMenu> CustomMenu::Create(const std::shared_ptr<Interface>& intctx,
                                               std::shared_ptr<MenuModule> module) {
  auto menu = std::make_shared<CustomMenu>(Key(), intctx, std::move(module));
  menu->HookBackIcon();
  menu->Module->SetInterfaceContext(intctx.get());
  return menu;
}

void CustomMenu::Init() { Module->Init(); }

int32_t CustomMenu::GetOptimalWidth() {
  const int32_t its = kit::ITS();
  // Pixels are taken as they are, rows are multiplied by ITS: at an ITS of 40, 8 rows give 320 and
  // the default gives 400.
  if (std::optional<double> px = Module->GetOptimalWidth()) return kit::Cut(*px);
  if (std::optional<double> rows = Module->GetDefaultWidth()) return kit::Cut(*rows * its);
  return kit::Cut(kDefaultRows * its);
}

int32_t CustomMenu::MinimumWidth() const {
  std::optional<double> rows = Module->GetMinimumWidth();
  return rows ? kit::Cut(*rows * kit::ITS()) : 0;
}

int32_t CustomMenu::Scale(double w, double h) {
  const int32_t width = std::max(0, kit::Cut(w));
  const int32_t room = std::max(0, kit::Cut(h));
  const int32_t minimum = MinimumWidth();
  // The width must exceed the minimum: with a minimum of 320, a width of 320 does not fit and 321
  // does.
  Fits = minimum <= 0 || width > minimum;
  TooNarrow->setVisible(!Fits);
  Module->setVisible(Fits);
  const int32_t header = ScaleHeader(width, HasTitle(), HasBackButton() || !Fits);
  int32_t body = 0;
  if (Fits) {
    // Keeps a module from claiming more than it was given: with 400 of room and a header of 40, an
    // answer of 500 counts as 360.
    body =
        std::clamp(Module->Scale(width, std::max(0, room - header)), 0, std::max(0, room - header));
    Module->setY(header);
  } else {
    body = TooNarrow->GetHeightFor(width);
    TooNarrow->Move(0, header);
    TooNarrow->Scale(width, body);
  }
  const int32_t used = header + body;
  ScaleBackground(width, used);
  KeepSize(width, used);
  return used;
}
