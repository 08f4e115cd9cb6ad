// A ghost's progress curve from its recording: the cumulative checkpoints, the glide across runs
// of equal progress and the 11-step mean that the race reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/GhostCurve.h"

namespace {

TEST(GhostCurve, RunsOfEqualProgressRiseTowardsTheNextValue) {
  const std::optional<GhostCurve> c = GhostCurve::FromSteps({0, 0, 0, 1, 0, 0, 1});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rawrec, (std::vector<double>{0, 0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(c->numframes, 6);
  const std::vector<double> smooth = {0, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3};
  ASSERT_EQ(c->smtrec.size(), smooth.size());
  for (size_t t = 0; t < smooth.size(); ++t) EXPECT_DOUBLE_EQ(c->smtrec[t], smooth[t]) << t;

  // The mean reaches past both ends, which count as often as the window overhangs them: step 0
  // takes step 0 six times, step 5 takes step 5 six times.
  ASSERT_EQ(c->recdata.size(), 6u);
  EXPECT_DOUBLE_EQ(c->recdata[0], (0 * 6 + 1.0 / 3 + 2.0 / 3 + 1 + 4.0 / 3 + 5.0 / 3) / 11);
  EXPECT_DOUBLE_EQ(c->recdata[5], (0 + 1.0 / 3 + 2.0 / 3 + 1 + 4.0 / 3 + 5.0 / 3 * 6) / 11);
}

TEST(GhostCurve, TooShortARecordingGivesNoCurve) {
  for (const std::vector<uint8_t>& steps : {std::vector<uint8_t>{}, std::vector<uint8_t>{3}}) {
    EXPECT_FALSE(GhostCurve::FromSteps(steps)) << steps.size();
  }
  // Two bytes are one step of curve.
  const std::optional<GhostCurve> two = GhostCurve::FromSteps({0, 2});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->numframes, 1);
  EXPECT_EQ(two->smtrec, (std::vector<double>{0}));
  EXPECT_EQ(two->recdata, (std::vector<double>{0}));
}

// The bytes are signed: 255 takes a checkpoint back.
TEST(GhostCurve, BytesAreSigned) {
  const std::optional<GhostCurve> c = GhostCurve::FromSteps({2, 255, 0, 130, 0});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->rawrec, (std::vector<double>{2, 1, 1, 1 - 126, 1 - 126}));
}

// A run of three minutes: the curve keeps within what the run reached and never falls back,
// and the progress after its end stays at its last value.
TEST(GhostCurve, ARealRunRisesSteadilyAndKeepsItsLastProgress) {
  std::vector<uint8_t> steps;
  for (int i = 0; i < 5400; ++i) steps.push_back(uint8_t(i % 3 == 0 ? 1 : i % 97 == 0 ? 2 : 0));
  const std::optional<GhostCurve> c = GhostCurve::FromSteps(steps);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->numframes, 5399);
  ASSERT_EQ(c->recdata.size(), 5399u);
  for (size_t t = 1; t < c->recdata.size(); ++t) {
    ASSERT_LE(c->recdata[t - 1], c->recdata[t]) << t;
    ASSERT_LE(c->recdata[t], c->rawrec.back()) << t;
  }
  EXPECT_EQ(c->ProgressAt(5398), c->recdata.back());
  EXPECT_EQ(c->ProgressAt(5399), c->recdata.back());
  EXPECT_EQ(c->ProgressAt(100000), c->recdata.back());
  EXPECT_EQ(c->ProgressAt(-3), c->recdata.front());
  EXPECT_EQ(c->ProgressAt(2700), c->recdata[2700]);
}

}  // namespace
