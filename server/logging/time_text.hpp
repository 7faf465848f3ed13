#pragma once

#include <chrono>
#include <string>

namespace tavrel {

// Local wall-clock time as "YYYY-MM-DD HH:mm:ss".
std::string localTimestamp(std::chrono::system_clock::time_point when);

// UTC time as ISO 8601 with milliseconds, e.g. "2026-03-01T08:15:00.250Z".
std::string isoUtcTimestamp(std::chrono::system_clock::time_point when);

}  // namespace tavrel
