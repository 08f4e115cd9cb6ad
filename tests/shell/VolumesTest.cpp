// The volumes: what the shell stores and applies when it starts, and the "Volume Control" menu
// of the application menu, used through the stage.
#include <cmath>
#include <string>

#include "ShellFixture.h"
#include "cmp/Kit.h"
#include "cmp/itf/Slider.h"
#include "game/VolumeControl.h"

namespace {

using shelltest::ShellProgram;

// Takes plat::Value rather than double so that a row can also put text where a number belongs, as
// the "not numbers" case does with "loud".
plat::Value VolumeRecord(plat::Value global, plat::Value music, plat::Value effects) {
  plat::Value r = plat::Value::NewRecord();
  r.set("Global", global);
  r.set("Music", music);
  r.set("Effects", effects);
  return r;
}

struct StoredCase {
  const char* name;
  plat::Value stored;  // absent: nothing stored
  // Each is the global volume times the group's own, with the factors held to 0..1: the defaults
  // give 0.15 * 0.5 = 0.075 and 0.15 * 0.4 = 0.06. In the "out of range" row 3.0 counts as 1 and
  // -1.0 as 0, hence 0 and 0.5.
  double music, sfx;   // the group volumes
  // Numbers out of range stay in the store as they were and are limited only when applied; a
  // record with text for a number, or a value that is no record, is replaced by the defaults.
  plat::Value after;   // what the store holds then
};

class StoredVolumes : public ShellProgram {};

TEST_F(StoredVolumes, TheShellAppliesTheStoredVolumesAndStoresTheDefaultsOnAFirstStart) {
  const StoredCase cases[] = {
      {"first start", plat::Value(), 0.075, 0.06, VolumeRecord(0.15, 0.5, 0.4)},
      {"global at 0", VolumeRecord(0.0, 0.5, 0.4), 0, 0, VolumeRecord(0.0, 0.5, 0.4)},
      {"chosen", VolumeRecord(1.0, 0.25, 0.8), 0.25, 0.8, VolumeRecord(1.0, 0.25, 0.8)},
      {"out of range", VolumeRecord(3.0, -1.0, 0.5), 0, 0.5, VolumeRecord(3.0, -1.0, 0.5)},
      {"not numbers", VolumeRecord("loud", 0.5, 0.4), 0.075, 0.06, VolumeRecord(0.15, 0.5, 0.4)},
      {"not a record", plat::Value("Volume"), 0.075, 0.06, VolumeRecord(0.15, 0.5, 0.4)},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    shelltest::ShellOptions o;
    // The first-start row adds no key at all, so Start writes nothing under "Volume" before the
    // program runs.
    if (!c.stored.isAbsent()) o.stored["Volume"] = c.stored;
    Start(o);
    EXPECT_DOUBLE_EQ(KE::ITM->GetSoundVolume("Music"), c.music);
    EXPECT_DOUBLE_EQ(KE::ITM->GetSoundVolume("SFX"), c.sfx);
    EXPECT_TRUE(KE::ITM->GetLocalData("Volume").deepEquals(c.after));
    Stop();
    // Stop leaves the store files in place, so without this a row that stores nothing would read
    // the record of the row before it.
    ForgetStore();
  }
}

class VolumeMenu : public ShellProgram {
 protected:
  // Null when the open menu is of another kind, which is how the test sees that Done has closed
  // this one.
  std::shared_ptr<VolumeControl> Menu() {
    return std::dynamic_pointer_cast<VolumeControl>(host().GetCustomMenuModule());
  }
  // Presses the slider's track at a fraction of its width, as a finger would.
  void PressTrack(Slider& slider, double fraction) {
    // The box is in the track's own coordinates and need not begin at 0, so its x and y are added
    // before the point is mapped to the stage.
    const plat::NodeRef& track = slider.GetTrackGroup();
    const plat::Rect box = track->bounds(track.get());
    const plat::Point p = track->localToGlobal({box.x + box.w * fraction, box.y + box.h / 2});
    stage->injectPointerDown(0, p.x, p.y, false);
    stage->injectPointerUp(0, p.x, p.y, false);
  }
};

TEST_F(VolumeMenu, SlidersChangeTheGroupsAtOnceAndOnlyDoneKeepsThem) {
  shelltest::ShellOptions o;
  // With global at 0 both groups are silent, yet the sliders must show the stored 50 and 40, not
  // the products.
  o.stored["Volume"] = VolumeRecord(0.0, 0.5, 0.4);
  Start(o);
  RunToReady();
  PressMenu("Volume");
  std::shared_ptr<VolumeControl> menu = Menu();
  ASSERT_TRUE(menu) << "the application menu opens the volume menu";
  EXPECT_EQ(host().GetCustomMenu()->GetTitle()->GetText(), "Volume Control");
  EXPECT_FALSE(host().GetCustomMenu()->HasBackButton()) << "Done is the only way out";
  const std::shared_ptr<Form>& form = menu->GetForm();
  std::shared_ptr<Slider> global = form->GetSlider("glovol");
  std::shared_ptr<Slider> music = form->GetSlider("musvol");
  std::shared_ptr<Slider> sfx = form->GetSlider("sfxvol");
  ASSERT_TRUE(global && music && sfx);
  EXPECT_EQ(global->GetAmount(), 0.0);
  EXPECT_EQ(music->GetAmount(), 50.0);
  EXPECT_EQ(sfx->GetAmount(), 40.0);

  // Global moves first: while it is 0, each product is 0 and a change of the effects slider could
  // not be heard in the group volume.
  PressTrack(*global, 0.8);
  // The amount is a percentage and is read back, since a press need not land on exactly 80. An
  // empty amount becomes -0.01 and fails the next check.
  const double g = global->GetAmount().value_or(-1) / 100;
  ASSERT_GT(g, 0.5);
  EXPECT_DOUBLE_EQ(KE::ITM->GetSoundVolume("Music"), g * 0.5);
  EXPECT_DOUBLE_EQ(KE::ITM->GetSoundVolume("SFX"), g * 0.4);
  PressTrack(*sfx, 0.2);
  const double e = sfx->GetAmount().value_or(-1) / 100;
  ASSERT_LT(e, 0.4);
  EXPECT_DOUBLE_EQ(KE::ITM->GetSoundVolume("SFX"), g * e);
  EXPECT_TRUE(KE::ITM->GetLocalData("Volume").deepEquals(VolumeRecord(0.0, 0.5, 0.4)))
      << "moving a slider keeps nothing yet";

  Press(*form->GetButton("men"), "Done");
  // Done writes the whole record, including the music volume that was not touched.
  EXPECT_TRUE(KE::ITM->GetLocalData("Volume").deepEquals(VolumeRecord(g, 0.5, e)));
  EXPECT_FALSE(Menu()) << "Done closes the menu";
  EXPECT_TRUE(LoginMenu()) << "back on the login menu";
}

TEST_F(VolumeMenu, ItsHeightIsTheFormsWithinTwoThirdsOfTheRoomAndAtLeastThreeRows) {
  Start();
  RunToReady();
  PressMenu("Volume");
  std::shared_ptr<VolumeControl> menu = Menu();
  ASSERT_TRUE(menu);
  const int its = kit::ITS();
  EXPECT_EQ(menu->GetOptimalWidth(), 10.0 * its);
  // Measured at the same width that Scale gets below, as the form's height may depend on it.
  const int32_t natural = menu->GetForm()->ScaleToMinHeight(10 * its);
  // Keeps the middle row meaningful: two thirds of 6/5 is 4/5 of the natural height, and at 3 *
  // its or less the lower limit would hide the two-thirds rule.
  ASSERT_GT(natural * 4 / 5, 3 * its);
  struct Room {
    int32_t h;
    int32_t expected;
  };
  // With a natural height of 500, a room of 1500 allows 1000, so the form keeps 500; a room of 600
  // cuts it to 400. In the last row the result is taller than the room itself.
  const Room rooms[] = {{natural * 3, natural},                    // the form's own height
                        {natural * 6 / 5, kit::Cut(natural * 6 / 5 * 2.0 / 3)},  // two thirds
                        {its, 3 * its}};                           // the lower limit wins
  for (const Room& r : rooms) {
    EXPECT_EQ(menu->Scale(10 * its, r.h), r.expected) << "room " << r.h;
  }
}

}  // namespace
