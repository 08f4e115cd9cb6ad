#pragma once
// A menu of the screen host that holds a form (see HostMenu for the header row). The confirm
// label, when there is one, and then the extra labels form one button row "men", anchored at
// the bottom of the form (theme "Int"); with no labels there is no row. The caller fills the
// form that Interface::AddFormMenu hands back and then calls the host's Update.
//
// A press on the confirm label runs RemoveForm(true): the menu is popped when it closes on
// confirm, then the confirm callback gets the form (which can still be read after the pop). A
// press on another label calls the extra-label callback with the label, when there is one.
//
// Layout (Scale(W, H)): the header, then the form at (0, header), laid out with Scale to the
// smaller of its natural height for W and the room left, so a form taller than the room scrolls;
// the height used is the header plus the form's.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cmp/scr/HostMenu.h"

class Form;

class FormMenu : public HostMenu {
 public:
  using ConfirmFunction = std::function<void(const std::shared_ptr<Form>& form)>;
  using SelectFunction = std::function<void(const std::string& label)>;
  static constexpr double kDefaultRows = 10;

  // `wid` is the width in rows (ITS).
  static std::shared_ptr<FormMenu> Create(
      const std::shared_ptr<Interface>& intctx, const std::string& title,
      ConfirmFunction onconfirm = nullptr, std::optional<std::string> button = std::nullopt,
      double wid = kDefaultRows, std::vector<std::string> extmenu = {},
      SelectFunction onmenuselect = nullptr, bool closeonconfirm = true);
  ~FormMenu() override;

  void Init() override {}
  const std::shared_ptr<Form>& GetForm() const { return Frm; }
  // The form's "OnHeightChange": the host is laid out again.
  void OnFormHeightChange();
  // Pops the menu when it closes on confirm; then, when `dispatch` is true, hands the form to
  // the confirm callback.
  void RemoveForm(bool dispatch = false);
  // The width in rows; the host is laid out again.
  void SetWidth(double wid);
  double GetFormWid() const { return FormWid; }
  int32_t GetOptimalWidth() override;
  int32_t Scale(double w, double h) override;

 private:
  class Key {
    Key() = default;
    friend class FormMenu;
  };

 public:
  FormMenu(Key, const std::shared_ptr<Interface>& intctx, const std::string& title);

 private:
  void OnSelect(const std::string& label);

  std::shared_ptr<Form> Frm;
  double FormWid = kDefaultRows;
  std::optional<std::string> ButtonTxt;
  ConfirmFunction OnFormConfirm;
  SelectFunction OnMenuSelect;
  bool CloseOnConfirm = true;
};
