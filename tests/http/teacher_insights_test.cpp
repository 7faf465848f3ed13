// Struggling students, the risk radar, class insights, nudges and remedial work, against the real
// server and store: the figures of a scripted class and who may see and reach which student; and the
// teachers' plagiarism settings.
#include <algorithm>
#include <chrono>
#include <numeric>
#include <latch>
#include <thread>

#include "api_test_helpers.hpp"
#include "model/teaching.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

// Checks the teachers' insight, nudge, remedial and settings endpoints against one small class
// with known figures. SetUpTestSuite builds the accounts, courses, tasks, study days and test
// results once, and the tests then read fixed numbers and texts from the answers. They share that
// class and also write to it, so counts rest on rows a test can recognise, such as a message
// prefix or a notice title. The study days and due dates are set relative to the current time in
// multiples of kDay, which keeps the expected figures the same on whatever day the tests run.
constexpr auto kDay = std::chrono::hours(24);

// A class of two in "Kemija": Ana studies every weekday both weeks; Bor studied five days the week
// before and one day this week, and a task of the course fell due three days ago.
class TeacherInsights : public SeededSuite {
 protected:
  static void SetUpTestSuite() {
    // The base class's setup comes first, since everything below uses the world it prepares. The
    // accounts follow, because courses, enrolments and results need their ids.
    SeededSuite::SetUpTestSuite();
    auto& store = world().store();
    world().as("teacher", "TEACHER");
    world().as("other-teacher", "TEACHER");
    world().as("parent", "PARENT");
    world().as("admin", "ADMIN");
    world().as("ana");
    world().as("bor");
    world().as("cene");  // the other teacher's student
    // The ids are kept in static members because the tests build their paths and bodies from them.
    course_ = store.course().create({.title = "Kemija", .teacherId = world().id_of("teacher")}).id;
    other_course_ = store.course().create({.title = "Fizika", .teacherId = world().id_of("other-teacher")}).id;
    store.courseEnrollment().create({.courseId = course_, .studentId = world().id_of("ana")});
    store.courseEnrollment().create({.courseId = course_, .studentId = world().id_of("bor")});
    store.courseEnrollment().create({.courseId = other_course_, .studentId = world().id_of("cene")});
    // A teacher reaches only the students an administrator made them responsible for.
    assign("ana", "teacher");
    assign("bor", "teacher");
    assign("cene", "other-teacher");

    const auto now = model::now();
    model::CourseTask task;
    task.courseId = course_;
    task.title = "Poročilo o vaji";
    // A due date is a plain day: the first 10 characters of the ISO time, such as 2030-01-02. The
    // row returned by create() is not kept, so the same struct serves for three separate tasks
    // with different dates.
    task.dueDate = model::format_iso8601(now - 3 * kDay).substr(0, 10);
    task.creatorId = world().id_of("teacher");
    model::courseTasks(store.database()).create(task);
    // A task due long ago and one due in the future concern no one.
    task.dueDate = model::format_iso8601(now - 40 * kDay).substr(0, 10);
    model::courseTasks(store.database()).create(task);
    task.dueDate = model::format_iso8601(now + 3 * kDay).substr(0, 10);
    model::courseTasks(store.database()).create(task);

    // Offsets 0 to 4 fall within the last seven days and 7 to 11 within the seven before. Ana
    // therefore has 5 active days in each, while Bor has 1 after 5, which is the drop the tests
    // expect.
    for (int ago : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11}) studied(store, "ana", now - ago * kDay);
    for (int ago : {1, 7, 8, 9, 10, 11}) studied(store, "bor", now - ago * kDay);

