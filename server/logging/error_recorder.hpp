#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "logging/logger.hpp"

namespace tavrel {

// An error to record: an exception (its text, and its type as "stack") or a plain text (no stack).
struct RecordedError {
  RecordedError(const std::exception& failure);
  RecordedError(const std::exception_ptr& failure);
  RecordedError(std::string_view text) : message(text) {}
  RecordedError(const char* text) : message(text) {}
  RecordedError(const std::string& text) : message(text) {}

  std::string message;
  std::optional<std::string> stack;
};

struct ErrorRecorderOptions {
  std::filesystem::path localFile = ".workflow/memory/local_errors.json";
  std::optional<std::filesystem::path> globalFile;  // none: global recordings fail (and say so)
  std::size_t localLimit = 100;
  std::size_t globalLimit = 200;

  // The global file is $HOME/<ERROR_RECORDER_HOME_DIR>/global_errors.json; the folder name
  // defaults to kDefaultErrorRecorderFolder and must be a plain relative path without "..".
  static ErrorRecorderOptions fromEnvironment();
};

inline constexpr std::string_view kDefaultErrorRecorderFolder = ".tavrel-dev";

// Keeps the newest errors in two JSON files for later inspection: one in the working directory,
// one in the home directory shared by every project on the machine. Never throws.
class WorkflowErrorLogger {
 public:
  WorkflowErrorLogger(Logger& target, ErrorRecorderOptions options);

  void logLocalError(const RecordedError& error, const boost::json::object& context = {}) noexcept;
  void logGlobalError(const RecordedError& error, const boost::json::object& context = {}) noexcept;
  // Local, then global.
  void logError(const RecordedError& error, const boost::json::object& context = {}) noexcept;

  const ErrorRecorderOptions& options() const { return options_; }

 private:
  Logger& target_;
  ErrorRecorderOptions options_;
};

// The shared recorder, set up from the environment on first use.
WorkflowErrorLogger& workflowErrorLogger();

}  // namespace tavrel
