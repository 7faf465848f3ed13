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
  localtime_r(&seconds, &tm);
  return formatTm(tm);
}

std::string isoUtcTimestamp(std::chrono::system_clock::time_point when) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  long remainder = static_cast<long>(millis % 1000);
  if (remainder < 0) {
    remainder += 1000;
    --seconds;
  }
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::string text = formatTm(tm);
  text[10] = 'T';
  return fmt::format("{}.{:03}Z", text, remainder);
}

}  // namespace tavrel
