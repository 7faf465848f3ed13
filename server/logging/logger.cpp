/*
 * Writes log records as JSON lines to rotating files and as coloured text to the console.
 * Logger::log takes the current Outputs and drops records whose level number exceeds the
 * configured one; Outputs::write then builds one record, its fields redacted, for all
 * destinations. The console is set up at construction, the files on the first record written.
 * Reconfiguring swaps in a new Outputs, while calls already under way finish on the one they hold.
 * An exception while logging is reported on stderr and doesn't reach the caller.
 */
#include "logging/logger.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "logging/json_text.hpp"
#include "logging/redact.hpp"
#include "logging/time_text.hpp"

namespace tavrel {

namespace {

// spdlog has its own level scale; ours maps onto it so that its level filter on the error
// file and its console colours do the right thing. Our own filter decides what is written.
spdlog::level::level_enum toSpdlog(LogLevel level) {
  // spdlog's numbers rise with severity, ours fall. With http taking spdlog's debug, our debug has
  // to move on to trace; nameOfSpdlogLevel must stay the inverse of this mapping.
  switch (level) {
    case LogLevel::error:
      return spdlog::level::err;
    case LogLevel::warn:
      return spdlog::level::warn;
    case LogLevel::info:
      return spdlog::level::info;
    case LogLevel::http:
      return spdlog::level::debug;
    case LogLevel::debug:
      return spdlog::level::trace;
  }
  return spdlog::level::info;
}

std::string_view nameOfSpdlogLevel(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return "debug";
    case spdlog::level::debug:
      return "http";
    case spdlog::level::info:
      return "info";
    case spdlog::level::warn:
      return "warn";
    default:
      return "error";
  }
}

// "%*" in a console pattern: our level name, so that http and debug show as such.
class LevelNameFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    const auto name = nameOfSpdlogLevel(msg.level);
    dest.append(name.data(), name.data() + name.size());
  }
  // spdlog copies a formatter's custom flags through clone() when the formatter itself is cloned.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }
};

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

boost::json::object buildRecord(LogLevel level, std::string_view message, const LogFields& fields) {
  boost::json::object record;
  record["level"] = levelName(level);
  record["message"] = message;
  // Fields can't replace the level, message or timestamp. A field called "service" isn't skipped
  // here, but the assignment after the loop overwrites it.
  for (const auto& [key, value] : redactSecrets(fields)) {
    if (key == "level" || key == "message" || key == "timestamp") continue;
    record[key] = value;
  }
  record["service"] = "tavrel";
  record["timestamp"] = localTimestamp(std::chrono::system_clock::now());
  return record;
}

// "message {rest as JSON}": the console line after the coloured level.
std::string consoleText(const boost::json::object& record) {
  boost::json::object rest;  // erase() would reorder the fields, so copy instead
  for (const auto& [key, value] : record) {
    if (key != "level" && key != "message") rest[key] = value;
  }
  std::string text(record.at("message").as_string());
  if (!rest.empty()) {
    text += ' ';
    text += compactJson(rest);
  }
  return text;
}

}  // namespace

// The destinations of one configuration. The options stay fixed after construction: a change means
// a new Outputs, with its own loggers and its own once flag.
class Logger::Outputs {
 public:
  explicit Outputs(LoggerOptions options) : options_(std::move(options)) {
    if (options_.console) {
      auto sink = std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
      sink->set_color(spdlog::level::err, sink->red);
      sink->set_color(spdlog::level::warn, sink->yellow);
      sink->set_color(spdlog::level::info, sink->green);
      sink->set_color(spdlog::level::debug, sink->magenta);
      sink->set_color(spdlog::level::trace, sink->white);
      auto formatter = std::make_unique<spdlog::pattern_formatter>();
      // The flag must be added before set_pattern, which compiles the pattern with the custom
      // flags known by then.
      formatter->add_flag<LevelNameFlag>('*').set_pattern("%^%*%$: %v");
      sink->set_formatter(std::move(formatter));
      console_ = std::make_shared<spdlog::logger>("tavrel-console", sink);
      // Lets everything through, since Logger::log has already filtered by our levels.
      console_->set_level(spdlog::level::trace);
      console_->flush_on(spdlog::level::trace);  // lines reach a piped console (a service journal) at once
    }
  }

  const LoggerOptions& options() const { return options_; }

  void write(LogLevel level, std::string_view message, const LogFields& fields) {
    const auto record = buildRecord(level, message, fields);
    const auto spdLevel = toSpdlog(level);
    if (fileLogger()) {
      const auto line = compactJson(record);
      // The "{}" keeps braces in the JSON text from being read as format placeholders.
      files_->log(spdLevel, "{}", line);
      // Security events also go to a file of their own, where a flood of other records cannot rotate
      // them away.
      if (message.starts_with(kSecurityPrefix)) security_->log(spdLevel, "{}", line);
    }
    if (console_) console_->log(spdLevel, "{}", consoleText(record));
  }

