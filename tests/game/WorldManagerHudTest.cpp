// The HUD text over the race as the GPU receives it: the start countdown in the middle of the
// stage (also after a resize) in the very frame its step is shown, speed, lap and position at
// the top left refreshed every ninth HUD frame, the numbers' table clamped at its ends for any
// value a ship block carries, and a shell without the glyph sheet running its race without HUD
// text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "WorldManagerFixture.h"
#include "cmp/Kit.h"

namespace {

using racetest::FakeStep;
using Draw = plat::RecordingGpuContext::Draw;

// The HUD mesh: the 12 x 5 cells of the HUD lines, then the 12 x 2 of the countdown.
constexpr int kHudCells = 60;
constexpr int kCountCells = 24;
constexpr int kHudRefresh = 9;

const std::vector<std::string> kInitialWords = {"Kph : ", " ", "\n", "Lap : ", "0", "/", "0",
                                                "\n", "Pos : ", "0", "/", "0", "\n"};

// The characters a text shows as glyphs (spaces and line breaks show none).
int Shown(const std::string& text) {
  return int(std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n'; }));
}
std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += w;
  return s;
}

// The screen box of the glyphs shown in a run of cells (mesh units: x right, y up).
struct Glyphs {
  int count = 0;
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  double cellH = 0;  // the height of the last glyph
  double CentreX() const { return (minX + maxX) / 2; }
  double CentreY() const { return (minY + maxY) / 2; }
};

ShipBlock Countdown(int32_t count) {
  ShipBlock b = racetest::Block(count > 0 ? 1 : 2);
  b.StartCountDown = count;
  b.RaceTime = 1000 + count;  // tells the steps apart
  return b;
}

class RaceHud : public racetest::RaceProgram {
 protected:
  plat::RecordingGpuContext& Gpu() { return *host->layer.recording(); }

  // One frame; answers the HUD text's draw in it (null when none).
  const Draw* TextFrame() {
    Gpu().clearRecord();
    Frame();
    const uint32_t chars = host->manager->Textures.at("TxtChars").T.id;
    for (const Draw& d : Gpu().draws())
      if (d.textures[0] == chars && chars != 0) {
        lastText = d;
        return &lastText;
      }
    return nullptr;
  }
  const plat::RecordingGpuContext::Buffer* TextBuffer(const Draw& d) {
    return Gpu().buffer(d.attributes[0].buffer);
  }
  Glyphs GlyphsIn(const Draw& d, int firstCell, int cells) {
    Glyphs g;
    const auto* b = TextBuffer(d);
    if (!b) return g;
    auto at = [&](size_t i) {
      float f;
      std::memcpy(&f, b->data.data() + i * 4, 4);
      return double(f);
    };
    for (int c = firstCell; c < firstCell + cells; ++c) {
      double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
      for (int v = 0; v < 4; ++v) {
        const size_t o = (size_t(c) * 4 + size_t(v)) * 5;
        x0 = std::min(x0, at(o));
        x1 = std::max(x1, at(o));
        y0 = std::min(y0, at(o + 1));
        y1 = std::max(y1, at(o + 1));
      }
      if (!(x1 > x0 && y1 > y0)) continue;
      ++g.count;
      g.minX = std::min(g.minX, x0);
      g.maxX = std::max(g.maxX, x1);
      g.minY = std::min(g.minY, y0);
      g.maxY = std::max(g.maxY, y1);
      g.cellH = y1 - y0;
    }
    return g;
  }

