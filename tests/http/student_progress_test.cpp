// Progress views over the stored study record: gamification after a scripted week, feature unlocks
// at, below and racing their price, the knowledge map with opened materials, weak topics and
// suggestions, and the comparison with the cohort.
#include <future>

#include "api_test_helpers.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

class StudentProgress : public SeededSuite {
 protected:
  static model::Store& store() { return world().store(); }

  static void add_day(const std::string& student, int days_ago, int points, int quizzes = 0) {
    model::DailyActivity row;
    row.studentId = student;
    row.date = std::chrono::floor<std::chrono::days>(model::now()) - std::chrono::days(days_ago);
    row.pointsEarned = points;
    row.quizzesCompleted = quizzes;
    store().dailyActivity().create(row);
  }

  static void set_stored_streak(const std::string& student, int streak, int points = 0) {
    model::UserAnalytics analytics;
    analytics.userId = student;
    analytics.currentStreak = streak;
    analytics.totalPoints = points;
    store().userAnalytics().create(analytics);
    auto profile = *store().studentProfile().find_by_student_id(student);
    profile.currentStreak = streak;
    profile.totalPoints = points;
    store().studentProfile().update(profile);
  }

  static void set_points(const std::string& student, int points) {
    auto profile = *store().studentProfile().find_by_student_id(student);
    profile.totalPoints = points;
    store().studentProfile().update(profile);
  }

  // A graded practice test: `correct` of `graded` questions right, plus one question without a key.
  static void add_result(const std::string& student, const std::string& subject, const std::string& topic,
                         int correct, int graded) {
    model::FakeTest test;
    test.subject = subject;
    test.topic = topic;
    test.userId = student;
    test = store().fakeTest().create(test);
    array review;
    for (int i = 0; i < graded; ++i) review.push_back(object{{"isCorrect", i < correct}});
    review.push_back(object{{"isCorrect", nullptr}});
    model::FakeTestResult result;
    result.testId = test.id;
    result.userId = student;
    result.score = correct;
    result.grade = "3";
    result.review = boost::json::serialize(review);
    store().fakeTestResult().create(result);
  }

  static std::string add_course(const std::string& title) {
    world().as("progress-teacher", "TEACHER");
    model::Course course;
    course.title = title;
    course.teacherId = world().id_of("progress-teacher");
    return store().course().create(course).id;
  }

  static void enroll(const std::string& student, const std::string& course) {
    model::CourseEnrollment enrollment;
    enrollment.courseId = course;
    enrollment.studentId = student;
    store().courseEnrollment().create(enrollment);
  }

  static std::string add_material(const std::string& course, const std::string& title) {
    model::Material material;
    material.title = title;
    material.courseId = course;
    material.teacherId = world().id_of("progress-teacher");
    return store().material().create(material).id;
  }

