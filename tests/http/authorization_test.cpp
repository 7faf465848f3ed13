// Who may call which account, course and course-side endpoint: every endpoint against every kind of
// caller, and checks that no caller reads or changes another user's data.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// The callers of the table. The course belongs to `owner`; `member` is enrolled in it.
enum Caller { kNone, kMember, kOutsider, kParent, kOwner, kOtherTeacher, kAdmin };
const char* const kCallerNames[] = {"no session",     "enrolled student", "other student", "parent",
                                    "owning teacher", "other teacher",    "admin"};

class Authorization : public ::testing::Test {
 protected:
  void SetUp() override {
    accounts_[kMember] = ApiWorld::account("STUDENT", "member");
    accounts_[kOutsider] = ApiWorld::account("STUDENT", "outsider");
    accounts_[kParent] = ApiWorld::account("PARENT", "parent");
    accounts_[kOwner] = ApiWorld::account("TEACHER", "owner");
    accounts_[kOtherTeacher] = ApiWorld::account("TEACHER", "other");
    accounts_[kAdmin] = ApiWorld::account("ADMIN", "admin");
    auto res = client(kOwner).post_json("/api/courses", object{{"title", "Zgodovina"}});
    course_id_ = std::string(HttpClient::json(res).at("id").as_string());
    res = client(kOwner).post_json("/api/course-members",
                                   object{{"courseId", course_id_}, {"email", email(kMember)}});
    ASSERT_EQ(res.result_int(), 201u) << res.body();
  }

  HttpClient& client(Caller who) {
    if (who == kNone) return anonymous_;
    return accounts_.at(who).http();
  }
  const std::string& id(Caller who) { return accounts_.at(who).id; }
  const std::string& email(Caller who) { return accounts_.at(who).email; }

  struct Row {
    std::string name;
    std::function<http::Response(HttpClient&)> call;
    std::map<Caller, unsigned> expected;  // one status per caller
  };

  void check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      for (auto [who, status] : row.expected) {
        auto res = row.call(client(who));
        EXPECT_EQ(res.result_int(), status) << row.name << " as " << kCallerNames[who] << ": " << res.body();
        EXPECT_EQ(res.body().find("\"password\""), std::string::npos) << row.name;
        EXPECT_EQ(res.body().find("$2b$"), std::string::npos) << row.name;
      }
    }
  }

  std::map<Caller, Account> accounts_;
  HttpClient anonymous_ = ApiWorld::anonymous();
  std::string course_id_;
};

std::map<Caller, unsigned> all(unsigned none, unsigned others) {
  return {{kNone, none},    {kMember, others},       {kOutsider, others}, {kParent, others},
          {kOwner, others}, {kOtherTeacher, others}, {kAdmin, others}};
}

}  // namespace

TEST_F(Authorization, CourseSideReadsAreForTheTeacherTheMembersAndAdministrators) {
  const std::map<Caller, unsigned> readers{{kNone, 401},   {kMember, 200}, {kOutsider, 403},
                                           {kParent, 403}, {kOwner, 200},  {kOtherTeacher, 403},
                                           {kAdmin, 200}};
  std::vector<Row> rows;
  for (const char* path : {"/api/course-analytics", "/api/course-forum", "/api/course-members"}) {
    rows.push_back(
        {path, [this, path](HttpClient& c) { return c.get(std::string(path) + "?courseId=" + course_id_); },
         readers});
  }
  rows.push_back({"teacher-courses of the member",
                  [this](HttpClient& c) { return c.get("/api/teacher-courses?userId=" + id(kMember)); },
                  {{kNone, 401},
                   {kMember, 200},
                   {kOutsider, 403},
                   {kParent, 403},
                   {kOwner, 403},
                   {kOtherTeacher, 403},
                   {kAdmin, 200}}});
  check(rows);
  auto res = client(kOutsider).get("/api/course-members?courseId=" + course_id_);
  EXPECT_EQ(HttpClient::json(res).at("error"), "Nimate dostopa do tega tečaja.");
}