    // Ana: 4 of 5 right; a test with nothing graded leaves her average alone.
    auto test = store.fakeTest().create({.subject = "Kemija", .topic = "Kisline", .userId = world().id_of("ana")});
    store.fakeTestResult().create({.testId = test.id, .userId = world().id_of("ana"), .score = 4, .grade = "4",
                                   .review = graded({true, true, false, true, true})});
    // This result has a score of 0 but no graded answer. If it counted, Ana's average would be (80
    // + 0) / 2 = 40 and the topic would show two attempts, not one.
    store.fakeTestResult().create({.testId = test.id, .userId = world().id_of("ana"), .score = 0, .grade = "",
                                   .review = R"([{"questionId":"q1","isCorrect":null,"graded":false}])"});
  }

  // The administrator makes `teacher` responsible for `student`, through the administration's form.
  static void assign(const std::string& student, const std::string& teacher) {
    // The form carries name, email and role besides the teacher, so the stored email is looked up
    // and sent back unchanged. The account must already exist.
    const auto account = world().store().user().find(world().id_of(student));
    ASSERT_TRUE(account.has_value()) << student;
    object form{{"name", student}, {"email", account->email}, {"role", "STUDENT"}, {"teacherId", world().id_of(teacher)}};
    // The last argument turns the request into a PUT, despite the helper's name.
    auto res = world().as("admin", "ADMIN").post_json("/api/admin/users/" + account->id, form, http::Verb::put);
    ASSERT_EQ(status_of(res), 200u) << res.body();
  }

  static void studied(model::Store& store, const std::string& who, model::Timestamp day) {
    model::DailyActivity row;
    row.studentId = world().id_of(who);
    // The time of day is cut off, so the row stands for a whole day.
    row.date = std::chrono::floor<std::chrono::days>(day);
    row.cardsReviewed = 3;
    row.pointsEarned = 6;
    store.dailyActivity().create(row);
  }

  // Builds the review as JSON text, one entry per verdict and all marked graded: four true and one
  // false give 80 %.
  static std::string graded(std::initializer_list<bool> verdicts) {
    array review;
    for (bool v : verdicts) review.push_back(object{{"isCorrect", v}, {"graded", true}});
    return boost::json::serialize(review);
  }

  // The role is left out because SetUpTestSuite has already given it for this account.
  static HttpClient& teacher() { return world().as("teacher"); }
  static HttpClient& admin() { return world().as("admin"); }

  static inline std::string course_;
  static inline std::string other_course_;
};

// Takes one text field from each entry in list order, so comparing the result with a vector checks
// who is listed, how many and in what order.
std::vector<std::string> ids_in(const value& list, const char* field) {
  std::vector<std::string> out;
  for (const auto& item : list.as_array()) out.push_back(text_of(item, field));
  return out;
}

}  // namespace

TEST_F(TeacherInsights, TheAtRiskRuleNamesTheSlippingStudentWithItsReason) {
  auto res = teacher().get("/api/teacher/struggling-students");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto list = body_of(res);
  // Ana has the same overdue task as Bor but no drop in activity, and she must not be listed. The
  // overdue task alone is thus not enough.
  ASSERT_EQ(ids_in(list, "id"), std::vector<std::string>{world().id_of("bor")});
  const auto& bor = list.at(0);
  EXPECT_EQ(text_of(bor, "priority"), "high");
  EXPECT_EQ(text_of(bor, "course"), "Kemija");
  // The figures come from the setup: one overdue task, since the other two are 40 days old or
  // still to come, and 1 active day after 5. The last activity reads "včeraj" (yesterday) because
  // Bor's latest study day is one day back.
  EXPECT_EQ(text_of(bor, "issue"),
            "Zamujene naloge: 1; padec aktivnosti: aktivni dnevi ta teden 1, prejšnji teden 5");
  EXPECT_EQ(text_of(bor, "lastActivity"), "včeraj");
  EXPECT_EQ(text_of(bor, "suggestedAction"), "Pošljite opomnik za zamujene naloge in se dogovorite za nov rok");

  res = teacher().get("/api/teacher/interventions/risk-radar?courseId=" + course_);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto radar = body_of(res);
  ASSERT_EQ(ids_in(radar, "studentId"), std::vector<std::string>{world().id_of("bor")});
  EXPECT_TRUE(radar.at(0).at("activityDrop").as_bool());
  EXPECT_FALSE(radar.at(0).as_object().contains("avgScore"));  // Bor took no graded test

  // The class as a whole: both active this week, Ana's 80 % the only average, one topic tried once.
  res = teacher().get("/api/teacher/insights");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto figures = body_of(res);
  EXPECT_EQ(figures.at("studentCount").as_int64(), 2);
  EXPECT_EQ(figures.at("activeThisWeek").as_int64(), 2);
  // as_double() accepts only a floating-point JSON number and throws on an integer, so the kind of
  // number in the answer matters as well.
  EXPECT_EQ(figures.at("averageScore").as_double(), 80.0);
  // The patterns count students over the whole class: the overdue task concerns both, the drop
  // only Bor. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(figures.at("patterns"),
            (value(object{{"activityDrop", 1}, {"overdueTasks", 2}, {"lowScore", 0}, {"inactive", 0}})));
  ASSERT_EQ(figures.at("atRisk").as_array().size(), 1u);
  EXPECT_EQ(figures.at("atRisk").at(0).at("signals"), (value(array{"overdue-tasks", "activity-drop"})));
  EXPECT_EQ(figures.at("topics"),
            (value(array{object{{"subject", "Kemija"}, {"topic", "Kisline"}, {"averageScore", 80.0}, {"attempts", 1}}})));

  // A teacher whose students are doing fine gets honest empty lists.
  EXPECT_EQ(body_of(world().as("other-teacher").get("/api/teacher/struggling-students")), value(array{}));
  auto quiet = body_of(world().as("other-teacher").get("/api/teacher/insights"));
  EXPECT_EQ(quiet.at("studentCount").as_int64(), 1);
  // Cene has no test results, so there is no average to give: the field is null and not 0.
  EXPECT_TRUE(quiet.at("averageScore").is_null());
}

