/*
 * Keeps a capped JSON history of errors on disk, in a project-local file and in one under the home
 * folder. Both kinds of recording end in record(), which builds the entry and then, under one
 * mutex, reads the file's array, appends, drops the oldest entries beyond the limit and replaces
 * the file. The outcome, good or bad, is reported to the Logger instead of being thrown.
 */
#include "logging/error_recorder.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <boost/json/parse.hpp>

#include "logging/json_text.hpp"
#include "logging/redact.hpp"
#include "logging/time_text.hpp"

namespace tavrel {

namespace fs = std::filesystem;

namespace {

// Recordings read, change and rewrite whole files: one at a time within the process.
std::mutex recorderMutex;

// A missing, unparsable or non-array file counts as an empty history, so the next write starts a
// new array instead of failing.
boost::json::array readEntries(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  boost::system::error_code failed;
  auto parsed = boost::json::parse(text.str(), failed);
  if (failed || !parsed.is_array()) return {};
  return std::move(parsed.as_array());
}

// Written beside the target and renamed over it, so a crash never leaves half a file.
void writeEntries(const fs::path& file, const boost::json::array& entries) {
  static std::atomic<unsigned> counter{0};
  // The process id and the counter give each write a temporary name of its own, even when several
  // processes share the global file.
  const fs::path temporary = file.string() + fmt::format(".tmp-{}-{}", ::getpid(), counter++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << prettyJson(entries);
    // Flushed before the check so that a failed write shows in the stream state while the target
    // is still untouched. The block's end closes the stream before the rename.
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("can't write " + temporary.string());
    }
  }
  fs::rename(temporary, file);
}

boost::json::object buildEntry(const RecordedError& error, const boost::json::object& context,
                               bool withProject) {
  boost::json::object entry;
  entry["timestamp"] = isoUtcTimestamp(std::chrono::system_clock::now());
  if (withProject) entry["project"] = "tavrel";
  entry["error"] = error.message;
  if (error.stack) entry["stack"] = *error.stack;
  // Redacted here because the entry goes to disk without passing through the logger's own
  // redaction.
  entry["context"] = redactSecrets(context);
  entry["phase"] = "security-fix";
  return entry;
}

void record(Logger& target, const std::optional<fs::path>& file, std::size_t limit, bool global,
            const RecordedError& error, const boost::json::object& context) noexcept {
  const char* where = global ? "globally" : "locally";
  try {
    if (!file) throw std::runtime_error("no home directory for the shared error file");
    auto entry = buildEntry(error, context, global);
    {
      std::lock_guard lock(recorderMutex);
      if (file->has_parent_path()) fs::create_directories(file->parent_path());
      auto entries = readEntries(*file);
      entries.push_back(std::move(entry));
      // With a limit of 100, a full file grows to 101 entries and loses its first, the oldest.
      if (entries.size() > limit) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(entries.size() - limit));
      }
      writeEntries(*file, entries);
    }
    target.error(fmt::format("Workflow error logged {}", where),
                 {{"error", error.message}, {"context", context}});
  } catch (const std::exception& failure) {
    target.error(fmt::format("Failed to log workflow error {}", where),
                 {{"error", failure.what()}, {"originalError", error.message}});
  } catch (...) {
    target.error(fmt::format("Failed to log workflow error {}", where), {{"originalError", error.message}});
  }
}

// Compares whole path components: "a/../b" is refused, while "..b" passes.
bool isPlainRelativePath(const fs::path& folder) {
  if (folder.empty() || folder.is_absolute()) return false;
  for (const auto& part : folder) {
    if (part == "..") return false;
  }
  return true;
}

std::string typeNameOf(const std::exception& failure) {
  auto fields = errorFields(failure);
  return std::string(fields.at("errorType").as_string());
}

}  // namespace

// A std::runtime_error with the text "disk full" gets the stack "std::runtime_error: disk full".
RecordedError::RecordedError(const std::exception& failure)
    : message(failure.what()), stack(typeNameOf(failure) + ": " + failure.what()) {}

// A null pointer, or a thrown object not derived from std::exception, keeps "unknown error" and
// has no stack.
RecordedError::RecordedError(const std::exception_ptr& failure) : message("unknown error") {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& caught) {
    *this = RecordedError(caught);
  } catch (...) {
  }
}

ErrorRecorderOptions ErrorRecorderOptions::fromEnvironment() {
  ErrorRecorderOptions options;
  fs::path folder{std::string(kDefaultErrorRecorderFolder)};
  if (const char* setting = std::getenv("ERROR_RECORDER_HOME_DIR"); setting != nullptr && *setting != '\0') {
    if (isPlainRelativePath(setting)) folder = setting;
  }
  // Without HOME, globalFile stays empty and record() turns each global recording into a logged
  // failure.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    options.globalFile = fs::path(home) / folder / "global_errors.json";
  }
  return options;
}

WorkflowErrorLogger::WorkflowErrorLogger(Logger& target, ErrorRecorderOptions options)
    : target_(target), options_(std::move(options)) {}

void WorkflowErrorLogger::logLocalError(const RecordedError& error,
                                        const boost::json::object& context) noexcept {
  record(target_, options_.localFile, options_.localLimit, false, error, context);
}

void WorkflowErrorLogger::logGlobalError(const RecordedError& error,
                                         const boost::json::object& context) noexcept {
  record(target_, options_.globalFile, options_.globalLimit, true, error, context);
}

void WorkflowErrorLogger::logError(const RecordedError& error, const boost::json::object& context) noexcept {
  // Each call catches its own failures, so a failed local write doesn't keep the global one from
  // being tried.
  logLocalError(error, context);
  logGlobalError(error, context);
}

WorkflowErrorLogger& workflowErrorLogger() {
  // The environment is read once, on the first call. The logger is constructed before the recorder
  // that refers to it, so it also outlives it at exit.
  static WorkflowErrorLogger shared(logger(), ErrorRecorderOptions::fromEnvironment());
  return shared;
}

}  // namespace tavrel
