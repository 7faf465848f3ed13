// Courses, enrollments, materials and the four course-side endpoints, against the real server and store.
#include <cctype>
#include <gtest/gtest.h>

#include <set>

#include "api_world.hpp"
#include "model/store.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// A teacher with one course and one enrolled student.
class CourseWorld : public ::testing::Test {
 protected:
  // Runs before each TEST_F, so the tests do not share accounts or courses. The order matters: the
  // teacher must exist to own the course, and the course must exist before the student can be
  // invited to it. A failed ASSERT here keeps the test body from running on a half-built world.
  void SetUp() override {
    teacher_ = ApiWorld::account("TEACHER", "teacher");
    student_ = ApiWorld::account("STUDENT", "student");
    course_ = create_course(teacher_, "Matematika");
    auto res = invite_and_accept(teacher_.http(), student_, course_id());
    ASSERT_EQ(res.result_int(), 200u) << res.body();
  }

  // Takes the account as an argument so that tests can also create courses for other teachers. It
  // returns a value, which rules out ASSERT_EQ, so a refused creation is recorded and the caller
  // goes on with whatever the body held.
  static value create_course(Account& who, const std::string& title) {
    auto res = who.http().post_json("/api/courses", object{{"title", title}, {"description", "Opis"}});
    EXPECT_EQ(res.result_int(), 201u) << res.body();
    return HttpClient::json(res);
  }
  // Valid only once SetUp has filled course_; before that at("id") would throw.
  std::string course_id() const { return std::string(course_.at("id").as_string()); }

  Account teacher_;
  Account student_;
  value course_;
};

// A set ignores order and swallows duplicates, so a test that must notice a repeated row has to
// count the array instead.
std::set<std::string> ids_of(const value& list) {
  std::set<std::string> out;
  for (const auto& item : list.as_array()) out.insert(std::string(item.at("id").as_string()));
  return out;
}

}  // namespace

// The body carries the fields the POST endpoints ask for, so missing data cannot be the cause of a
// refusal. A 401 for these made-up ids also shows that the session is checked before the course is
// looked up.
TEST(CourseEndpoints, WithoutASessionAnswer401) {
  auto client = ApiWorld::anonymous();
  struct Case {
    http::Verb verb;
    const char* path;
    const char* error;
  } cases[] = {
      {http::Verb::get, "/api/courses", "Unauthorized"},
      {http::Verb::post, "/api/courses", "Unauthorized"},
      {http::Verb::get, "/api/materials", "Unauthorized"},
      {http::Verb::post, "/api/materials", "Unauthorized"},
      {http::Verb::get, "/api/enrollments", "Unauthorized - Please log in"},
      {http::Verb::get, "/api/course-analytics?courseId=x", "Unauthorized"},
      {http::Verb::get, "/api/course-forum?courseId=x", "Unauthorized"},
      {http::Verb::post, "/api/course-forum", "Unauthorized"},
      {http::Verb::get, "/api/course-members?courseId=x", "Unauthorized"},
      {http::Verb::post, "/api/course-members", "Unauthorized"},
      {http::Verb::get, "/api/teacher-courses?userId=x", "Unauthorized"},
  };
  for (auto& c : cases) {
    auto res = client.request(c.verb, c.path,
                              "{\"title\":\"t\",\"courseId\":\"x\",\"email\":\"a@b.si\",\"content\":\"c\"}",
                              {{"content-type", "application/json"}});
    EXPECT_EQ(res.result_int(), 401u) << c.path;
    EXPECT_EQ(error_of(res), c.error) << c.path;
  }
}

