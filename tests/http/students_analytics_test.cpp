// Student profile, assigned and generated tests, the progress series (under fixed time zones, across
// daylight-saving changes) and the learning path, against the real server and store.
#include <ctime>

#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::object;
using boost::json::value;

namespace {

// Empty fixture that only gives these tests their suite name and the suite's shared world(). Since
// that world carries over from one test to the next, each test signs in its own student names,
// which keeps exact counts such as the three generated tests below true.
class StudentsAnalytics : public SeededSuite {
 protected:
};

// Keeps the first ten characters of the ISO 8601 text: "2020-01-01T00:00:00.000Z" gives
// "2020-01-01". Dates in this form sort as text in calendar order, which the time zone tests rely
// on.
std::string utc_date(model::Timestamp t) { return model::format_iso8601(t).substr(0, 10); }

// Writes straight to the store, so a test can place an activity on a past day.
void add_activity(model::Store& store, const std::string& student, model::Timestamp when, int points) {
  model::DailyActivity activity;
  activity.studentId = student;
  activity.date = when;
  activity.pointsEarned = points;
  store.dailyActivity().create(activity);
}

// Copies the strings out, so the result stays valid after the parsed answer is gone.
std::vector<std::string> dates_of(const value& series) {
  std::vector<std::string> out;
  for (auto& d : series.at("dates").as_array()) out.emplace_back(d.as_string());
  return out;
}

// A server whose local time zone is `tz`, and a signed-in student on it.
struct ZonedServer {
  // The zone is passed as TZ in the server's environment, and each ZonedServer holds a server of
  // its own, so the suite's shared world keeps its zone.
  explicit ZonedServer(const std::string& tz) : world(ServerOptions{.env = {{"TZ", tz}}}) {}
  // Uses EXPECT because gtest's ASSERT macros need a void function; after a failed status the body
  // is still parsed.
  value progress(const std::string& period) {
    auto res = world.as("zoned").get("/api/analytics/progress?period=" + period);
    EXPECT_EQ(status_of(res), 200u) << res.body();
    return body_of(res);
  }
  SeededServer world;
};

// Zero-based day of the year (leap days counted), as POSIX TZ rules number days.
int day_of_year(std::time_t t) {
  // Read in UTC, which fits the XST0 zones below because their standard time has no offset.
  // tm_yday runs from 0 to 365.
  std::tm tm{};
  gmtime_r(&t, &tm);
  return tm.tm_yday;
}

}  // namespace

TEST_F(StudentsAnalytics, ProfileIsTheStudentsOwn) {
  auto& ana = world().as("profana");
  auto res = ana.get("/api/students/profile");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_EQ(body_of(res).at("studentId"), world().id_of("profana").c_str());
  EXPECT_EQ(body_of(res).at("totalPoints"), 0);

  // A signed-in teacher passes authentication but has no student profile, so the answer is 404
  // rather than a refusal.
  res = world().as("profteacher", "TEACHER").get("/api/students/profile");
  EXPECT_EQ(status_of(res), 404u);
  EXPECT_EQ(error_text(res), "Student profile not found");
}

TEST_F(StudentsAnalytics, AssignedTestsCarryTheirWholeTest) {
  auto& ana = world().as("assignana");
  auto& bor = world().as("assignbor");
  world().as("assignteacher", "TEACHER");
  model::FakeTest test;
  test.subject = "Matematika";
  test.questions = R"([{"type":"short-answer","question":"2+2?"}])";
  test.userId = world().id_of("assignteacher");
  // Takes back the stored row because the assignment below needs its id.
  test = world().store().fakeTest().create(test);
  model::FakeTestAssignment assignment;
  assignment.studentId = world().id_of("assignana");
  assignment.testId = test.id;
  world().store().fakeTestAssignment().create(assignment);

  auto list = body_of(ana.get("/api/students/assigned-tests")).as_array();
  // Stops here on any other size, since the next lines index the first element.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("testId"), test.id.c_str());
  EXPECT_EQ(list[0].at("test").at("subject"), "Matematika");
  EXPECT_EQ(list[0].at("test").at("questions"), test.questions.c_str());  // stays a JSON text
  EXPECT_TRUE(body_of(bor.get("/api/students/assigned-tests")).as_array().empty());
}

