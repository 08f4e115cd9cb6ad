// The start-up chain on the virtual clock with the program's own pictures and sounds: what
// happens at which time, how many pictures are decoded at once, which pictures are still held
// after each atlas step, and how the menus and the music come at the end.
#include <algorithm>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "GameAssets.h"
#include "ShellFixture.h"
#include "cmp/vrt/SoundStream.h"

namespace {

using shelltest::ShellProgram;

// One change that the chain made, with the clock when the test saw it.
struct Seen {
  double at;
  std::string what;   // "decoded", "atlases N", "sounds N", "ready"
  std::set<std::string> pictures;  // the texture pictures held then
};

class StartupChain : public ShellProgram {
 protected:
  static constexpr double kTick = 0.5;

  std::set<std::string> Pictures() const {
    std::set<std::string> names;
    for (const auto& [name, picture] : shell->GetTextures()) names.insert(name);
    return names;
  }
  // Moves the clock by half a millisecond at a time until the shell is ready, noting every
  // picture decoded and every change of the atlases and sounds. A decode is delivered at the
  // time it started: the clock does not move while the test waits for it.
  std::vector<Seen> Record() {
    std::vector<Seen> seen;
    std::set<std::string> decoded;
    size_t atlases = 0, sounds = 0;
    for (int i = 0; i < 4000 && !shell->GetIsReady() && !shell->Failed(); ++i) {
      loop.advance(kTick);
      EXPECT_LE(KH::PendingImageDecodes(), 1u);
      DeliverDecodes();
      const size_t before = decoded.size();
      for (const auto& [name, picture] : shell->GetTextures())
        if (std::holds_alternative<KH::Bitmap>(picture)) decoded.insert(name);
      if (decoded.size() != before) {
        EXPECT_EQ(decoded.size(), before + 1) << "one picture per step";
        seen.push_back({loop.now(), "decoded", Pictures()});
      }
      if (shell->GetTexture3ds().size() != atlases) {
        atlases = shell->GetTexture3ds().size();
        seen.push_back({loop.now(), "atlases " + std::to_string(atlases), Pictures()});
      }
      if (shell->GetSoundStrs().size() != sounds) {
        sounds = shell->GetSoundStrs().size();
        seen.push_back({loop.now(), "sounds " + std::to_string(sounds), Pictures()});
      }
    }
    if (shell->GetIsReady()) seen.push_back({loop.now(), "ready", Pictures()});
    return seen;
  }
  static std::vector<const Seen*> Only(const std::vector<Seen>& seen, const std::string& prefix) {
    std::vector<const Seen*> out;
    for (const Seen& s : seen)
      if (s.what.rfind(prefix, 0) == 0) out.push_back(&s);
    return out;
  }
};

std::set<std::string> AllBut(const std::vector<std::vector<std::string>>& gone) {
  std::set<std::string> names(GameAssets::TexturePictures().begin(),
                              GameAssets::TexturePictures().end());
  for (const auto& group : gone)
    for (const std::string& n : group) names.erase(n);
  return names;
}

TEST_F(StartupChain, StepsComeInOrderWithTheirDelaysOnePictureAtATime) {
  Start();
  // Init: the background is being decoded; the frame and the logo follow one by one, each
  // started when the one before is done.
  EXPECT_EQ(KH::PendingImageDecodes(), 1u);
  EXPECT_FALSE(shell->GetGfx3D());
  DeliverDecodes();
  ASSERT_TRUE(shell->GetBackgroungBmd() && shell->GetFrameBmd() && shell->GetLogoBmd());
  EXPECT_EQ(Message(), "Loading...");
  ASSERT_TRUE(shell->GetGfx3D()) << "the render manager comes with the logo";

  // The GPU context is announced through the loop.
  loop.runPending();
  ASSERT_TRUE(shell->GetGfx3DMngReady());
  const double t0 = shell->GetStartupTime();
  EXPECT_EQ(t0, loop.now());

  const std::vector<Seen> seen = Record();
  ASSERT_TRUE(shell->GetIsReady()) << shell->GetFailure();

  // The 30 texture pictures: the first 100 ms after the context, each next one 1 ms after the
  // one before was decoded.
  const std::vector<const Seen*> decodes = Only(seen, "decoded");
  ASSERT_EQ(decodes.size(), 30u);
  EXPECT_EQ(decodes[0]->at, t0 + 100);
  for (size_t i = 1; i < decodes.size(); ++i)
    EXPECT_EQ(decodes[i]->at, decodes[i - 1]->at + 1) << i;
  EXPECT_EQ(decodes[0]->pictures.size(), 30u) << "every picture's bytes are there first";

  // The six atlas steps, 2 ms after the last picture (1 ms to find none left, 1 ms to step 1)
  // and then 50 ms apart, each leaving only the pictures a later step needs.
  struct Step {
    size_t atlases;
    double after;
    std::set<std::string> held;
  };
  const std::vector<std::string> windows = {"Window1", "Window2", "Window3", "Window4"};
  const std::vector<std::string> walls = {"Wall1", "SolarPanels", "VegetationWall", "Elevator"};
  const std::vector<std::string> road = {"Track1", "Piller2", "Piller1", "Side1", "Side2",
                                         "Concrete"};
  const std::vector<std::string> land = {"Grass", "Tree1", "Tree2", "Tree3", "Trunk1", "Trunk2"};
  const Step steps[] = {
      {1, 2, AllBut({windows})},
      {2, 50, AllBut({windows, walls})},
      {7, 50, AllBut({windows, walls, road})},  // the sky stays until the last step
      {12, 50, AllBut({windows, walls, road, land})},
      {13, 50, AllBut({windows, walls, road, land})},  // the ship's two atlases share a key
      {16, 50, {}},
  };
  const std::vector<const Seen*> atlasSteps = Only(seen, "atlases");
  ASSERT_EQ(atlasSteps.size(), std::size(steps));
  double before = decodes.back()->at;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("atlas step " + std::to_string(i + 1));
    EXPECT_EQ(atlasSteps[i]->what, "atlases " + std::to_string(steps[i].atlases));
    EXPECT_EQ(atlasSteps[i]->at, before + steps[i].after);
    EXPECT_EQ(atlasSteps[i]->pictures, steps[i].held);
    before = atlasSteps[i]->at;
  }

