/*
 * Checks the ISO 8601 formatter and parser, the creation clock and the id generator. The formatter
 * is held against fixed strings and then against std::chrono's calendar, the parser against lists
 * of accepted and refused texts, and a round trip chains the two. The tests share no state of
 * their own, so none relies on another having run first.
 */
#include "model/time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "model/ids.hpp"

using namespace tavrel::model;

// The values sit on edges: the last millisecond of a leap day, the one before the epoch, and the
// points where the year leaves its four-digit form. Negative input fails here if division rounds
// toward zero instead of down.
TEST(Iso8601, FormatsUtcWithMilliseconds) {
  EXPECT_EQ(format_iso8601(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(format_iso8601(1709251199999), "2024-02-29T23:59:59.999Z");
  EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(format_iso8601(253402300800000), "+010000-01-01T00:00:00.000Z");
  EXPECT_EQ(format_iso8601(-62135596800001), "0000-12-31T23:59:59.999Z");
  EXPECT_EQ(format_iso8601(-62167219200001), "-000001-12-31T23:59:59.999Z");
}

// The calendar arithmetic agrees with the standard library's civil calendar across leap days,
// century rules and both signs, every few days over ±3000 years.
TEST(Iso8601, AgreesWithTheCivilCalendar) {
  using namespace std::chrono;
  // The remainder over three whole days shifts the time of day at each step, so the clock fields
  // vary along with the date.
  constexpr std::int64_t kStep = 3 * 86'400'000LL + 3'723'456;  // 3 days, 1 h 2 min 3.456 s
  for (std::int64_t ms = -156'000'000'000'000LL; ms < 95'000'000'000'000LL; ms += kStep) {
    const Timestamp t = timestamp_from_ms(ms);
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    std::string want = expected;
    const int year = static_cast<int>(ymd.year());
    // The width in %04d includes the sign, so year -5 prints as "-005" and must become "-000005".
    // Searching from index 1 skips that sign and finds the dash before the month.
    if (year < 0) {
      char signed_year[16];
      std::snprintf(signed_year, sizeof signed_year, "-%06d", -year);
      want = signed_year + want.substr(want.find('-', 1));
    }
    ASSERT_EQ(format_iso8601(ms), want) << ms;
  }
}

TEST(Iso8601, ParsesTheFormsClientsSend) {
  struct Case {
    const char* text;
    std::int64_t ms;
  };
  // An offset is subtracted: 01:59:59.999 at +02:00 is 23:59:59.999 UTC on the day before. Seven
  // fraction digits must be cut to .999, as rounding up would land on March 1.
  const Case cases[] = {
      {"2024-02-29T23:59:59.999Z", 1709251199999},
      {"2024-02-29T23:59:59Z", 1709251199000},
      {"2024-02-29T23:59Z", 1709251140000},
      {"2024-02-29", 1709164800000},
      {"2024-03-01T01:59:59.999+02:00", 1709251199999},
      {"2024-02-29T20:59:59.999-0300", 1709251199999},
      {"2024-02-29T23:59:59.9999999Z", 1709251199999},
      {"2024-02-29T23:59:59.5Z", 1709251199500},
      {"2024-02-29 23:59:59.999", 1709251199999},
      {"+002024-02-29T23:59:59.999Z", 1709251199999},
      {"+009999-12-31T23:59:59.999Z", 253402300799999},
  };
  for (const auto& c : cases) {
    auto parsed = parse_iso8601(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(to_ms(*parsed), c.ms) << c.text;
  }
}

TEST(Iso8601, RejectsImpossibleOrMalformedDates) {
  for (const char* text : {"", "2023-02-29", "2024-13-01", "2024-00-10", "2024-01-01T24:00:00Z",
                           "2024-01-01T12:60Z", "2024-01-01T12:00:00.Z", "2024-01-01T12:00:00Zjunk",
                           "24-01-01", "2024-1-1", "not a date", "2024-01-01T12:00:00+25:00",
                           // Years past four digits would wrap around the calendar.
                           "+010000-01-01", "-010000-01-01", "+999999-12-31T23:59:59Z", "-999999-01-01"}) {
    EXPECT_FALSE(parse_iso8601(text).has_value()) << text;
  }
}

TEST(Iso8601, RoundTripsEveryMillisecondDigit) {
  // The value 1 has to be written as .001; if its zeros were lost, .1 would read back as 100.
  for (std::int64_t ms :
       {std::int64_t{1}, std::int64_t{10}, std::int64_t{999}, std::int64_t{1700000000123}}) {
    EXPECT_EQ(to_ms(*parse_iso8601(format_iso8601(ms))), ms);
  }
}

TEST(Clock, CreationTimesStrictlyIncrease) {
  Timestamp previous = next_creation_time();
  // Many calls can fall within one millisecond, where the bare clock would repeat itself and fail
  // the strict comparison.
  for (int i = 0; i < 5000; ++i) {
    Timestamp next = next_creation_time();
    ASSERT_GT(next, previous);
    previous = next;
  }
}

TEST(Ids, AreLowerCaseBase36StartingWithALetterAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = new_id();
    ASSERT_EQ(id.size(), 25u);
    ASSERT_TRUE(id[0] >= 'a' && id[0] <= 'z') << id;
    for (char c : id) ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << id;
    seen.insert(id);
  }
  // The set drops repeats, so one duplicate id would leave it short of 2000.
  EXPECT_EQ(seen.size(), 2000u);
}
