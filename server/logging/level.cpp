/*
 * Converts log levels to names and setting texts to levels through one name table, with info as
 * the fallback for settings that name no level.
 */
#include "logging/level.hpp"

#include <array>
#include <cctype>
#include <string>

namespace tavrel {

namespace {
// The order must match the LogLevel numbers, since indexes and levels are cast into each other.
constexpr std::array<std::string_view, 5> kNames{"error", "warn", "info", "http", "debug"};

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}
}  // namespace

std::string_view levelName(LogLevel level) {
  return kNames.at(static_cast<std::size_t>(level));
}

std::optional<LogLevel> parseLogLevel(std::string_view text) {
  std::string lowered(trim(text));
  for (auto& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // " WARN " arrives here as "warn", matches index 1 and gives LogLevel::warn.
    if (lowered == kNames[i]) return static_cast<LogLevel>(i);
  }
  return std::nullopt;
}

LogLevel levelFromSetting(const char* text) {
  // Checked first, as a string_view can't be built from null.
  if (text == nullptr) return LogLevel::info;
  return parseLogLevel(text).value_or(LogLevel::info);
}

}  // namespace tavrel
