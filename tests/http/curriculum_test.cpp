// The curriculum planner's endpoints (subjects, units, materials and quizzes made for a unit), the bulk
// material import and the teacher's AI assistant, against the real server with the stand-in Ollama
// server behind it.
#include <chrono>

#include "api_test_helpers.hpp"
#include "ollama_standin_process.hpp"

using namespace tavrel;
using namespace tavrel::testing;
using boost::json::array;
using boost::json::object;
using boost::json::value;

namespace {

class Curriculum : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin_ = new OllamaStandIn();
    ServerOptions options;
    options.env = {{"OLLAMA_BASE_URL", standin_->base_url()}, {"AI_TIMEOUT_SECONDS", "30"}};
    world_ = new SeededServer(options);
    // The role is given the first time a name is used; later calls pass the name alone and get the
    // same user. Zala and Borut are named without a role and act as the students.
    world().as("teacher", "TEACHER");
    world().as("other-teacher", "TEACHER");
    world().as("admin", "ADMIN");
    world().as("parent", "PARENT");
    world().as("Zala");
    world().as("Borut");
    auto& store = world().store();
    // Courses, enrolments and activity are written straight to the store. The second course
    // belongs to another teacher and gets no enrolments, which serves both the foreign-course
    // refusal and the class analysis without students.
    course_ = store.course().create({.title = "Kemija", .teacherId = world().id_of("teacher")}).id;
    other_course_ =
        store.course().create({.title = "Fizika", .teacherId = world().id_of("other-teacher")}).id;
    store.courseEnrollment().create({.courseId = course_, .studentId = world().id_of("Zala")});
    store.courseEnrollment().create({.courseId = course_, .studentId = world().id_of("Borut")});
    // Only Zala gets activity, so the class analysis has two enrolled students but one who
    // studied. Giving Borut a row, or enrolling a third student, changes the figures that test
    // expects.
    model::DailyActivity row;
    row.studentId = world().id_of("Zala");
    // Rounded down to a whole day, since the row stands for a day and not a moment. Today's date
    // keeps it inside the seven-day window whenever the suite runs.
    row.date = std::chrono::floor<std::chrono::days>(model::now());
    row.cardsReviewed = 3;
    store.dailyActivity().create(row);
  }
  static void TearDownTestSuite() {
    delete world_;
    delete standin_;
  }
  static SeededServer& world() { return *world_; }
  static HttpClient& teacher() { return world().as("teacher"); }

  // post_json sends a PUT when given the verb, so updates share the JSON handling of creates.
  static http::Response put(HttpClient& client, const std::string& path, const object& body) {
    return client.post_json(path, body, http::Verb::put);
  }

  // A unit of the teacher's, created through the API.
  static value unit(HttpClient& client, object fields) {
    // The fields are taken by value, so filling in the default subject leaves the caller's object
    // alone. A test that depends on a subject list must pass its own code, as the Algebra unit
    // does.
    if (!fields.contains("subjectCode")) fields["subjectCode"] = "chemistry";
    auto res = client.post_json("/api/curriculum/topics", fields);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a function that returns one.
    EXPECT_EQ(status_of(res), 201u) << res.body();
    return body_of(res);
  }

  // Finds a unit as the given client sees it. JSON null means the unit is not in that user's list,
  // which is how the ownership test recognises a hidden unit.
  static value unit_in_list(HttpClient& client, const std::string& id) {
    const auto units = body_of(client.get("/api/curriculum/topics"));
    for (const auto& u : units.as_array())
      if (u.at("id") == id.c_str()) return u;
    return nullptr;
  }

  // Counts in the store rather than through the API, so a refused import that still left rows
  // behind would show up.
  static std::int64_t material_count(const std::string& user) {
    return world().store().material().count(
        model::Query<model::Material>(model::eq(&model::Material::teacherId, world().id_of(user))));
  }

  static std::vector<std::string> prompts_received() {
    HttpClient client(standin_->port());
    std::vector<std::string> out;
    const auto requests = body_of(client.get("/_standin/requests"));
    for (const auto& entry : requests.as_array())
      if (entry.at("path") == "/api/chat") out.push_back(boost::json::serialize(entry.at("body")));
    return out;
  }

  static inline OllamaStandIn* standin_ = nullptr;
  static inline SeededServer* world_ = nullptr;
  static inline std::string course_;
  static inline std::string other_course_;
};

}  // namespace

