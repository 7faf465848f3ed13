/*
 * Checks the logger through what it leaves behind: JSON lines in files, and text on standard
 * output. Most tests build a Logger on a temporary folder, write some records, flush, and then
 * parse the files again. The flush has to come before reading, since records may be buffered until
 * then. Security events are sent through a SecurityLogger on top of the same Logger, to check
 * their messages, their hidden values and the extra file they go to.
 */
#include <gtest/gtest.h>

#include <regex>

#include <boost/json/parse.hpp>

#include "logging/logger.hpp"
#include "logging/security_logger.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using tavrel::LogLevel;

// Supplies settings and file readers but no logger, so each test picks its own level. A logger
// local to the test body is destroyed before the fixture's folder is removed.
class LoggerFiles : public ::testing::Test {
 protected:
  tavrel::LoggerOptions options(LogLevel level = LogLevel::info) {
    tavrel::LoggerOptions result;
    result.logDirectory = folder.path() / "logs";
    result.level = level;
    // Keeps test output quiet; console output has its own test at the end.
    result.console = false;
    return result;
  }
  std::vector<boost::json::object> records(const char* file) {
    std::vector<boost::json::object> parsed;
    for (const auto& line : readLines(folder.path() / "logs" / file)) {
      // Parsing each line by itself also proves that a record fills exactly one line of valid
      // JSON.
      parsed.push_back(boost::json::parse(line).as_object());
    }
    return parsed;
  }
  static std::vector<std::string> messages(const std::vector<boost::json::object>& list) {
    std::vector<std::string> result;
    for (const auto& record : list) result.emplace_back(record.at("message").as_string());
    return result;
  }

  TempFolder folder;
};

TEST_F(LoggerFiles, DefaultLevelWritesUpToInfoAndErrorsOnlyToErrorLog) {
  tavrel::Logger log(options());
  // One record per level, from least to most severe; debug and http lie below info and must
  // vanish.
  log.debug("debug line");
  log.http("GET /api/health");
  log.info("info line");
  log.warn("warn line");
  log.error("error line");
  log.flush();

  EXPECT_EQ(messages(records("combined.log")),
            (std::vector<std::string>{"info line", "warn line", "error line"}));
  // The error is in both files: error.log receives a copy, and combined.log stays complete.
  EXPECT_EQ(messages(records("error.log")), std::vector<std::string>{"error line"});
}

TEST_F(LoggerFiles, HttpLevelSettingWritesHttpButNotDebug) {
  tavrel::Logger log(options(LogLevel::http));
  log.debug("debug line");
  log.http("GET /api/health");
  log.flush();
  EXPECT_EQ(messages(records("combined.log")), std::vector<std::string>{"GET /api/health"});
  // Passes when error.log is missing and also when it exists but is empty, so the test doesn't
  // depend on when the file is created.
  EXPECT_FALSE(fs::exists(folder.path() / "logs" / "error.log") &&
               !readFile(folder.path() / "logs" / "error.log").empty());
}

TEST_F(LoggerFiles, RecordCarriesFieldsServiceAndLocalTimestampWithSecretsHidden) {
  tavrel::Logger log(options());
  log.warn("sign-in failed", {{"email", "ana@example.com"}, {"password", "hunter2"}, {"attempt", 3}});
  log.flush();

  const auto list = records("combined.log");
  ASSERT_EQ(list.size(), 1u);
  const auto& record = list[0];
  EXPECT_EQ(record.at("level"), "warn");
  EXPECT_EQ(record.at("message"), "sign-in failed");
  EXPECT_EQ(record.at("email"), "ana@example.com");
  // Numbers stay JSON numbers and aren't turned into text.
  EXPECT_EQ(record.at("attempt"), 3);
  EXPECT_EQ(record.at("password"), "[REDACTED]");
  EXPECT_EQ(record.at("service"), "tavrel");
  EXPECT_TRUE(std::regex_match(std::string(record.at("timestamp").as_string()),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  // Searches the raw file, so the password would be found in whatever field it had slipped into.
  EXPECT_EQ(readFile(folder.path() / "logs" / "combined.log").find("hunter2"), std::string::npos);
}

TEST_F(LoggerFiles, FullFileContinuesInNumberedFilesAndOldestBeyondLimitAreRemoved) {
  auto settings = options();
  // Small limits force many rotations: each record carries 60 characters of padding, so 200 of
  // them need over 12,000 bytes, while three files of 1024 bytes hold 3072.
  settings.maxFileBytes = 1024;
  settings.maxFiles = 3;
  tavrel::Logger log(settings);
  const std::string padding(60, 'x');
  for (int i = 0; i < 200; ++i) log.info("record " + std::to_string(i), {{"padding", padding}});
  log.flush();

  const auto dir = folder.path() / "logs";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with("combined")) names.push_back(entry.path().filename());
    // Applies to every file in the folder: a record that would pass the limit has to start a new
    // file.
    EXPECT_LE(fs::file_size(entry.path()), 1024u) << entry.path();
  }
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // The limit of 3 counts the file being written, which leaves two numbered ones.
  EXPECT_EQ(names, (std::vector<std::string>{"combined.1.log", "combined.2.log", "combined.log"}));

  const auto newest = messages(records("combined.log"));
  ASSERT_FALSE(newest.empty());
  // The newest records are in the file without a number, and the last one written must have
  // survived.
  EXPECT_EQ(newest.back(), "record 199");
}

