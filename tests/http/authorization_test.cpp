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
    // The member consented: invited by e-mail, they accepted.
    res = invite_and_accept(client(kOwner), accounts_.at(kMember), course_id_);
    ASSERT_EQ(res.result_int(), 200u) << res.body();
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
  // An administrator enrolls at once; the teacher, not responsible for the newcomer, invites them.
  auto newcomer = [](Caller who) {
    return ApiWorld::account("STUDENT", std::string("new-") + std::to_string(who));
  };
  std::map<Caller, std::string> added;
  for (Caller who : {kNone, kMember, kOutsider, kParent, kOwner, kOtherTeacher, kAdmin}) {
    auto account = newcomer(who);
    auto res = client(who).post_json("/api/course-members",
                                     object{{"courseId", course_id_}, {"email", account.email}});
    const unsigned expected = who == kNone ? 401 : who == kOwner ? 202 : who == kAdmin ? 201 : 403;
    EXPECT_EQ(res.result_int(), expected) << kCallerNames[who];
    if (expected == 201 || expected == 202) added[who] = account.id;
  }
  auto members = HttpClient::json(client(kOwner).get("/api/course-members?courseId=" + course_id_));
  EXPECT_EQ(members.as_array().size(), 2u);
  EXPECT_FALSE(find_by(members, "studentId", added.at(kAdmin)).is_null());
  EXPECT_TRUE(find_by(members, "studentId", added.at(kOwner)).is_null());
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

// Relationships that give rights over a student need the student's consent or the school's.
TEST_F(Authorization, OnlyTeachersAndAdministratorsCreateCourses) {
  check({{"POST /api/courses",
          [](HttpClient& c) { return c.post_json("/api/courses", object{{"title", "Moj tečaj"}}); },
          {{kNone, 401},
           {kMember, 403},
           {kOutsider, 403},
           {kParent, 403},
           {kOwner, 201},
           {kOtherTeacher, 201},
           {kAdmin, 201}}}});
  EXPECT_EQ(error_of(client(kMember).post_json("/api/courses", object{{"title", "X"}})),
            "Only teachers and administrators can create courses");
}

// A teacher invites; the student is enrolled only by accepting, and the bell carries no course title.
TEST_F(Authorization, AnInvitedStudentIsEnrolledOnlyByAccepting) {
  auto enroll = [&](Caller who) {
    return client(who).post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", id(kOutsider)}});
  };
  auto res = enroll(kOwner);
  ASSERT_EQ(res.result_int(), 202u) << res.body();
  const std::string invitation(HttpClient::json(res).at("id").as_string());
  EXPECT_EQ(HttpClient::json(res).at("invited"), true);
  EXPECT_EQ(enroll(kOwner).result_int(), 409u);  // one invitation at a time
  EXPECT_EQ(enroll(kOtherTeacher).result_int(), 403u);

  // Not a member yet: no course-side reads, no enrollment, no course title in the bell.
  EXPECT_EQ(client(kOutsider).get("/api/course-forum?courseId=" + course_id_).result_int(), 403u);
  EXPECT_TRUE(HttpClient::json(client(kOutsider).get("/api/enrollments")).as_array().empty());
  EXPECT_EQ(client(kOutsider).get("/api/notifications").body().find("Zgodovina"), std::string::npos);
  auto pending = HttpClient::json(client(kOutsider).get("/api/course-invitations"));
  ASSERT_EQ(pending.as_array().size(), 1u);
  EXPECT_EQ(pending.at(0).at("course").at("title"), "Zgodovina");

  // Only the invited student answers; then they are a member.
  const std::string accept = "/api/course-invitations/" + invitation + "/accept";
  for (Caller who : {kMember, kOwner, kAdmin}) {
    EXPECT_EQ(client(who).post_json(accept, object{}).result_int(), 404u) << kCallerNames[who];
  }
  EXPECT_EQ(client(kNone).post_json(accept, object{}).result_int(), 401u);
  res = client(kOutsider).post_json(accept, object{});
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  EXPECT_EQ(client(kOutsider).get("/api/course-forum?courseId=" + course_id_).result_int(), 200u);
  EXPECT_TRUE(HttpClient::json(client(kOutsider).get("/api/course-invitations")).as_array().empty());
  EXPECT_EQ(client(kOutsider).post_json(accept, object{}).result_int(), 404u);

  // A declined invitation is not repeated, and a declining student stays out.
  auto student = ApiWorld::account("STUDENT", "decliner");
  res = client(kOwner).post_json("/api/course-members", object{{"courseId", course_id_}, {"email", student.email}});
  ASSERT_EQ(res.result_int(), 202u) << res.body();
  const std::string declined(HttpClient::json(res).at("id").as_string());
  EXPECT_EQ(client(kOwner).post_json("/api/course-invitations/" + declined + "/decline", object{}).result_int(), 404u);
  EXPECT_EQ(student.http().post_json("/api/course-invitations/" + declined + "/decline", object{}).result_int(), 200u);
  EXPECT_EQ(student.http().post_json("/api/course-invitations/" + declined + "/accept", object{}).result_int(), 404u);
  EXPECT_EQ(client(kOwner).post_json("/api/course-members", object{{"courseId", course_id_}, {"email", student.email}})
                .result_int(),
            409u);
  auto members = HttpClient::json(client(kOwner).get("/api/course-members?courseId=" + course_id_));
  EXPECT_TRUE(find_by(members, "studentId", student.id).is_null());
  EXPECT_FALSE(find_by(members, "studentId", id(kOutsider)).is_null());
  auto sent = HttpClient::json(client(kOwner).get("/api/course-invitations?courseId=" + course_id_));
  EXPECT_EQ(find_by(sent, "studentId", student.id).at("status"), "declined");
  EXPECT_EQ(client(kOtherTeacher).get("/api/course-invitations?courseId=" + course_id_).result_int(), 403u);
}

