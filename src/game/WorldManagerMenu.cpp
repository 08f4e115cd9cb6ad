// The in-race menu: abandon, resume, the volumes and the size of the touch controls.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KE.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "game/VolumeControl.h"
#include "game/WorldManager.h"
#include "sys/IM.h"

namespace {

constexpr const char* kMenuTitle = "Menu";
constexpr const char* kSizeSlider = "bsize";
// Wide enough for the four entries in one row.
constexpr double kMenuRows = 14;

}  // namespace

void WorldManager::OnMenuDown() {
  if (IsShutDown || !HasCtlr) return;
  DisplayMenu();
}

// The menus' buttons can outlive the race manager (the host is held elsewhere too): their
// callbacks reach it only while it lives.
void WorldManager::DisplayMenu(bool hasresume) {
  if (!IntCtx) return;
  FadeOutMusic();
  std::vector<std::string> entries = {"Abandon"};
  if (hasresume) entries.push_back("Resume");
  entries.push_back("Volume");
  entries.push_back("Controller Size");
  std::weak_ptr<bool> alive = Alive;
  IntCtx->AddFormMenu(kMenuTitle, nullptr, std::nullopt, kMenuRows, nullptr, std::move(entries),
                      [this, alive](const std::string& label) {
                        if (alive.lock()) OnMenuButSel(label);
                      });
  if (std::shared_ptr<FormMenu> menu = IntCtx->GetFormMenu()) menu->DisableBack();
  IntCtx->Update();
}

void WorldManager::OnMenuButSel(const std::string& label) {
  if (label == "Resume") {
    IntCtx->RemoveMenu();
    FadeInMusic();
  } else if (label == "Abandon") {
    // The shutdown function may drop this race manager, and with it the menu whose button is
    // still calling: both stay until the call returns.
    const plat::NodeRef keep = shared_from_this();
    Shutdown();
  } else if (label == "Volume") {
    IntCtx->AddCustomMenu(std::make_shared<VolumeControl>());
  } else if (label == "Controller Size") {
    DisplayControllerSizeMenu();
  }
}

void WorldManager::DisplayControllerSizeMenu() {
  std::weak_ptr<bool> alive = Alive;
  std::shared_ptr<Form> form =
      IntCtx->AddFormMenu(kMenuTitle, nullptr, std::nullopt, kMenuRows, nullptr, {"Done"},
                          [this, alive](const std::string& label) {
                            if (alive.lock()) OnControllerSizeDone(label);
                          });
  form->AddSlider(kSizeSlider, "Controller Size", ControllerSize, 0, 100);
  if (std::shared_ptr<FormMenu> menu = IntCtx->GetFormMenu()) menu->DisableBack();
  IntCtx->Update();
}

void WorldManager::OnControllerSizeDone(const std::string& /*label*/) {
  std::shared_ptr<FormMenu> menu = IntCtx->GetFormMenu();
  if (!menu) return;
  std::shared_ptr<Slider> slider = menu->GetForm()->GetSlider(kSizeSlider);
  const std::optional<double> amount = slider ? slider->GetAmount() : std::nullopt;
  if (amount) ControllerSize = std::clamp(kit::Cut(*amount), 0, 100);
  if (KE::ITM) KE::ITM->SetLocalData(kControllerSizeKey, ControllerSize);
  UpdateButtons();
  IntCtx->RemoveMenu(*menu);
}
