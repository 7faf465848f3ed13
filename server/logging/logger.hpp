#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

#include <boost/json/object.hpp>

#include "logging/level.hpp"
#include "logging/size_text.hpp"

namespace tavrel {

// Metadata fields of one record. Fields whose names suggest secrets are written as "[REDACTED]".
using LogFields = boost::json::object;

struct LoggerOptions {
  // Folder of "error.log", "combined.log" and "security.log"; relative paths are taken from the working directory.
  std::filesystem::path logDirectory = "logs";
  LogLevel level = LogLevel::info;
  std::uint64_t maxFileBytes = parseSizeText("20m");
  std::size_t maxFiles = 30;  // per log, the file being written included
  bool console = true;

  // LOG_LEVEL (default info) and TAVREL_LOG_DIR (default "logs").
  static LoggerOptions fromEnvironment();
};

// Records whose message starts with this are security events (SecurityLogger).
inline constexpr std::string_view kSecurityPrefix = "SECURITY: ";

// The shared logger: JSON lines in logs/error.log (errors only) and logs/combined.log, security events
// (kSecurityPrefix) in logs/security.log as well, each rotated by size, and a coloured line per record
// on the console. Thread-safe; logging never throws.
class Logger {
 public:
  explicit Logger(LoggerOptions options);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void error(std::string_view message, const LogFields& fields = {}) {
    log(LogLevel::error, message, fields);
  }
  void warn(std::string_view message, const LogFields& fields = {}) { log(LogLevel::warn, message, fields); }
  void info(std::string_view message, const LogFields& fields = {}) { log(LogLevel::info, message, fields); }
  void http(std::string_view message, const LogFields& fields = {}) { log(LogLevel::http, message, fields); }
  void debug(std::string_view message, const LogFields& fields = {}) {
    log(LogLevel::debug, message, fields);
  }
  // An exception as the message: its text, plus its type in the field "errorType".
  void error(const std::exception& failure, const LogFields& fields = {});

  void log(LogLevel level, std::string_view message, const LogFields& fields = {});
  bool enabled(LogLevel level) const;
  LogLevel level() const;

  // Replaces outputs and level; records being written finish on the old outputs.
  void reconfigure(LoggerOptions options);
  void flush();

 private:
  class Outputs;
  std::shared_ptr<Outputs> outputs() const;
  std::atomic<std::shared_ptr<Outputs>> outputs_;
};

// The process-wide logger, set up from the environment on first use. Files are opened at the
// first written record, so configureLogger() at start-up (or in a test) creates no stray folder.
Logger& logger();
void configureLogger(LoggerOptions options);

// Fields describing a caught exception: "error" (its text) and "errorType".
LogFields errorFields(const std::exception& failure);
LogFields errorFields(const std::exception_ptr& failure);

}  // namespace tavrel