TEST_F(Curriculum, SubjectsAreTheSeededListForStaffOnly) {
  auto res = teacher().get("/api/curriculum/subjects");
  ASSERT_EQ(status_of(res), 200u) << res.body();
  const auto answer = body_of(res);
  const auto& subjects = answer.as_array();
  // Fatal on purpose: front() and back() below must not be called on an empty array.
  ASSERT_EQ(subjects.size(), 15u);
  EXPECT_EQ(text_of(subjects.front(), "code"), "mathematics");
  EXPECT_EQ(text_of(subjects.front(), "name"), "Mathematics");
  EXPECT_EQ(text_of(subjects.back(), "code"), "foreign-languages");
  // Signed-in users without a staff role get 403, while a visitor with no session gets 401.
  for (const char* who : {"Zala", "parent"})
    EXPECT_EQ(status_of(world().as(who).get("/api/curriculum/subjects")), 403u) << who;
  EXPECT_EQ(status_of(world().anonymous().get("/api/curriculum/subjects")), 401u);
}

TEST_F(Curriculum, UnitsKeepTheirCalendarDaysAndBelongToTheirPlannerOnly) {
  auto algebra = unit(teacher(), {{"subjectCode", "mathematics"},
                                  {"name", "Algebra"},
                                  {"description", "Enačbe"},
                                  {"startDate", "2026-09-01"},
                                  {"endDate", "2026-10-15"}});
  const std::string id(algebra.at("id").as_string());
  // A day stays that day: no time of day, no shift by any time zone.
  EXPECT_EQ(text_of(algebra, "startDate"), "2026-09-01");
  EXPECT_EQ(text_of(algebra, "endDate"), "2026-10-15");
  EXPECT_EQ(text_of(algebra, "title"), "Algebra");
  // A new unit starts with both counts at zero; the materials and quizzes test below shows them
  // rising.
  EXPECT_EQ(algebra.at("materials").as_int64(), 0);
  EXPECT_EQ(algebra.at("quizzes").as_int64(), 0);

  auto listed = body_of(teacher().get("/api/curriculum/topics?subjectCode=mathematics"));
  // Exactly one holds only while no other test in this suite files a unit under mathematics for
  // this teacher.
  ASSERT_EQ(listed.as_array().size(), 1u);
  EXPECT_EQ(text_of(listed.at(0), "startDate"), "2026-09-01");
  EXPECT_TRUE(body_of(teacher().get("/api/curriculum/topics?subjectCode=history")).as_array().empty());

  // Another teacher (and an administrator, who planned nothing) neither sees nor changes it.
  for (const char* who : {"other-teacher", "admin"}) {
    EXPECT_TRUE(unit_in_list(world().as(who), id).is_null()) << who;
    // The unit exists but belongs to someone else, so the answer is 403; the unknown id further
    // down gets 404.
    auto res = put(world().as(who), "/api/curriculum/topics", {{"id", id}, {"learningObjectives", "stolen"}});
    EXPECT_EQ(status_of(res), 403u) << who << res.body();
  }
  EXPECT_EQ(status_of(world().as("Zala").get("/api/curriculum/topics")), 403u);
  EXPECT_EQ(status_of(put(teacher(), "/api/curriculum/topics", {{"id", "no-such-unit"}, {"name", "x"}})),
            404u);

  // Objectives and dates change; an emptied objectives text is stored empty.
  auto res = put(teacher(), "/api/curriculum/topics",
                 {{"id", id}, {"learningObjectives", "- reši linearno enačbo"}, {"endDate", "2026-10-31"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  // Read again through the list, so the check covers what was stored and not just what the update
  // answered.
  auto stored = unit_in_list(teacher(), id);
  EXPECT_EQ(text_of(stored, "learningObjectives"), "- reši linearno enačbo");
  EXPECT_EQ(text_of(stored, "endDate"), "2026-10-31");
  // The update did not mention the start date, so it must survive: fields left out keep their
  // value.
  EXPECT_EQ(text_of(stored, "startDate"), "2026-09-01");
  // An empty text is a value and replaces the old one, unlike a field that is left out.
  ASSERT_EQ(status_of(put(teacher(), "/api/curriculum/topics", {{"id", id}, {"learningObjectives", ""}})),
            200u);
  EXPECT_EQ(text_of(unit_in_list(teacher(), id), "learningObjectives"), "");
}

TEST_F(Curriculum, BadUnitsAreRefusedAndChangeNothing) {
  auto base = unit(teacher(), {{"name", "Kisline"}, {"startDate", "2026-03-01"}, {"endDate", "2026-03-20"}});
  const std::string id(base.at("id").as_string());
  // Each body is paired with the message it should produce. February 30 is well formed but no real
  // day, and a full timestamp is refused because a unit's dates are plain days.
  const std::vector<std::pair<object, std::string>> creates = {
      {{{"name", "Brez predmeta"}}, "Subject is required"},
      {{{"subjectCode", "alchemy"}, {"name", "x"}}, "Unknown subject"},
      {{{"subjectCode", "chemistry"}}, "Name is required"},
      {{{"subjectCode", "chemistry"}, {"name", "x"}, {"startDate", "2026-02-30"}}, ""},
      {{{"subjectCode", "chemistry"}, {"name", "x"}, {"startDate", "2026-09-01T00:00:00.000Z"}}, ""},
      {{{"subjectCode", "chemistry"}, {"name", "x"}, {"startDate", "2026-05-02"}, {"endDate", "2026-05-01"}},
       "The end date is before the start date"},
  };
  for (const auto& [body, error] : creates) {
    auto res = teacher().post_json("/api/curriculum/topics", body);
    EXPECT_EQ(status_of(res), 400u) << boost::json::serialize(body);
    // The two malformed dates have no expected wording and are checked by status alone.
    if (!error.empty()) {
      EXPECT_EQ(error_text(res), error);
    }
  }
  // An end before the stored start is refused as well, and the unit keeps its dates.
  EXPECT_EQ(status_of(put(teacher(), "/api/curriculum/topics", {{"id", id}, {"endDate", "2026-02-01"}})),
            400u);
  // The update sent only an end of 2026-02-01, so it had to be compared with the stored start of
  // 2026-03-01.
  EXPECT_EQ(text_of(unit_in_list(teacher(), id), "endDate"), "2026-03-20");
}

TEST_F(Curriculum, MaterialsAndQuizzesMadeForAUnitCountOnIt) {
  auto u = unit(teacher(), {{"name", "Oksidacija"}});
  const std::string id(u.at("id").as_string());
  auto res = teacher().post_json(
      "/api/materials",
      object{{"title", "Oksidacija — Resource"}, {"type", "text"}, {"content", "x"}, {"topicId", id}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  res = teacher().post_json(
      "/api/quizzes",
      object{{"title", "Oksidacija - Quiz"}, {"questions", array{}}, {"courseId", course_}, {"topicId", id}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  auto listed = unit_in_list(teacher(), id);
  EXPECT_EQ(listed.at("materials").as_int64(), 1);
  EXPECT_EQ(listed.at("quizzes").as_int64(), 1);
  // One entry although a quiz is attached too: the resources list holds the material, and the quiz
  // appears only in its count.
  ASSERT_EQ(listed.at("resources").as_array().size(), 1u);
  EXPECT_EQ(text_of(listed.at("resources").at(0), "title"), "Oksidacija — Resource");

  // Nobody attaches work to a unit that is not theirs.
  auto& other = world().as("other-teacher");
  EXPECT_EQ(status_of(other.post_json("/api/materials", object{{"title", "x"}, {"topicId", id}})), 403u);
  EXPECT_EQ(status_of(other.post_json("/api/quizzes", object{{"title", "x"}, {"topicId", id}})), 403u);
  EXPECT_EQ(status_of(teacher().post_json("/api/materials", object{{"title", "x"}, {"topicId", "missing"}})),
            404u);
  // Fetched again after the three refusals, to show that none of them attached anything.
  listed = unit_in_list(teacher(), id);
  EXPECT_EQ(listed.at("materials").as_int64(), 1);
  EXPECT_EQ(listed.at("quizzes").as_int64(), 1);
}

TEST_F(Curriculum, BulkImportStoresEveryItemOrNone) {
  // Earlier tests may already have stored materials for this teacher, so the checks compare with
  // this figure rather than with zero.
  const auto before = material_count("teacher");
  // One bad item anywhere: nothing is stored, and the refusal names the item.
  auto res = teacher().post_json(
      "/api/materials/bulk",
      array{object{{"title", "Uvod"}, {"type", "text"}}, object{{"title", "Drugo"}, {"type", "poster"}}});
  EXPECT_EQ(status_of(res), 400u);
  // rfind with position 0 can match only at the start, making this a prefix test. Items are
  // numbered from one, so the poster in the second place is item 2.
  EXPECT_EQ(error_text(res).rfind("Item 2: ", 0), 0u) << error_text(res);
  res = teacher().post_json(
      "/api/materials/bulk",
      array{object{{"title", "Uvod"}}, object{{"title", "Tuje"}, {"courseId", other_course_}}});
  EXPECT_EQ(status_of(res), 403u);
  EXPECT_EQ(error_text(res), "Item 2: Forbidden");
  // An empty list, a single object instead of a list, and a list whose entries are not objects.
  for (const auto& body : {value(array{}), value(object{{"title", "x"}}), value(array{1, 2})})
    EXPECT_EQ(status_of(teacher().post_json("/api/materials/bulk", body)), 400u)
        << boost::json::serialize(body);
  EXPECT_EQ(material_count("teacher"), before);

  // Named fields only: an item cannot name whose material it is.
  res = teacher().post_json(
      "/api/materials/bulk",
      array{object{{"title", "Uvod"}, {"type", "text"}, {"content", "a, b"}, {"courseId", course_}},
            object{{"title", "Vir"},
                   {"type", "link"},
                   {"url", "https://example.com/vir"},
                   {"teacherId", world().id_of("other-teacher")},
                   {"id", "chosen-id"}}});
  ASSERT_EQ(status_of(res), 201u) << res.body();
  EXPECT_EQ(body_of(res).at("created").as_int64(), 2);
  // Exactly two more for the signed-in teacher, which includes the link that named another teacher
  // as its owner.
  EXPECT_EQ(material_count("teacher"), before + 2);
  EXPECT_FALSE(world().store().material().exists("chosen-id"));
  const auto imported = body_of(res).at("materials");
  EXPECT_EQ(text_of(imported.at(0), "courseId"), course_);
  EXPECT_EQ(text_of(imported.at(1), "teacherId"), world().id_of("teacher"));

  // An administrator imports into any course; a student into no one's.
  res = world().as("admin").post_json("/api/materials/bulk",
                                      array{object{{"title", "Od skrbnika"}, {"courseId", course_}}});
  EXPECT_EQ(status_of(res), 201u) << res.body();
  res = world().as("Zala").post_json("/api/materials/bulk",
                                     array{object{{"title", "x"}, {"courseId", course_}}});
  EXPECT_EQ(status_of(res), 403u);
  EXPECT_EQ(status_of(world().anonymous().post_json("/api/materials/bulk", array{object{{"title", "x"}}})),
            401u);
}

TEST_F(Curriculum, TeacherAssistantAnswersStaffOnly) {
  for (const char* who : {"Zala", "parent"}) {
    auto res = world().as(who).post_json("/api/teacher/ai", object{{"type", "chat"}, {"message", "Živjo"}});
    EXPECT_EQ(status_of(res), 403u) << who;
  }
  auto res =
      teacher().post_json("/api/teacher/ai", object{{"type", "chat"}, {"message", "Kako začeti uro?"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_NE(text_of(body_of(res), "reply").find("Kako začeti uro?"), std::string::npos);

  res = teacher().post_json("/api/teacher/ai", object{{"type", "generate-task"},
                                                      {"topic", "Algebra"},
                                                      {"difficulty", "advanced"},
                                                      {"questionType", "essay"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_TRUE(body_of(res).as_object().contains("task"));
  // The escaped backslash and quote in this literal match the serialised prompt, where a quote
  // appears as a backslash followed by a quote.
  EXPECT_NE(
      prompts_received().back().find("essay task for students on the topic \\\"Algebra\\\" at advanced"),
      std::string::npos);

  // An unknown type, a chat without a message, a difficulty outside the accepted ones, and a topic
  // of nothing but spaces.
  const std::vector<object> bad = {{{"type", "poem"}},
                                   {{"type", "chat"}},
                                   {{"type", "generate-task"}, {"topic", "x"}, {"difficulty", "extreme"}},
                                   {{"type", "generate-task"}, {"topic", "   "}}};
  for (const auto& body : bad)
    EXPECT_EQ(status_of(teacher().post_json("/api/teacher/ai", body)), 400u) << boost::json::serialize(body);
}

TEST_F(Curriculum, ClassAnalysisSendsFiguresNotStudents) {
  auto res = teacher().post_json("/api/teacher/ai", object{{"type", "analyze-class"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_FALSE(text_of(body_of(res), "summary").empty());
  const auto prompt = prompts_received().back();
  // Two are the enrolments made in SetUpTestSuite, and the one below is Zala's activity row for
  // today.
  EXPECT_NE(prompt.find("Students in the teacher's courses: 2"), std::string::npos) << prompt;
  EXPECT_NE(prompt.find("Studied at least once in the last 7 days: 1"), std::string::npos) << prompt;
  for (const char* who : {"Zala", "Borut"}) {
    EXPECT_EQ(prompt.find(who), std::string::npos) << who;
    EXPECT_EQ(prompt.find(world().id_of(who)), std::string::npos) << who;
    // Looks for the mail domain rather than one address, so any student's address there would be
    // caught.
    EXPECT_EQ(prompt.find("@example.com"), std::string::npos);
  }

  // A teacher without students gets a plain answer, and the model is not asked.
  const auto asked = prompts_received().size();
  res = world().as("other-teacher").post_json("/api/teacher/ai", object{{"type", "analyze-class"}});
  ASSERT_EQ(status_of(res), 200u) << res.body();
  EXPECT_NE(text_of(body_of(res), "summary").find("ni vpisanih učencev"), std::string::npos);
  // An unchanged number of chat requests shows the server wrote this answer without calling the
  // model.
  EXPECT_EQ(prompts_received().size(), asked);
}