TEST_F(StudentsAnalytics, GeneratedTestsHoldOneSampleQuestionAndTakeDefaults) {
  auto& ana = world().as("genana");
  // The second row shows that an empty string, 0, false and null count as missing and give the
  // same defaults as an empty body. No row sends a real topic, so all three expect "General
  // Topic".
  struct Case {
    object body;
    const char* subject;
    int grade;
    const char* difficulty;
  } cases[] = {{object{}, "General", 8, "medium"},
               {object{{"subject", ""}, {"grade", 0}, {"difficulty", false}, {"topic", nullptr}}, "General", 8, "medium"},
               {object{{"subject", "Fizika"}, {"grade", 9}, {"difficulty", "hard"}}, "Fizika", 9, "hard"}};
  for (auto& c : cases) {
    auto res = ana.post_json("/api/students/fake-tests/generate", c.body);
    ASSERT_EQ(status_of(res), 201u) << res.body();
    auto test = body_of(res);
    EXPECT_EQ(test.at("subject"), c.subject);
    EXPECT_EQ(test.at("topic"), "General Topic");
    EXPECT_EQ(test.at("grade"), c.grade);
    EXPECT_EQ(test.at("difficulty"), c.difficulty);
    EXPECT_EQ(test.at("userId"), world().id_of("genana").c_str());
    // The questions arrive as JSON text inside the JSON answer, so they need a second parse.
    auto questions = boost::json::parse(test.at("questions").as_string());
    ASSERT_EQ(questions.as_array().size(), 1u);
    EXPECT_EQ(questions.at(0).at("question"), "Primer vprašanja");
    EXPECT_EQ(questions.at(0).at("type"), "short-answer");
  }
  // Values of the wrong type or out of bounds are refused, not replaced by defaults: grade 0 above
  // becomes 8, but grade 99 gives 400.
  for (auto body : {object{{"grade", "osem"}}, object{{"grade", 99}}, object{{"subject", 12}},
                    object{{"topic", std::string(1000, 't')}}}) {
    EXPECT_EQ(status_of(ana.post_json("/api/students/fake-tests/generate", body)), 400u)
        << boost::json::serialize(body);
  }
  // Three accepted bodies leave three rows, so the refused ones stored nothing.
  EXPECT_EQ(world().store().fakeTest().count(
                model::Query<model::FakeTest>(model::eq(&model::FakeTest::userId, world().id_of("genana")))),
            3);
}

TEST_F(StudentsAnalytics, ProgressSeriesCountsFirstActivityPerUtcDayAndFallsBackForTotals) {
  auto& ana = world().as("progana");
  const auto me = world().id_of("progana");
  const auto now = model::now();
  // Two activities on one UTC day: the earlier one counts. One outside the period does not.
  const auto two_days_ago = now - std::chrono::days(2);
  // The later activity is stored first, so insertion order and time order disagree. The 7 expected
  // below shows that time decides; the first row stored would give 9 and a sum 16.
  add_activity(world().store(), me, two_days_ago + std::chrono::minutes(1), 9);
  add_activity(world().store(), me, two_days_ago, 7);
  // Outside the 7-day period but inside the 30-day one, so the same row serves both checks.
  add_activity(world().store(), me, now - std::chrono::days(20), 100);
  model::UserAnalytics analytics;
  analytics.userId = me;
  analytics.totalPoints = 0;  // zero: the profile's value is used
  analytics.currentStreak = 3;
  world().store().userAnalytics().create(analytics);
  // Edits a fetched row, which reaches the store only through the update below. Its values differ
  // from those in the analytics row, so the answer shows which source was used.
  auto profile = *world().store().studentProfile().find_by_student_id(me);
  profile.totalPoints = 40;
  profile.currentStreak = 8;
  profile.averageScore = 91.5;
  world().store().studentProfile().update(profile);

  auto series = body_of(ana.get("/api/analytics/progress?period=7d"));
  const auto dates = dates_of(series);
  const auto& points = series.at("points").as_array();
  // Both ends of the period count: seven days back plus today makes eight entries.
  ASSERT_EQ(dates.size(), 8u);
  ASSERT_EQ(points.size(), 8u);
  const auto today = utc_date(model::now());
  // Midnight UTC may pass between taking `now` and the server's answer, so the date before or
  // after the request is accepted.
  EXPECT_TRUE(dates.back() == today || dates.back() == utc_date(now)) << dates.back();
  for (std::size_t i = 0; i < dates.size(); ++i) {
    // Days without activity must be present with 0 points, not left out.
    EXPECT_EQ(points[i], dates[i] == utc_date(two_days_ago) ? 7 : 0) << dates[i];
  }
  EXPECT_EQ(series.at("totalPoints"), 40);
  EXPECT_EQ(series.at("currentStreak"), 0);  // stored 3, but nothing yesterday or today: lapsed
  EXPECT_EQ(series.at("averageScore").to_number<double>(), 91.5);
  EXPECT_EQ(series.at("period"), "7d");

  // An absent, empty or unsupported period falls back to 30 days, hence 31 entries. Unsupported
  // text is still echoed as sent: "365d" comes back beside 31 entries, and the encoded punctuation
  // comes back decoded. Only an absent or empty one is reported as "30d".
  struct Case {
    std::string query;
    std::size_t entries;
    const char* period;
  } cases[] = {{"", 31, "30d"}, {"?period=90d", 91, "90d"}, {"?period=365d", 31, "365d"},
               {"?period=", 31, "30d"}, {"?period=%27%3B--", 31, "';--"}};
  for (auto& c : cases) {
    auto s = body_of(ana.get("/api/analytics/progress" + c.query));
    EXPECT_EQ(s.at("dates").as_array().size(), c.entries) << c.query;
    EXPECT_EQ(s.at("period"), c.period) << c.query;
  }
  // The 30-day period reaches the activity of 20 days ago.
  auto month = body_of(ana.get("/api/analytics/progress"));
  std::int64_t sum = 0;
  for (auto& p : month.at("points").as_array()) sum += p.as_int64();
  // 100 from 20 days ago plus the 7 that counted two days ago; the 9 stays out here too.
  EXPECT_EQ(sum, 107);

  // A student with nothing stored gets zeros.
  auto empty = body_of(world().as("progbor").get("/api/analytics/progress?period=7d"));
  EXPECT_EQ(empty.at("totalPoints"), 0);
  EXPECT_EQ(empty.at("averageScore").to_number<double>(), 0);
  EXPECT_EQ(empty.at("points").as_array().size(), 8u);
}

