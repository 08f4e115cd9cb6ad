// Dates and durations in local time. Calendar time is the one thing not taken from the loop's
// clock: the loop counts from its start, dates need the wall clock.
#include <chrono>
#include <cmath>
#include <ctime>

#include "KH.h"
#include "plat/Ecma.h"

using plat::Value;

namespace {

// localtime_r, unlike mktime, need not look at TZ again once it has been read: every local-time
// helper reads it afresh, so that all of them agree after the zone changed.
std::tm Local(double ts) {
  tzset();
  std::time_t t = static_cast<std::time_t>(std::floor(ts / 1000));
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

double NowMs() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Value MakeNameList(std::initializer_list<const char*> names) {
  Value v = Value::NewList();
  for (const char* n : names) v.push(n);
  return v;
}

std::string Num(double v) { return plat::Ecma::NumberToString(v); }

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

double KH::GetCurrentMSTimeStamp() { return std::fmod(NowMs(), 1000); }

Value KH::DateToData(double ts) {
  std::tm tm = Local(ts);
  Value v = Value::NewRecord();
  v.set("D", tm.tm_mday);
  v.set("M", tm.tm_mon);
  v.set("Y", tm.tm_year + 1900);
  v.set("Hr", tm.tm_hour);
  v.set("Mi", tm.tm_min);
  v.set("Se", tm.tm_sec);
  return v;
}

double KH::MakeLocalDate(double y, double m, double d, double hr, double mi, double se) {
  std::tm tm{};
  tm.tm_year = static_cast<int>(y) - 1900;
  tm.tm_mon = static_cast<int>(m);
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = static_cast<int>(hr);
  tm.tm_min = static_cast<int>(mi);
  tm.tm_sec = static_cast<int>(se);
  tm.tm_isdst = -1;
  tzset();
  return static_cast<double>(std::mktime(&tm)) * 1000;
}

Value KH::GetCurrentDateData() { return DateToData(NowMs()); }

Value KH::DateDataToString(const Value& date) {
  double ts = MakeLocalDate(date.get("Y").numberOr(1970), date.get("M").numberOr(0),
                            date.get("D").numberOr(1), date.get("Hr").numberOr(0),
                            date.get("Mi").numberOr(0), 0);
  return FormatDate(ts, "date+time");
}

double KH::GetUTCOffset() {
  std::tm tm = Local(NowMs());
  // UTC minus local time; in UTC itself that is 0, where negating would give -0.
  const double offset = -static_cast<double>(tm.tm_gmtoff) / 60;
  return offset == 0 ? 0.0 : offset;
}

double KH::GetNextMonth(double date) {
  int month = Local(date).tm_mon;
  double ts = date;
  do {
    ts += GetMsDay();
  } while (Local(ts).tm_mon == month);
  return ts;
}

double KH::GetPrevMonth(double date) {
  int month = Local(date).tm_mon;
  double ts = date;
  do {
    ts -= GetMsDay();
  } while (Local(ts).tm_mon == month);
  return ts;
}

double KH::GetTSWeek(double ts) {
  int wd = Local(ts).tm_wday;
  return ts - (wd == 0 ? 6 : wd - 1) * GetMsDay();
}

const Value& KH::GetDaysList() {
  thread_local const Value days = MakeNameList(
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  return days;
}

const Value& KH::GetMonthsList() {
  thread_local const Value months =
      MakeNameList({"January", "February", "March", "April", "May", "June", "July", "August",
                    "September", "October", "November", "December"});
  return months;
}

Value KH::FormatDate(double date, const std::string& type) {
  std::tm tm = Local(date);
  std::string day = std::to_string(tm.tm_mday), year = std::to_string(tm.tm_year + 1900);
  std::string dateText = std::to_string(tm.tm_mon + 1) + "/" + day + "/" + year;
  std::string timeText = std::to_string(tm.tm_hour) + ":" + TwoDigits(tm.tm_min);
  const std::string dayName = GetDaysList().at(static_cast<size_t>(tm.tm_wday)).text();
  const std::string monthName = GetMonthsList().at(static_cast<size_t>(tm.tm_mon)).text();
  if (type == "date") return dateText;
  if (type == "time") return timeText;
  if (type == "date+time") return dateText + " - " + timeText;
  if (type == "time+date") return timeText + " - " + dateText;
  if (type == "strdate") return dayName + " " + monthName + " " + day + " " + year;
  if (type == "monthyear") return monthName + " " + year;
  if (type == "daydate") return dayName + " " + day;
  return nullptr;
}

Value KH::GetTimelapse(double startdate, double stopdate) {
  double diff = static_cast<double>(plat::Ecma::ToInt32(stopdate)) - plat::Ecma::ToInt32(startdate);
  double d = std::floor(diff / 60 / 60 / 24);
  Value v = Value::NewRecord();
  v.set("D", d);
  v.set("H", std::floor(diff / 60 / 60) - d * 24);
  v.set("M", std::floor(diff / 60) - std::floor(diff / 60 / 60) * 60);
  return v;
}

std::string KH::FormatTimelapse(const Value& duration) {
  auto part = [](double n, const char* many, const char* one) -> std::string {
    if (n > 1) return Num(n) + many;
    if (n == 1) return Num(n) + one;
    return "";
  };
  return part(duration.get("D").numberOr(0), " days ", " day ") +
         part(duration.get("H").numberOr(0), " hours ", " hour ") +
         part(duration.get("M").numberOr(0), " minutes ", " minute ");
}