  Draw lastText;
};

// ---- the countdown ----

TEST_F(RaceHud, TheCountdownShowsFourThreeTwoOneThenGoThenNothing) {
  for (int32_t c = 119; c >= -40; --c) race->steps.push_back(FakeStep{Countdown(c), {}, {}, {}});
  Start();
  // The text shown, in runs of frames, from the frame that reads the first countdown step.
  std::vector<std::pair<std::string, int>> runs;
  bool centred = false;
  int resized = 0;
  for (int i = 0; i < 200 && wm->GetShipData().StartCountDown != -40; ++i) {
    const Draw* d = TextFrame();
    const ShipBlock& ship = wm->GetShipData();
    if (ship.RaceTime < 1000 - 40) continue;  // not a countdown step yet
    ASSERT_NE(d, nullptr) << "the HUD text is drawn at " << ship.StartCountDown;
    const std::string shown = wm->GetCountDownCT();
    if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
    ++runs.back().second;
    // What the GPU has is the text of this very step.
    const Glyphs g = GlyphsIn(*d, kHudCells, kCountCells);
    ASSERT_EQ(g.count, Shown(shown)) << "at " << ship.StartCountDown << " \"" << shown << "\"";
    // A resized stage moves the digit to its new centre, though the digit stays.
    if (resized == 1) {
      resized = 2;
      EXPECT_NEAR(g.CentreX(), 320, 0.01);
      EXPECT_NEAR(g.CentreY(), -200, 0.01);
    }
    if (shown == "2" && resized == 0) {
      resized = 1;
      stage->injectResize(640, 400);
    }
    if (shown == "GO!" && !centred) {
      centred = true;
      EXPECT_NEAR(g.CentreX(), wm->CW / 2.0, 0.01);
      EXPECT_NEAR(g.CentreY(), -wm->CH / 2.0, 0.01);
      EXPECT_NEAR(g.cellH, 2.0 * kit::ITS(), 0.01);
    }
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"4", 29}, {"3", 30}, {"2", 30}, {"1", 30}, {"GO!", 30}, {"", 11}};
  EXPECT_EQ(runs, expected);
  EXPECT_TRUE(centred);
  EXPECT_EQ(resized, 2);
}

// ---- speed, lap and position ----

// Step k of the race: a speed of 27k km/h (25k units a step), lap 1 + k / 10 of 3, alone.
FakeStep Racing(int32_t k) {
  ShipBlock b = racetest::Block(2, k);
  b.ShipVel = {15.0 * k, 0, -20.0 * k};
  b.CurLap = 1 + k / 10;
  b.NumLaps = 3;
  b.Curpos = 1;
  b.NumGhosts = 0;
  return FakeStep{b, {}, {}, {}};
}
std::vector<std::string> RacingWords(int32_t k) {
  return {"Kph : ", std::to_string(27 * k), "\n", "Lap : ", std::to_string(1 + k / 10), "/",
          "3", "\n", "Pos : ", "1", "/", "1", "\n"};
}

TEST_F(RaceHud, TheNumbersComeFromTheNinthHudFrameOnAndEveryNinthAfter) {
  for (int32_t k = 0; k < 60; ++k) race->steps.push_back(Racing(k));
  Start();
  int32_t shownStep = -1;  // the step whose numbers the HUD shows
  for (int frame = 1; frame <= 4 * kHudRefresh + 2; ++frame) {
    SCOPED_TRACE("HUD frame " + std::to_string(frame));
    const Draw* d = TextFrame();
    ASSERT_NE(d, nullptr);
    const bool refresh = frame % kHudRefresh == 0;
    if (refresh) shownStep = wm->GetShipData().RaceTime;
    const std::vector<std::string> words = shownStep < 0 ? kInitialWords : RacingWords(shownStep);
    ASSERT_EQ(wm->GetHudWords(), words);
    const Glyphs g = GlyphsIn(*d, 0, kHudCells);
    // Nothing of the HUD lines is laid out before their first refresh.
    ASSERT_EQ(g.count, shownStep < 0 ? 0 : Shown(Joined(words)));
    if (shownStep >= 0) {
      EXPECT_NEAR(g.minX, kit::IOF(), 0.01) << "the lines start at the top left";
      EXPECT_NEAR(g.maxY, -kit::IOF(), 0.01);
      EXPECT_NEAR(g.cellH, kit::ITS(), 0.01);
    }
  }
  EXPECT_GE(shownStep, 30) << "the numbers went on changing";
}

// ---- the numbers' table ----

