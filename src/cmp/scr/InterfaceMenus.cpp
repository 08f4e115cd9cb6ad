// The screen host's menu stack and its info box.
#include <algorithm>
#include <stdexcept>

#include "KE.h"
#include "cmp/cps/Form.h"
#include "cmp/cps/IconBar.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/FormMenu.h"
#include "cmp/scr/Interface.h"
#include "cmp/scr/MenuModule.h"
#include "sys/IM.h"

namespace {

// Alignment value DisplayInfo gives to each text row of the info box.
constexpr int kCentre = 1;
// Id of the checker row. DisplayInfo adds the row under it and OnInfoConfirm reads the tick back
// by it, so the two have to agree.
constexpr const char* kInfoChecker = "che";

}  // namespace

// Wraps the module in a CustomMenu, pushes that and hands the same module back, so a caller can
// create and keep it in one expression. A null module throws before the stack is touched.
std::shared_ptr<MenuModule> Interface::AddCustomMenu(std::shared_ptr<MenuModule> module,
                                                     BackFunction backfunction) {
  if (!module) throw std::invalid_argument("AddCustomMenu needs a module");
  auto self = std::static_pointer_cast<Interface>(shared_from_this());
  PushMenu(CustomMenu::Create(self, module), std::move(backfunction));
  return module;
}

std::shared_ptr<Form> Interface::AddFormMenu(
    const std::string& title, FormMenu::ConfirmFunction onconfirm,
    std::optional<std::string> button, double wid, BackFunction backfunction,
    std::vector<std::string> extmenu, FormMenu::SelectFunction onmenuselect, bool closeonconfirm) {
  auto self = std::static_pointer_cast<Interface>(shared_from_this());
  std::shared_ptr<FormMenu> menu =
      FormMenu::Create(self, title, std::move(onconfirm), std::move(button), wid,
                       std::move(extmenu), std::move(onmenuselect), closeonconfirm);
  // Fetched before the push, because `menu` is moved into PushMenu and is null afterwards.
  std::shared_ptr<Form> form = menu->GetForm();
  PushMenu(std::move(menu), std::move(backfunction));
  return form;
}

void Interface::PushMenu(std::shared_ptr<HostMenu> menu, BackFunction backfunction) {
  RequestOpenSound();
  MenuLayer->addChild(menu);
  // Copied rather than moved: Init is called through `menu` below, and this reference keeps the
  // menu alive even if its Init pops it again.
  Menus.push_back({menu, std::move(backfunction)});
  // Init may push or pop menus itself; what shows is decided from the stack afterwards.
  menu->Init();
  UpdateMenuVisibilty();
  Update();
}

// The back of the vector is the top of the stack; an empty stack answers null.
std::shared_ptr<HostMenu> Interface::GetMenuInterface() const {
  return Menus.empty() ? nullptr : Menus.back().Mod;
}

// Null when the stack is empty and also when the top menu is of another kind.
std::shared_ptr<CustomMenu> Interface::GetCustomMenu() const {
  return std::dynamic_pointer_cast<CustomMenu>(GetMenuInterface());
}

// Searches the whole stack by the module's address, so it also finds a menu that others cover,
// which GetCustomMenu does not.
std::shared_ptr<CustomMenu> Interface::GetCustomMenuOf(const MenuModule& module) const {
  for (const MenuEntry& entry : Menus) {
    auto menu = std::dynamic_pointer_cast<CustomMenu>(entry.Mod);
    if (menu && menu->GetCustomModule().get() == &module) return menu;
  }
  return nullptr;
}

std::shared_ptr<MenuModule> Interface::GetCustomMenuModule() const {
  std::shared_ptr<CustomMenu> menu = GetCustomMenu();
  return menu ? menu->GetCustomModule() : nullptr;
}

std::shared_ptr<FormMenu> Interface::GetFormMenu() const {
  return std::dynamic_pointer_cast<FormMenu>(GetMenuInterface());
}

// Runs the top entry's back function, then removes that entry's menu by identity, not by position.
// A menu the function pushed therefore stays, and if the function already popped this one,
// RemoveMenu finds nothing and changes nothing.
void Interface::OnMenuBack() {
  if (Menus.empty()) return;
  // Copies: the back function may pop this entry, push others, or drop the host's owner.
  auto self = shared_from_this();
  MenuEntry entry = Menus.back();
  if (entry.BF) entry.BF();
  RemoveMenu(*entry.Mod);
}