  static std::vector<std::string> names_of(const value& list, std::string_view key = "name") {
    std::vector<std::string> out;
    for (const auto& item : list.as_array()) out.emplace_back(item.at(key).as_string());
    return out;
  }
};

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(StudentProgress, GamificationFollowsAScriptedWeekAndJudgesABrokenStreakOnRead) {
  // Ana: active four days in a row, missed a day, active yesterday (a streak of 1), then studies today.
  auto& ana = world().as("weekana");
  const auto ana_id = world().id_of("weekana");
  for (int days_ago : {6, 5, 4, 3}) add_day(ana_id, days_ago, 10);
  add_day(ana_id, 1, 12, 1);
  set_stored_streak(ana_id, 1, 52);
  ASSERT_EQ(status_of(ana.post_json("/api/focus/sessions", object{{"duration", 25}})), 201u);

  auto res = ana.get("/api/students/gamification");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto body = body_of(res);
  const auto& profile = body.at("profile");
  EXPECT_EQ(profile.at("totalPoints"), 57);
  EXPECT_EQ(profile.at("currentStreak"), 2);
  EXPECT_EQ(profile.at("longestStreak"), 4);
  EXPECT_EQ(std::string(profile.at("lastStreakDate").as_string()).substr(0, 10),
            model::format_iso8601(model::now()).substr(0, 10));
  EXPECT_EQ(profile.at("unlockedFeatures"), "[]");

  // The strip's days, newest first: today (the focus session), yesterday, then the run.
  const auto& recent = body.at("recentActivities").as_array();
  ASSERT_EQ(recent.size(), 6u);
  EXPECT_EQ(recent[0].at("pointsEarned"), 5);
  EXPECT_EQ(recent[0].at("focusMinutes"), 25);
  EXPECT_EQ(recent[1].at("quizzesCompleted"), 1);

  const auto earned = names_of(body.at("achievements"));
  EXPECT_TRUE(contains(earned, "First Steps"));
  EXPECT_TRUE(contains(earned, "On Fire"));     // three days in a row
  EXPECT_TRUE(contains(earned, "Deep Focus"));  // today's session
  EXPECT_FALSE(contains(earned, "Week Warrior"));
  EXPECT_FALSE(contains(earned, "Century"));
  EXPECT_EQ(earned.front(), "Deep Focus");  // latest first
  EXPECT_FALSE(body.at("availableUnlocks").as_array().empty());

  // The progress series shows the same streak.
  EXPECT_EQ(body_of(ana.get("/api/analytics/progress?period=7d")).at("currentStreak"), 2);

  // Bor studied five days in a row but not yesterday nor today: the stored 5 has lapsed when read.
  auto& bor = world().as("weekbor");
  const auto bor_id = world().id_of("weekbor");
  for (int days_ago : {6, 5, 4, 3, 2}) add_day(bor_id, days_ago, 4);
  set_stored_streak(bor_id, 5, 20);
  auto broken = body_of(bor.get("/api/students/gamification")).at("profile");
  EXPECT_EQ(broken.at("currentStreak"), 0);
  EXPECT_EQ(broken.at("longestStreak"), 5);
  EXPECT_EQ(body_of(bor.get("/api/analytics/progress")).at("currentStreak"), 0);
  EXPECT_EQ(body_of(bor.get("/api/students/profile")).at("currentStreak"), 0);

  // A new student has an empty record, not an error.
  auto fresh = body_of(world().as("weekcene").get("/api/students/gamification"));
  EXPECT_EQ(fresh.at("profile").at("totalPoints"), 0);
  EXPECT_EQ(fresh.at("profile").at("lastStreakDate"), nullptr);
  EXPECT_TRUE(fresh.at("achievements").as_array().empty());
  EXPECT_EQ(status_of(world().anonymous().get("/api/students/gamification")), 401u);
}