TEST_F(TeacherInsights, OnlyTheirOwnTeacherAndAdministratorsSeeAndReachAStudent) {
  const auto bor = world().id_of("bor");
  const std::string radar = "/api/teacher/interventions/risk-radar?courseId=" + course_;
  struct Case {
    const char* who;
    // Expected status for each kind of request. The first column also serves for insights and
    // nudge templates, which concern the caller's own students; the other three name this course
    // or Bor, and there the other teacher is turned away.
    unsigned struggling, radar, nudge, remedial;
  } cases[] = {
      {"teacher", 200, 200, 201, 200},
      {"other-teacher", 200, 403, 403, 403},
      {"parent", 403, 403, 403, 403},
      {"bor", 403, 403, 403, 403},
      {"admin", 200, 200, 201, 200},
  };
  for (const auto& c : cases) {
    auto& client = world().as(c.who);
    EXPECT_EQ(status_of(client.get("/api/teacher/struggling-students")), c.struggling) << c.who;
    EXPECT_EQ(status_of(client.get("/api/teacher/insights")), c.struggling) << c.who;
    EXPECT_EQ(status_of(client.get("/api/teacher/nudge-templates")), c.struggling) << c.who;
    EXPECT_EQ(status_of(client.get(radar)), c.radar) << c.who;
    // The message carries the sender's name, so the bell check below can tell whose nudges
    // arrived. An empty type is accepted.
    EXPECT_EQ(status_of(client.post_json("/api/teacher/send-nudge",
                                         object{{"studentId", bor}, {"message", std::string("Od ") + c.who}, {"type", ""}})),
              c.nudge)
        << c.who;
    EXPECT_EQ(status_of(client.post_json("/api/teacher/interventions/remedial",
                                         object{{"courseId", course_}, {"studentId", bor}})),
              c.remedial)
        << c.who;
  }
  auto anonymous = world().anonymous();
  EXPECT_EQ(status_of(anonymous.get("/api/teacher/struggling-students")), 401u);
  EXPECT_EQ(status_of(anonymous.post_json("/api/teacher/send-nudge", object{{"studentId", bor}, {"message", "x"}})),
            401u);

  // Only the nudges that were let through reach Bor's bell.
  auto bell = body_of(world().as("bor").get("/api/notifications"));
  // Other tests may nudge Bor too, so only messages starting with "Od " are taken. They are sorted
  // because the order of the bell is not what is being checked.
  std::vector<std::string> nudges;
  for (const auto& n : bell.as_array())
    if (text_of(n, "message").starts_with("Od ")) nudges.push_back(text_of(n, "message"));
  std::sort(nudges.begin(), nudges.end());
  EXPECT_EQ(nudges, (std::vector<std::string>{"Od admin", "Od teacher"}));

  // The teacher's course does not make another teacher's student reachable.
  EXPECT_EQ(status_of(teacher().post_json("/api/teacher/interventions/remedial",
                                          object{{"courseId", course_}, {"studentId", world().id_of("cene")}})),
            403u);
  // The administrator may reach any of these students, so the request gets past the point where
  // the teacher is stopped with 403. It then ends in 404 because Cene is not enrolled in this
  // course.
  EXPECT_EQ(status_of(admin().post_json("/api/teacher/interventions/remedial",
                                        object{{"courseId", course_}, {"studentId", world().id_of("cene")}})),
            404u);
}