// Dates are UTC calendar dates whatever the server's zone; the walk is in local days.
TEST(ProgressTimeZones, FarEastZoneStillAnswersUtcDates) {
  // At 14 hours ahead, the local date is already tomorrow from 10:00 UTC on, so a server that
  // answered local dates would fail for most of the day.
  ZonedServer server("Pacific/Kiritimati");  // UTC+14
  auto series = server.progress("7d");
  auto dates = dates_of(series);
  ASSERT_EQ(dates.size(), 8u);
  const auto now = model::now();
  // The five minutes allow for midnight UTC passing between the answer and this reading of the
  // clock.
  EXPECT_TRUE(dates.back() == utc_date(now) || dates.back() == utc_date(now - std::chrono::minutes(5)));
}

// A zone whose summer time ended three days ago: the 25-hour day pushes the last step past now.
TEST(ProgressTimeZones, SummerTimeEndingInsideThePeriodGivesNEntries) {
  const int end_day = day_of_year(std::time(nullptr) - 3 * 86400);
  // Summer time must already be running when the period starts seven days ago, so it begins ten
  // days before its end: 100 gives 90. Early in the year that would be negative, so 4 gives 204,
  // and a start after the end makes summer time run across New Year.
  const int start_day = end_day >= 10 ? end_day - 10 : end_day + 200;
  // POSIX offsets count westward, so XDT-1 is one hour ahead of UTC. A plain day number counts
  // from 0 and includes 29 February, matching tm_yday; "/0" puts the change at local midnight.
  ZonedServer server("XST0XDT-1," + std::to_string(start_day) + "/0," + std::to_string(end_day) + "/0");
  // Example at 12:00 UTC: 168 hours earlier the local clock showed 13:00 summer time. Seven local
  // days on is 13:00 standard time today, an hour after now, so that entry drops out and seven
  // remain.
  EXPECT_EQ(dates_of(server.progress("7d")).size(), 7u);
}

