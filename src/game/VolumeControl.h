#pragma once
// The "Volume Control" menu: sliders for the global, music and effects volumes (0 to 100) that
// change the two sound groups as they move, and "Done", which stores them under "Volume" and
// closes the menu. Its back icon is off: "Done" is the one way out, so a change is never left
// playing without being kept. Opened by the shell's application menu and the race's menu.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cmp/scr/MenuModule.h"
#include "game/VolumeSettings.h"

class CustomMenu;
class Form;

class VolumeControl : public MenuModule {
 public:
  std::string GetTitle() override { return "Volume Control"; }
  void SetInterfaceContext(Interface* host) override;
  std::optional<double> GetOptimalWidth() override;
  void Init() override;
  // The form's natural height for the width, at most two thirds of h and at least three rows.
  int32_t Scale(int32_t w, int32_t h) override;
  void Update();

  const std::shared_ptr<Form>& GetForm() const { return For; }

 private:
  void OnMenuSliderChange();
  void OnDone(const std::string& label);
  // The slider's value over 100.
  double Fraction(const std::string& id) const;
  // The three sliders as fractions.
  VolumeSettings Chosen() const;
  // The host's menu that wraps this module, or null.
  std::shared_ptr<CustomMenu> OwnMenu() const;

  Interface* IntCtx = nullptr;
  std::shared_ptr<Form> For;
};
