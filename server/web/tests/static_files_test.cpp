/*
 * Exercises StaticFiles over a real temporary folder, through whole requests and not the path
 * helpers alone. The fixture builds a small client with one precompressed asset, plus a file
 * outside the served folder and a link to it. The tests then cover routing and headers, paths that
 * try to leave the folder, entity tags, and what is answered from memory before and after files
 * change.
 */
#include "web/static_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

// Each test gets a new folder and a new StaticFiles, so nothing held in memory passes from one
// test to the next.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    base_ = fs::temp_directory_path() / ("tavrel-static-" + std::to_string(::getpid()));
    fs::create_directories(base_ / "dist/assets");
    write(base_ / "dist/index.html", "<html>app</html>");
    write(base_ / "dist/assets/app-123.js", "console.log(1)");
    // Not real brotli data: the marker lets a test see that the variant's bytes are sent as
    // stored.
    write(base_ / "dist/assets/app-123.js.br", "BR");
    write(base_ / "dist/favicon.ico", "ico");
    // Lies beside dist, not in it, so a body of "outside" proves that a request left the served
    // folder.
    write(base_ / "secret.txt", "outside");
    fs::create_symlink(base_ / "secret.txt", base_ / "dist/link.txt");
    files_ = std::make_unique<web::StaticFiles>(web::folder_source((base_ / "dist").string()));
  }
  void TearDown() override { fs::remove_all(base_); }

  static void write(const fs::path& p, const std::string& body) { std::ofstream(p) << body; }

  // Sends one GET through serve(), the path that may read the disk; 11 stands for HTTP/1.1.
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

  // The .br file is chosen although gzip comes first in the header, as no .gz file exists here.
  auto br = get("/assets/app-123.js", "gzip, deflate, br");
  EXPECT_EQ(br.body(), "BR");
  EXPECT_EQ(br[http::Field::content_encoding], "br");

  auto root = get("/");
  EXPECT_EQ(root.result_int(), 307u);
  EXPECT_EQ(root[http::Field::location], "/landing");

  struct Case {
    const char* path;
    unsigned status;
  } pages[] = {{"/landing", 200},       {"/dashboard/student", 200}, {"/admin/settings", 200},
               {"/admin/users/", 200},  {"/parent-portal", 200},     {"/nope", 404},
               // Paths the client has no page for yet answer 404 with the app's not-found page.
               {"/videos", 404},        {"/admin/other", 404},
               // The video hub and a meeting room.
               {"/video", 200},         {"/video/meeting/tavrel-abc", 200},
               // The AI chat and a course's pages, with the ids the client routes take.
               {"/ai-chat", 200},       {"/dashboard/student/courses/c1", 200},
               {"/dashboard/student/courses/c1/materials", 200},
               {"/dashboard/student/courses/c1/materials/m2/", 200},
               {"/dashboard/student/courses", 404},  {"/dashboard/student/courses/c1/other", 404},
               {"/dashboard/student/courses/c1/materials/m2/x", 404},
               {"/dashboard/student/courses//materials", 404}};
  // The 404 cases expect the same body and caching as the pages, since the client itself draws the
  // not-found page; only the status differs.
  for (auto& c : pages) {
    auto res = get(c.path);
    EXPECT_EQ(res.result_int(), c.status) << c.path;
    EXPECT_EQ(res.body(), "<html>app</html>") << c.path;
    EXPECT_EQ(res[http::Field::cache_control], "no-cache") << c.path;
  }
}

TEST_F(StaticFilesTest, NothingOutsideTheFolderIsReachable) {
  // Covers plain and encoded dots, encoded slashes and backslashes, and a link that leads out.
  // "/assets%2fapp-123.js" names a file that does exist, so its 404 shows that an encoded slash
  // alone is enough to refuse a file.
  for (std::string path : {"/../secret.txt", "/assets/..%2F..%2Fsecret.txt", "/%2e%2e/secret.txt",
                           "/link.txt", "/assets%2fapp-123.js", "/..%5csecret.txt"}) {
    auto res = get(path);
    EXPECT_NE(res.body(), "outside") << path;
    EXPECT_EQ(res.result_int(), 404u) << path;
  }
}

TEST_F(StaticFilesTest, HeldFilesCarryStrongTagsAndAnswer304) {
  auto first = get("/assets/app-123.js");
  const std::string etag(first[http::Field::etag]);
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(etag.front(), '"');  // strong: no W/ prefix

  http::Request again{http::Verb::get, "/assets/app-123.js", 11};
  // The matching tag stands second, so the header has to be read as a list and not compared as one
  // string.
  again.set(http::Field::if_none_match, "\"other\", " + etag);
  auto unchanged = files_->serve(http::RequestContext(std::move(again), "127.0.0.1", false));
  EXPECT_EQ(unchanged.result_int(), 304u);
  EXPECT_TRUE(unchanged.body().empty());

  // The brotli form is another representation: its own tag, so the identity tag does not match it.
  http::Request coded{http::Verb::get, "/assets/app-123.js", 11};
  coded.set(http::Field::accept_encoding, "br");
  coded.set(http::Field::if_none_match, etag);
  auto br = files_->serve(http::RequestContext(std::move(coded), "127.0.0.1", false));
  EXPECT_EQ(br.result_int(), 200u);
  EXPECT_EQ(br.body(), "BR");
  EXPECT_NE(std::string(br[http::Field::etag]), etag);

  // A page answers with the app's HTML and the same rules.
  auto page = get("/landing");
  EXPECT_FALSE(std::string(page[http::Field::etag]).empty());
}

TEST_F(StaticFilesTest, MemoryAnswersOnlyWhatWasReadAndNoticesChanges) {
  // An hour between checks keeps entries fresh for the whole test, so the memory answers cannot
  // depend on how fast it runs.
  web::StaticFiles held(web::folder_source((base_ / "dist").string()), std::chrono::hours(1));
  auto request = [](const char* target) {
    return http::RequestContext(http::Request{http::Verb::get, target, 11}, "127.0.0.1", false);
  };
  // Nothing has been read yet, so memory has no answer; the two serve() calls below fill it.
  EXPECT_FALSE(held.serve_from_memory(request("/assets/app-123.js")));
  EXPECT_FALSE(held.serve_from_memory(request("/landing")));
  EXPECT_EQ(held.serve(request("/assets/app-123.js")).body(), "console.log(1)");
  EXPECT_EQ(held.serve(request("/landing")).body(), "<html>app</html>");
  auto js = held.serve_from_memory(request("/assets/app-123.js"));
  ASSERT_TRUE(js);
  EXPECT_EQ(js->body(), "console.log(1)");
  // This page was never requested, but it shares the held /index.html that "/landing" brought in.
  auto page = held.serve_from_memory(request("/dashboard/student"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body(), "<html>app</html>");
  // A file never read is left to the disk path.
  EXPECT_FALSE(held.serve_from_memory(request("/favicon.ico")));

  // Looked at on every request: a rebuilt index.html is served at once, with a new tag.
  web::StaticFiles fresh(web::folder_source((base_ / "dist").string()), std::chrono::milliseconds(0));
  auto before = fresh.serve(request("/landing"));
  // The new text is longer (30 bytes against 16), so the revision changes through the size even if
  // both writes get the same timestamp.
  write(base_ / "dist/index.html", "<html>new build, longer</html>");
  auto after = fresh.serve(request("/landing"));
  EXPECT_EQ(after.body(), "<html>new build, longer</html>");
  EXPECT_NE(after[http::Field::etag], before[http::Field::etag]);
}