TEST_F(Authorization, CourseSideWritesAreCheckedAndRefusalsChangeNothing) {
  // Forum posts: whoever may read the forum may post in it.
  check({{"POST /api/course-forum",
          [this](HttpClient& c) {
            return c.post_json("/api/course-forum",
                               object{{"courseId", course_id_}, {"title", "T"}, {"content", "C"}});
          },
          {{kNone, 401},
           {kMember, 201},
           {kOutsider, 403},
           {kParent, 403},
           {kOwner, 201},
           {kOtherTeacher, 403},
           {kAdmin, 201}}}});
  auto posts = HttpClient::json(client(kOwner).get("/api/course-forum?courseId=" + course_id_)).as_array();
  EXPECT_EQ(posts.size(), 3u);

  // Adding members: the course's teacher and administrators; each allowed caller adds a new account.
  auto newcomer = [](Caller who) {
    return ApiWorld::account("STUDENT", std::string("new-") + std::to_string(who));
  };
  std::map<Caller, std::string> added;
  for (Caller who : {kNone, kMember, kOutsider, kParent, kOwner, kOtherTeacher, kAdmin}) {
    auto account = newcomer(who);
    auto res = client(who).post_json("/api/course-members",
                                     object{{"courseId", course_id_}, {"email", account.email}});
    const unsigned expected = who == kNone ? 401 : (who == kOwner || who == kAdmin) ? 201 : 403;
    EXPECT_EQ(res.result_int(), expected) << kCallerNames[who];
    if (expected == 201) added[who] = account.id;
  }
  auto members = HttpClient::json(client(kOwner).get("/api/course-members?courseId=" + course_id_));
  EXPECT_EQ(members.as_array().size(), 3u);
  for (auto& [who, new_id] : added) EXPECT_FALSE(find_by(members, "studentId", new_id).is_null());
  EXPECT_EQ(error_of(client(kOtherTeacher)
                         .post_json("/api/course-members",
                                    object{{"courseId", course_id_}, {"email", email(kOutsider)}})),
            "Člane tečaja lahko dodajata le učitelj tečaja ali administrator.");
}

