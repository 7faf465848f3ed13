/*
 * Formats time points as local time for people or as ISO 8601 in UTC. The local form relies on the
 * C library's time zone, while the UTC functions all end in writeIsoUtcMilliseconds(), which
 * computes the date itself and fills a caller's buffer.
 */
#include "logging/time_text.hpp"

#include <ctime>

#include <fmt/format.h>

namespace tavrel {

namespace {
std::string formatTm(const std::tm& tm) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}
}  // namespace

std::string localTimestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  // localtime_r fills the caller's struct, so threads share no static result.
  localtime_r(&seconds, &tm);
  return formatTm(tm);
}

std::string isoUtcMilliseconds(std::int64_t ms) {
  char text[kIsoUtcCapacity];
  return std::string(text, writeIsoUtcMilliseconds(ms, text));
}

std::size_t writeIsoUtcMilliseconds(std::int64_t ms, char* text) {
  // Days and the millisecond of the day, rounded towards minus infinity.
  constexpr std::int64_t kDayMs = 86'400'000;
  std::int64_t days = ms / kDayMs;
  std::int64_t of_day = ms % kDayMs;
  // Division truncates towards zero, so -1 ms gives day 0 and remainder -1; this turns it into day
  // -1 and 86399999, or 1969-12-31T23:59:59.999Z.
  if (of_day < 0) {
    of_day += kDayMs;
    --days;
  }
  // Civil date from days since 1970-01-01 (eras of 400 years, March-based years).
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  // For 1970-01-01, z is 719468, era 4 and doe 135080, giving yoe 369, doy 306 and mp 10: day 1,
  // month 1, year 369 + 1600 + 1 = 1970.
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year, so they belong to the next civil year.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  char* p = text;
  // Fills digits from the right with leading zeros; value must not be negative and must fit the
  // width.
  auto put = [&p](std::int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    p += width;
  };
  if (year >= 0 && year <= 9999) {
    put(year, 4);
  } else {
    *p++ = year < 0 ? '-' : '+';
    put(year < 0 ? -year : year, 6);
  }
  *p++ = '-';
  put(month, 2);
  *p++ = '-';
  put(day, 2);
  *p++ = 'T';
  put(of_day / 3'600'000, 2);
  *p++ = ':';
  put(of_day / 60'000 % 60, 2);
  *p++ = ':';
  put(of_day / 1000 % 60, 2);
  *p++ = '.';
  put(of_day % 1000, 3);
  *p++ = 'Z';
  // No terminating null is written, so callers need this length.
  return static_cast<std::size_t>(p - text);
}

std::string isoUtcTimestamp(std::chrono::system_clock::time_point when) {
  return isoUtcMilliseconds(std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
}

}  // namespace tavrel