// Lists the same course as six callers and compares the enrollment rows each one gets. The member
// count is public, the rows and the notes inside them are not.
TEST_F(CourseWorld, CoursesAreListedWithTheEnrollmentsTheCallerMaySee) {
  EXPECT_EQ(as_text(course_.at("teacherId")), teacher_.id);
  EXPECT_EQ(course_.at("title"), "Matematika");
  EXPECT_EQ(course_.at("description"), "Opis");
  // A second member with a note about them that only they and the course's people may read.
  auto classmate = ApiWorld::account("STUDENT", "classmate");
  ASSERT_EQ(invite_and_accept(teacher_.http(), classmate, course_id()).result_int(), 200u);
  model::Store store({ApiWorld::server().database_url(), 1});
  // The note is written straight to the database. Looking the row up by student alone is enough,
  // because this new account has exactly one enrollment.
  auto row = store.courseEnrollment().find_first(
      model::Query<model::CourseEnrollment>(model::eq(&model::CourseEnrollment::studentId, classmate.id)));
  row->notes = "needs extra help";
  store.courseEnrollment().update(*row);

  // Every signed-in user sees every course with its member count; the rows are the caller's own,
  // all of them for the course's teacher and administrators.
  auto admin = ApiWorld::account("ADMIN", "admin");
  auto outsider = ApiWorld::account("STUDENT", "outsider");
  auto parent = ApiWorld::account("PARENT", "parent");
  struct Case {
    Account* caller;
    std::set<std::string> students;
  } cases[] = {
      {&student_, {student_.id}},
      {&classmate, {classmate.id}},
      {&outsider, {}},
      {&parent, {}},
      {&teacher_, {student_.id, classmate.id}},
      {&admin, {student_.id, classmate.id}},
  };
  for (auto& c : cases) {
    auto res = c.caller->http().get("/api/courses");
    auto listed = find_by(HttpClient::json(res), "id", course_id());
    // Stops before the at() calls below if the course is missing from this caller's list.
    ASSERT_TRUE(listed.is_object()) << c.caller->email;
    // (A teacher's list is their own courses with all their content.)
    if (c.caller != &teacher_) {
      // The count is 2 even for the outsider and the parent, whose own list of rows is empty.
      EXPECT_EQ(listed.at("_count").at("enrollments"), 2) << c.caller->email;
    }
    std::set<std::string> students;
    for (const auto& e : listed.at("enrollments").as_array()) students.insert(as_text(e.at("studentId")));
    EXPECT_EQ(students, c.students) << c.caller->email;
    // Whoever gets the classmate's row also gets its note. For student_ the expected set lacks
    // that id, so the text must be absent; for the admin it must be present. The search covers the
    // whole body, so a leak outside the enrollments would be caught too.
    const bool may_read_note = c.students.count(classmate.id) > 0;
    EXPECT_EQ(res.body().find("needs extra help") != std::string::npos, may_read_note) << c.caller->email;
  }
  auto own = find_by(HttpClient::json(student_.http().get("/api/courses")), "id", course_id()).at("enrollments").at(0);
  EXPECT_EQ(own.at("status"), "active");
  // Only the length of the time is checked, because its value differs from run to run.
  EXPECT_EQ(own.at("enrolledAt").as_string().size(), 24u);
}