TEST_F(Authorization, CourseMaterialsAndGroupCanvasesAreWrittenOnlyByTheirPeople) {
  // The owner's group: its canvas has the group's id and is made with the group.
  auto res = client(kOwner).post_json("/api/groups", object{{"name", "Zgodovinarji"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  const std::string canvas = "/api/groups/canvases/" + as_text(HttpClient::json(res).at("id")) + "/elements";
  const std::map<Caller, unsigned> group_only{{kNone, 401},   {kMember, 403}, {kOutsider, 403},
                                              {kParent, 403}, {kOwner, 201},  {kOtherTeacher, 403},
                                              {kAdmin, 403}};
  auto reads = group_only;
  reads[kOwner] = 200;
  check({
      {"outsider writes material to the course",
       [this](HttpClient& c) {
         return c.post_json("/api/materials", object{{"title", "Reset your password"}, {"courseId", course_id_}});
       },
       {{kNone, 401},
        {kMember, 403},
        {kOutsider, 403},
        {kParent, 403},
        {kOwner, 201},
        {kOtherTeacher, 403},
        {kAdmin, 201}}},
      {"material without a course", [](HttpClient& c) { return c.post_json("/api/materials", object{{"title", "Mine"}}); },
       all(401, 201)},
      {"outsider joins the group canvas",
       [&](HttpClient& c) { return c.post_json(canvas, object{{"text", "hello"}}); }, group_only},
      {"outsider reads the group canvas", [&](HttpClient& c) { return c.get(canvas); }, reads},
      {"canvas of no group",
       [](HttpClient& c) { return c.get("/api/groups/canvases/no-such-canvas/elements"); },
       all(401, 403)},
  });
  // The refused writes left the course with the teacher's and the administrator's materials only.
  auto list = HttpClient::json(client(kMember).get("/api/materials")).as_array();
  std::set<std::string> authors;
  for (const auto& m : list)
    if (m.at("courseId").is_string()) authors.insert(as_text(m.at("teacherId")));
  EXPECT_EQ(authors, (std::set<std::string>{id(kOwner), id(kAdmin)}));
  EXPECT_EQ(HttpClient::json(client(kOwner).get(canvas)).as_array().size(), 1u);
}

TEST_F(Authorization, AccountAndAdministrationEndpoints) {
  auto target = ApiWorld::account("STUDENT", "target");
  check({
      {"GET /api/users/me", [](HttpClient& c) { return c.get("/api/users/me"); }, all(401, 200)},
      {"GET /api/admin/users",
       [](HttpClient& c) { return c.get("/api/admin/users"); },
       {{kNone, 403}, {kMember, 403}, {kParent, 403}, {kOwner, 403}, {kAdmin, 200}}},
      {"POST /api/admin/users (no fields)",
       [](HttpClient& c) { return c.post_json("/api/admin/users", object{}); },
       {{kNone, 403}, {kMember, 403}, {kParent, 403}, {kOwner, 403}, {kAdmin, 400}}},
      {"PUT /api/admin/users/{id}",
       [&](HttpClient& c) {
         return c.post_json("/api/admin/users/" + target.id,
                            object{{"name", "Renamed"}, {"email", target.email}, {"role", "ADMIN"}},
                            http::Verb::put);
       },
       {{kNone, 403}, {kMember, 403}, {kParent, 403}, {kOwner, 403}}},
      {"DELETE /api/admin/users/{id}",
       [&](HttpClient& c) { return c.request(http::Verb::delete_, "/api/admin/users/" + target.id); },
       {{kNone, 403}, {kMember, 403}, {kParent, 403}, {kOwner, 403}}},
  });
  // The refused calls changed nothing: the target is still an ordinary student with the old name.
  auto me = HttpClient::json(target.http().get("/api/users/me"));
  EXPECT_EQ(me.at("role"), "STUDENT");
  EXPECT_EQ(me.at("name"), "target");
  // Each caller's own record is their own.
  for (Caller who : {kMember, kParent, kOwner, kAdmin}) {
    EXPECT_EQ(as_text(HttpClient::json(client(who).get("/api/users/me")).at("id")), id(who));
  }
}

TEST_F(Authorization, SignedInListsShowOnlyTheCallersOwnData) {
  check({
      {"GET /api/courses", [](HttpClient& c) { return c.get("/api/courses"); }, all(401, 200)},
      {"GET /api/enrollments", [](HttpClient& c) { return c.get("/api/enrollments"); }, all(401, 200)},
      {"GET /api/materials", [](HttpClient& c) { return c.get("/api/materials"); }, all(401, 200)},
  });
  auto res = client(kMember).post_json("/api/materials", object{{"title", "Moji zapiski"}});
  const std::string private_id(HttpClient::json(res).at("id").as_string());
  res = client(kOwner).post_json("/api/materials", object{{"title", "Za razred"}, {"courseId", course_id_}});
  const std::string course_material(HttpClient::json(res).at("id").as_string());

  for (Caller who : {kOutsider, kParent, kOtherTeacher, kAdmin}) {
    auto list = HttpClient::json(client(who).get("/api/materials"));
    EXPECT_TRUE(find_by(list, "id", private_id).is_null()) << kCallerNames[who];
    EXPECT_TRUE(find_by(list, "id", course_material).is_null()) << kCallerNames[who];
    EXPECT_TRUE(HttpClient::json(client(who).get("/api/enrollments")).as_array().empty())
        << kCallerNames[who];
  }
  auto member_list = HttpClient::json(client(kMember).get("/api/materials"));
  EXPECT_FALSE(find_by(member_list, "id", private_id).is_null());
  EXPECT_FALSE(find_by(member_list, "id", course_material).is_null());
  EXPECT_TRUE(find_by(HttpClient::json(client(kOwner).get("/api/materials")), "id", private_id).is_null());
}