  // The nine sounds: the first 20 ms after the last atlas step, then 1 ms apart; the login menu
  // 10 ms after the last.
  const std::vector<const Seen*> sounds = Only(seen, "sounds");
  ASSERT_EQ(sounds.size(), 9u);
  EXPECT_EQ(sounds[0]->at, atlasSteps.back()->at + 20);
  for (size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i]->at, sounds[i - 1]->at + 1) << i;
  EXPECT_EQ(seen.back().what, "ready");
  EXPECT_EQ(seen.back().at, sounds.back()->at + 10);
  EXPECT_TRUE(shell->GetAssetsReady());
  EXPECT_TRUE(shell->GetTextures().empty());
}

TEST_F(StartupChain, ReadyRemovesLoadingAndOpensTheLoginMenuWithTheMenuMusic) {
  Start();
  RunUntil([this] { return shell->GetAssetsReady() || shell->Failed(); });
  EXPECT_EQ(Message(), "Loading...");
  EXPECT_FALSE(LoginMenu());
  EXPECT_FALSE(MenuButtonShown());

  RunToReady();
  EXPECT_EQ(Message(), "(no message)");
  ASSERT_TRUE(LoginMenu()) << "the season editor guard lets the login menu open";
  EXPECT_EQ(host().GetMenus().size(), 1u);
  EXPECT_FALSE(host().GetCustomMenu()->HasBackButton()) << "there is nowhere to go back to";
  EXPECT_TRUE(MenuButtonShown());

  // The menu music loops from 17 s and fades in from silence, in the stream's steps.
  std::shared_ptr<SoundStream> intro = shell->GetSound("Intro");
  ASSERT_TRUE(intro);
  EXPECT_TRUE(intro->IsPlaying);
  EXPECT_EQ(intro->GetCurPos(), 17000);
  EXPECT_LT(intro->GetFadeVol(), 0.1);
  loop.advance(20 * SoundStream::kFadeIntervalMs);
  EXPECT_EQ(intro->GetFadeVol(), 1);
  for (const auto& [id, stream] : shell->GetSoundStrs()) {
    SCOPED_TRACE(id);
    EXPECT_EQ(stream->VolumeType, id == "Intro" || id == "MusicLoop" ? "Music" : "SFX");
  }
}

TEST_F(StartupChain, MenusPlayTheirSoundsOnceTheShellIsReady) {
  Start();
  RunToReady();
  std::shared_ptr<SoundStream> open = shell->GetSound("OpenMenu");
  std::shared_ptr<SoundStream> close = shell->GetSound("CloseMenu");
  ASSERT_TRUE(open && close);
  loop.advance(100);  // the login menu's own opening sound
  EXPECT_TRUE(open->IsPlaying);
  EXPECT_FALSE(close->IsPlaying);
  host().AddFormMenu("Probe");
  host().RemoveMenu();
  loop.advance(40);
  EXPECT_TRUE(close->IsPlaying);
}

}  // namespace
