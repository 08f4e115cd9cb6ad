/*
 * Puts a form under the menu's header row and reports presses on its button row to the caller.
 * Create builds the row from the confirm label and the extra labels, and its handler leads through
 * OnSelect either to RemoveForm or to the caller's select callback. When the form's height
 * changes, or SetWidth is called, Update has the menu laid out again. Scale then fits the form
 * into the room left below the header.
 */
#include "cmp/scr/FormMenu.h"

#include <algorithm>
#include <utility>

#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/Interface.h"

namespace {
constexpr const char* kButtonRow = "men";
}  // namespace

FormMenu::FormMenu(Key, const std::shared_ptr<Interface>& intctx, const std::string& title)
    : HostMenu(intctx, title), Frm(std::make_shared<Form>(intctx.get())) {
  name = "FormMenu";
  Frm->name = "Form";
  addChild(Frm);
}

FormMenu::~FormMenu() = default;

std::shared_ptr<FormMenu> FormMenu::Create(const std::shared_ptr<Interface>& intctx,
                                           const std::string& title, ConfirmFunction onconfirm,
                                           std::optional<std::string> button, double wid,
                                           std::vector<std::string> extmenu,
                                           SelectFunction onmenuselect, bool closeonconfirm) {
  auto menu = std::make_shared<FormMenu>(Key(), intctx, title);
  menu->HookBackIcon();
  menu->FormWid = wid;
  menu->ButtonTxt = std::move(button);
  menu->OnFormConfirm = std::move(onconfirm);
  menu->OnMenuSelect = std::move(onmenuselect);
  menu->CloseOnConfirm = closeonconfirm;

  std::vector<std::string> labels;
  if (menu->ButtonTxt) labels.push_back(*menu->ButtonTxt);
  labels.insert(labels.end(), extmenu.begin(), extmenu.end());
  // The form outlives the menu when its caller keeps it: its row and its event reach the menu
  // only while the menu exists.
  std::weak_ptr<FormMenu> weak = menu->WeakSelf<FormMenu>();
  // Done here and not in the constructor, because a weak reference to the menu exists only once a
  // shared_ptr owns it.
  if (!labels.empty()) {
    menu->Frm->AddButton(
        kButtonRow,
        [weak](const std::string& label) {
          if (auto self = weak.lock()) self->OnSelect(label);
        },
        std::move(labels), true, "Int");
  }
  menu->Frm->addListener(Form::HeightChangeEvent, [weak](plat::Event&) {
    if (auto self = weak.lock()) self->OnFormHeightChange();
  });
  return menu;
}

void FormMenu::OnSelect(const std::string& label) {
  // Labels are told apart by their text alone, so an extra label equal to the confirm label also
  // confirms.
  if (ButtonTxt && label == *ButtonTxt) {
    RemoveForm(true);
  } else if (OnMenuSelect) {
    SelectFunction select = OnMenuSelect;  // the callback may drop this menu
    select(label);
  }
}

void FormMenu::OnFormHeightChange() { Update(); }

void FormMenu::RemoveForm(bool dispatch) {
  // The pop may drop the last other reference to this menu, and the callback may push a menu
  // that replaces it: everything the callback needs is held here first.
  std::shared_ptr<FormMenu> keep = std::static_pointer_cast<FormMenu>(shared_from_this());
  std::shared_ptr<Form> form = Frm;
  ConfirmFunction confirm = OnFormConfirm;
  if (CloseOnConfirm) {
    // A menu that has no host skips the pop, and the callback still runs.
    if (auto host = GetHost()) host->RemoveMenu(*this);
  }
  // When the menu does not close on confirm, the callback runs with the menu still in place.
  if (dispatch && confirm) confirm(form);
}

void FormMenu::SetWidth(double wid) {
  FormWid = wid;
  Update();
}

int32_t FormMenu::GetOptimalWidth() { return kit::Cut(FormWid * kit::ITS()); }

int32_t FormMenu::Scale(double w, double h) {
  const int32_t width = std::max(0, kit::Cut(w));
  const int32_t room = std::max(0, kit::Cut(h));
  const int32_t header = ScaleHeader(width, HasTitle(), HasBackButton());
  const int32_t natural = Frm->ScaleToMinHeight(width);
  // With 600 of room and a header of 40, a form of 200 uses 240 in all, while one of 900 uses 600
  // and is laid out at 560.
  const int32_t used = std::min(room, natural + header);
  Frm->Move(0, header);
  // The room can be smaller than the header; the form then gets a height of 0, not a negative one.
  Frm->Scale(width, std::max(0, used - header));
  ScaleBackground(width, used);
  KeepSize(width, used);
  return used;
}
