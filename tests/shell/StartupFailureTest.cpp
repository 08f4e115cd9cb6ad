// A picture or sound of the program that is missing or does not decode stops the start-up with
// the reason in the main host, instead of "Loading..." for ever; nothing after it happens.
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "cmp/vrt/SoundStream.h"
#include "plat/image/ImageDecode.h"

namespace {

using shelltest::ShellProgram;

plat::BytesRef TruncatedPng() {
  plat::Pixels p(300, 200);
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) p.at(x, y) = 0xFF000000u | uint32_t(x * 7919 + y * 104729);
  std::vector<uint8_t> png = plat::EncodePng(p);
  png.resize(png.size() / 2);
  return plat::Bytes::Make(std::move(png));
}

// A WAV of its header alone: no samples.
plat::BytesRef EmptyWav() { return plat::Bytes::Make(std::vector<uint8_t>(44, 0)); }

struct BrokenAsset {
  const char* name;
  plat::BytesRef bytes;  // null: missing
  const char* shown;
};

class StartupFailure : public ShellProgram {};

TEST_F(StartupFailure, AMissingOrBrokenAssetStopsTheChainWithItsReason) {
  const BrokenAsset cases[] = {
      {"Background", shelltest::Garbage(), "Error : The picture Background cannot be read"},
      {"Frame", nullptr, "Error : The picture Frame cannot be read"},
      {"Logo", TruncatedPng(), "Error : The picture Logo cannot be read"},
      {"Window3", shelltest::Garbage(), "Error : The picture Window3 cannot be read"},
      {"Sky", nullptr, "Error : The picture Sky cannot be read"},
      {"Accel", shelltest::Garbage(), "Error : The sound Accel cannot be read"},
      {"MusicLoop", EmptyWav(), "Error : The sound MusicLoop cannot be read"},
      {"Intro", shelltest::Garbage(), "Error : The sound Intro cannot be read"},
  };
  for (const BrokenAsset& c : cases) {
    SCOPED_TRACE(c.name);
    shelltest::ShellOptions o;
    o.assets[c.name] = c.bytes;
    Start(o);
    RunUntil([this] { return shell->Failed() || shell->GetIsReady(); });
    EXPECT_TRUE(shell->Failed());
    EXPECT_EQ(Message(), c.shown);
    // Long after, the chain has not gone on: no login menu, no menu button, no music.
    loop.advance(2000);
    DeliverDecodes();
    EXPECT_EQ(Message(), c.shown);
    EXPECT_FALSE(shell->GetIsReady());
    EXPECT_FALSE(LoginMenu());
    EXPECT_FALSE(MenuButtonShown());
    std::shared_ptr<SoundStream> intro = shell->GetSound("Intro");
    EXPECT_TRUE(!intro || !intro->IsPlaying);
    Stop();
  }
}

// The run may end at any step of the chain; a decode thread left running would post its outcome
// into a loop that is gone.
TEST_F(StartupFailure, EndingTheProgramDuringADecodeWaitsForTheDecodeToFinish) {
  plat::Pixels big(1600, 1600);
  for (int y = 0; y < big.height(); ++y)
    for (int x = 0; x < big.width(); ++x)
      big.at(x, y) = 0xFF000000u | (uint32_t(x * 2654435761u ^ y * 40503u) & 0xFFFFFF);
  shelltest::ShellOptions o;
  o.assets["Background"] = shelltest::Png(big);
  Start(o);
  ASSERT_EQ(KH::PendingImageDecodes(), 1u);
  Stop(false);
  EXPECT_TRUE(loop.waitForPost(0)) << "its outcome came while the loop was there";
  EXPECT_EQ(KH::PendingImageDecodes(), 0u) << "the next program on this thread starts with none";
  loop.runPending();  // the late outcome finds nobody waiting for it
}

}  // namespace
