#pragma once
// Forms in a game program on the headless stage (see ControlsFixture.h: every interface metric
// of a size, and a player's pointer), with a player's keyboard, forms made on the interface
// layer, and labels of a chosen width on the real font.

#include <memory>
#include <string>

#include "ControlsFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "plat/display/Stage.h"

namespace kittest {

class FormProgram : public ControlsProgram {
 protected:
  // A form on the interface layer.
  std::shared_ptr<Form> MakeForm(double x = 10, double y = 10) {
    auto form = std::make_shared<Form>();
    layer()->addChild(form);
    form->Move(x, y);
    return form;
  }

  // What a player does: focus the field (the caret goes to the end), type, press keys.
  void Type(TextZone& z, const std::string& text) {
    if (!z.GetTextfield()->focused()) z.Focus();
    stage->injectText(text);
  }
  void Key(int code) {
    stage->injectKeyDown(code);
    stage->injectKeyUp(code);
  }

  // A label text whose one-row width (as the form measures labels) is exactly `target`: as many
  // wide letters as fit, then narrower ones, trying pairs of letters until one lands on it.
  // Empty when the font cannot make it.
  static std::string LabelOfWidth(int32_t target) {
    auto probe = std::make_shared<TextZone>("Tag");
    const auto width = [&](const std::string& t) {
      probe->SetText(t);
      return probe->GetWidthFor(kit::ITS());
    };
    const char* pieces[] = {"W", "m", "n", "e", "t", "i", "l", ".", "'"};
    for (const char* wide : pieces) {
      for (const char* narrow : pieces) {
        std::string text;
        while (width(text + wide) <= target) text += wide;
        for (; !text.empty(); text.pop_back()) {
          std::string t = text;
          while (width(t + narrow) <= target) t += narrow;
          if (width(t) == target) return t;
        }
      }
    }
    return "";
  }
};

}  // namespace kittest
