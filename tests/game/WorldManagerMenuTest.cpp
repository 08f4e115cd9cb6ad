// The in-race menu as the player reaches it: a press on the menu button over the race, then taps
// on the menu's entries through the stage. Resume goes back to the race, Abandon ends it with
// nothing, Volume opens the volume settings, and a controller size chosen here is kept for the
// next race.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/cps/Form.h"
#include "cmp/scr/FormMenu.h"
#include "game/VolumeControl.h"

namespace {

using racetest::Step;

const std::vector<std::string> kEntries = {"Abandon", "Resume", "Volume", "Controller Size"};

class RaceMenu : public racetest::RaceProgram {
 protected:
  // A press in the middle of the menu button, through the stage.
  void PressMenuButton() {
    const plat::NodeRef& button = wm->GetMenBut();
    ASSERT_TRUE(button) << "the controls are laid out";
    const plat::Rect r = button->pen().bounds();
    const plat::Point p = button->localToGlobal({r.x + r.w / 2, r.y + r.h / 2});
    stage->injectPointerDown(0, p.x, p.y, false);
    stage->injectPointerUp(0, p.x, p.y, false);
  }
  std::shared_ptr<FormMenu> Top() { return IntCtx().GetFormMenu(); }
  std::vector<std::string> Entries() {
    std::shared_ptr<FormMenu> menu = Top();
    if (!menu || !menu->GetForm()->GetButton("men")) return {};
    return menu->GetForm()->GetButton("men")->GetItems();
  }
  bool Tap(const std::string& label) {
    std::shared_ptr<FormMenu> menu = Top();
    return menu && menu->GetForm()->GetButton("men") &&
           TapLabel(*stage, *menu->GetForm()->GetButton("men"), label, HolderType() == "Android");
  }
  // Opens the menu during the race and checks what it holds.
  void OpenMenu() {
    race->steps = {Step(1), Step(2, 3), Step(2, 4)};
    Start();
    Frames(2);
    PressMenuButton();
    ASSERT_TRUE(Top()) << "the menu shows";
    EXPECT_EQ(Top()->GetTitle()->GetText(), "Menu");
    EXPECT_FALSE(Top()->HasBackButton());
    EXPECT_EQ(Entries(), kEntries);
    EXPECT_FALSE(IntCtx().InterfaceIsVisible());
  }
};

class TouchRaceMenu : public RaceMenu {
 protected:
  std::string HolderType() const override { return "Android"; }
};

TEST_F(RaceMenu, TheMenuPausesTheRaceAndResumeGoesBackToIt) {
  OpenMenu();
  const int taken = race->taken;
  Frames(5);
  EXPECT_EQ(race->taken, taken) << "no step while the menu shows";
  ASSERT_TRUE(Tap("Resume"));
  EXPECT_TRUE(IntCtx().GetMenus().empty());
  EXPECT_TRUE(IntCtx().InterfaceIsVisible());
  Frames(3);
  EXPECT_GT(race->taken, taken) << "the race goes on";
  EXPECT_TRUE(shutdowns.empty());
  // The button still opens the menu.
  PressMenuButton();
  EXPECT_EQ(Entries(), kEntries);
}

TEST_F(RaceMenu, AbandonEndsTheRaceAtOnceWithNothing) {
  OpenMenu();
  ASSERT_TRUE(Tap("Abandon"));
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  ExpectReleased();
  EXPECT_EQ(wm->GetIntCnt(), nullptr);
  EXPECT_EQ(wm->GetMenBut(), nullptr);
  loop.advance(5000);
  EXPECT_EQ(shutdowns.size(), 1u);
}

TEST_F(RaceMenu, VolumeOpensTheVolumeSettingsOverTheMenu) {
  OpenMenu();
  ASSERT_TRUE(Tap("Volume"));
  ASSERT_EQ(IntCtx().GetMenus().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<VolumeControl>(IntCtx().GetCustomMenuModule()));
  EXPECT_TRUE(shutdowns.empty());
}

// The size menu starts at the race's size; "Done" keeps the new size, lays the controls out
// for it and goes back to the menu; the next race starts with it.
TEST_F(TouchRaceMenu, AControllerSizeChosenInTheMenuIsKeptForTheNextRace) {
  OpenMenu();
  ASSERT_TRUE(Tap("Controller Size"));
  ASSERT_EQ(IntCtx().GetMenus().size(), 2u);
  ASSERT_TRUE(Top());
  EXPECT_EQ(Top()->GetTitle()->GetText(), "Menu");
  EXPECT_FALSE(Top()->HasBackButton());
  EXPECT_EQ(Entries(), std::vector<std::string>{"Done"});
  std::shared_ptr<Slider> slider = Top()->GetForm()->GetSlider("bsize");
  ASSERT_TRUE(slider);
  const Form::Item* item = Top()->GetForm()->GetItem("bsize");
  ASSERT_TRUE(item && item->Label);
  EXPECT_EQ(item->Label->GetText(), "Controller Size");
  EXPECT_EQ(slider->GetMin(), 0);
  EXPECT_EQ(slider->GetMax(), 100);
  ASSERT_TRUE(slider->GetAmount());
  EXPECT_EQ(*slider->GetAmount(), 30);

  slider->SetAmount(80);
  ASSERT_TRUE(Tap("Done"));
  EXPECT_EQ(wm->GetControllerSize(), 80);
  EXPECT_EQ(KE::ITM->GetLocalData("ControllerSize").numberOr(-1), 80);
  ASSERT_EQ(IntCtx().GetMenus().size(), 1u) << "back to the menu";
  EXPECT_EQ(Entries(), kEntries);

  // Squares of 270 pixels (9 rows) from now on: the menu button sits above the stage's bottom
  // by a third of that and the margin.
  const double s = 270;
  ASSERT_TRUE(wm->GetMenBut());
  EXPECT_DOUBLE_EQ(wm->GetMenBut()->y(), kStageH - s / 3 - 3);
  ASSERT_TRUE(Tap("Resume"));
  stage->injectPointerDown(1, s - 0.5, kStageH - 0.5, true);
  EXPECT_TRUE(KE::ITM->GetTouchButtonStat("Break"));
  stage->injectPointerUp(1, s - 0.5, kStageH - 0.5, true);

  wm->Shutdown();
  wm->removeFromParent();
  wm.reset();
  race->taken = 0;
  race->ended = false;
  race->steps = {Step(1)};
  Start();
  EXPECT_EQ(wm->GetControllerSize(), 80);
  for (const double x : {s - 0.5, s + 0.5}) {
    stage->injectPointerDown(1, x, kStageH - 0.5, true);
    EXPECT_EQ(KE::ITM->GetTouchButtonStat("Break"), x < s) << "at " << x;
    stage->injectPointerUp(1, x, kStageH - 0.5, true);
  }
}

}  // namespace
