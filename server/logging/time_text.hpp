#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel {

// Local wall-clock time as "YYYY-MM-DD HH:mm:ss".
std::string localTimestamp(std::chrono::system_clock::time_point when);

// UTC time as ISO 8601 with milliseconds, e.g. "2026-03-01T08:15:00.250Z", from milliseconds since
// 1970; years outside 0..9999 use the six-digit signed form ("+010000", "-000001"). The server's one
// ISO 8601 formatter: integer arithmetic only, no time-zone tables.
std::string isoUtcMilliseconds(std::int64_t ms);
// The same text written to `out`, which holds at least kIsoUtcCapacity characters; returns its length.
inline constexpr std::size_t kIsoUtcCapacity = 32;
std::size_t writeIsoUtcMilliseconds(std::int64_t ms, char* out);
std::string isoUtcTimestamp(std::chrono::system_clock::time_point when);

}  // namespace tavrel