TEST_F(StudentProgress, UnlocksAtBelowAndRacingTheirPrice) {
  auto& ana = world().as("unlockana");
  const auto ana_id = world().id_of("unlockana");
  auto unlock = [&](const std::string& feature) {
    return ana.post_json("/api/students/unlock-feature", object{{"featureName", feature}});
  };
  auto unlocked = [&] {
    return std::string(body_of(ana.get("/api/students/gamification")).at("profile").at("unlockedFeatures").as_string());
  };

  set_points(ana_id, 99);
  auto res = unlock("focus-soundscapes");  // priced 100
  EXPECT_EQ(status_of(res), 409u);
  EXPECT_EQ(error_text(res), "Not enough points");
  EXPECT_EQ(unlocked(), "[]");

  set_points(ana_id, 100);
  EXPECT_EQ(status_of(unlock("focus-soundscapes")), 200u);
  EXPECT_EQ(status_of(unlock("focus-soundscapes")), 200u);  // once is enough; no second entry
  EXPECT_EQ(unlocked(), R"(["focus-soundscapes"])");
  EXPECT_EQ(store().studentProfile().find_by_student_id(ana_id)->totalPoints, 100);  // a threshold, not a cost

  struct Refused {
    object body;
    unsigned status;
  } refused[] = {{object{{"featureName", "free-lunch"}}, 404u}, {object{}, 400u}, {object{{"featureName", 7}}, 400u}};
  for (const auto& c : refused)
    EXPECT_EQ(status_of(ana.post_json("/api/students/unlock-feature", c.body)), c.status) << boost::json::serialize(c.body);
  EXPECT_EQ(status_of(world().as("unlockteacher", "TEACHER")
                          .post_json("/api/students/unlock-feature", object{{"featureName", "focus-soundscapes"}})),
            404u);

  // Concurrent unlocks of two affordable features and one beyond the points: no list write is lost
  // and the dear one stays locked.
  set_points(ana_id, 500);
  std::vector<std::future<unsigned>> racing;
  const char* features[] = {"study-themes", "ai-study-coach", "advanced-insights"};  // 250, 500, 1000
  for (int i = 0; i < 9; ++i) {
    racing.push_back(std::async(std::launch::async, [client = ana, feature = features[i % 3]]() mutable {
      return status_of(client.post_json("/api/students/unlock-feature", object{{"featureName", feature}}));
    }));
  }
  std::vector<unsigned> statuses;
  for (auto& r : racing) statuses.push_back(r.get());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(statuses[i], i % 3 == 2 ? 409u : 200u) << features[i % 3];
  auto list = boost::json::parse(unlocked()).as_array();
  std::vector<std::string> names;
  for (const auto& n : list) names.emplace_back(n.as_string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ai-study-coach", "focus-soundscapes", "study-themes"}));

  // A damaged stored list reads as nothing unlocked rather than breaking the view.
  auto profile = *store().studentProfile().find_by_student_id(ana_id);
  profile.unlockedFeatures = "not json";
  store().studentProfile().update(profile);
  EXPECT_EQ(unlocked(), "[]");
}

TEST_F(StudentProgress, KnowledgeMapCountsOpenedMaterialsAndTestScoresPerCourse) {
  auto& ana = world().as("mapana");
  const auto ana_id = world().id_of("mapana");
  const auto math = add_course("Matematika");
  const auto physics = add_course("Fizika");
  const auto other = add_course("Kemija");  // not Ana's
  enroll(ana_id, math);
  enroll(ana_id, physics);
  std::vector<std::string> materials;
  for (int i = 0; i < 4; ++i) materials.push_back(add_material(math, "Poglavje " + std::to_string(i)));
  const auto foreign = add_material(other, "Tuje");

  auto view = [&](const std::string& id) { return ana.post_json("/api/materials/" + id + "/view", object{}); };
  EXPECT_EQ(body_of(view(materials[0])).at("recorded"), true);
  EXPECT_EQ(body_of(view(materials[0])).at("recorded"), false);  // only the first opening counts
  EXPECT_EQ(body_of(view(materials[1])).at("recorded"), true);
  EXPECT_EQ(status_of(view(foreign)), 404u);
  EXPECT_EQ(status_of(view("no-such-material")), 404u);

  add_result(ana_id, "matematika", "Ulomki", 1, 2);       // 50 %, matched by subject
  add_result(ana_id, "General", "Matematika", 1, 2);      // 50 %, matched by topic
  add_result(ana_id, "Zgodovina", "Srednji vek", 9, 10);  // 90 %, no course of Ana's

  auto res = ana.get("/api/students/knowledge-heatmap");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto body = body_of(res);
  const auto& nodes = body.at("knowledgeMap").as_array();
  ASSERT_EQ(nodes.size(), 2u);
  const auto& m = nodes[0];
  EXPECT_EQ(m.at("name"), "Matematika");
  EXPECT_EQ(m.at("code"), "MAT");
  EXPECT_EQ(m.at("totalMaterials"), 4);
  EXPECT_EQ(m.at("accessedMaterials"), 2);
  EXPECT_EQ(m.at("completedQuizzes"), 2);
  EXPECT_EQ(m.at("averageQuizScore").to_number<double>(), 50.0);
  EXPECT_EQ(m.at("score").to_number<double>(), 50.0);  // 0.7 × 50 + 0.3 × 50
  EXPECT_EQ(m.at("level"), "intermediate");
  EXPECT_EQ(nodes[1].at("accessedMaterials"), 0);
  EXPECT_EQ(nodes[1].at("level"), "beginner");
  const auto& stats = body.at("statistics");
  EXPECT_EQ(stats.at("totalCourses"), 2);
  EXPECT_EQ(stats.at("completedCourses"), 1);
  EXPECT_EQ(stats.at("completionRate").to_number<double>(), 50.0);

  // The openings are study actions of today.
  auto today = body_of(ana.get("/api/students/gamification")).at("recentActivities").at(0);
  EXPECT_EQ(today.at("materialsRead"), 2);

  // Weakest topic first; the weak ones lead the suggestions, then the course with unopened materials.
  auto weak = body_of(ana.get("/api/analytics/weakness-analysis"));
  EXPECT_EQ(names_of(weak, "topic"), (std::vector<std::string>{"Matematika", "Ulomki", "Srednji vek"}));
  EXPECT_EQ(weak.at(2).at("average").to_number<double>(), 90.0);
  auto suggestions = body_of(ana.get("/api/analytics/suggestions"));
  EXPECT_EQ(names_of(suggestions, "topicName"), (std::vector<std::string>{"Matematika", "Ulomki", "Matematika"}));
  EXPECT_EQ(suggestions.at(2).at("reason"), "Odprli ste 2 od 4 gradiv tega predmeta.");

  // A student with no record gets empty lists.
  auto& bor = world().as("mapbor");
  EXPECT_TRUE(body_of(bor.get("/api/analytics/weakness-analysis")).as_array().empty());
  EXPECT_TRUE(body_of(bor.get("/api/analytics/suggestions")).as_array().empty());
  EXPECT_TRUE(body_of(bor.get("/api/students/knowledge-heatmap")).at("knowledgeMap").as_array().empty());
}

TEST_F(StudentProgress, ComparisonNeedsACohortOfFiveAndRanksAtOrBelow) {
  const auto course = add_course("Biologija");
  const auto elsewhere = add_course("Glasba");
  // Classmates' mean scores: 40, 60 (the caller), 80, 100, 100; one classmate without results and a
  // student of another course do not count.
  const std::pair<const char*, int> members[] = {{"cmplow", 4}, {"cmpme", 6}, {"cmpmid", 8}, {"cmptop1", 10}};
  for (const auto& [name, correct] : members) {
    world().as(name);
    enroll(world().id_of(name), course);
    add_result(world().id_of(name), "Biologija", "Celica", correct, 10);
  }
  world().as("cmpidle");
  enroll(world().id_of("cmpidle"), course);
  world().as("cmpstranger");
  enroll(world().id_of("cmpstranger"), elsewhere);
  add_result(world().id_of("cmpstranger"), "Glasba", "Ritem", 10, 10);

  auto& me = world().as("cmpme");
  auto small = body_of(me.get("/api/analytics/comparison"));
  EXPECT_TRUE(small.as_object().contains("error"));  // four with results: too few to compare
  EXPECT_FALSE(small.as_object().contains("classAverage"));

  world().as("cmptop2");
  enroll(world().id_of("cmptop2"), course);
  add_result(world().id_of("cmptop2"), "Biologija", "Celica", 10, 10);

  auto res = me.get("/api/analytics/comparison?studentId=" + world().id_of("cmpme"));
  ASSERT_EQ(status_of(res), 200u) << res.body();
  auto body = body_of(res);
  EXPECT_EQ(body.at("totalStudents"), 5);
  EXPECT_EQ(body.at("classAverage"), 76);
  EXPECT_EQ(body.at("userScore"), 60);
  EXPECT_EQ(body.at("rank"), 4);
  EXPECT_EQ(body.at("percentile"), 40);  // 40 and 60 are at or below 60
  EXPECT_EQ(body.at("distribution"),
            (value(object{{"excellent", 2}, {"good", 1}, {"average", 1}, {"needsImprovement", 1}})));

  // The lowest-ranked student still has a percentile; the best shares rank 1.
  auto low = body_of(world().as("cmplow").get("/api/analytics/comparison"));
  EXPECT_EQ(low.at("rank"), 5);
  EXPECT_EQ(low.at("percentile"), 20);
  auto top = body_of(world().as("cmptop1").get("/api/analytics/comparison"));
  EXPECT_EQ(top.at("rank"), 1);
  EXPECT_EQ(top.at("percentile"), 100);

  // A classmate without results sees the class only; nobody can ask for another student's standing.
  auto idle = body_of(world().as("cmpidle").get("/api/analytics/comparison"));
  EXPECT_EQ(idle.at("totalStudents"), 5);
  EXPECT_FALSE(idle.as_object().contains("rank"));
  EXPECT_FALSE(idle.as_object().contains("percentile"));
  EXPECT_EQ(status_of(me.get("/api/analytics/comparison?studentId=" + world().id_of("cmplow"))), 403u);
}
