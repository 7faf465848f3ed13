// The teacher's workspace API: who may call each endpoint (the course's own teacher, another teacher,
// a student, an administrator), the links between teachers and students, and the test generator.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>

#include "api_world.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// The values serve both as keys of the account and status maps and as indexes into kCallerNames.
// Their order also sets the order in which check() makes its calls, so moving a value changes what
// some rows of the table test do.
enum Caller { kNone, kOwner, kOtherTeacher, kStudent, kAdmin };
// Indexed by Caller, so a new caller needs its name at the same position here.
const char* const kCallerNames[] = {"no session", "owning teacher", "other teacher", "student", "admin"};

// Reads a field at the top level of the answer only. The test generator nests its id under "test",
// which is why the tests dig that one out by hand.
std::string id_in(const http::Response& res, const char* field = "id") {
  return as_text(HttpClient::json(res).at(field));
}

// A teacher with a course and a student enrolled in it; another teacher, an administrator.
class TeacherWorkspace : public ::testing::Test {
 protected:
  // Runs before each test, so tests share no accounts or courses through the fixture. A failed
  // ASSERT in here keeps the test body from running on a half-built world.
  void SetUp() override {
    accounts_[kOwner] = ApiWorld::account("TEACHER", "owner");
    accounts_[kOtherTeacher] = ApiWorld::account("TEACHER", "other");
    accounts_[kStudent] = ApiWorld::account("STUDENT", "pupil");
    accounts_[kAdmin] = ApiWorld::account("ADMIN", "admin");
    course_id_ = new_course(kOwner, "Biologija");
    // The link has to come before the enrollment. A teacher who enrolls a student not linked to
    // them gets 202 and an invitation, and the 201 expected below would fail.
    ASSERT_EQ(assign_teacher(client(kAdmin), accounts_.at(kStudent), id(kOwner)).result_int(), 200u);
    auto res = client(kOwner).post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", id(kStudent)}});
    ASSERT_EQ(res.result_int(), 201u) << res.body();
  }

  // kNone has no entry in accounts_, so it must be caught before at(), which would throw. The
  // client is returned by reference, so successive calls use the same one.
  HttpClient& client(Caller who) { return who == kNone ? anonymous_ : accounts_.at(who).http(); }
  // Must not be called with kNone: at() throws std::out_of_range for it.
  const std::string& id(Caller who) { return accounts_.at(who).id; }

  // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
  // After a failed creation the code still goes on to read an id from the error body.
  std::string new_course(Caller who, const std::string& title) {
    auto res = client(who).post_json("/api/courses", object{{"title", title}, {"description", "Opis"}});
    EXPECT_EQ(res.result_int(), 201u) << res.body();
    return id_in(res);
  }

  // One endpoint with the status each caller should get. The call runs once per entry of expected,
  // so anything prepared inside it is prepared anew for each caller.
  struct Row {
    std::string name;
    std::function<http::Response(HttpClient&)> call;
    // A std::map walks its keys in enum order: no session, owner, other teacher, student,
    // administrator. Rows that change data depend on this order.
    std::map<Caller, unsigned> expected;
  };

  // Rows and callers run one after another against the same data, so a successful call is visible
  // to all later ones. Failures are EXPECTs, so one wrong status doesn't hide the rest of the
  // table.
  void check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      for (auto [who, status] : row.expected) {
        auto res = row.call(client(who));
        EXPECT_EQ(res.result_int(), status) << row.name << " as " << kCallerNames[who] << ": " << res.body();
        // "$2b$" is how a bcrypt hash begins. The check covers refusals as well as successes: no
        // answer may carry a password hash.
        EXPECT_EQ(res.body().find("$2b$"), std::string::npos) << row.name;
      }
    }
  }

  std::map<Caller, Account> accounts_;
  HttpClient anonymous_ = ApiWorld::anonymous();
  std::string course_id_;
};

// The 401 without a session is fixed here because it holds for every row. For example, table(200,
// 403, 403, 200) lets in the owner and the administrator and refuses the other teacher and the
// student.
std::map<Caller, unsigned> table(unsigned owner, unsigned other, unsigned student, unsigned admin) {
  return {{kNone, 401}, {kOwner, owner}, {kOtherTeacher, other}, {kStudent, student}, {kAdmin, admin}};
}

}  // namespace

