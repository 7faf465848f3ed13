#pragma once
// The store: a pool of database connections chosen by DATABASE_URL, the schema migrations and
// one repository per entity. All calls block; run them on worker threads, never on network
// threads. A Store is safe to use from many threads at once.
//
//   Store store({.database_url = "file:./data/tavrel.db"});
//   store.migrate();
//   auto user = store.user().find_by_email("ana@example.com");
//   auto sessions = store.focusSession().find_many(
//       Query<FocusSession>(eq(&FocusSession::userId, uid)).order_by(&FocusSession::createdAt, Order::Desc));
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/database_url.hpp"
#include "model/entities.hpp"
#include "model/family_records.hpp"
#include "model/repository.hpp"
#include "model/study_room.hpp"
#include "model/video_session.hpp"

namespace tavrel::model {

class UserRepository : public Repository<User> {
 public:
  using Repository::Repository;
  std::optional<User> find_by_email(const std::string& email) const { return find_by(&User::email, email); }
};

class FlashcardReviewRepository : public Repository<FlashcardReview> {
 public:
  using Repository::Repository;
  std::optional<FlashcardReview> find_by_flashcard_id(const std::string& flashcard_id) const {
    return find_by(&FlashcardReview::flashcardId, flashcard_id);
  }
  // Creates `fresh` when its card has no review row yet, else applies `change` to the existing row.
  FlashcardReview upsert_by_flashcard_id(FlashcardReview fresh,
                                         const std::function<void(FlashcardReview&)>& change) const {
    return upsert(&FlashcardReview::flashcardId, std::move(fresh), change);
  }
};

class StudentProfileRepository : public Repository<StudentProfile> {
 public:
  using Repository::Repository;
  std::optional<StudentProfile> find_by_student_id(const std::string& student_id) const {
    return find_by(&StudentProfile::studentId, student_id);
  }
};

class UserAnalyticsRepository : public Repository<UserAnalytics> {
 public:
  using Repository::Repository;
  std::optional<UserAnalytics> find_by_user_id(const std::string& user_id) const {
    return find_by(&UserAnalytics::userId, user_id);
  }
};

// One accessor per entity, named as the entity in lower camel case.
class Repositories {
 public:
  explicit Repositories(Database* db) : db_(db) {}

  UserRepository user() const { return UserRepository(*db_); }
  Repository<Course> course() const { return Repository<Course>(*db_); }
  Repository<CourseEnrollment> courseEnrollment() const { return Repository<CourseEnrollment>(*db_); }
  Repository<Material> material() const { return Repository<Material>(*db_); }
  Repository<FlashcardDeck> flashcardDeck() const { return Repository<FlashcardDeck>(*db_); }
  Repository<Flashcard> flashcard() const { return Repository<Flashcard>(*db_); }
  FlashcardReviewRepository flashcardReview() const { return FlashcardReviewRepository(*db_); }
  Repository<FlashcardReviewLog> flashcardReviewLog() const { return Repository<FlashcardReviewLog>(*db_); }
  Repository<FlashcardParameters> flashcardParameters() const { return Repository<FlashcardParameters>(*db_); }
  Repository<FocusSession> focusSession() const { return Repository<FocusSession>(*db_); }
  Repository<Group> group() const { return Repository<Group>(*db_); }
  Repository<GroupMember> groupMember() const { return Repository<GroupMember>(*db_); }
  Repository<GroupInvite> groupInvite() const { return Repository<GroupInvite>(*db_); }
  Repository<SharedCanvas> sharedCanvas() const { return Repository<SharedCanvas>(*db_); }
  Repository<CanvasElement> canvasElement() const { return Repository<CanvasElement>(*db_); }
  StudentProfileRepository studentProfile() const { return StudentProfileRepository(*db_); }
  Repository<FakeTest> fakeTest() const { return Repository<FakeTest>(*db_); }
  Repository<FakeTestAssignment> fakeTestAssignment() const { return Repository<FakeTestAssignment>(*db_); }
  Repository<FakeTestResult> fakeTestResult() const { return Repository<FakeTestResult>(*db_); }
  Repository<AIChatMessage> aIChatMessage() const { return Repository<AIChatMessage>(*db_); }
  UserAnalyticsRepository userAnalytics() const { return UserAnalyticsRepository(*db_); }
  Repository<Progress> progress() const { return Repository<Progress>(*db_); }
  Repository<DailyActivity> dailyActivity() const { return Repository<DailyActivity>(*db_); }
  Repository<MaterialView> materialView() const { return Repository<MaterialView>(*db_); }
  Repository<CourseForum> courseForum() const { return Repository<CourseForum>(*db_); }
  Repository<CourseForumMessage> courseForumMessage() const { return Repository<CourseForumMessage>(*db_); }
  Repository<StudyRoom> studyRoom() const { return Repository<StudyRoom>(*db_); }
  Repository<StudyRoomParticipant> studyRoomParticipant() const {
    return Repository<StudyRoomParticipant>(*db_);
  }
  Repository<PeerReview> peerReview() const { return Repository<PeerReview>(*db_); }
  Repository<ParentLink> parentLink() const { return Repository<ParentLink>(*db_); }
  Repository<Notification> notification() const { return Repository<Notification>(*db_); }
  Repository<VideoSession> videoSession() const { return Repository<VideoSession>(*db_); }

  // The connection itself, for the few statements the repositories don't cover (atomic counters).
  Database& database() const { return *db_; }

 protected:
  Database* db_;
};

struct StoreOptions {
  std::string database_url{kDefaultDatabaseUrl};
  std::size_t pool_size = 4;
};

class ConnectionPool;

// How a transaction begins. Deferred suits writes that no earlier read decides. Locking is for a read
// that decides a write (count the seats, then take one): on SQLite it takes the write lock at the start
// (BEGIN IMMEDIATE), so parallel callers queue instead of failing with "database is locked"; on the
// other dialects the transaction locks the rows it decides on with Repository::find_for_update.
enum class TransactionMode { Deferred, Locking };

class Store : public Repositories {
 public:
  // Connects (creating the SQLite file and its folder when needed); does not migrate.
  // Throws StoreError when the URL is malformed or the database can't be reached.
  explicit Store(const StoreOptions& options = {});
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Dialect dialect() const;
  // The database URL with its password masked.
  const std::string& display_url() const;

  // Applies the migrations this database lacks, each in its own transaction where the dialect
  // allows it; returns how many were applied. Safe to call on every start.
  int migrate();
  // The highest applied migration, 0 for an empty database.
  int schema_version();

  // Throws StoreError unless the database answers a trivial query (for health checks).
  void ping();

  // Runs `work` in one transaction on one connection: commits when it returns, rolls back when
  // it throws. Use only the Repositories passed in; the store's own accessors would take
  // another connection.
  void transaction(const std::function<void(Repositories&)>& work,
                   TransactionMode mode = TransactionMode::Deferred);

 private:
  std::unique_ptr<ConnectionPool> pool_;
};

}  // namespace tavrel::model