  // Flushes only what is already open; before the first record there are no file loggers.
  void flush() {
    if (files_) files_->flush();
    if (security_) security_->flush();
    if (console_) console_->flush();
  }

 private:
  // Opened on the first record; if the folder can't be written, the console still works.
  spdlog::logger* fileLogger() {
    // The failure is caught inside the lambda, so call_once counts the attempt as done: the files
    // aren't tried again until reconfigure() creates a new Outputs.
    std::call_once(filesOpened_, [this] {
      try {
        // spdlog counts the rotated copies without the live file, so a maxFiles of 5 gives 4
        // copies, and 0 or 1 gives none.
        const auto maxRotated = options_.maxFiles > 1 ? options_.maxFiles - 1 : 0;
        auto errors = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (options_.logDirectory / "error.log").string(), options_.maxFileBytes, maxRotated);
        // Only error records pass this sink; combined.log receives every record handed to the
        // logger.
        errors->set_level(spdlog::level::err);
        auto combined = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (options_.logDirectory / "combined.log").string(), options_.maxFileBytes, maxRotated);
        auto files =
            std::make_shared<spdlog::logger>("tavrel-files", spdlog::sinks_init_list{errors, combined});
        auto security_file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (options_.logDirectory / "security.log").string(), options_.maxFileBytes, maxRotated);
        auto security = std::make_shared<spdlog::logger>("tavrel-security", security_file);
        for (auto* target : {files.get(), security.get()}) {
          // The text is already a complete JSON record, so spdlog must add no prefix.
          target->set_pattern("%v");
          target->set_level(spdlog::level::trace);
          target->flush_on(spdlog::level::trace);
        }
        // Assigned only once all three files are open, so a non-null files_ implies a non-null
        // security_, which write() relies on.
        security_ = std::move(security);
        files_ = std::move(files);
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "tavrel: log files in %s can't be opened: %s\n",
                     options_.logDirectory.string().c_str(), failure.what());
      }
    });
    return files_.get();
  }

  LoggerOptions options_;
  std::shared_ptr<spdlog::logger> console_;
  std::once_flag filesOpened_;
  std::shared_ptr<spdlog::logger> files_;
  std::shared_ptr<spdlog::logger> security_;
};

Logger::Logger(LoggerOptions options) : outputs_(std::make_shared<Outputs>(std::move(options))) {}

Logger::~Logger() = default;

std::shared_ptr<Logger::Outputs> Logger::outputs() const {
  return outputs_.load();
}

void Logger::reconfigure(LoggerOptions options) {
  outputs_.store(std::make_shared<Outputs>(std::move(options)));
}

LogLevel Logger::level() const {
  return outputs()->options().level;
}

bool Logger::enabled(LogLevel level) const {
  return static_cast<int>(level) <= static_cast<int>(this->level());
}

void Logger::log(LogLevel level, std::string_view message, const LogFields& fields) {
  try {
    // One snapshot serves both the filter and the write, so a concurrent reconfigure() can't mix
    // two configurations.
    auto current = outputs();
    // With info (2) configured, http (3) is dropped and warn (1) passes.
    if (static_cast<int>(level) > static_cast<int>(current->options().level)) return;
    current->write(level, message, fields);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tavrel: a log record was lost: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "tavrel: a log record was lost\n");
  }
}

void Logger::error(const std::exception& failure, const LogFields& fields) {
  LogFields merged = fields;
  // typeid on a reference gives the dynamic type, so a std::runtime_error passed as std::exception
  // keeps its own name. It replaces any errorType the caller supplied.
  merged["errorType"] = demangledTypeName(typeid(failure));
  log(LogLevel::error, failure.what(), merged);
}

void Logger::flush() {
  try {
    outputs()->flush();
  } catch (...) {
  }
}

LoggerOptions LoggerOptions::fromEnvironment() {
  LoggerOptions options;
  options.level = levelFromSetting(std::getenv("LOG_LEVEL"));
  if (const char* folder = std::getenv("TAVREL_LOG_DIR"); folder != nullptr && *folder != '\0') {
    options.logDirectory = folder;
  }
  return options;
}

Logger& logger() {
  static Logger shared(LoggerOptions::fromEnvironment());
  return shared;
}

// The shared Logger object stays the same and only its outputs change, so references to it, such
// as the error recorder's, remain valid.
void configureLogger(LoggerOptions options) {
  logger().reconfigure(std::move(options));
}

LogFields errorFields(const std::exception& failure) {
  return LogFields{{"error", failure.what()}, {"errorType", demangledTypeName(typeid(failure))}};
}

// A null pointer or a non-standard exception yields "unknown error" and no errorType, so readers
// of that field can't count on it here.
LogFields errorFields(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& caught) {
    return errorFields(caught);
  } catch (...) {
  }
  return LogFields{{"error", "unknown error"}};
}

}  // namespace tavrel
