#pragma once
// A screen host in a game program on the headless stage (see ControlsFixture.h), with an owner
// that follows the host's protocol: on every "OnInterfaceChange" it asks for the width, gives
// the smaller of that and its room, lays the host out in its room height and places it. The
// menu sounds IM plays are recorded after its 33 ms collapsing timer (advance the clock).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "sys/IM.h"

namespace kittest {

class HostProgram : public ControlsProgram {
 protected:
  // IM's collapsing delay of the menu sounds, and a little more.
  static constexpr double kSoundWaitMs = 40;

  void SetUp() override {
    ControlsProgram::SetUp();
    ListenToSounds();
    MakeHost();
  }
  void TearDown() override {
    host.reset();
    ControlsProgram::TearDown();
  }

  void ListenToSounds() {
    im().Events().addListener("OnMenuOpen", [this](plat::Event&) { sounds.push_back("open"); });
    im().Events().addListener("OnMenuClose", [this](plat::Event&) { sounds.push_back("close"); });
  }
  void MakeHost() {
    if (host) host->removeFromParent();
    host = std::make_shared<Interface>();
    layer()->addChild(host);
    host->addListener(Interface::ChangeEvent, [this](plat::Event&) {
      ++changes;
      LayOut();
    });
  }
  // What the owner does on "OnInterfaceChange".
  void LayOut() {
    width = std::min(host->GetOptimalWidth(), roomW);
    height = host->Scale(width, roomH);
    host->Move(placeX, placeY);
  }
  // The sounds IM played since the last call, once its timer ran.
  std::vector<std::string> TakeSounds() {
    loop.advance(kSoundWaitMs);
    std::vector<std::string> out;
    out.swap(sounds);
    return out;
  }

  // Presses the label of a button row through the stage.
  void Press(const Button& row, const std::string& label) {
    for (size_t i = 0; i < row.GetNumLabels(); ++i) {
      if (row.GetItems()[i] != label) continue;
      std::shared_ptr<TextZone> zone = row.GetLabel(i);
      TapMiddle(*zone, zone->GetWidth(), zone->GetHeight());
      return;
    }
    ADD_FAILURE() << "no label " << label;
  }
  // Presses a label of a form's button row "men".
  void Press(const std::shared_ptr<Form>& form, const std::string& label) {
    ASSERT_TRUE(form);
    std::shared_ptr<Button> row = form->GetButton("men");
    ASSERT_TRUE(row) << "the form has no button row";
    Press(*row, label);
  }

  int its() const { return kit::ITS(); }

  std::shared_ptr<Interface> host;
  int changes = 0;
  std::vector<std::string> sounds;
  int32_t roomW = 600, roomH = 440;
  double placeX = 20, placeY = 20;
  int32_t width = 0, height = 0;
};

}  // namespace kittest
