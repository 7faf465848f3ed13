/*
 * Exercises the recorder of workflow errors against real files in a throwaway folder. The fixture
 * points the local file, the global file and the logger there, so a test can check both the stored
 * entries and what the logger reported about storing them. Errors go in through logError,
 * logLocalError or logGlobalError and are read back with entries() and logMessages(). The last
 * test works without the fixture, since it checks paths derived from environment variables.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include <boost/json/parse.hpp>

#include "logging/error_recorder.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, logger and recorder, so entries and messages from one test can't
// show up in another.
class ErrorRecorder : public ::testing::Test {
 protected:
  ErrorRecorder() : log(loggerOptions()), recorder(log, recorderOptions()) {}

  tavrel::LoggerOptions loggerOptions() {
    tavrel::LoggerOptions options;
    options.logDirectory = folder.path() / "logs";
    options.console = false;
    return options;
  }
  tavrel::ErrorRecorderOptions recorderOptions() {
    tavrel::ErrorRecorderOptions options;
    options.localFile = folder.path() / ".workflow" / "memory" / "local_errors.json";
    // The global file is set explicitly, which keeps the tests out of the real home folder.
    options.globalFile = folder.path() / "home" / ".tavrel-dev" / "global_errors.json";
    return options;
  }
  boost::json::array entries(const fs::path& file) { return boost::json::parse(readFile(file)).as_array(); }
  std::vector<std::string> logMessages() {
    // Without the flush, records could still be in a buffer when the file is read.
    log.flush();
    std::vector<std::string> messages;
    for (const auto& line : readLines(folder.path() / "logs" / "combined.log")) {
      messages.emplace_back(boost::json::parse(line).at("message").as_string());
    }
    return messages;
  }

  // The order of these members matters. The option helpers read folder while log and recorder are
  // being constructed, and recorder takes log. Destruction runs backwards, so the folder is
  // removed after both have gone.
  TempFolder folder;
  tavrel::Logger log;
  tavrel::WorkflowErrorLogger recorder;
};

TEST_F(ErrorRecorder, EntryLayoutInBothFiles) {
  recorder.logError(std::runtime_error("db down"), {{"operation", "GET /api/users/me"}, {"userId", "u1"}});

  const auto text = readFile(recorder.options().localFile);
  // Checks the raw text, because parsing would hide the indentation and the position of
  // "timestamp" as the first key.
  EXPECT_TRUE(text.starts_with("[\n  {\n    \"timestamp\": \"")) << text;
  const auto local = entries(recorder.options().localFile);
  ASSERT_EQ(local.size(), 1u);
  const auto& entry = local[0].as_object();
  EXPECT_EQ(entry.at("error"), "db down");
  // For an exception, the stack is its type name followed by its text.
  EXPECT_EQ(entry.at("stack"), "std::runtime_error: db down");
  EXPECT_EQ(entry.at("context"), (boost::json::object{{"operation", "GET /api/users/me"}, {"userId", "u1"}}));
  EXPECT_EQ(entry.at("phase"), "security-fix");
  EXPECT_FALSE(entry.contains("project"));
  // Compares only the length with a sample in the same layout, as the time itself differs on each
  // run.
  EXPECT_EQ(entry.at("timestamp").as_string().size(), std::string("2026-01-01T00:00:00.000Z").size());

  const auto global = entries(*recorder.options().globalFile);
  ASSERT_EQ(global.size(), 1u);
  EXPECT_EQ(global[0].at("project"), "tavrel");
  // logError writes the local file first and the global one second, and each success leaves one
  // log message.
  EXPECT_EQ(logMessages(),
            (std::vector<std::string>{"Workflow error logged locally", "Workflow error logged globally"}));
}

TEST_F(ErrorRecorder, TextErrorHasNoStackAndSecretsInContextAreHidden) {
  recorder.logLocalError("plain failure", {{"password", "hunter2"}});
  const auto entry = entries(recorder.options().localFile).at(0).as_object();
  EXPECT_EQ(entry.at("error"), "plain failure");
  EXPECT_FALSE(entry.contains("stack"));
  EXPECT_EQ(entry.at("context").at("password"), "[REDACTED]");
}

TEST_F(ErrorRecorder, KeepsOnlyTheNewestHundredLocally) {
  // Runs from 0 to 100, which is 101 errors for 100 places, so "error 0" is the one pushed out.
  for (int i = 0; i <= 100; ++i) recorder.logLocalError("error " + std::to_string(i));
  const auto local = entries(recorder.options().localFile);
  ASSERT_EQ(local.size(), 100u);
  EXPECT_EQ(local.front().at("error"), "error 1");
  EXPECT_EQ(local.back().at("error"), "error 100");
}

TEST_F(ErrorRecorder, KeepsOnlyTheNewestTwoHundredGlobally) {
  // 203 errors for 200 places: numbers 0 to 2 drop out and "error 3" becomes the oldest.
  for (int i = 0; i < 203; ++i) recorder.logGlobalError("error " + std::to_string(i));
  const auto global = entries(*recorder.options().globalFile);
  ASSERT_EQ(global.size(), 200u);
  EXPECT_EQ(global.front().at("error"), "error 3");
}

TEST_F(ErrorRecorder, CorruptFileIsReplacedByTheNewEntry) {
  // Three kinds of damage: text that isn't JSON, valid JSON that isn't an array, and an empty
  // file. Each pass overwrites the good file left by the previous one.
  for (const char* corrupt : {"{not json", "{\"an\": \"object\"}", ""}) {
    writeFile(recorder.options().localFile, corrupt);
    recorder.logLocalError("after corruption");
    const auto local = entries(recorder.options().localFile);
    ASSERT_EQ(local.size(), 1u) << corrupt;
    EXPECT_EQ(local[0].at("error"), "after corruption");
  }
}

TEST_F(ErrorRecorder, FailureIsLoggedAndNeverThrown) {
  // A plain file stands where the parent folder would have to be, so the local file can't be
  // created.
  writeFile(folder.path() / "blocked", "a file where a folder should be");
  tavrel::ErrorRecorderOptions options;
  options.localFile = folder.path() / "blocked" / "local_errors.json";
  // With no global file set, the global half is reported as a failure as well.
  options.globalFile.reset();
  tavrel::WorkflowErrorLogger broken(log, options);
  broken.logError("lost cause");
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Failed to log workflow error locally",
                                                     "Failed to log workflow error globally"}));
}

TEST_F(ErrorRecorder, ConcurrentRecordingsAreAllKept) {
  std::vector<std::thread> threads;
  // Four threads with 20 errors each make 80, below the local limit of 100, so a smaller count
  // means an entry was lost and not trimmed.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 20; ++i) recorder.logLocalError(fmt::format("t{} e{}", t, i));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(entries(recorder.options().localFile).size(), 80u);
}

TEST(ErrorRecorderSettings, GlobalFileLivesInHomeUnderASafeFolderName) {
  // The environment belongs to the whole process, so HOME is put back at the end for tests that
  // run later.
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  ::setenv("HOME", "/home/tester", 1);
  ::unsetenv("ERROR_RECORDER_HOME_DIR");
  EXPECT_EQ(tavrel::ErrorRecorderOptions::fromEnvironment().globalFile,
            fs::path("/home/tester/.tavrel-dev/global_errors.json"));
  ::setenv("ERROR_RECORDER_HOME_DIR", ".tools/errors", 1);
  EXPECT_EQ(tavrel::ErrorRecorderOptions::fromEnvironment().globalFile,
            fs::path("/home/tester/.tools/errors/global_errors.json"));
  ::setenv("ERROR_RECORDER_HOME_DIR", "../../etc", 1);
  // A folder name that climbs out of the home folder with ".." is ignored in favour of the
  // default, whereas the relative ".tools/errors" above is accepted.
  EXPECT_EQ(tavrel::ErrorRecorderOptions::fromEnvironment().globalFile,
            fs::path("/home/tester/.tavrel-dev/global_errors.json"));
  ::unsetenv("ERROR_RECORDER_HOME_DIR");
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