// The order of the rows matters. The last one unlinks the student and then deletes the account, so
// every row that needs the student as the owner's own must stand before it.
TEST_F(TeacherWorkspace, EveryTeacherEndpointChecksWhoCalls) {
  const std::string student = "/api/students/" + id(kStudent);
  const std::string course = course_id_;
  // Made up front because the assign row needs the id of an existing test.
  auto test_res = client(kOwner).post_json(
      "/api/teacher/fake-tests/generate",
      object{{"subject", "Biologija"}, {"topic", "Celica"}, {"grade", "7"}, {"studentIds", array{id(kStudent)}}});
  ASSERT_EQ(test_res.result_int(), 201u) << test_res.body();
  const std::string test_id = as_text(HttpClient::json(test_res).at("test").at("id"));

  // The lambdas capture the locals above by reference. That holds because check() runs them all
  // before this statement ends.
  check({
      {"GET /api/students", [](HttpClient& c) { return c.get("/api/students"); }, table(200, 200, 403, 200)},
      {"POST /api/students",
       [](HttpClient& c) {
         return c.post_json("/api/students", object{{"email", ApiWorld::unique_email("made")},
                                                    {"name", "Nova Učenka"},
                                                    {"password", "geslo-123"}});
       },
       table(201, 201, 403, 201)},
      {"GET student profile", [&](HttpClient& c) { return c.get(student + "/profile"); }, table(200, 403, 403, 200)},
      {"GET student materials", [&](HttpClient& c) { return c.get(student + "/materials"); },
       table(200, 403, 403, 200)},
      {"POST student material",
       [&](HttpClient& c) {
         return c.post_json(student + "/materials", object{{"title", "Vaja"}, {"type", "text"}, {"content", "x"}});
       },
       table(201, 403, 403, 201)},
      {"PUT /api/courses",
       [&](HttpClient& c) {
         // post_json takes the verb as its last argument; the course to change is named in the
         // body, not in the path.
         return c.post_json("/api/courses", object{{"id", course}, {"title", "Biologija 2"}}, http::Verb::put);
       },
       table(200, 403, 403, 200)},
      {"GET /api/enrollments?courseId", [&](HttpClient& c) { return c.get("/api/enrollments?courseId=" + course); },
       // A student's list ignores the parameter and shows their own enrollments.
       table(200, 403, 200, 200)},
      {"POST /api/enrollments",
       [&](HttpClient& c) {
         // Each call gets a new student. The fixture's student is already in this course, and
         // enrolling them again answers 409 instead of the statuses expected here.
         auto fresh = ApiWorld::account("STUDENT", "fresh");
         return c.post_json("/api/enrollments", object{{"courseId", course}, {"studentId", fresh.id}});
       },
       // A student nobody made the teacher responsible for is invited; an administrator enrolls.
       table(202, 403, 403, 201)},
      {"DELETE /api/enrollments",
       [&](HttpClient& c) {
         auto fresh = ApiWorld::account("STUDENT", "leaving");
         // The administrator prepares the enrollment because the owner's request would only create
         // an invitation for this unlinked student. Every caller needs a new one: the owner's
         // successful delete uses up theirs before the administrator's turn.
         auto made = client(kAdmin).post_json("/api/enrollments", object{{"courseId", course}, {"studentId", fresh.id}});
         return c.request(http::Verb::delete_, "/api/enrollments?id=" + id_in(made));
       },
       table(200, 403, 403, 200)},
      {"GET /api/users/search",
       [&](HttpClient& c) { return c.get("/api/users/search?email=" + url_encode(accounts_.at(kStudent).email)); },
       table(200, 200, 403, 200)},
      {"GET /api/course-tasks", [&](HttpClient& c) { return c.get("/api/course-tasks?courseId=" + course); },
       table(200, 403, 200, 200)},
      {"POST /api/course-tasks",
       [&](HttpClient& c) {
         return c.post_json("/api/course-tasks", object{{"courseId", course}, {"title", "Esej"}, {"dueDate", ""}});
       },
       table(201, 403, 403, 201)},
      {"GET /api/quizzes", [](HttpClient& c) { return c.get("/api/quizzes"); }, table(200, 200, 200, 200)},
      {"POST /api/quizzes",
       [&](HttpClient& c) {
         // An empty list of questions is accepted. The other teacher's 403 comes with the
         // courseId, which names a course that isn't theirs.
         return c.post_json("/api/quizzes", object{{"title", "Kviz"}, {"questions", array{}}, {"courseId", course}});
       },
       table(201, 403, 403, 201)},
      {"POST /api/materials in a course",
       [&](HttpClient& c) {
         return c.post_json("/api/materials", object{{"title", "Zapiski"}, {"type", "link"}, {"url", "https://example.com/a"},
                                                     {"courseId", course}});
       },
       table(201, 403, 403, 201)},
      {"POST generate",
       [&](HttpClient& c) {
         return c.post_json("/api/teacher/fake-tests/generate",
                            object{{"subject", "Biologija"}, {"topic", "Celica"}, {"grade", "7"},
                                   {"studentIds", array{id(kStudent)}}});
       },
       table(201, 403, 403, 201)},
      {"POST assign",
       [&](HttpClient& c) {
         // The owner and then the administrator assign the same test to the same student. Both get
         // 200, as repeating an assignment is not an error.
         return c.post_json("/api/teacher/fake-tests/assign", object{{"testId", test_id}, {"studentIds", array{id(kStudent)}}});
       },
       table(200, 403, 403, 200)},
      {"DELETE another teacher's student",
       [&](HttpClient& c) { return c.request(http::Verb::delete_, student); }, table(200, 403, 403, 200)},
  });
}

