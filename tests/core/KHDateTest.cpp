/*
 * Checks the KH date helpers against fixed local dates: formatting, month and week steps, the UTC
 * offset and durations. Local results depend on the process-wide TZ variable, so the fixture sets
 * it before each test and puts it back afterwards. The last test changes TZ by itself to see that
 * the helpers follow. Dates are doubles holding milliseconds since 1970, while durations are given
 * in seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "KH.h"

namespace {

// Pins the time zone for the test (New York: daylight saving from March to November).
class KHDate : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    // Needed besides saved_, which is "" both for an unset TZ and for an empty one; TearDown must
    // unset the first and restore the second. The text is copied because setenv may invalidate the
    // pointer from getenv.
    had_ = tz != nullptr;
    setenv("TZ", "America/New_York", 1);
    tzset();
  }
  void TearDown() override {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

// Months count from 0, so m = 2 is March; days count from 1.
double At(int y, int m, int d, int hr = 0, int mi = 0) { return KH::MakeLocalDate(y, m, d, hr, mi); }

}  // namespace

TEST_F(KHDate, FormatsByType) {
  double sat = At(2026, 2, 7, 9, 5);  // Saturday 7 March 2026, 9:05
  struct Case {
    const char *type, *text;
  } cases[] = {{"date", "3/7/2026"},
               {"time", "9:05"},
               {"date+time", "3/7/2026 - 9:05"},
               {"time+date", "9:05 - 3/7/2026"},
               {"strdate", "Saturday March 7 2026"},
               {"monthyear", "March 2026"},
               {"daydate", "Saturday 7"}};
  for (const Case& c : cases) EXPECT_EQ(KH::FormatDate(sat, c.type).text(), c.text) << c.type;
  // An unknown type gives null, not an empty text.
  EXPECT_TRUE(KH::FormatDate(sat, "weekday").isNull());
  EXPECT_EQ(KH::FormatDate(At(2026, 0, 1, 14, 30), "time").text(), "14:30");
  EXPECT_EQ(KH::FormatDate(At(2026, 1, 1), "daydate").text(), "Sunday 1");
  plat::Value rec = KH::DateToData(sat);
  EXPECT_EQ(rec.get("M").number(), 2);
  EXPECT_EQ(rec.get("Hr").number(), 9);
  EXPECT_EQ(KH::DateDataToString(rec).text(), "3/7/2026 - 9:05");
}

TEST_F(KHDate, MonthStepsCrossDaylightSaving) {
  // 2026-03-08 is the spring-forward day in New York: the fixed 24-hour steps arrive an hour late.
  double next = KH::GetNextMonth(At(2026, 2, 20, 12));
  EXPECT_EQ(KH::FormatDate(next, "date").text(), "4/1/2026");
  EXPECT_EQ(KH::FormatDate(next, "time").text(), "12:00");
  // This walk ends on 1 March, before the clocks change, so the time of day is kept.
  double fromFeb = KH::GetNextMonth(At(2026, 1, 20, 0, 30));
  EXPECT_EQ(KH::FormatDate(fromFeb, "date+time").text(), "3/1/2026 - 0:30");
  // 31 steps of 24 hours from 1 March, 0:30 cross the change on 8 March, so the clock reads 1:30
  // on arrival.
  double acrossDst = KH::GetNextMonth(At(2026, 2, 1, 0, 30));
  EXPECT_EQ(KH::FormatDate(acrossDst, "date+time").text(), "4/1/2026 - 1:30")
      << "give or take a daylight-saving hour";
  EXPECT_EQ(KH::FormatDate(KH::GetNextMonth(At(2026, 0, 31, 8)), "date").text(), "2/1/2026");
  // Going back stops at the last day of the previous month, not at its first, so the leap year
  // 2024 gives 29 February.
  EXPECT_EQ(KH::FormatDate(KH::GetPrevMonth(At(2026, 2, 1, 8)), "date").text(), "2/28/2026");
  EXPECT_EQ(KH::FormatDate(KH::GetPrevMonth(At(2024, 2, 1, 8)), "date").text(), "2/29/2024");
}

TEST_F(KHDate, WeeksStartOnMonday) {
  double sunday = At(2026, 2, 15, 10);
  double monday = At(2026, 2, 9, 10);
  // Sunday closes the week, so 15 March goes back six days to Monday 9 March. The time of day is
  // kept, and a Monday is returned unchanged.
  EXPECT_EQ(KH::GetTSWeek(sunday), sunday - 6 * KH::GetMsDay());
  EXPECT_EQ(KH::GetTSWeek(monday), monday);
  EXPECT_EQ(KH::GetTSWeek(At(2026, 2, 12, 10)), monday);
  EXPECT_EQ(KH::FormatDate(KH::GetTSWeek(At(2026, 2, 12, 10)), "daydate").text(), "Monday 9");
}

TEST_F(KHDate, OffsetsAndDurations) {
  double off = KH::GetUTCOffset();
  // The offset is that of the moment the test runs: 300 minutes in winter, 240 in summer.
  EXPECT_TRUE(off == 300 || off == 240) << off;  // west of Greenwich is positive
  // 90061 seconds are 86400 + 3600 + 60 + 1, and the odd second is dropped. Units of zero are left
  // out of the text, and each unit written ends with a space.
  struct Case {
    double start, stop, d, h, m;
    const char* text;
  } cases[] = {{0, 0, 0, 0, 0, ""},
               {0, 90061, 1, 1, 1, "1 day 1 hour 1 minute "},
               {0, 2 * 86400 + 3600, 2, 1, 0, "2 days 1 hour "},
               {100, 100 + 7200 + 120, 0, 2, 2, "2 hours 2 minutes "}};
  for (const Case& c : cases) {
    plat::Value t = KH::GetTimelapse(c.start, c.stop);
    EXPECT_EQ(t.get("D").number(), c.d);
    EXPECT_EQ(t.get("H").number(), c.h);
    EXPECT_EQ(t.get("M").number(), c.m);
    EXPECT_EQ(KH::FormatTimelapse(t), c.text);
  }
  EXPECT_EQ(KH::GetDaysList().at(0).text(), "Sunday");
  EXPECT_EQ(KH::GetMonthsList().at(11).text(), "December");
  // Callers share one list, so changing it would change it for all of them.
  EXPECT_TRUE(KH::GetDaysList().sameAs(KH::GetDaysList())) << "handed out, not copied";
  double ms = KH::GetCurrentMSTimeStamp();
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 1000);
}

// A zone set while the program runs (TZ changed, nothing else told) is the zone of every date
// helper alike: formatting, the date record, the offset and making a local date.
TEST_F(KHDate, EveryHelperFollowsAChangedTimeZone) {
  const double noonUtc = 1767268800000;  // 1 January 2026, 12:00 UTC
  struct Case {
    // In this notation the sign is reversed: JST-9 is nine hours ahead of UTC, so noon there reads
    // 21:00 and the offset is -540.
    const char* tz;
    const char* time;  // of noonUtc there
    double offset1, offset2;  // UTC minus local time now, in minutes (with daylight saving or not)
  } cases[] = {{"UTC0", "12:00", 0, 0},
               {"JST-9", "21:00", -540, -540},
               {"IST-5:30", "17:30", -330, -330},
               {"<-0330>3:30", "8:30", 210, 210},
               {"EST5EDT,M3.2.0,M11.1.0", "7:00", 300, 240},
               {"UTC0", "12:00", 0, 0}};
  for (const Case& c : cases) {
    // There is deliberately no tzset() here: each helper must notice the new zone itself. UTC0
    // comes first and last, so a return to an earlier zone is covered too.
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(KH::FormatDate(noonUtc, "time").text(), c.time) << c.tz;
    EXPECT_EQ(KH::DateToData(noonUtc).get("D").number(), 1) << c.tz;
    double off = KH::GetUTCOffset();
    EXPECT_TRUE(off == c.offset1 || off == c.offset2) << c.tz << ": " << off;
    // -0 compares equal to 0, so the check above cannot tell them apart; only the sign bit can.
    EXPECT_FALSE(std::signbit(off) && off == 0) << c.tz << ": the offset is 0, not -0";
    double made = KH::MakeLocalDate(2026, 0, 1, 12, 0);
    EXPECT_EQ(KH::FormatDate(made, "date+time").text(), "1/1/2026 - 12:00") << c.tz;
    // Monday is three days before, on 29 December 2025. No zone in the table changes its clock in
    // between, so whole days can be subtracted.
    EXPECT_EQ(KH::GetTSWeek(made), made - 3 * KH::GetMsDay()) << c.tz << ": a Thursday";
  }
}
