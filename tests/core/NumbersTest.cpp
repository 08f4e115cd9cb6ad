/*
 * Checks number helpers against tables of inputs and expected results, with edge cases such as
 * halves, NaN, negative values and whole turns. Results are mostly compared exactly, so a change
 * in the last digit shows. The test that draws random numbers sets its own seed, and the last test
 * watches the build instead of a helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KH.h"

namespace {
const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(KHNumbers, SignAbsAndTrim) {
  struct SignCase {
    double num;
    int32_t sign;
  } signs[] = {{0, 1}, {-0.0, 1}, {3, 1}, {-1e-300, -1}, {kNaN, -1}, {kInf, 1}, {-kInf, -1}};
  for (const auto& c : signs) EXPECT_EQ(KH::GetSign(c.num), c.sign) << c.num;

  EXPECT_EQ(KH::Abs(-2.5), 2.5);
  EXPECT_EQ(KH::GetDiff(3, 10), 7);

  // With swapped bounds the lower one wins: 5 is below min 10, so the result is 10 and max 0 is
  // not looked at.
  struct TrimCase {
    double num, min, max, result;
  } trims[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {5, 10, 0, 10}, {10, 0, 10, 10}};
  for (const auto& c : trims) EXPECT_EQ(KH::TrimNum(c.num, c.min, c.max), c.result) << c.num;
  EXPECT_TRUE(std::isnan(KH::TrimNum(kNaN, 0, 10)));
}

TEST(KHNumbers, RoundingToDigits) {
  // The number is scaled by ten to the digits, made whole and scaled back: 1234 with -2 becomes
  // 12.34, then 12, then 1200. Halves go up, not away from zero, so -2.5 gives -2.
  struct Case {
    double (*op)(double, double);
    double num, digits, result;
  } cases[] = {
      {KH::Round, 2.5, 0, 3},       {KH::Round, -2.5, 0, -2},       {KH::Round, -2.6, 0, -3},
      {KH::Round, 1.2345, 2, 1.23}, {KH::Round, 1.235, 1, 1.2},     {KH::Round, 1234, -2, 1200},
      {KH::Round, 1.005, 2, 1},  // 100.49999999999999 before rounding
      {KH::Ceil, 1.01, 1, 1.1},     {KH::Ceil, -1.09, 1, -1},       {KH::Floor, -1.01, 1, -1.1},
      {KH::Floor, 1.99, 0, 1},      {KH::Floor, 2.71828, 3, 2.718},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.op(c.num, c.digits), c.result) << c.num << " " << c.digits;
}

TEST(KHNumbers, IsEvenUsesTheRemainder) {
  struct Case {
    double num;
    bool even;
  } cases[] = {{4, true},   {0, true},    {-4, true},   {3, false},
               {-3, false}, {2.5, false}, {kNaN, false}};
  for (const auto& c : cases) EXPECT_EQ(KH::IsEven(c.num), c.even) << c.num;
}

TEST(KHNumbers, RandomGivesWholeStepsWithHalfWeightEnds) {
  KH::SeedRandom(12345);
  int counts[3] = {0, 0, 0};
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    double r = KH::Random(0, 2);
    ASSERT_TRUE(r == 0 || r == 1 || r == 2) << r;
    ++counts[static_cast<int>(r)];
  }
  // Rounding a uniform draw from 0 to 2 gives each end only half a unit, 0 to 0.5 and 1.5 to 2,
  // against a whole unit for the middle. Of 40000 draws that makes 10000, 20000 and 10000, within
  // 800.
  EXPECT_NEAR(counts[0], draws / 4, draws / 50);
  EXPECT_NEAR(counts[1], draws / 2, draws / 50);
  EXPECT_NEAR(counts[2], draws / 4, draws / 50);
  for (int i = 0; i < 100; ++i) {
    double r = KH::Random(-3, 3);
    EXPECT_TRUE(r >= -3 && r <= 3 && r == std::floor(r)) << r;
  }
  EXPECT_EQ(KH::Random(5, 5), 5);
}

TEST(KHNumbers, AnglesUseTheFixedConstants) {
  EXPECT_EQ(KH::DegToRad(180), 180 * 0.01745329251994);
  // The factor is cut after 14 decimals, so 180 degrees falls just short of pi; a more exact
  // factor would change results.
  EXPECT_NE(KH::DegToRad(180), KH::kPi);
  EXPECT_EQ(KH::RadToDeg(1), 57.29577951308232);
  EXPECT_EQ(KH::GetCirc(1), 2 * 3.141592653589793);
  struct Case {
    double deg, bound;
  } cases[] = {{-90, 270}, {360, 0}, {0, 0}, {720.5, 0.5}, {-360, 0}, {359, 359}, {-450, 270}};
  for (const auto& c : cases) EXPECT_EQ(KH::DegToBound(c.deg), c.bound) << c.deg;
}

TEST(KHNumbers, AngleDiffIsTheShortestSignedTurn) {
  // The difference is brought into -180 to 180: 100 to 300 is 200, less 360 is -160. An exact half
  // turn keeps the sign of the plain difference.
  struct Case {
    double a1, a2, diff;
  } cases[] = {{0, 180, 180},  {180, 0, -180},  {-10, 10, 20},    {720, 90, 90},
               {350, 10, 20},  {10, 350, -20},  {100, 300, -160}, {0, 0, 0},
               {90, 270, 180}, {270, 90, -180}, {45, 44, -1},     {0, 181, -179}};
  for (const auto& c : cases)
    EXPECT_EQ(KH::GetAngleDiff(c.a1, c.a2), c.diff) << c.a1 << "→" << c.a2;
}

TEST(KHNumbers, CircularWholeNumbers) {
  // Values wrap with a period of max + 1, so 25 with 9 gives 5. 4294967299 is 2 to the 32nd plus 3
  // and gives 3, not its own remainder 9, so it is cut to 32 bits first.
  struct TrimCase {
    double i, max;
    int32_t result;
  } trims[] = {
      {-1, 9, 9},           {25, 9, 5},    {0, 9, 0},     {10, 9, 0}, {9.9, 9, 9},
      {-0.5, 9, 0},         {-1000, 9, 0}, {-1001, 9, 1},  // below -100 × period: |i| mod p
      {4294967299.0, 9, 3}, {5, 0, 0},     {7, -1, 0}};
  for (const auto& c : trims)
    EXPECT_EQ(KH::TrimNumCirc(c.i, c.max), c.result) << c.i << " " << c.max;

  struct DiffCase {
    double n1, n2, tot;
    int32_t result;
  } diffs[] = {{1, 9, 9, -2}, {9, 1, 9, 2},    {2, 4, 9, 2},   {0, 5, 9, 5},
               {5, 0, 9, -5}, {0, 99, 99, -1}, {12, 1, 9, -1}, {1.9, 3.9, 9, 2}};
  for (const auto& c : diffs) {
    EXPECT_EQ(KH::GetCirDiff(c.n1, c.n2, c.tot), c.result) << c.n1 << " " << c.n2 << " " << c.tot;
  }
}

TEST(KHNumbers, ProjectionOfAForceOnALine) {
  // In the last row the angles are 160 degrees apart, past a right angle, so the direction is
  // reversed to 200 - 180 = 20 and the ratio is cos 20 with sign -1.
  struct Case {
    double a1, a2, force;
    double l, a, r, d, ad;
  } cases[] = {
      {0, 0, 10, 10, 0, 1, 1, 0},
      {0, 180, 10, 10, 180, 1, -1, 180},
      {30, 0, 2, 2 * std::cos(30 * KH::kDegToRad), 30, std::cos(30 * KH::kDegToRad), 1, 30},
      {0, 30, 2, 2 * std::cos(30 * KH::kDegToRad), 0, std::cos(30 * KH::kDegToRad), 1, -30},
      {200, 0, 1, std::cos(20 * KH::kDegToRad), 20, std::cos(20 * KH::kDegToRad), -1, -160},
  };
  for (const auto& c : cases) {
    plat::Value p = KH::GetProjectionData(c.a1, c.a2, c.force);
    EXPECT_DOUBLE_EQ(p.get("L").number(), c.l) << c.a1 << " " << c.a2;
    EXPECT_EQ(p.get("A").number(), c.a) << c.a1 << " " << c.a2;
    EXPECT_DOUBLE_EQ(p.get("R").number(), c.r) << c.a1 << " " << c.a2;
    EXPECT_EQ(p.get("D").number(), c.d) << c.a1 << " " << c.a2;
    EXPECT_EQ(p.get("AD").number(), c.ad) << c.a1 << " " << c.a2;
  }
  plat::Value across = KH::GetProjectionData(90, 0, 5);
  EXPECT_NEAR(across.get("R").number(), 0, 1e-12);
  EXPECT_EQ(across.get("D").number(), -1);
  EXPECT_EQ(across.get("A").number(), 270);
}

TEST(KHNumbers, CorrectPrecisionCutsNoiseRuns) {
  // Cutting drops the run and does not round: 0.1299999 becomes 0.12, not 0.13. A run that would
  // leave only one decimal, as in 0.3999999, is kept, and so is the one in the negative number.
  struct Case {
    double val, result;
  } cases[] = {
      {0.1299999, 0.12},
      {0.12000001, 0.12},
      {0.12300000000000001, 0.123},
      {0.7899999999999999, 0.78},
      {0.0000012, 0.0000012},
      {0.30000000000000004, 0.30000000000000004},
      {0.3999999, 0.3999999},
      {0.1200000999999, 0.12},
      {0.5, 0.5},
      {1.0000001, 1.0000001},
      {0, 0},
      {-0.1200001, -0.1200001},
      {1e-7, 1e-7},
      {0.99199999, 0.991},
  };
  for (const auto& c : cases) EXPECT_EQ(KH::CorrectPrecision(c.val), c.result) << c.val;
}

TEST(KHNumbers, EasingEndsExactly) {
  // The arguments are time, start, change and duration. The bare exponential would begin at 3 + 7
  // / 1024, so the exact 3 needs its own case.
  EXPECT_EQ(KH::EaseIn(0, 3, 7, 2), 3);
  EXPECT_EQ(KH::EaseIn(2, 3, 7, 2), 10);
  EXPECT_EQ(KH::EaseOut(2, 3, 7, 2), 10);
  EXPECT_EQ(KH::EaseOut(0, 3, 7, 2), 3);
  EXPECT_EQ(KH::EaseInOut(0, 3, 7, 2), 3);
  EXPECT_EQ(KH::EaseInOut(2, 3, 7, 2), 10);
  EXPECT_EQ(KH::EaseInOut(1, 3, 8, 2), 7);  // halfway: b + c / 2
  EXPECT_DOUBLE_EQ(KH::EaseIn(1, 0, 1, 2), std::pow(2.0, -5));
  EXPECT_DOUBLE_EQ(KH::EaseOut(1, 0, 1, 2), 1 - std::pow(2.0, -5));
  EXPECT_DOUBLE_EQ(KH::EaseInOut(0.5, 0, 2, 2), std::pow(2.0, -5));
}

namespace {

struct Pair {
  double x, y;
};

// Two float roundings side by side, as the track world and its records make them; kept out of
// line so that the compiler works on it as on any function of ours.
__attribute__((noinline)) Pair ScaledFloats(const double* in, double k) {
  Pair p;
  p.x = double(float(in[0])) * k;
  p.y = double(float(in[1])) * k;
  return p;
}

}  // namespace

// The build keeps every rounding to float that the code asks for: one that an optimiser dropped
// would change generated worlds between builds.
TEST(FloatRounding, TwoRoundingsSideBySideBothHappen) {
  // Read at run time, so that nothing is worked out while compiling.
  volatile double first = 0.1, second = 0.2, scale = 1500;
  const double in[2] = {first, second};
  const Pair p = ScaledFloats(in, scale);
  // 0.1 as a float is 0.10000000149011612, which times 1500 gives this value; without the rounding
  // it would be 150.
  EXPECT_EQ(p.x, 150.00000223517418);
  EXPECT_EQ(p.y, 300.00000447034836);
}

