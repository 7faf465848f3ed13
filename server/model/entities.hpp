#pragma once
// The stored entities. Field names are the JSON names; to_json() gives every stored field
// (User never includes its password hash). Dates are UTC instants, shown as ISO 8601 with
// milliseconds. Defaults are the values a new row gets when the caller sets nothing else.
#include <boost/json/object.hpp>
#include <boost/json/value_from.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

inline constexpr std::string_view kRoles[] = {"STUDENT", "TEACHER", "PARENT", "ADMIN"};

inline bool is_role(std::string_view text) {
  for (auto role : kRoles)
    if (role == text) return true;
  return false;
}

struct User {
  std::string id;
  std::string email;  // unique, compared exactly
  std::optional<std::string> name;
  std::optional<std::string> password;  // bcrypt hash; no hash means no sign-in
  std::string role = "STUDENT";
  std::optional<std::string> teacherId;
  std::optional<std::string> parentId;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  std::optional<Timestamp> lastLogin;  // the latest successful sign-in
  // A teacher account that registered itself signs in only after an administrator approves it.
  bool awaitingApproval = false;
  // The teacher an enrollment once linked the student to, before only administrators assigned one; it
  // grants nothing and is shown to administrators to confirm.
  std::optional<std::string> formerTeacherId;
  static const Table<User>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Course {
  std::string id;
  std::string title;
  std::optional<std::string> description;
  std::string teacherId;
  std::optional<std::string> joinCode;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  static const Table<Course>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct CourseEnrollment {
  std::string id;
  std::string courseId;
  std::string studentId;
  std::string status = "active";
  Timestamp enrolledAt{};  // the creation time
  std::optional<std::string> notes;
  static const Table<CourseEnrollment>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Material {
  std::string id;
  std::string title;
  std::string type = "text";
  std::string content;
  std::optional<std::string> url;
  std::optional<std::string> courseId;
  std::optional<std::string> teacherId;
  std::optional<std::string> studentId;
  bool completed = false;
  Timestamp createdAt{};
  std::optional<std::string> topicId;  // the curriculum unit it was made for, if any
  static const Table<Material>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct FlashcardDeck {
  std::string id;
  std::string title;
  std::string subject = "General";
  std::string studentId;
  std::string materialId = "default";  // not a reference: API-created decks hold "default"
  Timestamp createdAt{};
  // How the deck schedules its cards: "fsrs" (memory model) or "sm2" (the earlier ease schedule).
  std::string scheduler = "fsrs";
  double desiredRetention = 0.9;   // 0.70-0.99
  int maximumInterval = 36500;     // days
  bool exactIntervals = false;     // no interval fuzz
  std::string learningSteps = "1 10";  // minutes, space-separated
  std::string relearningSteps = "10";
  int newCardsPerDay = 0;  // cards seen for the first time per UTC day; 0 for no limit
  static const Table<FlashcardDeck>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Flashcard {
  std::string id;
  std::string deckId;
  std::string front;
  std::string back;
  std::string difficulty = "medium";
  Timestamp createdAt{};
  Timestamp updatedAt{};
  std::string tags;  // space-separated, as imported
  static const Table<Flashcard>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct FlashcardReview {
  std::string id;
  std::string flashcardId;  // unique
  int quality = 3;
  int interval = 1;  // days
  Timestamp nextReview{};
  Timestamp lastReviewed{};
  double easeFactor = 2.5;  // ease schedule state
  int repetitions = 0;      // successful reviews in a row
  // Memory model state; none on cards last scheduled by ease alone (converted when next read).
  std::optional<std::string> memoryState;  // new, learning, review, relearning
  int memoryStep = 0;
  double stability = 0;         // days
  double memoryDifficulty = 0;  // 1-10
  int lapses = 0;
  int reps = 0;
  static const Table<FlashcardReview>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// One rating of a card, as given: the card's memory is the replay of these in order.
struct FlashcardReviewLog {
  std::string id;
  std::string flashcardId;
  std::string studentId;
  Timestamp reviewedAt{};
  int rating = 3;               // 1 Again, 2 Hard, 3 Good, 4 Easy
  std::string stateBefore = "new";
  int elapsedDays = 0;          // whole days since the card's previous rating
  std::optional<int> durationMs;
  static const Table<FlashcardReviewLog>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A learner's fitted memory parameters.
struct FlashcardParameters {
  std::string id;
  std::string userId;  // unique
  std::string parameters;  // JSON array of 21 numbers
  int reviewCount = 0;     // reviews the fit was made on
  double lossBefore = 0;
  double lossAfter = 0;
  Timestamp fittedAt{};
  static const Table<FlashcardParameters>& table();
};

struct FocusSession {
  std::string id;
  std::string userId;
  int duration = 25;  // minutes
  std::string musicType = "disabled";
  int pomodoroCycles = 1;
  std::optional<Timestamp> completedAt;
  Timestamp createdAt{};
  static const Table<FocusSession>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Group {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::string teacherId;  // the creator, who owns the group
  std::string subject;
  std::optional<int> maxMembers;  // no limit when null
  Timestamp createdAt{};
  static const Table<Group>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// Group roles, highest first: "owner", "moderator", "contributor", "member" (domain/group_roles.hpp).
struct GroupMember {
  std::string id;
  std::string groupId;
  std::string studentId;
  std::string role = "member";
  Timestamp joinedAt{};
  static const Table<GroupMember>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct GroupInvite {
  std::string id;
  std::string code;
  std::optional<std::string> groupId;
  std::string creatorId;
  std::string title = "Study Group Invite";
  std::string description;
  int maxMembers = 10;
  bool isActive = true;
  std::optional<Timestamp> expiresAt;
  Timestamp createdAt{};
  static const Table<GroupInvite>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A group's drawing surface; its `elements` are the CanvasElement rows with its id.
struct SharedCanvas {
  std::string id;
  std::string groupId;
  std::string title;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  static const Table<SharedCanvas>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct CanvasElement {
  std::string id;
  std::string canvasId;  // not a reference: pages also draw on fixed canvas ids
  std::string type = "text";
  std::string content;
  double positionX = 0;
  double positionY = 0;
  std::optional<double> width = 100.0;
  std::optional<double> height = 100.0;
  std::string creatorId;
  Timestamp createdAt{};
  // The drawing's own id for the object, the same in every browser showing the canvas.
  std::optional<std::string> objectId;
  // A freehand path's commands as JSON text ([["M", x, y], ["Q", x1, y1, x, y], ...]).
  std::optional<std::string> pathData;
  static const Table<CanvasElement>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct StudentProfile {
  std::string id;
  std::string studentId;  // unique
  int totalPoints = 0;
  int currentStreak = 0;
  double averageScore = 0;
  double totalStudyTime = 0;
  int completedQuizzes = 0;
  int learningStreak = 0;
  std::optional<Timestamp> lastActivity;
  StringList strengths;
  StringList weaknesses;
  StringList studyGoals;
  std::optional<std::string> preferredStudyTime;
  std::optional<std::string> unlockedFeatures;  // JSON array text of unlocked feature names
  static const Table<StudentProfile>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct FakeTest {
  std::string id;
  std::string subject = "General";
  std::string topic = "General Topic";
  int grade = 8;
  std::string difficulty = "medium";
  std::string questions = "[]";  // JSON array text
  std::string userId;
  Timestamp createdAt{};
  static const Table<FakeTest>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct FakeTestAssignment {
  std::string id;
  std::string studentId;
  std::string testId;
  static const Table<FakeTestAssignment>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A graded attempt at a practice test.
struct FakeTestResult {
  std::string id;
  std::string testId;
  std::string userId;
  std::string answers = "{}";  // JSON object text: question id -> answer
  double score = 0;
  std::string grade;  // "1" to "5"
  std::string feedback;
  std::string review = "[]";  // JSON array text: per-question review
  Timestamp createdAt{};
  static const Table<FakeTestResult>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct AIChatMessage {
  std::string id;
  std::string userId;
  std::string role;  // "user" or "assistant"
  std::string content;
  Timestamp createdAt{};
  static const Table<AIChatMessage>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct UserAnalytics {
  std::string id;
  std::string userId;  // unique
  int totalPoints = 0;
  int currentStreak = 0;
  double averageScore = 0;
  static const Table<UserAnalytics>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct Progress {
  std::string id;
  std::string userId;
  std::string courseId;
  bool completed = false;
  static const Table<Progress>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct DailyActivity {
  std::string id;
  std::string studentId;
  Timestamp date{};  // the day, compared by its UTC calendar date
  int pointsEarned = 0;
  int quizzesCompleted = 0;
  int materialsRead = 0;  // materials opened for the first time that day
  int cardsReviewed = 0;
  int focusMinutes = 0;
  static const Table<DailyActivity>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A student's first opening of a material (one row per material and user).
struct MaterialView {
  std::string id;
  std::string materialId;
  std::string userId;
  Timestamp viewedAt{};
  static const Table<MaterialView>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct CourseForum {
  std::string id;
  std::string courseId;
  std::string title = "Forum";
  static const Table<CourseForum>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

struct CourseForumMessage {
  std::string id;
  std::string forumId;
  std::string userId;
  std::string title;
  std::string content;
  Timestamp createdAt{};
  static const Table<CourseForumMessage>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// Lets boost::json::value_from turn entities and lists of them into JSON.
template <class E>
requires requires(const E& e) {
  { e.to_json() } -> std::same_as<boost::json::object>;
  E::table();
}
void tag_invoke(const boost::json::value_from_tag&, boost::json::value& out, const E& entity) {
  out = entity.to_json(out.storage());
}

}  // namespace tavrel::model
