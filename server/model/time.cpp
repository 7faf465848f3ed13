/*
 * Converts instants to and from ISO 8601 text and hands out creation times. Writing is passed on
 * to the logging helpers, while parsing moves a single Reader through year, month, day, time and
 * zone in that order and gives up at the first mismatch. The only state kept between calls is the
 * last creation time handed out.
 */
#include "model/time.hpp"

#include "logging/time_text.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tavrel::model {

Timestamp now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

Timestamp next_creation_time() {
  static std::atomic<std::int64_t> last{0};
  std::int64_t candidate = to_ms(now());
  std::int64_t previous = last.load();
  // A failed exchange reloads `previous`, so the next round competes with the newest value. With
  // 1000 stored, a clock reading of 1000 or 900 yields 1001; results may therefore run ahead of
  // the wall clock, but they do not repeat or go back.
  for (;;) {
    std::int64_t next = candidate > previous ? candidate : previous + 1;
    if (last.compare_exchange_weak(previous, next)) return timestamp_from_ms(next);
  }
}

std::string format_iso8601(Timestamp t) {
  return isoUtcMilliseconds(to_ms(t));
}

std::string format_iso8601(std::int64_t ms) {
  return isoUtcMilliseconds(ms);
}

std::size_t write_iso8601(std::int64_t ms, char* out) {
  // Callers size `out` by kIso8601Capacity, so the build must stop if the logging writer ever
  // needs more room.
  static_assert(kIso8601Capacity >= kIsoUtcCapacity);
  return writeIsoUtcMilliseconds(ms, out);
}

namespace {

constexpr int kLatestYear = 9999;

// A small cursor over the text being parsed.
class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader.
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ == text_.size(); }
  // The '\0' given at the end matches no digit or separator, which lets accept() and digits() go
  // without bounds checks of their own.
  char peek() const { return done() ? '\0' : text_[pos_]; }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` decimal digits.
  bool digits(int count, int& value) {
    value = 0;
    // On failure the digits already read stay consumed, so a caller cannot retry from the same
    // place.
    for (int i = 0; i < count; ++i) {
      char c = peek();
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool read_year(Reader& in, int& year) {
  if (in.peek() == '+' || in.peek() == '-') {
    bool negative = in.peek() == '-';
    in.accept(in.peek());
    // A sign demands exactly six digits: "+002024" is read, "+2024-01-01" is refused at its dash.
    if (!in.digits(6, year)) return false;
    if (negative) year = -year;
    return true;
  }
  return in.digits(4, year);
}

// Reads "Z", "+HH:MM", "+HHMM" (or with "-") or nothing; gives the offset east of UTC in minutes.
bool read_zone(Reader& in, int& offset_minutes) {
  offset_minutes = 0;
  if (in.done()) return true;
  if (in.accept('Z') || in.accept('z')) return true;
  int sign = in.accept('+') ? 1 : (in.accept('-') ? -1 : 0);
  if (sign == 0) return false;
  int hours = 0, minutes = 0;
  if (!in.digits(2, hours)) return false;
  // The colon is optional, so the result is ignored; this is what admits both "+02:00" and
  // "+0200".
  in.accept(':');
  if (!in.digits(2, minutes)) return false;
  if (hours > 23 || minutes > 59) return false;
  offset_minutes = sign * (hours * 60 + minutes);
  return true;
}

}  // namespace

std::optional<Timestamp> parse_iso8601(std::string_view text) {
  using namespace std::chrono;
  Reader in(text);
  int year = 0, month = 0, day = 0;
  if (!read_year(in, year) || !in.accept('-') || !in.digits(2, month) || !in.accept('-') ||
      !in.digits(2, day)) {
    return std::nullopt;
  }
  // Beyond four digits a calendar year would wrap around (and no date here lies so far off).
  if (year < -kLatestYear || year > kLatestYear) return std::nullopt;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // Catches what the digit counts let through, such as month 13, day 0 or February 29 in 2023.
  if (!date.ok()) return std::nullopt;

  int hour = 0, minute = 0, second = 0, millis = 0, offset = 0;
  // A bare date skips this block and keeps the zeros, which gives midnight UTC.
  if (!in.done()) {
    if (!(in.accept('T') || in.accept('t') || in.accept(' '))) return std::nullopt;
    if (!in.digits(2, hour) || !in.accept(':') || !in.digits(2, minute)) return std::nullopt;
    if (in.accept(':')) {
      if (!in.digits(2, second)) return std::nullopt;
      if (in.accept('.') || in.accept(',')) {
        int digit = 0, count = 0;
        // Digits after the third are consumed but not used, and short fractions are scaled up
        // below: ".5" gives 5, then 500.
        while (in.digits(1, digit)) {
          if (count < 3) millis = millis * 10 + digit;
          ++count;
        }
        if (count == 0) return std::nullopt;
        for (int i = count; i < 3; ++i) millis *= 10;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Checking for the end after the zone refuses trailing text such as "Zjunk".
    if (!read_zone(in, offset) || !in.done()) return std::nullopt;
  }
  // The offset counts minutes east of UTC, so it is taken away: "-0300" gives -180 and moves the
  // instant three hours later.
  const auto instant = sys_days{date} + hours{hour} + minutes{minute} + seconds{second} +
                       milliseconds{millis} - minutes{offset};
  return time_point_cast<milliseconds>(instant);
}

}  // namespace tavrel::model