void Interface::RemoveMenu() {
  if (!Menus.empty()) RemoveMenu(*Menus.back().Mod);
}

// Takes the menu out wherever it stands in the stack. One that is not on it answers false, with no
// sound and no new layout.
bool Interface::RemoveMenu(const HostMenu& menu) {
  auto it = std::find_if(Menus.begin(), Menus.end(),
                         [&menu](const MenuEntry& e) { return e.Mod.get() == &menu; });
  if (it == Menus.end()) return false;
  RequestCloseSound();
  // Held until the layout is done: the menu's destruction must not run inside the stack's
  // update.
  MenuEntry taken = std::move(*it);
  Menus.erase(it);
  MenuLayer->removeChild(taken.Mod);
  UpdateMenuVisibilty();
  Update();
  return true;
}

// The count is fixed at the start, so menus pushed during the removals cannot keep the loop
// running; the second test ends it early if a removal took more than one. Back functions are not
// run.
void Interface::RemoveAllMenus() {
  for (size_t n = Menus.size(); n > 0 && !Menus.empty(); --n) RemoveMenu();
}

// ---- info box ----

std::optional<std::string> Interface::GetInfoMenuId() const {
  // The id alone does not prove that the box is open: a box removed without a confirm leaves it
  // set. It counts only while the menu is alive and still on the stack.
  if (!InfoMenuId) return std::nullopt;
  std::shared_ptr<HostMenu> menu = InfoMenu.lock();
  const bool stacked = menu && std::any_of(Menus.begin(), Menus.end(),
                                           [&menu](const MenuEntry& e) { return e.Mod == menu; });
  return stacked ? InfoMenuId : std::nullopt;
}

bool Interface::DisplayInfo(const std::string& infoid, const std::vector<InfoEntry>& data) {
  if (!KE::ITM) return false;
  const plat::Value stored = KE::ITM->GetLocalData(InfoKeyPrefix + infoid);
  // Only a stored boolean false holds the box back; a value of another type lets it show.
  if (stored.isBool() && !stored.boolOr(true)) return false;
  if (GetInfoMenuId()) return false;

  // The confirm function goes to a menu on this host's own stack, so a shared pointer in it could
  // keep host and menu alive through each other.
  std::weak_ptr<Interface> weak = WeakSelf();
  std::shared_ptr<Form> form = AddFormMenu(
      "Info",
      [weak, infoid](const std::shared_ptr<Form>& f) {
        if (auto self = weak.lock()) self->OnInfoConfirm(infoid, f);
      },
      std::string("Ok"), kInfoRows, nullptr, {}, nullptr, true);
  // AddFormMenu answers only the form, so the menu around it is taken from the top of the stack.
  std::shared_ptr<FormMenu> menu = GetFormMenu();
  InfoMenuId = infoid;
  InfoMenu = menu;
  menu->DisableBack();
  for (size_t i = 0; i < data.size(); ++i) {
    const InfoEntry& entry = data[i];
    if (entry.T == "text") {
      // The index keeps the ids distinct: text, icon, text become txt0, ico1, txt2. An entry of
      // another type adds no row but still uses up its index.
      const std::string id = "txt" + std::to_string(i);
      std::shared_ptr<TextZone> zone = form->AddTextZone(id);
      zone->SetAlignment(kCentre);
      zone->SetText(entry.D);
      form->RemoveSeparator(id);
    } else if (entry.T == "icon") {
      const std::string id = "ico" + std::to_string(i);
      form->AddIconBar(id, nullptr, "Dat")->AddIcon(entry.D);
      form->RemoveSeparator(id);
    }
  }
  form->AddChecker(kInfoChecker, "Do not show this again", false);
  // The push laid out a form without rows; this layout takes in the ones added since.
  Update();
  return true;
}

// Stores the opposite of the tick: ticked saves false, the value DisplayInfo looks for, and
// unticked saves true. Forgetting the id and the menu lets another info box open.
void Interface::OnInfoConfirm(const std::string& infoid, const std::shared_ptr<Form>& form) {
  // Ticked means never again for this id.
  const bool again = !form->GetCheckerStat(kInfoChecker);
  if (KE::ITM) KE::ITM->SetLocalData(InfoKeyPrefix + infoid, again);
  InfoMenuId.reset();
  InfoMenu.reset();
}