// A zone whose summer time began three days ago: the 23-hour day keeps N + 1 entries.
TEST(ProgressTimeZones, SummerTimeBeginningInsideThePeriodGivesNPlusOneEntries) {
  const int begin_day = day_of_year(std::time(nullptr) - 3 * 86400);
  // Keeps summer time running until after today without passing day 365, the highest a rule can
  // name: 355 gives 365, while 360 gives 160 and summer time runs across New Year.
  const int end_day = begin_day <= 355 ? begin_day + 10 : begin_day - 200;
  ZonedServer server("XST0XDT-1," + std::to_string(begin_day) + "/0," + std::to_string(end_day) + "/0");
  auto dates = dates_of(server.progress("7d"));
  // Example at 12:00 UTC: the period starts at 12:00 standard time, and its seventh step is 12:00
  // summer time today, with the local clock at 13:00. That step is not past now, so all eight
  // entries stay.
  ASSERT_EQ(dates.size(), 8u);
  // The steps keep the local time of day, so in the first hour of a UTC day a step after the change
  // lands on the same UTC date as the one before it: the dates never go back, but may repeat.
  for (std::size_t i = 1; i < dates.size(); ++i) EXPECT_LE(dates[i - 1], dates[i]);
}

TEST_F(StudentsAnalytics, LearningPathHasAStepPerEnrollmentAndARecommendationAfterACompletion) {
  auto& ana = world().as("pathana");
  auto empty = body_of(world().as("pathbor").get("/api/adaptive-learning/path"));
  // Compares the whole object, so an extra field would fail too. Without enrollments there is not
  // even a recommendation.
  EXPECT_EQ(empty, (value(object{{"steps", boost::json::array{}},
                                  {"totalSteps", 0},
                                  {"completedSteps", 0},
                                  {"userId", world().id_of("pathbor")}})));

  world().as("pathteacher", "TEACHER");
  auto& store = world().store();
  const auto me = world().id_of("pathana");
  std::vector<model::Course> courses;
  for (auto [title, description] : {std::pair{"Algebra", "Enačbe"}, std::pair{"Geometrija", ""}}) {
    model::Course course;
    course.title = title;
    // Leaves Geometrija's description unset, which leads to the "Continue learning" text checked
    // below.
    if (*description) course.description = description;
    course.teacherId = world().id_of("pathteacher");
    courses.push_back(store.course().create(course));
    model::CourseEnrollment enrollment;
    enrollment.courseId = courses.back().id;
    enrollment.studentId = me;
    store.courseEnrollment().create(enrollment);
  }
  model::Progress done;
  done.userId = me;
  done.courseId = courses[0].id;
  done.completed = true;
  store.progress().create(done);
  model::Progress others;  // another student's completion does not count
  others.userId = world().id_of("pathbor");
  others.courseId = courses[1].id;
  others.completed = true;
  store.progress().create(others);

  auto path = body_of(ana.get("/api/adaptive-learning/path?courseId=ignored"));
  // Two enrollments plus the recommendation; the unknown courseId in the query filters nothing
  // out.
  EXPECT_EQ(path.at("totalSteps"), 3);
  EXPECT_EQ(path.at("completedSteps"), 1);
  EXPECT_EQ(path.at("userId"), me.c_str());
  // Refers into `path`, which must outlive it.
  const auto& steps = path.at("steps").as_array();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], (value(object{{"id", "step-1"},
                                    {"title", "Algebra"},
                                    {"description", "Enačbe"},
                                    {"progress", 100},
                                    {"status", "completed"},
                                    {"courseId", courses[0].id},
                                    {"estimatedTime", 60},
                                    {"completed", true},
                                    {"current", false},
                                    {"difficulty", "beginner"},
                                    {"prerequisites", boost::json::array{}}})));
  EXPECT_EQ(steps[1].at("description"), "Continue learning");
  EXPECT_EQ(steps[1].at("status"), "in-progress");
  EXPECT_EQ(steps[1].at("progress"), 0);
  // The first course not completed is the current step; the recommendation builds on the completed ones.
  EXPECT_EQ(steps[1].at("completed"), false);
  EXPECT_EQ(steps[1].at("current"), true);
  EXPECT_EQ(steps[2].at("current"), false);
  EXPECT_EQ(steps[2].at("difficulty"), "advanced");
  // Lists titles of completed courses only, so Geometrija is absent.
  EXPECT_EQ(steps[2].at("prerequisites"), (value(boost::json::array{"Algebra"})));
  EXPECT_EQ(steps[2].at("id"), "next-recommendation");
  EXPECT_EQ(steps[2].at("title"), "Explore Advanced Topics");
  EXPECT_EQ(steps[2].at("description"), "Based on your progress, try these advanced courses");
  EXPECT_EQ(steps[2].at("status"), "recommended");
  EXPECT_EQ(steps[2].at("estimatedTime"), 45);
  // The recommendation stands for no particular course, so the field is absent rather than null.
  EXPECT_FALSE(steps[2].as_object().contains("courseId"));
}
