// Where the portal comes from: the school's address as typed, and the kept choice.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/portal_choice.hpp"

namespace {

using namespace tavrel::shell;
namespace fs = std::filesystem;

TEST(SchoolAddress, TakesHttpsOriginsOnly) {
  struct Case {
    const char* typed;
    bool loopback_allowed;
    const char* origin;  // empty: refused
  } cases[] = {
      {"https://portal.school.example", false, "https://portal.school.example"},
      {"  portal.school.example/login?x=1  ", false, "https://portal.school.example"},
      {"HTTPS://Portal.School.Example:443/", false, "https://portal.school.example"},
      {"https://portal.school.example:8443/app", false, "https://portal.school.example:8443"},
      {"http://portal.school.example", false, ""},
      {"http://portal.school.example", true, ""},  // the test setting covers loopback only
      {"http://127.0.0.1:4100", false, ""},
      {"http://127.0.0.1:4100", true, "http://127.0.0.1:4100"},
      {"http://localhost:4100/", true, "http://localhost:4100"},
      {"https://user:pass@portal.school.example", false, ""},
      {"ftp://portal.school.example", false, ""},
      {"javascript:alert(1)", false, ""},
      {"https://", false, ""},
      {"", false, ""},
      {"https://portal.school.example:0", false, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_school_address(c.typed, c.loopback_allowed);
    EXPECT_EQ(parsed.origin, c.origin) << c.typed;
    EXPECT_EQ(parsed.error.empty(), !std::string(c.origin).empty()) << c.typed;
  }
}

class PortalChoiceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tavrel-portal-test-XXXXXX";
    folder_ = ::mkdtemp(pattern);
    ::unsetenv("TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK");
  }
  void TearDown() override { fs::remove_all(folder_); }
  void write(const std::string& text) { std::ofstream(folder_ / "portal.json") << text; }
  fs::path folder_;
};

TEST_F(PortalChoiceFile, KeptOverRestartsAndPrivate) {
  EXPECT_EQ(load_portal_choice(folder_).mode, PortalChoice::Mode::undecided);
  save_portal_choice(folder_, {PortalChoice::Mode::school, "https://portal.school.example"});
  const auto school = load_portal_choice(folder_);
  EXPECT_EQ(school.mode, PortalChoice::Mode::school);
  EXPECT_EQ(school.school_origin, "https://portal.school.example");
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "portal.json").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  save_portal_choice(folder_, {PortalChoice::Mode::local, {}});
  EXPECT_EQ(load_portal_choice(folder_).mode, PortalChoice::Mode::local);
  EXPECT_FALSE(fs::exists(folder_ / "portal.json.new"));
}

// A damaged or hand-edited file asks again; it cannot bring in a plain-http school.
TEST_F(PortalChoiceFile, DoubtfulFilesAskAgain) {
  for (const char* text : {"", "{", "[]", R"({"mode":"school"})", R"({"mode":"school","school":42})",
                           R"({"mode":"school","school":"http://portal.school.example"})",
                           R"({"mode":"school","school":"http://127.0.0.1:4100"})", R"({"mode":"cloud"})"}) {
    write(text);
    EXPECT_EQ(load_portal_choice(folder_).mode, PortalChoice::Mode::undecided) << text;
  }
  ::setenv("TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK", "1", 1);
  write(R"({"mode":"school","school":"http://127.0.0.1:4100"})");
  EXPECT_EQ(load_portal_choice(folder_).school_origin, "http://127.0.0.1:4100");
  ::unsetenv("TAVREL_DESKTOP_TEST_ALLOW_HTTP_LOOPBACK");
}

TEST_F(PortalChoiceFile, UnwritableFolderThrows) {
  EXPECT_THROW(save_portal_choice(folder_ / "missing", {PortalChoice::Mode::local, {}}), std::runtime_error);
}

}  // namespace