TEST_F(TeacherInsights, BadRequestsAreRefusedClearly) {
  const auto bor = world().id_of("bor");
  // Each entry has one thing wrong. A missing, blank, overlong or unknown value gives 400, an id
  // that matches no student or course 404, and another teacher's course 403. A teacher's own id
  // counts as no student.
  struct Case {
    const char* path;
    object body;
    unsigned status;
  } posts[] = {
      {"/api/teacher/send-nudge", {{"studentId", bor}, {"message", "   "}}, 400},
      {"/api/teacher/send-nudge", {{"message", "Živjo"}}, 400},
      {"/api/teacher/send-nudge", {{"studentId", bor}, {"message", "Živjo"}, {"type", "made-up"}}, 400},
      {"/api/teacher/send-nudge", {{"studentId", bor}, {"message", std::string(2001, 'a')}}, 400},
      {"/api/teacher/send-nudge", {{"studentId", "no-such-student"}, {"message", "Živjo"}}, 404},
      {"/api/teacher/send-nudge", {{"studentId", world().id_of("teacher")}, {"message", "Živjo"}}, 404},
      {"/api/teacher/interventions/remedial", {{"studentId", bor}}, 400},
      {"/api/teacher/interventions/remedial", {{"courseId", "no-such-course"}}, 404},
      {"/api/teacher/interventions/remedial", {{"courseId", other_course_}}, 403},
  };
  for (const auto& c : posts) {
    auto res = teacher().post_json(c.path, c.body);
    EXPECT_EQ(status_of(res), c.status) << c.path << " " << boost::json::serialize(c.body) << " " << res.body();
    EXPECT_FALSE(error_text(res).empty());
  }
  EXPECT_EQ(status_of(teacher().get("/api/teacher/interventions/risk-radar")), 400u);
  EXPECT_EQ(status_of(teacher().get("/api/teacher/interventions/risk-radar?courseId=nope")), 404u);

  // A template's id is a valid type.
  auto templates = body_of(teacher().get("/api/teacher/nudge-templates"));
  // Stops the test on an empty list, where the loop would check nothing and at(0) below would
  // throw.
  ASSERT_FALSE(templates.as_array().empty());
  for (const auto& t : templates.as_array()) {  // every template complete
    for (const char* field : {"id", "title", "message", "type"}) EXPECT_FALSE(text_of(t, field).empty());
  }
  EXPECT_EQ(status_of(teacher().post_json("/api/teacher/send-nudge",
                                          object{{"studentId", bor},
                                                 {"message", templates.at(0).at("message")},
                                                 {"type", templates.at(0).at("id")}})),
            201u);
}

