#include "model/time.hpp"

#include <gtest/gtest.h>

#include "model/ids.hpp"

using namespace tavrel::model;

TEST(Iso8601, FormatsUtcWithMilliseconds) {
  EXPECT_EQ(format_iso8601(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(format_iso8601(1709251199999), "2024-02-29T23:59:59.999Z");
  EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(format_iso8601(253402300800000), "+010000-01-01T00:00:00.000Z");
}

TEST(Iso8601, ParsesTheFormsClientsSend) {
  struct Case {
    const char* text;
    std::int64_t ms;
  };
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
                           "24-01-01", "2024-1-1", "not a date", "2024-01-01T12:00:00+25:00"}) {
    EXPECT_FALSE(parse_iso8601(text).has_value()) << text;
  }
}

TEST(Iso8601, RoundTripsEveryMillisecondDigit) {
  for (std::int64_t ms :
       {std::int64_t{1}, std::int64_t{10}, std::int64_t{999}, std::int64_t{1700000000123}}) {
    EXPECT_EQ(to_ms(*parse_iso8601(format_iso8601(ms))), ms);
  }
}

TEST(Clock, CreationTimesStrictlyIncrease) {
  Timestamp previous = next_creation_time();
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
  EXPECT_EQ(seen.size(), 2000u);
}
