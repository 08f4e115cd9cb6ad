// The icon: its looks in every state (frame key and tint), its place in the laid-out box, and
// taps through the stage with and without a meta value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "cmp/itf/Icon.h"

using kittest::ControlsProgram;

namespace {

using IconLooks = ControlsProgram;
using IconInput = ControlsProgram;

// The colour a tint key gives every pixel of the picture.
plat::ColorTransform TintOf(IM& im, const std::string& key) {
  const IM::ThemeItem* item = im.GetTheme(key);
  EXPECT_NE(item, nullptr) << key;
  plat::ColorTransform ct;
  // Zero multipliers drop the picture's own colours, so the offsets alone decide each pixel: an
  // item colour of 0x336699 gives offsets 51, 102 and 153.
  ct.redMul = ct.greenMul = ct.blueMul = 0;
  ct.redOff = (item->color >> 16) & 0xFF;
  ct.greenOff = (item->color >> 8) & 0xFF;
  ct.blueOff = item->color & 0xFF;
  return ct;
}

// Exact comparison of the red, green and blue parts, with no tolerance; other parts of a transform
// are not looked at.
bool SameTransform(const plat::ColorTransform& a, const plat::ColorTransform& b) {
  return a.redMul == b.redMul && a.greenMul == b.greenMul && a.blueMul == b.blueMul &&
         a.redOff == b.redOff && a.greenOff == b.greenOff && a.blueOff == b.blueOff;
}

enum class Op { SetAsmenu, SelectTrue, SelectFalse, Toggle, DisableTrue, DisableFalse };

// One row of a running sequence: `op` acts on the icon as the rows before it left it, so moving a
// row changes what the later ones should expect.
struct LookStep {
  Op op;
  const char* frame;  // the frame's key afterwards
  const char* tint;   // the picture's tint afterwards
};

void Apply(Icon& icon, Op op) {
  switch (op) {
    case Op::SetAsmenu: icon.SetAsmenu(); break;
    case Op::SelectTrue: icon.Select(true); break;
    case Op::SelectFalse: icon.Select(false); break;
    case Op::Toggle: icon.ToggleSelect(); break;
    case Op::DisableTrue: icon.Disable(true); break;
    case Op::DisableFalse: icon.Disable(false); break;
  }
}

TEST_F(IconLooks, EachStateDrawsItsFrameAndTintFromTheTheme) {
  auto icon = std::make_shared<Icon>("Men", std::string("Back"));
  layer()->addChild(icon);
  icon->Scale(40, 40);
  EXPECT_EQ(icon->GetFrame()->GetTheme(), "MenSup");
  EXPECT_EQ(icon->GetTint(), "DatDis") << "whatever the theme, until the first change of look";
  EXPECT_TRUE(icon->IsSelected()) << "an icon starts selected";
  EXPECT_EQ(icon->GetSelectionType(), Icon::SelectionType::Choice);
  // The kind set by SetAsmenu shows only at the next Select, where the frame turns to "MenSupHig".
  // The second Toggle runs while the icon is disabled: it selects again without a visible change,
  // which is why enabling brings the highlighted frame back.
  const LookStep steps[] = {
      {Op::SelectFalse, "MenSup", "MenDisMedium"},  // choice, not selected
      {Op::SelectTrue, "MenSup", "MenDis"},         // choice, selected
      {Op::SetAsmenu, "MenSup", "MenDis"},          // the kind alone redraws nothing
      {Op::SelectTrue, "MenSupHig", "MenDis"},      // menu, selected
      {Op::Toggle, "MenSup", "MenDis"},             // menu, not selected
      {Op::DisableTrue, "MenSup", "MenDisWeak"},    // disabled, whatever the selection
      {Op::Toggle, "MenSup", "MenDisWeak"},
      {Op::DisableFalse, "MenSupHig", "MenDis"},    // enabled again: menu, selected
  };
  for (const LookStep& s : steps) {
    // `s` refers into the array, so the pointer difference is the row's index.
    SCOPED_TRACE(testing::Message() << "step " << (&s - steps));
    Apply(*icon, s.op);
    EXPECT_EQ(icon->GetFrame()->GetTheme(), s.frame);
    EXPECT_EQ(icon->GetTint(), s.tint);
    // The key and the picture are checked apart: GetTint could name the new key while the picture
    // still had the old colours.
    EXPECT_TRUE(SameTransform(icon->GetIcoAsset()->colorTransform(), TintOf(im(), s.tint)));
  }
  // Two toggles, one of them made while disabled, cancel out.
  EXPECT_TRUE(icon->IsSelected());
  EXPECT_FALSE(icon->IsDisabled());
}

TEST_F(IconLooks, AnIconWithoutThemeKeepsItsTintAndATransparentFrame) {
  auto icon = std::make_shared<Icon>("", std::string("Back"));
  layer()->addChild(icon);
  icon->Scale(40, 40);
  // With an empty theme the frame key is the bare "Sup", and no operation may move the tint away
  // from its starting key.
  for (Op op : {Op::SelectFalse, Op::SetAsmenu, Op::SelectTrue, Op::DisableTrue, Op::Toggle}) {
    Apply(*icon, op);
    EXPECT_EQ(icon->GetFrame()->GetTheme(), "Sup");
    EXPECT_EQ(icon->GetTint(), "DatDis");
    EXPECT_TRUE(SameTransform(icon->GetIcoAsset()->colorTransform(), TintOf(im(), "DatDis")));
  }
  // Nothing but the picture shows: the frame's corner is the stage's black.
  icon->Move(100, 100);
  // The sampled point is one pixel in from the icon's corner at 100, 100, so the icon has to be
  // moved before the shot is taken.
  const plat::Pixels shot = Shot();
  EXPECT_EQ(Rgb(shot, 101, 101), 0u);
}

TEST_F(IconLooks, TheCellIsCentredInTheBoxOnWholePixels) {
  struct Case {
    int its;
    bool small;
    double w, h;
    int x, y;    // the cell's place
    // A quarter of the cell, cut: 40 gives 10 and 25 gives 6. A small icon divides by 2.8 instead,
    // which leaves a wider margin, 14 and 8.
    int inset;   // the picture's margin in the cell
  } cases[] = {
      {40, false, 40, 40, 0, 0, 10},
      {40, false, 101, 57, 30, 8, 10},   // 50.5 - 20 and 28.5 - 20, cut
      {40, true, 60, 40, 10, 0, 14},     // a small icon: 40 / 2.8 cut
      {25, false, 70.9, 33, 22, 4, 6},   // 35 - 12.5 and 16.5 - 12.5; 6.25 cut
      {25, true, 25, 25, 0, 0, 8},       // 8.93 cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.its << " " << c.w << " x " << c.h);
    // Set before the icon is made, since the cell's size is expected to follow the interface size
    // and not the box.
    UseAllMetrics(c.its);
    auto icon = std::make_shared<Icon>("Dat", std::string("Back"), c.small);
    layer()->addChild(icon);
    icon->Scale(c.w, c.h);
    EXPECT_EQ(icon->GetSize(), c.its);
    // Fractional sizes are cut, not rounded: 70.9 becomes 70.
    EXPECT_EQ(icon->GetWidth(), int(c.w));
    EXPECT_EQ(icon->GetFrame()->GetWidth(), int(c.w));
    EXPECT_EQ(icon->GetFrame()->GetHeight(), int(c.h));
    const auto& a = icon->GetIcoAsset();
    EXPECT_EQ(a->x(), c.x);
    EXPECT_EQ(a->y(), c.y);
    EXPECT_EQ(a->GetSize(), c.its);
    EXPECT_EQ(a->GetOffset(), c.inset);
    // A repeated update must not add the centring offset a second time.
    icon->Update();
    EXPECT_EQ(a->x(), c.x) << "Update keeps the place";
    layer()->removeChild(icon);
  }
}

TEST_F(IconLooks, ChangeIconReplacesThePictureAndKeepsTheTint) {
  auto icon = std::make_shared<Icon>("Men", std::string("Back"));
  layer()->addChild(icon);
  // Moves the tint off its starting "DatDis", so the check at the end can tell a kept tint from
  // one that was reset.
  icon->Select(false);
  auto before = icon->GetIcoAsset()->GetPicture();
  icon->ChangeIcon(std::string("Check"));
  EXPECT_NE(icon->GetIcoAsset()->GetPicture(), before);
  EXPECT_TRUE(SameTransform(icon->GetIcoAsset()->colorTransform(), TintOf(im(), "MenDisMedium")));
}

// ---- input ----

class IconTaps : public ControlsProgram {
 protected:
  // The box is 80 x 40, and the tests give their tap points relative to it: 79, 39 is still
  // inside, 81, 20 is past the right edge.
  std::shared_ptr<Icon> Place(const std::string& theme) {
    auto icon = std::make_shared<Icon>(theme, std::string("Back"));
    layer()->addChild(icon);
    icon->Move(50, 60);
    icon->Scale(80, 40);
    return icon;
  }
};

TEST_F(IconTaps, ATapCallsTheCallbackWithItsMetaOrWithout) {
  auto icon = Place("Men");
  std::vector<std::string> calls;
  icon->SetCall([&] { calls.push_back("plain"); });
  TapMiddle(*icon, 80, 40);
  Tap(*icon, 2, 2);  // the frame's corner, outside the picture
  EXPECT_EQ(calls, (std::vector<std::string>{"plain", "plain"}));

  calls.clear();
  // This second SetCall has to replace the first: if both callbacks stayed, the list would also
  // hold "plain".
  icon->SetCall([&](const plat::Value& meta) { calls.push_back("meta " + meta.textOr("?")); },
                "row 3");
  TapMiddle(*icon, 80, 40);
  EXPECT_EQ(calls, (std::vector<std::string>{"meta row 3"})) << "one handler, the last callback";

  calls.clear();
  // The callback still runs, once, but finds its argument absent.
  icon->SetCall([&](const plat::Value& meta) { calls.push_back(meta.isAbsent() ? "none" : "?"); },
                plat::Value::Null_());
  TapMiddle(*icon, 80, 40);
  EXPECT_EQ(calls, (std::vector<std::string>{"none"})) << "a null meta value is not passed";

  calls.clear();
  // Disabling must leave the callback in place: the tap after enabling reaches the same one with
  // no new SetCall.
  icon->Disable(true);
  TapMiddle(*icon, 80, 40);
  EXPECT_TRUE(calls.empty()) << "a disabled icon ignores taps";
  icon->Disable(false);
  TapMiddle(*icon, 80, 40);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(IconTaps, TheCallbackRunsAheadOfTheOwnersTapListeners) {
  auto icon = Place("Dat");
  std::vector<std::string> order;
  // The owner listens before SetCall is made, so plain order of registration would give "owner"
  // first. The callback must come first regardless.
  icon->addListener(plat::Event::PointerTap, [&](plat::Event&) { order.push_back("owner"); });
  icon->SetCall([&] { order.push_back("icon"); });
  TapMiddle(*icon, 80, 40);
  EXPECT_EQ(order, (std::vector<std::string>{"icon", "owner"}));
}

TEST_F(IconTaps, AnIconWithoutThemeCatchesTapsOverItsWholeBox) {
  auto icon = Place("");
  int calls = 0;
  icon->SetCall([&] { ++calls; });
  // The two taps sit just inside opposite corners, where a hit area limited to the picture would
  // miss them.
  Tap(*icon, 1, 1);
  Tap(*icon, 79, 39);
  EXPECT_EQ(calls, 2);
  Tap(*icon, 81, 20);  // beside it
  EXPECT_EQ(calls, 2);
}

TEST_F(IconTaps, ACallbackMayDropTheIcon) {
  auto icon = Place("Men");
  int calls = 0;
  // The callback gives up both the layer's reference and the test's own, so the icon can lose its
  // last owner while its tap is still being handled. Capturing `icon` by reference is what lets
  // the callback empty the test's pointer.
  icon->SetCall([&] {
    ++calls;
    layer()->removeChild(icon);
    icon.reset();
  });
  // The point is worked out first because `icon` is null once the callback has run; Down and Up
  // then need only the point.
  const plat::Point p = At(*icon, 40, 20);
  Down(p);
  Up(p);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(icon, nullptr);
}

}  // namespace
