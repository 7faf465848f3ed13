#include "model/entities.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "model/errors.hpp"

namespace tavrel::model {

const FetchedValue& non_null(const FetchedValue& f) {
  if (f.null) throw StoreError("a column that may not be empty came back NULL");
  return f;
}

std::string snake_case(std::string_view camel) {
  std::string out;
  for (char c : camel) {
    if (c >= 'A' && c <= 'Z') {
      if (!out.empty()) out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

SqlValue FieldTraits<StringList>::to_sql(const StringList& v) {
  boost::json::array array;
  for (const auto& s : v) array.emplace_back(s);
  return boost::json::serialize(array);
}

StringList FieldTraits<StringList>::from_sql(const FetchedValue& f) {
  StringList out;
  if (f.null) return out;
  boost::system::error_code ec;
  const auto parsed = boost::json::parse(f.text, ec);
  if (ec || !parsed.is_array()) return out;
  for (const auto& item : parsed.as_array())
    if (item.is_string()) out.emplace_back(item.as_string());
  return out;
}

boost::json::value FieldTraits<StringList>::to_json(const StringList& v, boost::json::storage_ptr sp) {
  boost::json::array array(sp);
  array.reserve(v.size());
  for (const auto& s : v) array.emplace_back(s);
  return array;
}

namespace {

// A text column added to a table that had rows already: older rows, or writers that leave it out, may
// hold NULL there, which reads as "" rather than failing every read of the row.
template <class E>
Column<E> text_or_empty(std::string field, std::string E::*member) {
  auto c = column(std::move(field), member);
  c.write = [member](E& e, const FetchedValue& f) { e.*member = f.null ? std::string() : f.text; };
  return c;
}

}  // namespace

// Column names follow the fields in snake_case; "interval" and "date" are renamed because
// they are reserved words in some dialects.

const Table<User>& User::table() {
  static const Table<User> t(
      "users",
      {column("id", &User::id), column("email", &User::email), column("name", &User::name),
       column("password", &User::password, hidden_from_json()), column("role", &User::role),
       column("teacherId", &User::teacherId), column("parentId", &User::parentId),
       column("createdAt", &User::createdAt), column("updatedAt", &User::updatedAt),
       column("lastLogin", &User::lastLogin), column("awaitingApproval", &User::awaitingApproval),
       column("formerTeacherId", &User::formerTeacherId, hidden_from_json())},
      &User::createdAt, &User::updatedAt);
  return t;
}

const Table<Course>& Course::table() {
  static const Table<Course> t(
      "courses",
      {column("id", &Course::id), column("title", &Course::title),
       column("description", &Course::description), column("teacherId", &Course::teacherId),
       column("joinCode", &Course::joinCode), column("createdAt", &Course::createdAt),
       column("updatedAt", &Course::updatedAt)},
      &Course::createdAt, &Course::updatedAt);
  return t;
}

const Table<CourseEnrollment>& CourseEnrollment::table() {
  static const Table<CourseEnrollment> t(
      "course_enrollments",
      {column("id", &CourseEnrollment::id), column("courseId", &CourseEnrollment::courseId),
       column("studentId", &CourseEnrollment::studentId), column("status", &CourseEnrollment::status),
       column("enrolledAt", &CourseEnrollment::enrolledAt), column("notes", &CourseEnrollment::notes)},
      &CourseEnrollment::enrolledAt);
  return t;
}

const Table<Material>& Material::table() {
  static const Table<Material> t(
      "materials",
      {column("id", &Material::id), column("title", &Material::title), column("type", &Material::type),
       column("content", &Material::content), column("url", &Material::url),
       column("courseId", &Material::courseId), column("teacherId", &Material::teacherId),
       column("studentId", &Material::studentId), column("completed", &Material::completed),
       column("createdAt", &Material::createdAt), column("topicId", &Material::topicId)},
      &Material::createdAt);
  return t;
}

const Table<FlashcardDeck>& FlashcardDeck::table() {
  static const Table<FlashcardDeck> t(
      "flashcard_decks",
      {column("id", &FlashcardDeck::id), column("title", &FlashcardDeck::title),
       column("subject", &FlashcardDeck::subject), column("studentId", &FlashcardDeck::studentId),
       column("materialId", &FlashcardDeck::materialId), column("createdAt", &FlashcardDeck::createdAt),
       column("scheduler", &FlashcardDeck::scheduler), column("desiredRetention", &FlashcardDeck::desiredRetention),
       column("maximumInterval", &FlashcardDeck::maximumInterval),
       column("exactIntervals", &FlashcardDeck::exactIntervals),
       column("learningSteps", &FlashcardDeck::learningSteps),
       column("relearningSteps", &FlashcardDeck::relearningSteps),
       column("newCardsPerDay", &FlashcardDeck::newCardsPerDay)},
      &FlashcardDeck::createdAt);
  return t;
}

const Table<Flashcard>& Flashcard::table() {
  static const Table<Flashcard> t(
      "flashcards",
      {column("id", &Flashcard::id), column("deckId", &Flashcard::deckId), column("front", &Flashcard::front),
       column("back", &Flashcard::back), column("difficulty", &Flashcard::difficulty),
       column("createdAt", &Flashcard::createdAt), column("updatedAt", &Flashcard::updatedAt),
       column("tags", &Flashcard::tags)},
      &Flashcard::createdAt, &Flashcard::updatedAt);
  return t;
}

const Table<FlashcardReview>& FlashcardReview::table() {
  static const Table<FlashcardReview> t(
      "flashcard_reviews",
      {column("id", &FlashcardReview::id), column("flashcardId", &FlashcardReview::flashcardId),
       column("quality", &FlashcardReview::quality),
       column("interval", &FlashcardReview::interval, sql_named("interval_days")),
       column("nextReview", &FlashcardReview::nextReview),
       column("lastReviewed", &FlashcardReview::lastReviewed),
       column("easeFactor", &FlashcardReview::easeFactor), column("repetitions", &FlashcardReview::repetitions),
       column("memoryState", &FlashcardReview::memoryState), column("memoryStep", &FlashcardReview::memoryStep),
       column("stability", &FlashcardReview::stability),
       column("memoryDifficulty", &FlashcardReview::memoryDifficulty), column("lapses", &FlashcardReview::lapses),
       column("reps", &FlashcardReview::reps)});
  return t;
}

const Table<FlashcardReviewLog>& FlashcardReviewLog::table() {
  static const Table<FlashcardReviewLog> t(
      "flashcard_review_logs",
      {column("id", &FlashcardReviewLog::id), column("flashcardId", &FlashcardReviewLog::flashcardId),
       column("studentId", &FlashcardReviewLog::studentId), column("reviewedAt", &FlashcardReviewLog::reviewedAt),
       column("rating", &FlashcardReviewLog::rating), column("stateBefore", &FlashcardReviewLog::stateBefore),
       column("elapsedDays", &FlashcardReviewLog::elapsedDays),
       column("durationMs", &FlashcardReviewLog::durationMs)});
  return t;
}

const Table<FlashcardParameters>& FlashcardParameters::table() {
  static const Table<FlashcardParameters> t(
      "flashcard_parameters",
      {column("id", &FlashcardParameters::id), column("userId", &FlashcardParameters::userId),
       column("parameters", &FlashcardParameters::parameters),
       column("reviewCount", &FlashcardParameters::reviewCount),
       column("lossBefore", &FlashcardParameters::lossBefore), column("lossAfter", &FlashcardParameters::lossAfter),
       column("fittedAt", &FlashcardParameters::fittedAt)});
  return t;
}

const Table<FocusSession>& FocusSession::table() {
  static const Table<FocusSession> t(
      "focus_sessions",
      {column("id", &FocusSession::id), column("userId", &FocusSession::userId),
       column("duration", &FocusSession::duration), column("musicType", &FocusSession::musicType),
       column("pomodoroCycles", &FocusSession::pomodoroCycles),
       column("completedAt", &FocusSession::completedAt), column("createdAt", &FocusSession::createdAt)},
      &FocusSession::createdAt);
  return t;
}

const Table<Group>& Group::table() {
  static const Table<Group> t(
      "study_groups",
      {column("id", &Group::id), column("name", &Group::name), column("description", &Group::description),
       column("teacherId", &Group::teacherId), text_or_empty("subject", &Group::subject),
       column("maxMembers", &Group::maxMembers), column("createdAt", &Group::createdAt)},
      &Group::createdAt);
  return t;
}

const Table<GroupMember>& GroupMember::table() {
  static const Table<GroupMember> t("group_members",
                                    {column("id", &GroupMember::id), column("groupId", &GroupMember::groupId),
                                     column("studentId", &GroupMember::studentId), column("role", &GroupMember::role),
                                     column("joinedAt", &GroupMember::joinedAt)},
                                    &GroupMember::joinedAt);
  return t;
}

const Table<GroupInvite>& GroupInvite::table() {
  static const Table<GroupInvite> t(
      "group_invites",
      {column("id", &GroupInvite::id), column("code", &GroupInvite::code),
       column("groupId", &GroupInvite::groupId), column("creatorId", &GroupInvite::creatorId),
       column("title", &GroupInvite::title), column("description", &GroupInvite::description),
       column("maxMembers", &GroupInvite::maxMembers), column("isActive", &GroupInvite::isActive),
       column("expiresAt", &GroupInvite::expiresAt), column("createdAt", &GroupInvite::createdAt)},
      &GroupInvite::createdAt);
  return t;
}

const Table<SharedCanvas>& SharedCanvas::table() {
  static const Table<SharedCanvas> t(
      "shared_canvases",
      {column("id", &SharedCanvas::id), column("groupId", &SharedCanvas::groupId),
       column("title", &SharedCanvas::title), column("createdAt", &SharedCanvas::createdAt),
       column("updatedAt", &SharedCanvas::updatedAt)},
      &SharedCanvas::createdAt, &SharedCanvas::updatedAt);
  return t;
}

const Table<CanvasElement>& CanvasElement::table() {
  static const Table<CanvasElement> t(
      "canvas_elements",
      {column("id", &CanvasElement::id), column("canvasId", &CanvasElement::canvasId),
       column("type", &CanvasElement::type), column("content", &CanvasElement::content),
       column("positionX", &CanvasElement::positionX), column("positionY", &CanvasElement::positionY),
       column("width", &CanvasElement::width), column("height", &CanvasElement::height),
       column("creatorId", &CanvasElement::creatorId), column("createdAt", &CanvasElement::createdAt),
       column("objectId", &CanvasElement::objectId), column("pathData", &CanvasElement::pathData)},
      &CanvasElement::createdAt);
  return t;
}

const Table<StudentProfile>& StudentProfile::table() {
  static const Table<StudentProfile> t(
      "student_profiles",
      {column("id", &StudentProfile::id), column("studentId", &StudentProfile::studentId),
       column("totalPoints", &StudentProfile::totalPoints),
       column("currentStreak", &StudentProfile::currentStreak),
       column("averageScore", &StudentProfile::averageScore),
       column("totalStudyTime", &StudentProfile::totalStudyTime),
       column("completedQuizzes", &StudentProfile::completedQuizzes),
       column("learningStreak", &StudentProfile::learningStreak),
       column("lastActivity", &StudentProfile::lastActivity), column("strengths", &StudentProfile::strengths),
       column("weaknesses", &StudentProfile::weaknesses), column("studyGoals", &StudentProfile::studyGoals),
       column("preferredStudyTime", &StudentProfile::preferredStudyTime),
       column("unlockedFeatures", &StudentProfile::unlockedFeatures)});
  return t;
}

const Table<FakeTest>& FakeTest::table() {
  static const Table<FakeTest> t(
      "fake_tests",
      {column("id", &FakeTest::id), column("subject", &FakeTest::subject), column("topic", &FakeTest::topic),
       column("grade", &FakeTest::grade), column("difficulty", &FakeTest::difficulty),
       column("questions", &FakeTest::questions), column("userId", &FakeTest::userId),
       column("createdAt", &FakeTest::createdAt)},
      &FakeTest::createdAt);
  return t;
}

const Table<FakeTestAssignment>& FakeTestAssignment::table() {
  static const Table<FakeTestAssignment> t(
      "fake_test_assignments",
      {column("id", &FakeTestAssignment::id), column("studentId", &FakeTestAssignment::studentId),
       column("testId", &FakeTestAssignment::testId)});
  return t;
}

const Table<FakeTestResult>& FakeTestResult::table() {
  static const Table<FakeTestResult> t(
      "fake_test_results",
      {column("id", &FakeTestResult::id), column("testId", &FakeTestResult::testId),
       column("userId", &FakeTestResult::userId), column("answers", &FakeTestResult::answers),
       column("score", &FakeTestResult::score), column("grade", &FakeTestResult::grade),
       column("feedback", &FakeTestResult::feedback), column("review", &FakeTestResult::review),
       column("createdAt", &FakeTestResult::createdAt)},
      &FakeTestResult::createdAt);
  return t;
}

const Table<AIChatMessage>& AIChatMessage::table() {
  static const Table<AIChatMessage> t(
      "ai_chat_messages",
      {column("id", &AIChatMessage::id), column("userId", &AIChatMessage::userId),
       column("role", &AIChatMessage::role), column("content", &AIChatMessage::content),
       column("createdAt", &AIChatMessage::createdAt)},
      &AIChatMessage::createdAt);
  return t;
}

const Table<UserAnalytics>& UserAnalytics::table() {
  static const Table<UserAnalytics> t(
      "user_analytics", {column("id", &UserAnalytics::id), column("userId", &UserAnalytics::userId),
                         column("totalPoints", &UserAnalytics::totalPoints),
                         column("currentStreak", &UserAnalytics::currentStreak),
                         column("averageScore", &UserAnalytics::averageScore)});
  return t;
}

const Table<Progress>& Progress::table() {
  static const Table<Progress> t(
      "progress", {column("id", &Progress::id), column("userId", &Progress::userId),
                   column("courseId", &Progress::courseId), column("completed", &Progress::completed)});
  return t;
}

const Table<DailyActivity>& DailyActivity::table() {
  static const Table<DailyActivity> t(
      "daily_activities", {column("id", &DailyActivity::id), column("studentId", &DailyActivity::studentId),
                           column("date", &DailyActivity::date, sql_named("activity_date")),
                           column("pointsEarned", &DailyActivity::pointsEarned),
                           column("quizzesCompleted", &DailyActivity::quizzesCompleted),
                           column("materialsRead", &DailyActivity::materialsRead),
                           column("cardsReviewed", &DailyActivity::cardsReviewed),
                           column("focusMinutes", &DailyActivity::focusMinutes)});
  return t;
}

const Table<MaterialView>& MaterialView::table() {
  static const Table<MaterialView> t(
      "material_views", {column("id", &MaterialView::id), column("materialId", &MaterialView::materialId),
                         column("userId", &MaterialView::userId), column("viewedAt", &MaterialView::viewedAt)},
      &MaterialView::viewedAt);
  return t;
}

const Table<CourseForum>& CourseForum::table() {
  static const Table<CourseForum> t(
      "course_forums", {column("id", &CourseForum::id), column("courseId", &CourseForum::courseId),
                        column("title", &CourseForum::title)});
  return t;
}

const Table<CourseForumMessage>& CourseForumMessage::table() {
  static const Table<CourseForumMessage> t(
      "course_forum_messages",
      {column("id", &CourseForumMessage::id), column("forumId", &CourseForumMessage::forumId),
       column("userId", &CourseForumMessage::userId), column("title", &CourseForumMessage::title),
       column("content", &CourseForumMessage::content), column("createdAt", &CourseForumMessage::createdAt)},
      &CourseForumMessage::createdAt);
  return t;
}

boost::json::object User::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Course::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CourseEnrollment::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Material::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FlashcardDeck::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Flashcard::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FlashcardReview::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FlashcardReviewLog::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FocusSession::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Group::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object GroupMember::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object GroupInvite::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object SharedCanvas::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CanvasElement::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object StudentProfile::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FakeTest::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FakeTestAssignment::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object FakeTestResult::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object AIChatMessage::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object UserAnalytics::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object Progress::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object DailyActivity::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object MaterialView::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CourseForum::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CourseForumMessage::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