TEST_F(CourseWorld, CourseFieldsAreStoredAsGivenAndCheckedForTypeAndSize) {
  // This text would close a quoted SQL string and start a second statement. The end of the test
  // finds it unchanged in the list, so it was stored as plain text.
  auto res = teacher_.http().post_json("/api/courses", object{{"title", "'; DROP TABLE courses; --"}});
  ASSERT_EQ(res.result_int(), 201u);
  auto created = HttpClient::json(res);
  // A description left out is stored as null, while an empty one, sent next, stays an empty
  // string. The two must not be merged.
  EXPECT_TRUE(created.at("description").is_null());
  EXPECT_EQ(as_text(created.at("teacherId")), teacher_.id);
  res = teacher_.http().post_json("/api/courses", object{{"title", "T"}, {"description", ""}});
  EXPECT_EQ(HttpClient::json(res).at("description"), "");

  struct Case {
    value body;
    unsigned status;
  } cases[] = {
      {object{{"description", "no title"}}, 400},
      {object{{"title", ""}}, 400},
      {object{{"title", 42}}, 400},
      {object{{"title", array{"a"}}}, 400},
      {object{{"title", std::string(201, 't')}}, 400},
      {object{{"title", "T"}, {"description", 5}}, 400},
      {object{{"title", "T"}, {"description", std::string(10001, 'd')}}, 400},
  };
  // The cases cover a missing, empty, wrongly typed and overlong title, and a wrongly typed and
  // overlong description. Each is alone in its body, so one missing check is enough to fail a
  // case.
  for (auto& c : cases) {
    res = teacher_.http().post_json("/api/courses", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
    // Any non-empty error text will do; the wording is not part of this check.
    EXPECT_FALSE(error_of(res).empty());
  }
  // A body beyond the server's limit is refused before it reaches the endpoint.
  res = teacher_.http().post_json("/api/courses", object{{"title", std::string(1536 * 1024, 't')}});
  // The title has 1536 * 1024 = 1572864 characters, which the endpoint itself would refuse with
  // 400. The 413 therefore tells which layer answered.
  EXPECT_EQ(res.result_int(), 413u);
  // A body that is not JSON gets 500 with the general message here, not the 400 given to
  // well-formed JSON with bad fields.
  res = teacher_.http().request(http::Verb::post, "/api/courses", "{oops",
                                {{"content-type", "application/json"}});
  EXPECT_EQ(res.result_int(), 500u);
  EXPECT_EQ(error_of(res), "Internal server error");

  auto list = HttpClient::json(teacher_.http().get("/api/courses"));
  auto stored = find_by(list, "id", std::string(created.at("id").as_string()));
  EXPECT_EQ(stored.at("title"), "'; DROP TABLE courses; --");
}

// The student joins Matematika in SetUp and Fizika here, so newest first puts Fizika at index 0.
// The courseId in the query does not narrow the list: both rows still come back.
TEST_F(CourseWorld, EnrollmentsAreTheCallersOwnNewestFirstWithTheirCourse) {
  auto second = create_course(teacher_, "Fizika");
  ASSERT_EQ(invite_and_accept(teacher_.http(), student_, as_text(second.at("id"))).result_int(), 200u);
  auto res = student_.http().get("/api/enrollments?courseId=ignored");
  ASSERT_EQ(res.result_int(), 200u);
  auto list = HttpClient::json(res).as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].at("course").at("title"), "Fizika");
  EXPECT_EQ(list[1].at("course").at("title"), "Matematika");
  // The exact set of keys is compared, so a course that began to carry more, such as its
  // enrollments, would fail the test.
  std::set<std::string> keys;
  for (const auto& [k, _] : list[0].at("course").as_object()) keys.insert(std::string(k));
  EXPECT_EQ(keys,
            (std::set<std::string>{"id", "title", "description", "teacherId", "createdAt", "updatedAt"}));
  // The teacher sees the enrollments of their courses instead, each with its student.
  auto taught = HttpClient::json(teacher_.http().get("/api/enrollments"));
  // One student in two courses gives the teacher two rows, both naming that student.
  ASSERT_EQ(taught.as_array().size(), 2u);
  for (const auto& row : taught.as_array()) EXPECT_EQ(as_text(row.at("student").at("id")), student_.id);
}

