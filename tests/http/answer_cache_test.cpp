// Cached list answers: ETag and 304, compression, answers never shared between callers that see
// different rows, and a write through another server process on the same store seen at once.
#include <gtest/gtest.h>

#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// False also when the value is not an array, since find_by then returns null. An error answer
// would therefore read as "not listed", so a check that something is absent needs a status check
// before it.
bool lists(const value& list, const std::string& id) {
  return !find_by(list, "id", id).is_null();
}

std::string etag_of(const http::Response& res) {
  return std::string(res[http::Field::etag]);
}

}  // namespace

TEST(AnswerCache, RepeatedReadsAnswer304UntilAWriteFromAnotherProcess) {
  auto teacher = ApiWorld::account("TEACHER", "cache-teacher");
  auto student = ApiWorld::account("STUDENT", "cache-student");
  auto course = HttpClient::json(teacher.http().post_json("/api/courses", object{{"title", "Cached"}}));
  const std::string course_id(course.at("id").as_string());
  // The helper returns the invitation's own answer when that step fails, so this one assertion
  // covers both the invitation and its acceptance.
  ASSERT_EQ(invite_and_accept(teacher.http(), student, course_id).result_int(), 200u);

  for (const char* path : {"/api/courses", "/api/materials"}) {
    auto first = student.http().get(path);
    ASSERT_EQ(first.result_int(), 200u) << path;
    const std::string tag = etag_of(first);
    // Two missing tags would compare equal below, so the tag must be shown to exist first.
    ASSERT_FALSE(tag.empty()) << path;
    auto second = student.http().get(path);
    EXPECT_EQ(etag_of(second), tag) << path;
    EXPECT_EQ(second.body(), first.body()) << path;
    // Sending the tag back turns the same read into a conditional one, which must answer with the
    // status alone and no body.
    auto unchanged = student.http().get(path, {{"If-None-Match", tag}});
    EXPECT_EQ(unchanged.result_int(), 304u) << path;
    EXPECT_TRUE(unchanged.body().empty()) << path;
  }
  // Read again outside the loop, before the second process writes, so that the conditional reads
  // further down carry tags of the old state.
  const std::string courses_tag = etag_of(student.http().get("/api/courses"));
  const std::string materials_tag = etag_of(student.http().get("/api/materials"));

  // A second server process on the same store: its writes must reach the first one's answers.
  ServerProcess other(ServerOptions{.env = {{"DATABASE_URL", ApiWorld::server().database_url()}}});
  HttpClient teacher_there(other.port());
  // The account lives in the shared store, so the password set through the first server works here
  // too.
  ASSERT_TRUE(teacher_there.sign_in(teacher.email, kTestPassword));
  auto added = HttpClient::json(teacher_there.post_json("/api/courses", object{{"title", "Added elsewhere"}}));
  auto material = teacher_there.post_json(
      "/api/materials", object{{"title", "Read this"}, {"content", "text"}, {"courseId", course_id}});
  ASSERT_EQ(material.result_int(), 201u) << material.body();
  const std::string material_id(HttpClient::json(material).at("id").as_string());

  // A stale held answer would still match the old tag and give 304. The student never joined the
  // added course, yet their course list is expected to show it.
  auto courses = student.http().get("/api/courses", {{"If-None-Match", courses_tag}});
  ASSERT_EQ(courses.result_int(), 200u);
  EXPECT_NE(etag_of(courses), courses_tag);
  EXPECT_TRUE(lists(HttpClient::json(courses), std::string(added.at("id").as_string())));
  auto materials = student.http().get("/api/materials", {{"If-None-Match", materials_tag}});
  ASSERT_EQ(materials.result_int(), 200u);
  EXPECT_TRUE(lists(HttpClient::json(materials), material_id));
}

TEST(AnswerCache, CallersNeverGetEachOthersAnswers) {
  auto ana = ApiWorld::account("STUDENT", "cache-ana");
  auto ben = ApiWorld::account("STUDENT", "cache-ben");
  auto mine = HttpClient::json(ana.http().post_json("/api/materials", object{{"title", "Ana's notes"}}));
  const std::string id(mine.at("id").as_string());
  // Ana's answer is made and held first; Ben asks for the same path right after.
  EXPECT_TRUE(lists(HttpClient::json(ana.http().get("/api/materials")), id));
  auto bens = ben.http().get("/api/materials");
  // Needed before the absence check, which an error body would also satisfy.
  ASSERT_EQ(bens.result_int(), 200u);
  EXPECT_FALSE(lists(HttpClient::json(bens), id));
  // Differing tags also keep one caller's If-None-Match from matching the other's answer.
  EXPECT_NE(etag_of(bens), etag_of(ana.http().get("/api/materials")));
}

TEST(AnswerCache, LargeListsAreCompressedWhenTheClientTakesIt) {
  auto student = ApiWorld::account("STUDENT", "cache-big");
  // Eight contents of 300 repeated letters make 2400 characters, enough to pass the 1024 checked
  // below, and they compress well.
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(student.http()
                  .post_json("/api/materials", object{{"title", "Notes " + std::to_string(i)},
                                                      {"content", std::string(300, 'a' + i)}})
                  .result_int(),
              201u);
  }
  auto plain = student.http().get("/api/materials");
  ASSERT_GT(plain.body().size(), 1024u);
  EXPECT_EQ(plain.find(http::Field::content_encoding), plain.end());
  // The first client takes only gzip; the second offers three codings, and br must be chosen
  // although gzip is named first.
  for (auto [accept, coding] : {std::pair{"gzip", "gzip"}, std::pair{"gzip, deflate, br", "br"}}) {
    auto packed = student.http().get("/api/materials", {{"Accept-Encoding", accept}});
    ASSERT_EQ(packed.result_int(), 200u);
    EXPECT_EQ(packed[http::Field::content_encoding], coding);
    EXPECT_LT(packed.body().size(), plain.body().size());
    // Each coding needs its own tag because the bytes differ, and Vary tells caches to keep the
    // codings apart.
    EXPECT_NE(etag_of(packed), etag_of(plain));
    EXPECT_EQ(packed[http::Field::vary], "Accept-Encoding");
  }
}
