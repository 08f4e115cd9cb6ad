/*
 * Shows three percent sliders and a "Done" button and passes their values to the volume settings.
 * Init fills the sliders from the stored or default volumes; a slider event applies all three
 * without storing them, and "Done" stores them and removes the menu from the host. The form is
 * built with the host, so SetInterfaceContext has to run before Init.
 */
#include "game/VolumeControl.h"

#include <algorithm>

#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/Interface.h"
#include "game/VolumeSettings.h"

void VolumeControl::SetInterfaceContext(Interface* host) {
  MenuModule::SetInterfaceContext(host);
  IntCtx = host;
}

std::optional<double> VolumeControl::GetOptimalWidth() { return 10.0 * kit::ITS(); }

void VolumeControl::Init() {
  const VolumeSettings volumes = VolumeSettings::ReadOrDefaults();
  For = std::make_shared<Form>(IntCtx);
  addChild(For);
  For->AddSlider("glovol", "Global Volume", volumes.Global * 100, 0, 100);
  For->AddSlider("musvol", "Music Volume", volumes.Music * 100, 0, 100);
  For->AddSlider("sfxvol", "SFX Volume", volumes.Effects * 100, 0, 100);
  // The module owns the form that holds these callbacks, so a shared reference here would be a
  // cycle that keeps both alive.
  std::weak_ptr<plat::Node> self = weak_from_this();
  For->addListener(Form::SliderEvent, [this, self](plat::Event&) {
    if (self.lock()) OnMenuSliderChange();
  });
  For->AddButton("men", [this, self](const std::string& label) {
    if (self.lock()) OnDone(label);
  }, {"Done"}, true);
  if (std::shared_ptr<CustomMenu> menu = OwnMenu()) menu->DisableBack();
}

int32_t VolumeControl::Scale(int32_t w, int32_t h) {
  if (!For) return 0;
  const double natural = For->ScaleToMinHeight(w);
  // The three-row minimum wins over the two-thirds limit: with h worth three rows the limit is two
  // rows, yet the result is three.
  const double height = std::max(3.0 * kit::ITS(), std::min(natural, h * 2.0 / 3.0));
  const int32_t used = kit::Cut(height);
  For->Scale(w, used);
  KeepSize(w, used);
  return used;
}

void VolumeControl::Update() {
  if (IntCtx) IntCtx->Update();
}

double VolumeControl::Fraction(const std::string& id) const {
  std::shared_ptr<Slider> slider = For ? For->GetSlider(id) : nullptr;
  if (!slider) return 0;
  return slider->GetAmount().value_or(0) / 100;
}

VolumeSettings VolumeControl::Chosen() const {
  VolumeSettings chosen;
  chosen.Global = Fraction("glovol");
  chosen.Music = Fraction("musvol");
  chosen.Effects = Fraction("sfxvol");
  return chosen;
}

void VolumeControl::OnMenuSliderChange() { Chosen().Apply(); }

void VolumeControl::OnDone(const std::string& /*label: "Done"*/) {
  // Removing the menu may drop the last other reference to this module, so this one keeps it alive
  // until the method returns.
  const std::shared_ptr<plat::Node> keep = shared_from_this();
  Chosen().Store();
  std::shared_ptr<CustomMenu> menu = OwnMenu();
  if (menu && IntCtx) IntCtx->RemoveMenu(*menu);
}

std::shared_ptr<CustomMenu> VolumeControl::OwnMenu() const {
  return IntCtx ? IntCtx->GetCustomMenuOf(*this) : nullptr;
}