TEST_F(LoggerFiles, UnwritableFolderLeavesLoggingHarmless) {
  // A plain file in the path keeps the log folder from being created, even for a user with full
  // rights.
  writeFile(folder.path() / "blocked", "a file where the folder should be");
  auto settings = options();
  settings.logDirectory = folder.path() / "blocked" / "logs";
  tavrel::Logger log(settings);
  EXPECT_NO_THROW(log.error("still fine"));
}

TEST_F(LoggerFiles, ReconfigureSwitchesLevelAndFolder) {
  tavrel::Logger log(options(LogLevel::error));
  // A warning is below the error level, so it is dropped; the same call after reconfigure() is
  // written.
  log.warn("dropped");
  log.reconfigure(options(LogLevel::warn));
  log.warn("kept");
  log.flush();
  EXPECT_EQ(messages(records("combined.log")), std::vector<std::string>{"kept"});
}

TEST_F(LoggerFiles, SecurityEventsUseFixedMessagesAndNeverWriteTheCsrfToken) {
  // Debug level is needed here because inputSanitization() logs at debug; at info the list would
  // hold three records.
  tavrel::Logger log(options(LogLevel::debug));
  tavrel::SecurityLogger security(log);
  security.rateLimitExceeded("203.0.113.9", "/api/users/me");
  security.csrfViolation("session-42", "tok-secret-value");
  security.authFailure("bad password", {{"email", "ana@example.com"}});
  security.inputSanitization("<b>", "&lt;b&gt;", "html");
  log.flush();

  const auto list = records("combined.log");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].at("message"), "SECURITY: Rate limit exceeded");
  EXPECT_EQ(list[0].at("level"), "warn");
  EXPECT_EQ(list[0].at("ip"), "203.0.113.9");
  EXPECT_EQ(list[0].at("endpoint"), "/api/users/me");
  EXPECT_EQ(list[1].at("message"), "SECURITY: CSRF violation detected");
  EXPECT_EQ(list[1].at("level"), "error");
  EXPECT_EQ(list[1].at("token"), "[REDACTED]");
  EXPECT_EQ(list[2].at("message"), "SECURITY: Authentication failure");
  // The caller's text arrives as "detail", since "message" holds the fixed event text.
  EXPECT_EQ(list[2].at("detail"), "bad password");
  EXPECT_EQ(list[2].at("email"), "ana@example.com");
  EXPECT_EQ(list[3].at("level"), "debug");
  const auto text = readFile(folder.path() / "logs" / "combined.log");
  EXPECT_EQ(text.find("tok-secret-value"), std::string::npos);
  // Neither the token nor the session id may appear anywhere in the file; the id is present only
  // as its fingerprint.
  EXPECT_EQ(text.find("session-42"), std::string::npos);
}

TEST_F(LoggerFiles, SecurityEventsAlsoKeepAFileOfTheirOwn) {
  tavrel::Logger log(options(LogLevel::debug));
  tavrel::SecurityLogger security(log);
  log.warn("Jitsi load error", {{"error", "noise"}});
  security.rateLimitExceeded("203.0.113.9", "/api/users/me");
  // Contains the word but not the prefix "SECURITY: ", so it belongs in combined.log alone.
  log.info("SECURITY is only a word here");
  log.flush();
  EXPECT_EQ(messages(records("security.log")), std::vector<std::string>{"SECURITY: Rate limit exceeded"});
  EXPECT_EQ(messages(records("combined.log")).size(), 3u);
}

// Stands outside the fixture because it needs the console, which the fixture's options turn off.
TEST(LoggerConsole, WritesLevelMessageAndRestAsJson) {
  TempFolder folder;
  tavrel::LoggerOptions settings;
  settings.logDirectory = folder.path();
  tavrel::Logger log(settings);
  // Capturing has to start before the first record, and the flush below has to come before the
  // captured text is taken.
  testing::internal::CaptureStdout();
  log.warn("disk almost full", {{"free", 12}});
  log.http("hidden at the default level");
  log.flush();
  const auto out = testing::internal::GetCapturedStdout();
  // The pattern must match the whole output, so a stray line from the http record would fail it.
  // Level and message lead the line and aren't repeated in the JSON.
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(warn: disk almost full \{"free":12,"service":"tavrel",)"
                                               R"("timestamp":"[0-9: -]+"\}\n)")))
      << out;
}

}  // namespace
