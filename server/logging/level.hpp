#pragma once

#include <optional>
#include <string_view>

namespace tavrel {

// Log levels, most severe first. A record is written when its number is at most the configured one.
enum class LogLevel { error = 0, warn = 1, info = 2, http = 3, debug = 4 };

std::string_view levelName(LogLevel level);

// Accepts the five names, case-insensitive and trimmed; anything else yields nothing.
std::optional<LogLevel> parseLogLevel(std::string_view text);

// The configured level from a setting's text: unset or unknown names mean info.
LogLevel levelFromSetting(const char* text);

}  // namespace tavrel