TEST_F(CourseWorld, MaterialsAreTheCallersOwnAndThoseOfTheirCourses) {
  auto res = teacher_.http().post_json(
      "/api/materials", object{{"title", "Vaje"}, {"courseId", course_id()}, {"content", "x"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  auto course_material = HttpClient::json(res);
  // No type was sent, so "text" is the default. Both teacherId and studentId hold the author,
  // which is why the material matches twice in the teacher's list below.
  EXPECT_EQ(course_material.at("type"), "text");
  EXPECT_EQ(as_text(course_material.at("teacherId")), teacher_.id);
  EXPECT_EQ(as_text(course_material.at("studentId")), teacher_.id);

  // An empty courseId means no course and comes back as null, whereas null content comes back as
  // an empty string.
  res = student_.http().post_json("/api/materials",
                                  object{{"title", "Zapiski"}, {"courseId", ""}, {"content", nullptr}});
  ASSERT_EQ(res.result_int(), 201u);
  auto own = HttpClient::json(res);
  EXPECT_TRUE(own.at("courseId").is_null());
  EXPECT_EQ(own.at("content"), "");

  // The teacher's course material matches two conditions for the teacher and still comes once.
  auto teacher_list = HttpClient::json(teacher_.http().get("/api/materials"));
  // Counts the array and does not use ids_of, since a set would hide the very duplicate this looks
  // for.
  EXPECT_EQ(teacher_list.as_array().size(), 1u);
  EXPECT_EQ(ids_of(HttpClient::json(student_.http().get("/api/materials?unused=x"))),
            (std::set<std::string>{std::string(course_material.at("id").as_string()),
                                   std::string(own.at("id").as_string())}));
  // A course id narrows the list to that course.
  EXPECT_EQ(ids_of(HttpClient::json(student_.http().get("/api/materials?courseId=" + course_id()))),
            (std::set<std::string>{std::string(course_material.at("id").as_string())}));
  // An unknown course id in the query gives an empty list, while a POST naming one is answered
  // with 404.
  EXPECT_TRUE(HttpClient::json(student_.http().get("/api/materials?courseId=y")).as_array().empty());
  auto outsider = ApiWorld::account("STUDENT", "outsider");
  EXPECT_TRUE(HttpClient::json(outsider.http().get("/api/materials")).as_array().empty());

  struct Case {
    value body;
    unsigned status;
  } cases[] = {
      {object{{"content", "no title"}}, 400},
      {object{{"title", "T"}, {"courseId", "no-such-course"}}, 404},
      // Only the course's teacher (and administrators) write to it.
      {object{{"title", "Reset your password at ..."}, {"courseId", course_id()}}, 403},
      {object{{"title", "T"}, {"courseId", 17}}, 400},
      {object{{"title", "T"}, {"courseId", "' OR '1'='1"}}, 400},
      {object{{"title", "T"}, {"content", object{{"a", 1}}}}, 400},
  };
  // The outsider sends all of these. An unknown course gives 404 and a real course they do not
  // teach gives 403. The quoted id gives 400, not 404, so it is turned down before any course is
  // searched for.
  for (auto& c : cases) {
    res = outsider.http().post_json("/api/materials", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
  }
  // Being refused is not enough: nothing may have been stored for the sender, nor have reached the
  // course's student.
  EXPECT_TRUE(HttpClient::json(outsider.http().get("/api/materials")).as_array().empty());
  EXPECT_EQ(student_.http().get("/api/materials").body().find("Reset your password"), std::string::npos);
}

// Adding an existing member is refused with 409, so the membership count must still be one at the
// end, whichever way the address was typed.
TEST_F(CourseWorld, MembersAreAddedByTheirEmailAndListedWithoutPasswords) {
  auto res = teacher_.http().get("/api/course-members?courseId=" + course_id());
  ASSERT_EQ(res.result_int(), 200u);
  // Searches the raw body, so a password field at any depth would be found, not only one inside
  // student.
  EXPECT_EQ(res.body().find("password"), std::string::npos);
  auto list = HttpClient::json(res).as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(as_text(list[0].at("studentId")), student_.id);
  std::set<std::string> keys;
  for (const auto& [k, _] : list[0].at("student").as_object()) keys.insert(std::string(k));
  // An exact set of keys, so a new account field cannot reach the members list without this test
  // failing.
  EXPECT_EQ(keys, (std::set<std::string>{"id", "email", "name", "role", "createdAt", "updatedAt"}));

  // The address as a teacher might type it finds the account as registration stored it.
  std::string typed = " " + student_.email + " ";
  // toupper is defined only for values that fit an unsigned char, so the cast is needed where char
  // is signed. The result has a space at both ends and capitals throughout, and the server must
  // reduce it to the stored address to answer 409 and not 404.
  for (auto& ch : typed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  struct Case {
    value body;
    unsigned status;
    const char* error;
  } cases[] = {
      {object{{"courseId", course_id()}, {"email", student_.email}}, 409, "Uporabnik je že član tečaja."},
      {object{{"courseId", course_id()}, {"email", typed}}, 409, "Uporabnik je že član tečaja."},
      {object{{"courseId", course_id()}, {"email", "nobody@example.com"}}, 404,
       "Uporabnik s tem e-poštnim naslovom ne obstaja."},
      {object{{"courseId", course_id()}}, 400, "Manjkajoči podatki."},
      {object{{"courseId", ""}, {"email", student_.email}}, 400, "Manjkajoči podatki."},
      {object{{"courseId", "no-such-course"}, {"email", student_.email}}, 404, "Tečaj ne obstaja."},
      {object{{"courseId", course_id()}, {"email", 5}}, 400, nullptr},
  };
  // A null error in a case means that only the status is compared, as for the email sent as a
  // number.
  for (auto& c : cases) {
    res = teacher_.http().post_json("/api/course-members", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
    if (c.error) {
      EXPECT_EQ(error_of(res), c.error);
    }
  }
  // Two of the cases named a student who is already enrolled; neither may have added a second row.
  EXPECT_EQ(
      HttpClient::json(teacher_.http().get("/api/course-members?courseId=" + course_id())).as_array().size(),
      1u);
}

TEST_F(CourseWorld, AnalyticsCountMembersAndNameTheFirst) {
  auto empty = create_course(teacher_, "Prazen");
  auto res = teacher_.http().get("/api/course-analytics?courseId=" + std::string(empty.at("id").as_string()));
  ASSERT_EQ(res.result_int(), 200u);
  // Compares the whole object, so the averages for a course with no members must be 0 and the top
  // member null, with no further fields.
  EXPECT_EQ(
      HttpClient::json(res),
      value(object{{"memberCount", 0}, {"avgCompletedTasks", 0}, {"avgScore", 0}, {"topMember", nullptr}}));

  auto second = ApiWorld::account("STUDENT", "second");
  // The result is not checked here, but a failed invitation would show as a member count of 1
  // below.
  invite_and_accept(teacher_.http(), second, course_id());
  auto stats = HttpClient::json(student_.http().get("/api/course-analytics?courseId=" + course_id()));
  EXPECT_EQ(stats.at("memberCount"), 2);
  // The second student joined after the one from SetUp, who is therefore the one expected here.
  EXPECT_EQ(as_text(stats.at("topMember")), student_.id);

  // An absent, empty, repeated or wrongly capitalised courseId are all answered as missing. The
  // repeated one is refused although both values are the same valid id.
  for (const std::string& query : std::vector<std::string>{
           "", "?courseId=", "?courseId=" + course_id() + "&courseId=" + course_id(), "?courseid=x"}) {
    res = teacher_.http().get("/api/course-analytics" + query);
    EXPECT_EQ(res.result_int(), 400u) << query;
    EXPECT_EQ(error_of(res), "Manjka courseId.");
  }
  // These escapes decode to bytes that are not valid UTF-8. That is answered with 400, unlike a
  // readable id that matches no course, which gives 404 below.
  res = teacher_.http().get("/api/course-analytics?courseId=%FF%FE");
  EXPECT_EQ(res.result_int(), 400u);
  res = teacher_.http().get("/api/course-analytics?courseId=no-such-course");
  EXPECT_EQ(res.result_int(), 404u);
  EXPECT_EQ(error_of(res), "Tečaj ne obstaja.");
}

// Reading the forum of a course without posts gives an empty list and no error, so a client need
// not know whether a forum exists yet.
TEST_F(CourseWorld, TheForumIsCreatedWithTheFirstPostAndReused) {
  const std::string path = "/api/course-forum?courseId=" + course_id();
  auto res = student_.http().get(path);
  ASSERT_EQ(res.result_int(), 200u);
  EXPECT_EQ(res.body(), "[]");

  res = student_.http().post_json(
      "/api/course-forum", object{{"courseId", course_id()}, {"title", "Vprašanje"}, {"content", "Kako?"}});
  ASSERT_EQ(res.result_int(), 201u) << res.body();
  auto first = HttpClient::json(res);
  EXPECT_EQ(as_text(first.at("userId")), student_.id);
  // A userId in the body does not choose the author.
  res = teacher_.http().post_json(
      "/api/course-forum",
      object{{"courseId", course_id()}, {"title", "Odgovor"}, {"content", "Tako."}, {"userId", student_.id}});
  ASSERT_EQ(res.result_int(), 201u);
  auto second = HttpClient::json(res);
  // The body named the student as userId, yet the post belongs to the teacher who sent it.
  EXPECT_EQ(as_text(second.at("userId")), teacher_.id);
  // Equal forum ids show that the second post went into the forum made by the first and did not
  // open another.
  EXPECT_EQ(second.at("forumId"), first.at("forumId"));

  auto posts = HttpClient::json(teacher_.http().get(path)).as_array();
  ASSERT_EQ(posts.size(), 2u);
  // Posts come oldest first, the opposite of the enrollment list.
  EXPECT_EQ(posts[0].at("title"), "Vprašanje");
  EXPECT_EQ(posts[1].at("title"), "Odgovor");

  struct Case {
    value body;
    unsigned status;
    const char* error;
  } cases[] = {
      {object{{"courseId", course_id()}, {"title", "T"}}, 400, "Manjkajoči podatki."},
      {object{{"courseId", course_id()}, {"title", ""}, {"content", "c"}}, 400, "Manjkajoči podatki."},
      {object{{"courseId", course_id()}, {"title", 1}, {"content", "c"}}, 400, "Neveljaven podatek: title."},
      {object{{"courseId", course_id()}, {"title", "T"}, {"content", std::string(20001, 'c')}}, 400,
       "Neveljaven podatek: content."},
      {object{{"courseId", "no-such-course"}, {"title", "T"}, {"content", "c"}}, 404, "Tečaj ne obstaja."},
  };
  // A missing or empty field gives the general message, while a wrong type or too long a text
  // names the field. The unknown course is tried with valid fields, so its 404 cannot be hidden by
  // a field error.
  for (auto& c : cases) {
    res = student_.http().post_json("/api/course-forum", c.body);
    EXPECT_EQ(res.result_int(), c.status) << serialize(c.body);
    EXPECT_EQ(error_of(res), c.error);
  }
  res = student_.http().request(http::Verb::post, "/api/course-forum", "not json",
                                {{"content-type", "application/json"}});
  EXPECT_EQ(res.result_int(), 500u);
  // An unreadable body is answered with this endpoint's own message, not the general one that the
  // courses endpoint uses.
  EXPECT_EQ(error_of(res), "Napaka pri dodajanju sporočila.");
  // Still the two posts from above, so none of the refused requests stored anything.
  EXPECT_EQ(HttpClient::json(teacher_.http().get(path)).as_array().size(), 2u);
}

// Created courses come first, in the order they were made, then the joined ones. Kemija was joined
// before Biologija was created, yet it is listed last, so the grouping outranks time.
TEST_F(CourseWorld, TeacherCoursesListCreatedThenJoined) {
  auto other_teacher = ApiWorld::account("TEACHER", "other-teacher");
  auto joined = create_course(other_teacher, "Kemija");
  invite_and_accept(other_teacher.http(), teacher_, as_text(joined.at("id")));
  auto own_second = create_course(teacher_, "Biologija");
  // Enrolled in an own course as well: it is listed once, among the created ones.
  invite_and_accept(teacher_.http(), teacher_, course_id());

  auto res = teacher_.http().get("/api/teacher-courses?userId=" + teacher_.id);
  ASSERT_EQ(res.result_int(), 200u);
  auto list = HttpClient::json(res).as_array();
  // Three and not four: the teacher is also enrolled in Matematika, and a plain union of created
  // and joined courses would list it twice.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].at("title"), "Matematika");
  EXPECT_EQ(list[1].at("title"), "Biologija");
  EXPECT_EQ(list[2].at("title"), "Kemija");

  res = teacher_.http().get("/api/teacher-courses");
  EXPECT_EQ(res.result_int(), 400u);
  EXPECT_EQ(error_of(res), "Manjka userId.");
  // The same userId given twice is refused, although both values agree and name the caller.
  res = teacher_.http().get("/api/teacher-courses?userId=" + teacher_.id + "&userId=" + teacher_.id);
  EXPECT_EQ(res.result_int(), 400u);
}

// The client has no session and still gets 405, not 401, so the method is judged before the
// session. The routes fall into two groups: the first explains itself in an error field, the
// second sends an empty body.
TEST(CourseRoutes, OtherMethodsAnswer405) {
  auto client = ApiWorld::anonymous();
  for (const char* path :
       {"/api/course-analytics", "/api/course-forum", "/api/course-members", "/api/teacher-courses"}) {
    auto res = client.request(http::Verb::put, path);
    EXPECT_EQ(res.result_int(), 405u) << path;
    EXPECT_EQ(error_of(res), "Metoda ni dovoljena.") << path;
  }
  // Naming std::pair in each element gives all three the same type. The paths are literals of
  // different lengths, and the pair deduces a plain character pointer for each of them.
  for (auto [verb, path] :
       {std::pair{http::Verb::patch, "/api/courses"}, std::pair{http::Verb::put, "/api/enrollments"},
        std::pair{http::Verb::delete_, "/api/materials"}}) {
    auto res = client.request(verb, path);
    EXPECT_EQ(res.result_int(), 405u) << path;
    EXPECT_TRUE(res.body().empty()) << path;
  }
}
