// Video materials and meeting rooms over HTTP: who sees a course's recordings and live sessions,
// what a live session's room looks like, and how bad input and telemetry reports are answered.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// One teacher and one student enrolled in the course that teacher owns; id stays empty until the
// server has created the course.
struct Course {
  Account teacher;
  Account student;
  std::string id;
};

// The accounts come first because the course is created through the teacher's own session. The
// hint also becomes the course title, so "video-course" in the first test is both the argument
// here and the title expected back.
Course course_with_student(const std::string& hint) {
  Course c{ApiWorld::account("TEACHER", hint + "-teacher"), ApiWorld::account("STUDENT", hint + "-student"), ""};
  c.id = as_text(HttpClient::json(c.teacher.http().post_json("/api/courses", object{{"title", hint}})).at("id"));
  auto added = invite_and_accept(c.teacher.http(), c.student, c.id);
  // Throws instead of using ASSERT, which needs a function returning void. Without this stop a
  // failed enrolment would show up later as a misleading visibility failure.
  if (added.result_int() >= 300) throw std::runtime_error("enrolment failed");
  return c;
}

// Sorts, so that comparisons don't depend on the order the server lists in; expected lists must
// therefore be written alphabetically. An answer that is no array, such as an error object, makes
// as_array throw and fails the test.
std::vector<std::string> titles(const value& list) {
  std::vector<std::string> out;
  for (const auto& v : list.as_array()) out.push_back(as_text(v.at("title")));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(VideoMaterials, ACourseSeesItsRecordingsAndLiveSessionsAndNobodyElseDoes) {
  auto c = course_with_student("video-course");
  auto outsider = ApiWorld::account("STUDENT", "video-outsider");
  auto recorded = c.teacher.http().post_json(
      "/api/materials/video",
      object{{"title", "Lecture"}, {"courseId", c.id}, {"url", "https://media.example.org/a.mp4"}, {"duration", 65}});
  // ASSERT rather than EXPECT, since the lines below parse this answer and would only throw on an
  // error body.
  ASSERT_EQ(recorded.result_int(), 201) << recorded.body();
  auto live = c.teacher.http().post_json("/api/materials/video",
                                         object{{"title", "Office hour"}, {"courseId", c.id}, {"isLive", true}});
  ASSERT_EQ(live.result_int(), 201) << live.body();
  const auto live_video = HttpClient::json(live);
  const std::string meeting = as_text(live_video.at("meetingId"));
  // 128 random bits, written as 32 hex digits.
  EXPECT_TRUE(std::regex_match(meeting, std::regex("tavrel-[0-9a-f]{32}"))) << meeting;
  EXPECT_TRUE(HttpClient::json(recorded).at("meetingId").is_null());
  EXPECT_EQ(as_text(live_video.at("teacher").at("id")), c.teacher.id);
  EXPECT_EQ(as_text(live_video.at("course").at("title")), "video-course");

  auto& s = c.student.http();
  EXPECT_EQ(titles(HttpClient::json(s.get("/api/materials/video"))), (std::vector<std::string>{"Lecture", "Office hour"}));
  EXPECT_EQ(titles(HttpClient::json(s.get("/api/materials/video?type=live"))), std::vector<std::string>{"Office hour"});
  // Kept in a variable because the recording's id is needed for the view request below.
  auto rec = HttpClient::json(s.get("/api/materials/video?type=recorded"));
  ASSERT_EQ(titles(rec), std::vector<std::string>{"Lecture"});
  EXPECT_EQ(rec.at(0).at("duration").as_int64(), 65);
  // The empty progress list is the baseline for the view request: only with it does the entry
  // found afterwards prove that the request made it.
  EXPECT_EQ(rec.at(0).at("materialProgresses").as_array().size(), 0u);
  EXPECT_EQ(titles(HttpClient::json(s.get("/api/materials/video?meetingId=" + meeting))),
            std::vector<std::string>{"Office hour"});

  // Opening the recording makes it watched for this student only.
  const std::string rec_id = as_text(rec.at(0).at("id"));
  ASSERT_EQ(s.post_json("/api/materials/" + rec_id + "/view", object{}).result_int(), 200);
  // Fetched again, because rec is a parsed copy of the earlier answer and cannot show the new
  // progress.
  auto watched = HttpClient::json(s.get("/api/materials/video?type=recorded"));
  EXPECT_TRUE(watched.at(0).at("materialProgresses").at(0).at("completed").as_bool());

  // The room admits the course (without tokens configured, none is made) and no one else.
  auto access = s.get("/api/video/conference?room=" + meeting);
  ASSERT_EQ(access.result_int(), 200);
  EXPECT_EQ(as_text(HttpClient::json(access).at("host")), "meet.jit.si");
  EXPECT_EQ(as_text(HttpClient::json(access).at("origin")), "https://meet.jit.si");
  EXPECT_TRUE(HttpClient::json(access).at("token").is_null());
  // The same room name gave the enrolled student 200, so this 404 comes from who is asking. The
  // next line shows the outsider is not shut out of rooms in general: a name that belongs to no
  // session made here is answered with 200. The list endpoint hides the session differently, with
  // 200 and an empty array.
  EXPECT_EQ(outsider.http().get("/api/video/conference?room=" + meeting).result_int(), 404u);
  EXPECT_EQ(outsider.http().get("/api/video/conference?room=ai-learning-1").result_int(), 200u);
  EXPECT_EQ(HttpClient::json(outsider.http().get("/api/materials/video")).as_array().size(), 0u);
  EXPECT_EQ(HttpClient::json(outsider.http().get("/api/materials/video?meetingId=" + meeting)).as_array().size(), 0u);
}

TEST(VideoMaterials, RefusesWritersAndInputItCannotTrust) {
  auto c = course_with_student("video-refusals");
  auto other_teacher = ApiWorld::account("TEACHER", "video-other-teacher");
  // Each row carries one fault, so its status points at one rule: 403 for who is writing, 400 for
  // what is written. The pointer lets a row use the account's existing session; the accounts are
  // declared above and outlive the table.
  struct Case {
    const char* name;
    Account* who;
    object body;
    unsigned status;
  } cases[] = {
      {"a student", &c.student, object{{"title", "Mine"}}, 403},
      {"another teacher's course", &other_teacher, object{{"title", "X"}, {"courseId", c.id}}, 403},
      {"no title", &c.teacher, object{{"courseId", c.id}}, 400},
      {"a script address", &c.teacher, object{{"title", "X"}, {"url", "javascript:alert(1)"}}, 400},
      {"a negative length", &c.teacher, object{{"title", "X"}, {"duration", -5}}, 400},
      {"a preview that is no web address", &c.teacher, object{{"title", "X"}, {"thumbnailUrl", "file:///etc"}}, 400},
      {"a live flag that is text", &c.teacher, object{{"title", "X"}, {"isLive", "yes"}}, 400},
  };
  for (auto& k : cases) EXPECT_EQ(k.who->http().post_json("/api/materials/video", k.body).result_int(), k.status) << k.name;
  // post_json can only send well-formed JSON, so broken text has to go through request directly.
  EXPECT_EQ(c.teacher.http().request(http::Verb::post, "/api/materials/video", "{not json").result_int(), 400u);

  auto& s = c.student.http();
  // Escapes are decoded by the server: "a%20b" is "a b" and "..%2Fadmin" is "../admin". A raw
  // space would break the request line before the meetingId check was reached. The last target
  // leaves the room out altogether.
  for (const char* target : {"/api/materials/video?type=other", "/api/materials/video?meetingId=a%20b",
                             "/api/video/conference?room=..%2Fadmin", "/api/video/conference"}) {
    EXPECT_EQ(s.get(target).result_int(), 400u) << target;
  }
  auto anonymous = ApiWorld::anonymous();
  // Both targets are well formed, so the missing session is what earns the 401.
  EXPECT_EQ(anonymous.get("/api/materials/video").result_int(), 401u);
  EXPECT_EQ(anonymous.get("/api/video/conference?room=abc").result_int(), 401u);
  // Nothing the refusals were given was stored.
  EXPECT_EQ(HttpClient::json(c.teacher.http().get("/api/materials/video")).as_array().size(), 0u);
}

TEST(VideoTelemetry, AcceptsAWellFormedReportFromASignedInPageOnly) {
  auto student = ApiWorld::account("STUDENT", "video-telemetry");
  // The complete report that the checks below vary. Its sessionUser names somebody other than the
  // account sending it, and null is an accepted connection.
  const object report{{"event", "jitsi_load_error"},
                      {"meetingId", "ai-learning-123"},
                      {"error", "Script load error: https://meet.jit.si/external_api.js"},
                      {"timestamp", "2026-01-01T00:00:00.000Z"},
                      {"url", "http://127.0.0.1/video/meeting/new?x=1"},
                      {"userAgent", "test"},
                      {"platform", "Linux"},
                      {"language", "sl"},
                      {"online", true},
                      {"connection", nullptr},
                      {"sessionUser", object{{"id", "someone-else"}, {"email", "x@example.com"}}}};
  // This has to pass first: the 400s below mean something only if the unchanged report is
  // accepted.
  EXPECT_EQ(student.http().post_json("/api/telemetry/jitsi-errors", report).result_int(), 202u);
  EXPECT_EQ(ApiWorld::anonymous().post_json("/api/telemetry/jitsi-errors", report).result_int(), 401u);
  // Changes one field in a copy and posts it, so faults never add up between calls. This student
  // sends eight reports in the whole test, below the ten the next test shows to be accepted; with
  // more, a 429 could take the place of an expected 400.
  auto with = [&](const char* field, value v) {
    object changed = report;
    changed[field] = std::move(v);
    return student.http().post_json("/api/telemetry/jitsi-errors", changed).result_int();
  };
  EXPECT_EQ(with("event", "something_else"), 400u);
  EXPECT_EQ(with("error", ""), 400u);
  // 5000 characters are refused here, while the next test has 1918 accepted, so the limit on this
  // field lies between the two.
  EXPECT_EQ(with("error", boost::json::string(5000, 'x')), 400u);
  EXPECT_EQ(with("meetingId", "room with spaces"), 400u);
  EXPECT_EQ(with("online", "yes"), 400u);
  EXPECT_EQ(with("connection", 7), 400u);
  EXPECT_EQ(student.http().request(http::Verb::post, "/api/telemetry/jitsi-errors", "[1,2").result_int(), 400u);
}

TEST(VideoTelemetry, ReportsAreLimitedPerUserAndCutShortInTheLog) {
  auto student = ApiWorld::account("STUDENT", "telemetry-flood");
  // The error is 18 + 1900 = 1918 characters, the agent 500 and the address 17 + 2000 = 2017,
  // together 4435. A log line under 1200 therefore proves that the values were cut.
  const object report{{"event", "jitsi_load_error"},
                      {"error", "Script load error " + std::string(1900, 'x')},
                      {"userAgent", std::string(500, 'u')},
                      {"url", "http://127.0.0.1/" + std::string(2000, 'p')}};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(student.http().post_json("/api/telemetry/jitsi-errors", report).result_int(), 202u) << i;
  auto refused = student.http().post_json("/api/telemetry/jitsi-errors", report);
  EXPECT_EQ(refused.result_int(), 429u);
  EXPECT_EQ(HttpClient::json(refused).at("error"), "Too many reports: try again in a minute");

  // Ten lines of this user, each well under a kilobyte whatever the report carried.
  std::istringstream log(ApiWorld::server().read_log("logs/combined.log"));
  int lines = 0;
  for (std::string line; std::getline(log, line);) {
    // Both conditions are needed: the log can hold lines from other accounts and about other
    // events, and the id ties a line to this test's student.
    if (line.find("Jitsi load error") == std::string::npos || line.find(student.id) == std::string::npos) continue;
    ++lines;
    EXPECT_LT(line.size(), 1200u);
  }
  // Eleven reports were sent, so this also shows that the refused one left no such line.
  EXPECT_EQ(lines, 10);
}
