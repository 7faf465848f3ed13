#pragma once
// Instants as the store keeps them (UTC, millisecond precision) and their ISO 8601 text form.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::model {

using Timestamp = std::chrono::sys_time<std::chrono::milliseconds>;

inline Timestamp timestamp_from_ms(std::int64_t ms) {
  return Timestamp{std::chrono::milliseconds{ms}};
}
inline std::int64_t to_ms(Timestamp t) {
  return t.time_since_epoch().count();
}

// The wall clock, truncated to milliseconds.
Timestamp now();

// A creation time: like now(), but each call in this process returns a later instant than the
// one before, so rows created one after the other keep that order when sorted by it.
Timestamp next_creation_time();

// "2024-03-05T07:08:09.010Z"; years outside 0..9999 use the six-digit signed form (+012345).
std::string format_iso8601(std::int64_t ms);
std::string format_iso8601(Timestamp t);
// The same text written to `out` (at least kIso8601Capacity characters); returns its length.
inline constexpr std::size_t kIso8601Capacity = 32;
std::size_t write_iso8601(std::int64_t ms, char* out);

// Reads "YYYY-MM-DD" (UTC midnight) or "YYYY-MM-DDTHH:MM[:SS[.fraction]]" followed by "Z",
// "+HH:MM", "-HH:MM", "+HHMM" or nothing (taken as UTC). Fractions beyond milliseconds are
// truncated. Years may also take the six-digit signed form, but only within -9999..+9999. Returns
// nothing for text that is not such a date, names an impossible one or one outside those years.
std::optional<Timestamp> parse_iso8601(std::string_view text);

}  // namespace tavrel::model