// A join code admits the students who type it; it is seen and renewed only by the course's people,
// and guessing is cut off.
TEST_F(Authorization, AJoinCodeAdmitsAndGuessingIsLimited) {
  const std::string renew = "/api/courses/" + course_id_ + "/join-code";
  check({{"renew the join code",
          [&](HttpClient& c) { return c.post_json(renew, object{}); },
          {{kNone, 401},
           {kMember, 403},
           {kOutsider, 403},
           {kParent, 403},
           {kOwner, 200},
           {kOtherTeacher, 403},
           {kAdmin, 200}}}});
  auto res = client(kOwner).post_json(renew, object{});
  const std::string code(HttpClient::json(res).at("joinCode").as_string());
  ASSERT_EQ(code.size(), 8u);
  // Students never read the code in the course list; its teacher does.
  EXPECT_FALSE(find_by(HttpClient::json(client(kMember).get("/api/courses")), "id", course_id_)
                   .as_object()
                   .contains("joinCode"));
  EXPECT_EQ(find_by(HttpClient::json(client(kOwner).get("/api/courses")), "id", course_id_).at("joinCode"), value(code));

  // Typed in lower case with blanks, the code admits; teachers and parents don't join with codes.
  std::string typed = " " + code.substr(0, 4) + " " + code.substr(4) + " ";
  for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (Caller who : {kParent, kOtherTeacher}) {
    EXPECT_EQ(client(who).post_json("/api/courses/join", object{{"code", code}}).result_int(), 403u);
  }
  res = client(kOutsider).post_json("/api/courses/join", object{{"code", typed}});
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  EXPECT_EQ(HttpClient::json(res).at("course").at("id"), value(course_id_));
  EXPECT_EQ(client(kOutsider).post_json("/api/courses/join", object{{"code", code}}).result_int(), 409u);
  EXPECT_EQ(client(kOutsider).get("/api/course-forum?courseId=" + course_id_).result_int(), 200u);
  // Joining gave the teacher no rights over the student.
  EXPECT_EQ(client(kOwner).get("/api/students/" + id(kOutsider) + "/profile").result_int(), 403u);

  // A renewed code replaces the old one at once.
  client(kOwner).post_json(renew, object{});
  auto guesser = ApiWorld::account("STUDENT", "guesser");
  EXPECT_EQ(guesser.http().post_json("/api/courses/join", object{{"code", code}}).result_int(), 404u);
  EXPECT_EQ(guesser.http().post_json("/api/courses/join", object{{"code", ""}}).result_int(), 400u);
  // Wrong codes are limited per student and day: after the allowance even the right one is refused.
  unsigned last = 0;
  for (int i = 0; i < 25 && last != 429u; ++i) {
    last = guesser.http().post_json("/api/courses/join", object{{"code", "WRONG" + std::to_string(i)}}).result_int();
  }
  EXPECT_EQ(last, 429u);
  const auto fresh = as_text(find_by(HttpClient::json(client(kOwner).get("/api/courses")), "id", course_id_).at("joinCode"));
  EXPECT_EQ(guesser.http().post_json("/api/courses/join", object{{"code", fresh}}).result_int(), 429u);
  auto members = HttpClient::json(client(kOwner).get("/api/course-members?courseId=" + course_id_));
  EXPECT_TRUE(find_by(members, "studentId", guesser.id).is_null());
}

// Enrolling a student (even with their consent) makes nobody their teacher: only an administrator's
// assignment does, and only it lets a teacher enroll the student directly.
TEST_F(Authorization, OnlyAnAssignedTeacherHasTeacherRights) {
  const std::string profile = "/api/students/" + id(kMember) + "/profile";
  auto observe = [&](Caller who) {
    return client(who).post_json("/api/parent/observer/create", object{{"studentId", id(kMember)}});
  };
  // The owner teaches the member's course but was never assigned.
  EXPECT_EQ(client(kOwner).get(profile).result_int(), 403u);
  EXPECT_EQ(observe(kOwner).result_int(), 403u);
  EXPECT_TRUE(find_by(HttpClient::json(client(kOwner).get("/api/students")), "id", id(kMember)).is_null());

  ASSERT_EQ(assign_teacher(client(kAdmin), accounts_.at(kMember), id(kOwner)).result_int(), 200u);
  EXPECT_EQ(client(kOwner).get(profile).result_int(), 200u);
  EXPECT_EQ(observe(kOwner).result_int(), 201u);
  EXPECT_EQ(client(kOtherTeacher).get(profile).result_int(), 403u);
  EXPECT_FALSE(find_by(HttpClient::json(client(kOwner).get("/api/students")), "id", id(kMember)).is_null());
  // The assigned teacher enrolls the student directly into another course of theirs.
  auto second = HttpClient::json(client(kOwner).post_json("/api/courses", object{{"title", "Geografija"}}));
  auto res = client(kOwner).post_json("/api/enrollments",
                                      object{{"courseId", second.at("id")}, {"studentId", id(kMember)}});
  EXPECT_EQ(res.result_int(), 201u) << res.body();
  // Unassigned again, the rights go with the assignment.
  ASSERT_EQ(assign_teacher(client(kAdmin), accounts_.at(kMember), "").result_int(), 200u);
  EXPECT_EQ(client(kOwner).get(profile).result_int(), 403u);
}
