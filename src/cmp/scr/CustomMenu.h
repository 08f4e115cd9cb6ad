#pragma once
// A menu of the screen host around a caller's panel that follows the MenuModule contract (see
// HostMenu for the header row). The title is the module's GetTitle, asked once when it is
// wrapped.
//
// Width: 10 rows; the module's GetDefaultWidth rows when it has one; its GetOptimalWidth pixels
// when it has that (it wins).
//
// Layout (Scale(W, H)): the module fits when it has no GetMinimumWidth or W is greater than
// that many rows. Fitting, the module is laid out with Scale(W, H - header) and set at the
// header's y. Not fitting, the text "Menu is too big to display..." takes its place, with the
// back icon shown whatever DisableBack said, so that the user can always leave.

#include <cstdint>
#include <memory>

#include "cmp/scr/HostMenu.h"

class MenuModule;

class CustomMenu : public HostMenu {
 public:
  static constexpr double kDefaultRows = 10;
  static constexpr const char* TooNarrowText =
      "Menu is too big to display. Change orientation or change interface size";

  // Wraps the module: its title, the module as the last child, then its SetInterfaceContext.
  // Throws std::invalid_argument for a null module.
  static std::shared_ptr<CustomMenu> Create(const std::shared_ptr<Interface>& intctx,
                                            std::shared_ptr<MenuModule> module);
  ~CustomMenu() override;

  // The module's Init.
  void Init() override;
  const std::shared_ptr<MenuModule>& GetCustomModule() const { return Module; }
  int32_t GetOptimalWidth() override;
  int32_t Scale(double w, double h) override;
  // Whether the module showed at the last layout.
  bool ModuleFits() const { return Fits; }
  const std::shared_ptr<TextZone>& GetTooNarrowMessage() const { return TooNarrow; }

 private:
  class Key {
    Key() = default;
    friend class CustomMenu;
  };

 public:
  CustomMenu(Key, const std::shared_ptr<Interface>& intctx, std::shared_ptr<MenuModule> module);

 private:
  int32_t MinimumWidth() const;

  std::shared_ptr<TextZone> TooNarrow;
  std::shared_ptr<MenuModule> Module;
  bool Fits = true;
};