TEST(HudNumber, ShowsTheDecimalTextWithinTheTableAndItsNearestEndOutside) {
  const std::vector<std::pair<int64_t, const char*>> cases = {
      {0, "0"},          {7, "7"},       {42, "42"},
      {1234, "1234"},    {4999, "4999"}, {5000, "4999"},
      {123456, "4999"},  {-1, "0"},      {std::numeric_limits<int64_t>::max(), "4999"},
      {std::numeric_limits<int64_t>::min(), "0"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(WorldManager::HudNumber(n), text) << n;
}

struct ShownCase {
  const char* name;
  Vector3D vel;
  int32_t curlap, numlaps, curpos, numghosts;
  std::vector<const char*> numbers;  // words 1, 4, 6, 9 and 11
};

// Whatever a ship block carries, the HUD shows a number of the table.
TEST_F(RaceHud, EveryNumberAShipBlockCarriesShowsWithinTheTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int32_t most = std::numeric_limits<int32_t>::max();
  const int32_t least = std::numeric_limits<int32_t>::min();
  const std::vector<ShownCase> cases = {
      {"alone in the race", {300, 0, 400}, 2, 3, 1, 0, {"540", "2", "3", "1", "1"}},
      {"behind two of three ghosts", {0, -1000, 0}, 1, 5, 3, 3, {"1080", "1", "5", "3", "4"}},
      {"the fastest the table shows", {0, 0, 4628.7}, 1, 1, 1, 0, {"4999", "1", "1", "1", "1"}},
      {"5000 km/h and more", {5000, 0, 0}, 1, 1, 1, 0, {"4999", "1", "1", "1", "1"}},
      {"a huge speed", {1e30, 1e30, 0}, 1, 1, 1, 0, {"4999", "1", "1", "1", "1"}},
      {"an endless speed", {inf, 0, 0}, 1, 1, 1, 0, {"4999", "1", "1", "1", "1"}},
      {"a speed that is not a number", {nan, 0, 0}, 1, 1, 1, 0, {"0", "1", "1", "1", "1"}},
      {"counters past the table", {0, 0, 0}, 5000, most, most, most,
       {"0", "4999", "4999", "4999", "4999"}},
      {"negative counters", {0, 0, 0}, -1, least, least, least, {"0", "0", "0", "0", "0"}},
  };
  // Each case lasts one refresh: nine steps, the ninth read by a refreshing frame.
  for (const ShownCase& c : cases) {
    ShipBlock b = racetest::Block(2);
    b.ShipVel = c.vel;
    b.CurLap = c.curlap;
    b.NumLaps = c.numlaps;
    b.Curpos = c.curpos;
    b.NumGhosts = c.numghosts;
    race->steps.insert(race->steps.end(), kHudRefresh, FakeStep{b, {}, {}, {}});
  }
  Start();
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(kHudRefresh);
    const std::vector<std::string>& w = wm->GetHudWords();
    ASSERT_EQ(w.size(), kInitialWords.size());
    EXPECT_EQ((std::vector<std::string>{w[1], w[4], w[6], w[9], w[11]}),
              (std::vector<std::string>(c.numbers.begin(), c.numbers.end())));
  }
}

// ---- a shell without the glyph sheet ----

TEST_F(RaceHud, WithoutTheGlyphSheetTheRaceRunsWithoutHudText) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"no glyph atlas", false}, {"an atlas without the glyph table", true}};
  for (const auto& [name, replaced] : cases) {
    SCOPED_TRACE(name);
    host->AddHudAtlases();
    if (replaced) host->atlases["TxtCharsTex"] = host->atlases.at("HudTex");
    else host->atlases.erase("TxtCharsTex");
    race->steps = {FakeStep{Countdown(100), {}, {}, {}}};
    race->taken = 0;
    Start();
    word->waitWhile(WorldManager::kStepGo);
    const int taken = race->taken;
    for (int i = 0; i < 2 * kHudRefresh; ++i) EXPECT_EQ(TextFrame(), nullptr);
    word->waitWhile(WorldManager::kStepGo);
    EXPECT_EQ(race->taken, taken + 2 * kHudRefresh) << "the race goes on";
    EXPECT_EQ(wm->GetCountDownCT(), "");
    EXPECT_TRUE(wm->GetHudWords().empty());
    wm->Shutdown();
    ExpectReleased();
  }
}

}  // namespace
