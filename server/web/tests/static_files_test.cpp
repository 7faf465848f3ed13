#include "web/static_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("tavrel-static-" + std::to_string(::getpid()));
    fs::create_directories(base_ / "dist/assets");
    write(base_ / "dist/index.html", "<html>app</html>");
    write(base_ / "dist/assets/app-123.js", "console.log(1)");
    write(base_ / "dist/assets/app-123.js.br", "BR");
    write(base_ / "dist/favicon.ico", "ico");
    write(base_ / "secret.txt", "outside");
    fs::create_symlink(base_ / "secret.txt", base_ / "dist/link.txt");
    files_ = std::make_unique<web::StaticFiles>(web::folder_source((base_ / "dist").string()));
  }
  void TearDown() override { fs::remove_all(base_); }

  static void write(const fs::path& p, const std::string& body) { std::ofstream(p) << body; }

  http::Response get(const std::string& target, const std::string& encoding = "") {
    http::Request req{http::Verb::get, target, 11};
    if (!encoding.empty()) req.set(http::Field::accept_encoding, encoding);
    return files_->serve(http::RequestContext(std::move(req), "127.0.0.1", false));
  }

  fs::path base_;
  std::unique_ptr<web::StaticFiles> files_;
};

}  // namespace

TEST_F(StaticFilesTest, AssetsPagesAndNotFound) {
  auto js = get("/assets/app-123.js");
  EXPECT_EQ(js.result_int(), 200u);
  EXPECT_EQ(js.body(), "console.log(1)");
  EXPECT_EQ(js[http::Field::content_type], "text/javascript; charset=utf-8");
  EXPECT_NE(js[http::Field::cache_control].find("immutable"), std::string::npos);

  auto br = get("/assets/app-123.js", "gzip, deflate, br");
  EXPECT_EQ(br.body(), "BR");
  EXPECT_EQ(br[http::Field::content_encoding], "br");

  auto root = get("/");
  EXPECT_EQ(root.result_int(), 307u);
  EXPECT_EQ(root[http::Field::location], "/landing");

  struct Case {
    const char* path;
    unsigned status;
  } pages[] = {{"/landing", 200},           {"/dashboard/student", 200},
               {"/video/meeting/abc", 200}, {"/dashboard/student/courses/c1", 200},
               {"/admin/settings", 200},    {"/nope", 404},
               {"/video/meeting/a/b", 404}};
  for (auto& c : pages) {
    auto res = get(c.path);
    EXPECT_EQ(res.result_int(), c.status) << c.path;
    EXPECT_EQ(res.body(), "<html>app</html>") << c.path;
    EXPECT_EQ(res[http::Field::cache_control], "no-cache") << c.path;
  }
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderIsReachable) {
  for (std::string path : {"/../secret.txt", "/assets/..%2F..%2Fsecret.txt", "/%2e%2e/secret.txt",
                           "/link.txt", "/assets%2fapp-123.js", "/..%5csecret.txt"}) {
    auto res = get(path);
    EXPECT_NE(res.body(), "outside") << path;
    EXPECT_EQ(res.result_int(), 404u) << path;
  }
}