TEST_F(TeacherWorkspace, TeachersListTheirOwnCoursesWithMaterialsAndQuizzes) {
  // There only to be left out: the owner's list below must still hold a single course.
  new_course(kOtherTeacher, "Tuji tečaj");
  auto res = client(kOwner).post_json("/api/materials", object{{"title", "Uvod"}, {"courseId", course_id_}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  res = client(kOwner).post_json("/api/quizzes", object{{"title", "Kviz 1"},
                                                        {"questions", array{object{{"question", "Kaj je celica?"}}}},
                                                        {"courseId", course_id_}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();

  auto list = HttpClient::json(client(kOwner).get("/api/courses")).as_array();
  // Fatal on purpose, since the lines below index the first element.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(as_text(list[0].at("id")), course_id_);
  EXPECT_EQ(list[0].at("materials").as_array().size(), 1u);
  ASSERT_EQ(list[0].at("quizzes").as_array().size(), 1u);
  // The questions come back as a string of JSON text, not as an array, so the comparison is exact
  // down to the spacing.
  EXPECT_EQ(list[0].at("quizzes").at(0).at("questions"), "[{\"question\":\"Kaj je celica?\"}]");
  // The one enrollment is the one made in SetUp.
  EXPECT_EQ(list[0].at("enrollments").as_array().size(), 1u);

  // The student sees the course's quiz; the other teacher sees no quiz of it.
  EXPECT_FALSE(find_by(HttpClient::json(client(kStudent).get("/api/quizzes")), "title", "Kviz 1").is_null());
  // This teacher has made no quizzes of their own, so the whole list must be empty.
  EXPECT_TRUE(HttpClient::json(client(kOtherTeacher).get("/api/quizzes")).as_array().empty());

  res = client(kOwner).post_json("/api/courses", object{{"id", course_id_}, {"title", ""}}, http::Verb::put);
  EXPECT_EQ(res.result_int(), 400u);
  // An unknown course is 404, while another teacher's existing course is 403 in the table test
  // above.
  res = client(kOwner).post_json("/api/courses", object{{"id", "no-such-course"}, {"title", "X"}}, http::Verb::put);
  EXPECT_EQ(res.result_int(), 404u);
}

TEST_F(TeacherWorkspace, EnrollingAStudentNeverMakesTheTeacherResponsibleForThem) {
  auto me = HttpClient::json(client(kStudent).get("/api/users/me"));
  EXPECT_EQ(as_text(me.at("teacherId")), id(kOwner));

  // Enrolled a second time in the same course: refused. Another teacher invites; the student accepts.
  auto res = client(kOwner).post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", id(kStudent)}});
  // SetUp has already enrolled this student in the course.
  EXPECT_EQ(res.result_int(), 409u);
  const auto other_course = new_course(kOtherTeacher, "Kemija");
  res = client(kOtherTeacher).post_json("/api/enrollments", object{{"courseId", other_course}, {"studentId", id(kStudent)}});
  // Invited rather than enrolled, because the student is linked to the owner and not to this
  // teacher.
  ASSERT_EQ(res.result_int(), 202u) << res.body();
  EXPECT_EQ(as_text(HttpClient::json(res).at("student").at("id")), id(kStudent));
  // The id is that of the invitation, read from the old res before the new answer replaces it. The
  // student must be the one who accepts.
  res = client(kStudent).post_json("/api/course-invitations/" + id_in(res) + "/accept", object{});
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  // The responsible teacher is still the one the administrator assigned; only they list the student.
  EXPECT_EQ(as_text(HttpClient::json(client(kStudent).get("/api/users/me")).at("teacherId")), id(kOwner));
  EXPECT_FALSE(find_by(HttpClient::json(client(kOwner).get("/api/students")), "id", id(kStudent)).is_null());
  EXPECT_TRUE(find_by(HttpClient::json(client(kOtherTeacher).get("/api/students")), "id", id(kStudent)).is_null());
  // The student now attends this teacher's course, yet the profile stays closed: access follows
  // the teacher link, not the enrollment.
  EXPECT_EQ(client(kOtherTeacher).get("/api/students/" + id(kStudent) + "/profile").result_int(), 403u);

  // Only students are enrolled, and only existing ones.
  res = client(kOwner).post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", id(kOtherTeacher)}});
  // An existing account that isn't a student gets the same 404 as an id that doesn't exist.
  EXPECT_EQ(res.result_int(), 404u);
  res = client(kOwner).post_json("/api/enrollments", object{{"courseId", course_id_}, {"studentId", "nobody"}});
  EXPECT_EQ(res.result_int(), 404u);
  res = client(kOwner).post_json("/api/enrollments", object{{"courseId", course_id_}});
  EXPECT_EQ(res.result_int(), 400u);
}

TEST_F(TeacherWorkspace, SearchFindsOnlyStudentAccountsByTheirExactAddress) {
  const std::string email = accounts_.at(kStudent).email;
  std::string upper = email;
  // toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Surrounding spaces and letter case must not matter. The query is URL-encoded so that the
  // spaces and the "@" reach the server intact.
  for (const std::string& query : {email, "  " + email + " ", upper}) {
    auto found = HttpClient::json(client(kOwner).get("/api/users/search?email=" + url_encode(query)));
    ASSERT_EQ(found.as_array().size(), 1u) << query;
    EXPECT_EQ(as_text(found.at(0).at("id")), id(kStudent));
  }
  // Three searches that must find nothing: a teacher's address, the first five characters of a
  // real one, and "%", which would match every address if it reached an SQL LIKE as a wildcard.
  for (const std::string& query : {accounts_.at(kOtherTeacher).email, email.substr(0, 5), std::string("%")}) {
    auto found = HttpClient::json(client(kOwner).get("/api/users/search?email=" + url_encode(query)));
    EXPECT_TRUE(found.as_array().empty()) << query;
  }
  // A missing parameter is an error, not an empty result.
  EXPECT_EQ(client(kOwner).get("/api/users/search").result_int(), 400u);
}

TEST_F(TeacherWorkspace, ATeacherCreatesALinkedStudentWhoCanSignIn) {
  const std::string email = ApiWorld::unique_email("created");
  std::string shouted = email;
  for (auto& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto res = client(kOwner).post_json("/api/students",
                                      object{{"email", "  " + shouted + " "}, {"name", "Ana Novak"}, {"password", "ana-geslo"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  auto made = HttpClient::json(res);
  // The address was sent in capitals with spaces around it and must come back trimmed and in lower
  // case. The comparison relies on unique_email() giving lower-case text.
  EXPECT_EQ(as_text(made.at("email")), email);
  EXPECT_EQ(as_text(made.at("teacherId")), id(kOwner));
  EXPECT_EQ(res.body().find("password"), std::string::npos);
  EXPECT_FALSE(find_by(HttpClient::json(client(kOwner).get("/api/students")), "email", email).is_null());
  EXPECT_TRUE(find_by(HttpClient::json(client(kOtherTeacher).get("/api/students")), "email", email).is_null());

  // A separate client, so the sign-in proves the new password works without touching the owner's
  // session.
  HttpClient ana = ApiWorld::anonymous();
  ASSERT_TRUE(ana.sign_in(email, "ana-geslo"));
  EXPECT_EQ(as_text(HttpClient::json(ana.get("/api/users/me")).at("teacherId")), id(kOwner));
  // A profile came with the account.
  auto profile = client(kOwner).get("/api/students/" + as_text(made.at("id")) + "/profile");
  ASSERT_EQ(profile.result_int(), 200u) << profile.body();
  EXPECT_EQ(as_text(HttpClient::json(profile).at("student").at("email")), email);

  // Each body has one thing wrong. The first repeats the address registered above and conflicts;
  // the others use new addresses, so that only the bad or missing field can cause the 400.
  struct Case {
    object body;
    unsigned status;
  } cases[] = {
      {{{"email", email}, {"name", "Ana"}, {"password", "ana-geslo"}}, 409},
      {{{"email", "not-an-address"}, {"name", "Ana"}, {"password", "ana-geslo"}}, 400},
      {{{"email", ApiWorld::unique_email("x")}, {"name", "   "}, {"password", "ana-geslo"}}, 400},
      {{{"email", ApiWorld::unique_email("x")}, {"name", "Ana"}, {"password", "kratk"}}, 400},
      {{{"email", ApiWorld::unique_email("x")}, {"name", "Ana"}}, 400},
  };
  for (const auto& c : cases) {
    res = client(kOwner).post_json("/api/students", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body) << ": " << res.body();
  }
}

// The same DELETE does two things depending on the caller: a teacher only ends their own link to
// the student, an administrator removes the account.
TEST_F(TeacherWorkspace, ATeacherLetsAStudentGoAndOnlyAnAdministratorDeletesTheAccount) {
  const auto other_course = new_course(kOtherTeacher, "Fizika");
  // Gives the student a second course that the owner's DELETE must leave alone.
  ASSERT_EQ(invite_and_accept(client(kOtherTeacher), accounts_.at(kStudent), other_course).result_int(), 200u);
  const std::string path = "/api/students/" + id(kStudent);
  auto res = client(kOwner).request(http::Verb::delete_, path);
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  // Unlinked, out of the owner's course, still in the other teacher's course, and still an account.
  EXPECT_TRUE(HttpClient::json(client(kStudent).get("/api/users/me")).at("teacherId").is_null());
  EXPECT_TRUE(HttpClient::json(client(kOwner).get("/api/enrollments?courseId=" + course_id_)).as_array().empty());
  EXPECT_EQ(HttpClient::json(client(kOtherTeacher).get("/api/enrollments?courseId=" + other_course)).as_array().size(), 1u);
  // Repeating it is refused, because the first call ended the link that gave the owner the right.
  EXPECT_EQ(client(kOwner).request(http::Verb::delete_, path).result_int(), 403u);

  res = client(kAdmin).request(http::Verb::delete_, path);
  ASSERT_EQ(res.result_int(), 200u) << res.body();
  // The account is gone.
  EXPECT_TRUE(HttpClient::json(client(kAdmin).get("/api/users/search?email=" + url_encode(accounts_.at(kStudent).email)))
                  .as_array()
                  .empty());
  // Teachers and administrators are never deleted through this path.
  EXPECT_EQ(client(kAdmin).request(http::Verb::delete_, "/api/students/" + id(kOwner)).result_int(), 404u);
}

TEST_F(TeacherWorkspace, GeneratedTestsAreAssignedOncePerStudentAndSeenByThem) {
  auto res = client(kOwner).post_json(
      "/api/teacher/fake-tests/generate",
      object{{"subject", "Zgodovina"}, {"topic", "19. stoletje"}, {"grade", "8"}, {"difficulty", "hard"},
             {"studentIds", array{id(kStudent)}}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  auto test = HttpClient::json(res).at("test");
  // The grade is text in the answer, as it was in the request.
  EXPECT_EQ(test.at("grade"), "8");
  ASSERT_FALSE(test.at("questions").as_array().empty());
  EXPECT_TRUE(test.at("questions").at(0).at("id").is_string());
  const std::string test_id = as_text(test.at("id"));

  // Two rounds with the student listed twice make four requests to assign the same test. All
  // succeed, and the count below must still be 1.
  for (int round = 0; round < 2; ++round) {
    res = client(kOwner).post_json("/api/teacher/fake-tests/assign",
                                   object{{"testId", test_id}, {"studentIds", array{id(kStudent), id(kStudent)}}});
    ASSERT_EQ(res.result_int(), 200u) << res.body();
  }
  auto assigned = HttpClient::json(client(kStudent).get("/api/students/assigned-tests")).as_array();
  int seen = 0;
  // The comparison binds tighter than +=, so each matching row adds 1 and any other adds 0.
  for (const auto& row : assigned) seen += as_text(row.at("testId")) == test_id;
  EXPECT_EQ(seen, 1);

  // A student the teacher does not teach can't be tested or given the test.
  auto stranger = ApiWorld::account("STUDENT", "stranger");
  res = client(kOwner).post_json("/api/teacher/fake-tests/assign", object{{"testId", test_id}, {"studentIds", array{stranger.id}}});
  EXPECT_EQ(res.result_int(), 403u);
  // The refused call must also have left nothing behind for the student.
  EXPECT_TRUE(HttpClient::json(stranger.http().get("/api/students/assigned-tests")).as_array().empty());

  // The first four bodies each break one rule and get 400. The last is well formed, even without a
  // difficulty, and fails only because the student isn't the teacher's, hence 403.
  struct Case {
    object body;
    unsigned status;
  } cases[] = {
      {{{"subject", "  "}, {"topic", "T"}, {"grade", "8"}, {"studentIds", array{id(kStudent)}}}, 400},
      {{{"subject", "S"}, {"topic", "T"}, {"grade", "13"}, {"studentIds", array{id(kStudent)}}}, 400},
      {{{"subject", "S"}, {"topic", "T"}, {"grade", "8"}, {"studentIds", array{}}}, 400},
      {{{"subject", "S"}, {"topic", "T"}, {"grade", "8"}, {"difficulty", "extreme"}, {"studentIds", array{id(kStudent)}}}, 400},
      {{{"subject", "S"}, {"topic", "T"}, {"grade", "8"}, {"studentIds", array{stranger.id}}}, 403},
  };
  for (const auto& c : cases) {
    res = client(kOwner).post_json("/api/teacher/fake-tests/generate", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body) << ": " << res.body();
  }
}

TEST_F(TeacherWorkspace, MaterialsAndTasksTakeOnlyKnownTypesWebAddressesAndRealDates) {
  // Only the first body is accepted, which also shows that a video needs no url. The links fail
  // for a scheme that isn't a web address, a missing host, and a space in the address.
  struct Case {
    object body;
    unsigned status;
  } materials[] = {
      {{{"title", "V"}, {"type", "video"}, {"courseId", course_id_}}, 201},
      {{{"title", "V"}, {"type", "exe"}, {"courseId", course_id_}}, 400},
      {{{"title", "L"}, {"type", "link"}, {"url", "javascript:alert(1)"}, {"courseId", course_id_}}, 400},
      {{{"title", "L"}, {"type", "link"}, {"url", "https://"}, {"courseId", course_id_}}, 400},
      {{{"title", "L"}, {"type", "link"}, {"url", "HTTPS://example.com/x y"}, {"courseId", course_id_}}, 400},
  };
  for (const auto& c : materials) {
    auto res = client(kOwner).post_json("/api/materials", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body) << ": " << res.body();
  }
  // 2030 is not a leap year, so 30 February has the right form but is no real day, while
  // "28.2.2030" is a real day in the wrong form. An empty string means no due date.
  struct TaskCase {
    const char* due;
    unsigned status;
  } tasks[] = {{"2030-02-28", 201}, {"", 201}, {"2030-02-30", 400}, {"28.2.2030", 400}};
  for (const auto& c : tasks) {
    auto res = client(kOwner).post_json("/api/course-tasks",
                                        object{{"courseId", course_id_}, {"title", "Naloga"}, {"dueDate", c.due}});
    EXPECT_EQ(res.result_int(), c.status) << c.due << ": " << res.body();
  }
  // Read as the student, who may see the tasks because SetUp enrolled them in the course.
  auto list = HttpClient::json(client(kStudent).get("/api/course-tasks?courseId=" + course_id_)).as_array();
  // Two of the four cases were accepted, so a count above 2 would mean a refused task was stored
  // anyway.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].at("dueDate"), "2030-02-28");
  // The task sent with an empty due date comes back with null, not with an empty string.
  EXPECT_TRUE(list[1].at("dueDate").is_null());
}