TEST_F(TeacherInsights, RemedialWorkIsGivenOncePerStudentCourseAndDayEvenWhenRequestsRace) {
  // Ana is not at risk, so "all at-risk" leaves her out; asked by name she gets it, once.
  const auto ana = world().id_of("ana");
  const object for_ana{{"courseId", course_}, {"studentId", ana}};
  // Both vectors get their full size before the threads start, and each thread writes to its own
  // index, so no lock is needed.
  std::vector<unsigned> statuses(6);
  std::vector<int> assigned(6);
  {
    // The latch holds every thread until all six have arrived, so the requests go out close
    // together. Its count must equal the number of threads; a higher one would leave them waiting
    // forever.
    std::latch ready(6);
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
      threads.emplace_back([&, i] {
        // Each thread has a client of its own and copies the teacher's cookies into it, so all six
        // act as the same signed-in teacher.
        HttpClient client(world().server().port());
        client.cookies() = teacher().cookies();
        ready.arrive_and_wait();
        auto res = client.post_json("/api/teacher/interventions/remedial", for_ana);
        statuses[i] = status_of(res);
        if (statuses[i] == 200) assigned[i] = static_cast<int>(body_of(res).at("assigned").as_int64());
      });
    }
    // Joining comes before the results are read and before the latch, which the threads use, goes
    // out of scope.
    for (auto& t : threads) t.join();
  }
  for (auto s : statuses) EXPECT_EQ(s, 200u);
  // All six requests succeed, but just one may report an assignment: one 1 and five 0s. The store
  // and Ana's bell must then agree, with one row and one notice.
  EXPECT_EQ(std::accumulate(assigned.begin(), assigned.end(), 0), 1);
  auto& store = world().store();
  EXPECT_EQ(model::remedialAssignments(store.database())
                .count(model::eq(&model::RemedialAssignment::studentId, ana) &&
                       model::eq(&model::RemedialAssignment::courseId, course_)),
            1);
  int notices = 0;
  const auto bell = body_of(world().as("ana").get("/api/notifications"));
  for (const auto& n : bell.as_array())
    if (text_of(n, "title") == "Dodatno delo") ++notices;
  EXPECT_EQ(notices, 1);

  auto res = teacher().post_json("/api/teacher/interventions/remedial", object{{"courseId", course_}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // Without a studentId the work goes to those at risk, which is Bor alone. The students list is
  // compared and not the assigned number, because the access test may already have given him
  // today's work.
  EXPECT_EQ(body_of(res).at("students"), (value(array{world().id_of("bor")})));
}

// Expects that no settings were saved earlier for these two teachers, so another test in this
// suite that stores some would break the checks against the defaults.
TEST_F(TeacherInsights, PlagiarismSettingsStartAtTheDefaultsAndKeepWhatATeacherSaves) {
  const std::string path = "/api/teacher/plagiarism-settings";
  // The objects are compared whole, so an extra or missing field fails. Boost.JSON does not treat
  // an integer and a floating-point number as equal, hence 60.0 for the threshold and a plain 75
  // for the sensitivity.
  const value defaults = object{{"sensitivity", 75}, {"checkAcademic", true}, {"checkWeb", true},
                                {"checkSubmissions", true}, {"autoFlagThreshold", 60.0}};
  EXPECT_EQ(body_of(teacher().get(path)), defaults);

  // A switch turned off and a threshold of 0 are stored as such, not read as "not given".
  const value chosen = object{{"sensitivity", 40}, {"checkAcademic", false}, {"checkWeb", true},
                              {"checkSubmissions", false}, {"autoFlagThreshold", 0.0}};
  auto res = teacher().post_json(path, chosen.as_object(), http::Verb::put);
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res), chosen);
  // The first answer could merely echo the request; reading the settings again shows that they
  // were stored.
  EXPECT_EQ(body_of(teacher().get(path)), chosen);
  // Fields left out keep their value.
  res = teacher().post_json(path, object{{"sensitivity", 90}}, http::Verb::put);
  EXPECT_EQ(body_of(res).at("sensitivity").as_int64(), 90);
  EXPECT_FALSE(body_of(res).at("checkAcademic").as_bool());

  // A sensitivity must be a whole number no higher than 100, a switch must be a real boolean, and
  // a threshold may not be negative, although 0 was accepted above.
  for (const auto& bad : {object{{"sensitivity", 101}}, object{{"sensitivity", 50.5}}, object{{"sensitivity", "high"}},
                          object{{"checkWeb", "yes"}}, object{{"autoFlagThreshold", -1}}}) {
    res = teacher().post_json(path, bad, http::Verb::put);
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(bad);
    EXPECT_FALSE(error_text(res).empty());
  }
  // Still 90 from the last accepted change, so the refused requests altered nothing.
  EXPECT_EQ(body_of(teacher().get(path)).at("sensitivity").as_int64(), 90);

  // Each teacher has their own; other roles have none.
  EXPECT_EQ(body_of(world().as("other-teacher").get(path)), defaults);
  EXPECT_EQ(status_of(admin().get(path)), 200u);
  // Parents and students are refused both reading and writing. A caller who is not signed in gets
  // 401 instead of 403.
  for (const char* who : {"parent", "bor"}) {
    EXPECT_EQ(status_of(world().as(who).get(path)), 403u) << who;
    EXPECT_EQ(status_of(world().as(who).post_json(path, chosen.as_object(), http::Verb::put)), 403u) << who;
  }
  EXPECT_EQ(status_of(world().anonymous().get(path)), 401u);
}
