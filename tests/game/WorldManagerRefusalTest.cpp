// Race data a race cannot run with: a validation key the results could not be enciphered with,
// track data that is missing or bad. The race shows why in its own acknowledge box, asks the
// worker for nothing, and its "Ok" ends the race with no results.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "WorldManagerFixture.h"

namespace {

using racetest::Rec;
using racetest::Step;

struct RefusalCase {
  const char* name;
  std::function<plat::Value()> racedata;
  std::string box;  // the start of the box's text
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

plat::Value Data(plat::Value valkey, plat::Value mapdata) {
  plat::Value data = plat::Value::NewRecord();
  if (!valkey.isAbsent()) data.set("valkey", valkey);
  data.set("ghosts", Rec({}));
  if (!mapdata.isAbsent()) data.set("mapdata", mapdata);
  return data;
}

plat::Value GoodTrack() { return plat::Value(trackfixture::TrackBytes(trackfixture::Ellipse(400))); }

const std::vector<RefusalCase>& Cases() {
  static const std::vector<RefusalCase> cases = {
      {"OneCharacterKey", [] { return Data("k", GoodTrack()); }, WorldManager::BadKeyText},
      // Two bytes of text, but one character.
      {"OneAccentedCharacterKey", [] { return Data("\xC3\xA9", GoodTrack()); },
       WorldManager::BadKeyText},
      {"EmptyKey", [] { return Data("", GoodTrack()); }, WorldManager::BadKeyText},
      {"NoKey", [] { return Data(plat::Value(), GoodTrack()); }, WorldManager::BadKeyText},
      {"KeyThatIsANumber", [] { return Data(12345, GoodTrack()); }, WorldManager::BadKeyText},
      {"NoTrack", [] { return Data("vk-1", plat::Value()); },
       "Error : the race has no track data"},
      {"GarbageTrack",
       [] { return Data("vk-1", plat::Value(plat::Bytes::FromText("no track at all"))); },
       "Error : track data"},
      {"TooFewPoints",
       [] { return Data("vk-1", plat::Value(trackfixture::TrackBytes(trackfixture::Ellipse(72)))); },
       "Error : track data"},
  };
  return cases;
}

class RaceWorldRefusal : public racetest::RaceProgram {};

class RaceRefusal : public racetest::RaceProgram,
                    public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RaceRefusal, ShowsWhyAndEndsWithNothing) {
  race->steps = {Step(1)};
  Init(GetParam().racedata());
  EXPECT_EQ(readies, 1) << "the race's node shows, so the box can be seen";
  EXPECT_EQ(wm->parent(), KE::ITM->GetIntCnt().get());
  const std::string box = Acknowledged();
  EXPECT_EQ(box.substr(0, GetParam().box.size()), GetParam().box) << box;
  EXPECT_EQ(wm->GetWorld(), nullptr);

  loop.advance(500);
  EXPECT_TRUE(blocks["MainToWrkMesDat"]->empty()) << "the worker is asked for nothing";
  EXPECT_TRUE(blocks["SharedWorldData"]->empty());
  EXPECT_FALSE(wm->GetIsLoaded());
  EXPECT_TRUE(shutdowns.empty());

  PressOk();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  EXPECT_TRUE(KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").isNone());
  EXPECT_EQ(worker->state(), plat::Worker::State::Terminated);
  EXPECT_EQ(host->manager->MeshRegistrySize(), 0u);
  EXPECT_TRUE(host->backgrounds.back());
}

// A world the worker cannot load (it answers "refused" instead of "loaded"): the race does not
// wait for ever at its loading screen.
TEST_F(RaceWorldRefusal, AWorldTheWorkerRefusesEndsWithTheBoxAndNothing) {
  race->loadAnswer = WorldManager::kMessageRefused;
  Init();
  loop.advance(WorldManager::kLoadMessageDelayMs);
  for (int i = 0; i < 600 && !IntCtx().GetAcknowledge(); ++i) {
    loop.waitForPost(100);
    loop.runPending();
  }
  EXPECT_EQ(Acknowledged(), WorldManager::BadWorldText);
  EXPECT_FALSE(wm->GetIsLoaded());
  PressOk();
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_TRUE(shutdowns[0].isAbsent());
  ExpectReleased();
}

INSTANTIATE_TEST_SUITE_P(RaceData, RaceRefusal, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
