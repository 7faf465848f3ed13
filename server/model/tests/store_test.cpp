// The store against a real database: always SQLite; PostgreSQL and MariaDB/MySQL when
// TAVREL_TEST_PG_URL / TAVREL_TEST_MYSQL_URL name a scratch database (its tables are dropped).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <atomic>

#include "model/connection_pool.hpp"
#include "model/data_versions.hpp"
#include "model/errors.hpp"
#include "model/material_search.hpp"
#include "model/migrations.hpp"
#include "model/store.hpp"

using namespace tavrel::model;
using namespace std::chrono_literals;

namespace {

// Tables in an order that drops children before their parents.
const char* const kTables[] = {"flashcard_parameters",
                               "flashcard_review_logs",
                               "group_goal_assignees",
                               "group_goals",
                               "mentoring_sessions",
                               "mentor_profiles",
                               "peer_submissions",
                               "peer_reviews",
                               "study_room_participants",
                               "study_rooms",
                               "course_forum_messages",
                               "course_forums",
                               "daily_activities",
                               "progress",
                               "user_analytics",
                               "ai_chat_messages",
                               "fake_test_results",
                               "fake_test_assignments",
                               "fake_tests",
                               "student_profiles",
                               "canvas_elements",
                               "shared_canvases",
                               "group_invites",
                               "group_members",
                               "study_groups",
                               "focus_sessions",
                               "flashcard_reviews",
                               "flashcards",
                               "flashcard_decks",
                               "materials",
                               "course_enrollments",
                               "courses",
                               "users",
                               "data_versions",
                               "schema_migrations"};

std::filesystem::path scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-model-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(scratch_folder(), ec);
  }
};
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

std::string url_for(const std::string& dialect) {
  if (dialect == "sqlite") return "file:" + (scratch_folder() / "nested folder" / "store.db").string();
  const char* value = std::getenv(dialect == "postgresql" ? "TAVREL_TEST_PG_URL" : "TAVREL_TEST_MYSQL_URL");
  return value ? value : "";
}

void drop_all_tables(const std::string& url) {
  ConnectionPool pool(parse_database_url(url), 1);
  for (const char* table : kTables) pool.execute({std::string("DROP TABLE IF EXISTS ") + table, {}});
}

// One migrated store per dialect, shared by the tests of that dialect.
struct SharedStore {
  std::unique_ptr<Store> store;
  int applied_on_start = 0;
};

SharedStore& shared_store(const std::string& dialect, const std::string& url) {
  static std::map<std::string, SharedStore> stores;
  auto& entry = stores[dialect];
  if (!entry.store) {
    drop_all_tables(url);
    entry.store = std::make_unique<Store>(StoreOptions{url, 4});
    entry.applied_on_start = entry.store->migrate();
  }
  return entry;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const std::string url = url_for(GetParam());
    if (url.empty()) {
      GTEST_SKIP() << "set " << (GetParam() == "postgresql" ? "TAVREL_TEST_PG_URL" : "TAVREL_TEST_MYSQL_URL")
                   << " (tests/services/*.sh start) to run the store tests on " << GetParam();
    }
    shared_ = &shared_store(GetParam(), url);
  }

  Store& store() { return *shared_->store; }

  User make_user(const std::string& name = "Ana") {
    User user;
    user.email = new_id() + "@example.com";
    user.name = name;
    user.password = "$2b$12$not-a-real-hash";
    return store().user().create(user);
  }

  SharedStore* shared_ = nullptr;
};

TEST_P(StoreTest, MigrationsApplyOnceAndAreIdempotent) {
  EXPECT_EQ(shared_->applied_on_start, static_cast<int>(migrations_for(store().dialect()).size()));
  EXPECT_EQ(store().migrate(), 0);
  EXPECT_EQ(store().migrate(), 0);
  EXPECT_EQ(store().schema_version(), migrations_for(store().dialect()).back().version);

  Store second(StoreOptions{url_for(GetParam()), 1});
  EXPECT_EQ(second.migrate(), 0);
  EXPECT_NO_THROW(second.ping());
}

TEST_P(StoreTest, CreatesFindsUpdatesAndDeletesAUser) {
  User created = make_user();
  EXPECT_EQ(created.id.size(), 25u);
  EXPECT_NE(to_ms(created.createdAt), 0);
  EXPECT_EQ(created.updatedAt, created.createdAt);

  auto found = store().user().find(created.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->email, created.email);
  EXPECT_EQ(found->name, "Ana");
  EXPECT_EQ(found->password, created.password);
  EXPECT_EQ(found->role, "STUDENT");
  EXPECT_FALSE(found->teacherId);
  EXPECT_EQ(found->createdAt, created.createdAt);
  EXPECT_EQ(store().user().find_by_email(created.email)->id, created.id);

  found->name = std::nullopt;
  found->role = "TEACHER";
  ASSERT_TRUE(store().user().update(*found));
  auto updated = store().user().find(created.id);
  EXPECT_FALSE(updated->name);
  EXPECT_EQ(updated->role, "TEACHER");
  EXPECT_GT(updated->updatedAt, updated->createdAt);
  EXPECT_TRUE(store().user().update(*updated)) << "an update that changes nothing still finds the row";

  EXPECT_TRUE(store().user().remove(created.id));
  EXPECT_FALSE(store().user().find(created.id));
  EXPECT_FALSE(store().user().remove(created.id));
  User ghost;
  ghost.id = "missing";
  ghost.email = "ghost@example.com";
  EXPECT_FALSE(store().user().update(ghost));
}

TEST_P(StoreTest, DuplicateEmailIsAUniqueViolationAndEmailsCompareExactly) {
  User first = make_user();
  User twin;
  twin.email = first.email;
  EXPECT_THROW(store().user().create(twin), UniqueViolation);

  // Case and trailing spaces make different addresses, in every dialect.
  for (std::string variant :
       {first.email.substr(0, 1) == "a" ? "A" + first.email.substr(1) : first.email + "X",
        first.email + " "}) {
    User other;
    other.email = variant;
    EXPECT_NO_THROW(store().user().create(other)) << variant;
    EXPECT_EQ(store().user().find_by_email(variant)->email, variant);
  }
  EXPECT_EQ(store().user().find_by_email(first.email)->id, first.id);
}

TEST_P(StoreTest, FlashcardReviewUpsertUpdatesTheCardsOneRow) {
  User student = make_user();
  FlashcardDeck deck;
  deck.title = "Biology";
  deck.studentId = student.id;
  deck = store().flashcardDeck().create(deck);
  Flashcard card;
  card.deckId = deck.id;
  card.front = "Cell";
  card.back = "Unit of life";
  card = store().flashcard().create(card);

  const auto first_time = timestamp_from_ms(1700000000123);
  auto review = [&](int quality, Timestamp at) {
    FlashcardReview fresh;
    fresh.flashcardId = card.id;
    fresh.quality = quality;
    fresh.nextReview = at;
    fresh.lastReviewed = at;
    return store().flashcardReview().upsert_by_flashcard_id(fresh, [&](FlashcardReview& r) {
      r.quality = quality;
      r.interval = 1;
      r.lastReviewed = at;
    });
  };
  FlashcardReview created = review(5, first_time);
  FlashcardReview again = review(2, first_time + 1h);

  EXPECT_EQ(again.id, created.id);
  EXPECT_EQ(
      store().flashcardReview().count(Query<FlashcardReview>(eq(&FlashcardReview::flashcardId, card.id))), 1);
  auto stored = store().flashcardReview().find_by_flashcard_id(card.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->quality, 2);
  EXPECT_EQ(stored->interval, 1);
  EXPECT_EQ(stored->nextReview, first_time);
  EXPECT_EQ(stored->lastReviewed, first_time + 1h);

  FlashcardReview duplicate;
  duplicate.flashcardId = card.id;
  EXPECT_THROW(store().flashcardReview().create(duplicate), UniqueViolation);
}

TEST_P(StoreTest, DatesKeepTheirMillisecondsAndReadBackAsIso8601) {
  User student = make_user();
  FocusSession session;
  session.userId = student.id;
  session.completedAt = *parse_iso8601("2024-02-29T23:59:59.999Z");
  session.createdAt = *parse_iso8601("1999-12-31T23:59:59.001Z");
  session = store().focusSession().create(session);

  auto read = store().focusSession().find(session.id);
  ASSERT_TRUE(read);
  auto json = read->to_json();
  EXPECT_EQ(json.at("completedAt").as_string(), "2024-02-29T23:59:59.999Z");
  EXPECT_EQ(json.at("createdAt").as_string(), "1999-12-31T23:59:59.001Z");
  EXPECT_EQ(json.at("duration").as_int64(), 25);
  EXPECT_EQ(json.at("musicType").as_string(), "disabled");

  read->completedAt = std::nullopt;
  store().focusSession().update(*read);
  EXPECT_TRUE(store().focusSession().find(session.id)->to_json().at("completedAt").is_null());
}

TEST_P(StoreTest, TextWithSqlMetaCharactersIsStoredVerbatim) {
  User owner = make_user("O'Brien; DROP TABLE users; --");
  const std::vector<std::string> texts = {
      "'; DROP TABLE materials; --",
      "Robert'); DELETE FROM users WHERE ('1'='1",
      R"(back\slash \' \" \\ %_ ? $1 :p0 :name `tick` [br] {x})",
      "Čšž ćđ — ünïcödé 😀 漢字",
      "line one\nline two\r\n\ttabbed",
      "",
      std::string(70000, 'x'),
  };
  for (const auto& text : texts) {
    Material material;
    material.title = text;
    material.content = text;
    material.studentId = owner.id;
    store().material().create(material);
  }
  auto stored = store().material().find_many(Query<Material>(eq(&Material::studentId, owner.id)));
  ASSERT_EQ(stored.size(), texts.size());
  for (const auto& text : texts) {
    auto match = store().material().find_many(
        Query<Material>(eq(&Material::studentId, owner.id) && eq(&Material::title, text)));
    ASSERT_EQ(match.size(), 1u) << text.substr(0, 40);
    EXPECT_EQ(match.front().content, text);
  }
  EXPECT_EQ(store().user().find(owner.id)->name, "O'Brien; DROP TABLE users; --");
  EXPECT_GE(store().user().count(), 1);
}

TEST_P(StoreTest, DateRangeFilterIncludesBothEndsInOrder) {
  User student = make_user();
  const auto day = timestamp_from_ms(1718000000000);
  for (int offset : {-10, -5, 0, 1, -3}) {
    DailyActivity activity;
    activity.studentId = student.id;
    activity.date = day + std::chrono::days{offset};
    activity.pointsEarned = offset + 100;
    store().dailyActivity().create(activity);
  }
  auto in_range = store().dailyActivity().find_many(
      Query<DailyActivity>(eq(&DailyActivity::studentId, student.id) &&
                           between(&DailyActivity::date, day - std::chrono::days{5}, day))
          .order_by(&DailyActivity::date));
  ASSERT_EQ(in_range.size(), 3u);
  EXPECT_EQ(in_range[0].pointsEarned, 95);
  EXPECT_EQ(in_range[1].pointsEarned, 97);
  EXPECT_EQ(in_range[2].pointsEarned, 100);
}

TEST_P(StoreTest, FiltersOrdersCountsAndDeletesMany) {
  User teacher = make_user("Teacher");
  User student = make_user("Student");
  Course course;
  course.title = "Math";
  course.teacherId = teacher.id;
  course = store().course().create(course);
  CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  enrollment.studentId = student.id;
  store().courseEnrollment().create(enrollment);

  auto add_material = [&](const std::string& title, std::optional<std::string> course_id,
                          std::optional<std::string> owner) {
    Material m;
    m.title = title;
    m.courseId = std::move(course_id);
    m.studentId = owner;
    m.teacherId = owner;
    return store().material().create(m);
  };
  add_material("own", std::nullopt, student.id);
  add_material("course", course.id, teacher.id);
  add_material("other", std::nullopt, teacher.id);

  const std::vector<std::string> course_ids = {course.id};
  auto visible = store().material().find_many(Query<Material>(eq(&Material::studentId, student.id) ||
                                                              eq(&Material::teacherId, student.id) ||
                                                              in(&Material::courseId, course_ids))
                                                  .order_by(&Material::createdAt));
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].title, "own");
  EXPECT_EQ(visible[1].title, "course");

  // Groups the student belongs to, through the membership rows.
  Group group;
  group.name = "Study";
  group.teacherId = teacher.id;
  group = store().group().create(group);
  GroupMember member;
  member.groupId = group.id;
  member.studentId = student.id;
  store().groupMember().create(member);
  Group other = group;
  other.id.clear();
  store().group().create(other);
  auto mine = store().group().find_many(
      Query<Group>(in_related(&Group::id, &GroupMember::groupId, eq(&GroupMember::studentId, student.id))));
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].id, group.id);

  for (int i = 0; i < 5; ++i) {
    AIChatMessage message;
    message.userId = student.id;
    message.role = i % 2 ? "assistant" : "user";
    message.content = "message " + std::to_string(i);
    store().aIChatMessage().create(message);
  }
  const auto history = Query<AIChatMessage>(eq(&AIChatMessage::userId, student.id));
  auto newest_two = store().aIChatMessage().find_many(
      Query<AIChatMessage>(history).order_by(&AIChatMessage::createdAt, Order::Desc).limit(2));
  ASSERT_EQ(newest_two.size(), 2u);
  EXPECT_EQ(newest_two[0].content, "message 4");
  EXPECT_EQ(newest_two[1].content, "message 3");
  auto page = store().aIChatMessage().find_many(
      Query<AIChatMessage>(history).order_by(&AIChatMessage::createdAt).limit(2).offset(1));
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].content, "message 1");
  EXPECT_EQ(store().aIChatMessage().count(history), 5);
  EXPECT_EQ(
      store().aIChatMessage().count(Query<AIChatMessage>(history).where(eq(&AIChatMessage::role, "user"))),
      3);
  EXPECT_EQ(store().aIChatMessage().remove_many(history), 5);
  EXPECT_EQ(store().aIChatMessage().remove_many(history), 0);
}

TEST_P(StoreTest, ReferencesAreEnforcedAndOwnedRowsGoWithTheirOwner) {
  FocusSession orphan;
  orphan.userId = "no-such-user";
  try {
    store().focusSession().create(orphan);
    ADD_FAILURE() << "a session for a missing user was stored";
  } catch (const UniqueViolation&) {
    ADD_FAILURE() << "a broken reference is not a unique violation";
  } catch (const StoreError&) {
  }

  User teacher = make_user("Teacher");
  User student = make_user("Student");
  student.teacherId = teacher.id;
  store().user().update(student);
  FocusSession session;
  session.userId = teacher.id;
  session = store().focusSession().create(session);
  Material material;
  material.title = "Notes";
  material.teacherId = teacher.id;
  material.studentId = student.id;
  material = store().material().create(material);

  ASSERT_TRUE(store().user().remove(teacher.id));
  EXPECT_FALSE(store().focusSession().find(session.id));
  EXPECT_FALSE(store().user().find(student.id)->teacherId);
  auto kept = store().material().find(material.id);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->teacherId);
}

// The full-text search finds word beginnings in titles and content, only among the materials the
// filter lets through, follows every write of a material (insert, update, delete, a cascade) and
// takes any question text, search syntax of every dialect included, as plain words.
TEST_P(StoreTest, MaterialSearchFollowsWritesAndStaysWithinTheReadableMaterials) {
  User teacher = make_user("Teacher");
  User reader = make_user("Reader");
  User other = make_user("Other");
  Course course;
  course.title = "Biologija";
  course.teacherId = teacher.id;
  course = store().course().create(course);
  CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  enrollment.studentId = reader.id;
  store().courseEnrollment().create(enrollment);

  auto material = [&](const std::string& title, const std::string& content, const std::string& owner,
                      std::optional<std::string> course_id) {
    Material m;
    m.title = title;
    m.content = content;
    m.teacherId = owner;
    m.studentId = owner;
    m.courseId = std::move(course_id);
    return store().material().create(m);
  };
  auto course_material = material("Fotosinteza", "Rastline v listih pretvarjajo svetlobo v sladkor.", teacher.id, course.id);
  auto own_note = material("Moji zapiski", "Klorofil je zelen; fotosintezo poganja svetloba.", reader.id, std::nullopt);
  auto foreign = material("Fotosinteza pri algah", "Alge in svetloba.", other.id, std::nullopt);

  const auto readable = readable_materials(reader.id);
  auto found_ids = [&](std::string_view question) {
    std::vector<std::string> ids;
    for (const auto& m : search_materials(store().database(), search_terms(question), readable, 5)) ids.push_back(m.id);
    return ids;
  };
  auto has = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };

  // Other endings of a word and other letter cases; never another user's material.
  auto ids = found_ids("Kako poteka FOTOSINTEZE?");
  EXPECT_TRUE(has(ids, course_material.id));
  EXPECT_TRUE(has(ids, own_note.id));
  EXPECT_FALSE(has(ids, foreign.id));
  EXPECT_EQ(found_ids("listih sladkor").front(), course_material.id);
  EXPECT_TRUE(found_ids("vulkani").empty());

  // Updates and deletes reach the index at once.
  course_material.content = "Vulkani bruhajo lavo.";
  store().material().update(course_material);
  EXPECT_EQ(found_ids("vulkani"), std::vector<std::string>{course_material.id});
  EXPECT_TRUE(found_ids("sladkor").empty());
  ASSERT_TRUE(store().material().remove(own_note.id));
  EXPECT_TRUE(found_ids("klorofil").empty());
  // Leaving the course closes its materials.
  store().courseEnrollment().remove_many(Query<CourseEnrollment>(eq(&CourseEnrollment::studentId, reader.id)));
  EXPECT_TRUE(found_ids("vulkani").empty());

  // Search syntax is taken as words; nothing throws.
  for (const char* question : {"\"vulkani\" OR * NEAR(x) AND", "vulkani:* & !lava | (x", "+vulkani -lava ~x @2 >y",
                               "'; DROP TABLE materials; --", "****", ""}) {
    EXPECT_NO_THROW(search_materials(store().database(), search_terms(question), readable_materials(teacher.id), 5))
        << question;
  }
  EXPECT_EQ(search_materials(store().database(), search_terms("\"vulkani\" OR *"), readable_materials(teacher.id), 5)
                .size(),
            1u);
}

// Cached answers rely on these stamps: any committed write to a versioned table changes them, rows
// removed by a cascade included; a rolled-back write does not.
TEST_P(StoreTest, DataVersionsFollowCommittedWritesAndCascades) {
  auto stamp = [&](std::string_view table) { return data_version_stamp(store(), {table}); };
  if (store().dialect() == Dialect::MySql) {
    EXPECT_FALSE(stamp("courses"));  // no versions kept there: nothing is cached
    return;
  }
  EXPECT_FALSE(stamp("focus_sessions"));  // not versioned
  User teacher = make_user("Teacher");
  User student = make_user("Student");
  Course course;
  course.title = "Algebra";
  course.teacherId = teacher.id;

  auto courses = stamp("courses");
  ASSERT_TRUE(courses);
  course = store().course().create(course);
  EXPECT_NE(stamp("courses"), courses);

  courses = stamp("courses");
  course.title = "Algebra II";
  store().course().update(course);
  EXPECT_NE(stamp("courses"), courses);

  auto enrollments = stamp("course_enrollments");
  try {
    store().transaction([&](Repositories& repos) {
      CourseEnrollment enrollment;
      enrollment.courseId = course.id;
      enrollment.studentId = student.id;
      repos.courseEnrollment().create(enrollment);
      throw std::runtime_error("changed my mind");
    });
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(stamp("course_enrollments"), enrollments);

  CourseEnrollment enrollment;
  enrollment.courseId = course.id;
  enrollment.studentId = student.id;
  store().courseEnrollment().create(enrollment);
  enrollments = stamp("course_enrollments");
  courses = stamp("courses");
  // Removing the teacher removes the course and its enrollments by cascade.
  ASSERT_TRUE(store().user().remove(teacher.id));
  EXPECT_NE(stamp("courses"), courses);
  EXPECT_NE(stamp("course_enrollments"), enrollments);
}

TEST_P(StoreTest, TransactionsCommitTogetherOrNotAtAll) {
  User teacher = make_user();
  std::string group_id;
  store().transaction([&](Repositories& tx) {
    Group group;
    group.name = "Together";
    group.teacherId = teacher.id;
    group_id = tx.group().create(group).id;
    GroupMember member;
    member.groupId = group_id;
    member.studentId = teacher.id;
    tx.groupMember().create(member);
  });
  EXPECT_EQ(store().groupMember().count(Query<GroupMember>(eq(&GroupMember::groupId, group_id))), 1);

  std::string rolled_back;
  EXPECT_THROW(store().transaction([&](Repositories& tx) {
    Group group;
    group.name = "Never";
    group.teacherId = teacher.id;
    rolled_back = tx.group().create(group).id;
    GroupMember member;
    member.groupId = rolled_back;
    member.studentId = "no-such-user";
    tx.groupMember().create(member);
  }),
               StoreError);
  EXPECT_FALSE(store().group().find(rolled_back));
}

TEST_P(StoreTest, LockingTransactionsLetOneOfManyTakeTheLastSeat) {
  User host = make_user("Host");
  StudyRoom room;
  room.name = "Last seat";
  room.maxParticipants = 1;
  room.createdBy = host.id;
  room = store().studyRoom().create(room);
  std::vector<User> joiners;
  for (int i = 0; i < 6; ++i) joiners.push_back(make_user("Joiner"));

  std::atomic<int> seated{0}, failed{0};
  std::vector<std::thread> threads;
  for (const auto& joiner : joiners) {
    threads.emplace_back([&, user_id = joiner.id] {
      try {
        store().transaction(
            [&](Repositories& tx) {
              auto locked = tx.studyRoom().find_for_update(room.id);
              const auto present = tx.studyRoomParticipant().count(
                  Query<StudyRoomParticipant>(eq(&StudyRoomParticipant::roomId, room.id)));
              if (!locked || present >= locked->maxParticipants) return;
              StudyRoomParticipant p;
              p.roomId = room.id;
              p.userId = user_id;
              p.name = "Joiner";
              tx.studyRoomParticipant().create(p);
              ++seated;
            },
            TransactionMode::Locking);
      } catch (const StoreError&) {
        ++failed;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(seated.load(), 1);
  EXPECT_EQ(store().studyRoomParticipant().count(Query<StudyRoomParticipant>(eq(&StudyRoomParticipant::roomId, room.id))),
            1);

  // A locking transaction that throws leaves nothing behind either.
  EXPECT_THROW(store().transaction(
                   [&](Repositories& tx) {
                     tx.studyRoom().find_for_update(room.id);
                     StudyRoomParticipant p;
                     p.roomId = room.id;
                     p.userId = joiners.back().id;
                     p.name = "Never";
                     tx.studyRoomParticipant().create(p);
                     throw StoreError("changed my mind");
                   },
                   TransactionMode::Locking),
               StoreError);
  EXPECT_EQ(store().studyRoomParticipant().count(Query<StudyRoomParticipant>(eq(&StudyRoomParticipant::roomId, room.id))),
            1);
}

// The migration that adds the unique keys, run again over rows doubled before it existed: it keeps the
// earliest of each and gives groups without a canvas their canvas.
TEST_P(StoreTest, UniqueKeyMigrationRemovesDoubledRowsFirst) {
  constexpr int kUniqueKeysMigration = 6;
  const bool mysql = store().dialect() == Dialect::MySql;
  for (auto [index, table] : {std::pair{"uq_course_enrollments_course_student", "course_enrollments"},
                              std::pair{"uq_group_members_group_student", "group_members"},
                              std::pair{"uq_group_invites_code", "group_invites"}}) {
    store().database().execute(
        {std::string("DROP INDEX ") + index + (mysql ? std::string(" ON ") + table : std::string()), {}});
  }
  store().database().execute(
      {"DELETE FROM schema_migrations WHERE version = :p0", {std::int64_t{kUniqueKeysMigration}}});

  User teacher = make_user("Teacher");
  User student = make_user("Student");
  Course course;
  course.title = "Doubled";
  course.teacherId = teacher.id;
  course = store().course().create(course);
  std::vector<std::string> enrollments;
  for (int i = 0; i < 3; ++i) {
    CourseEnrollment e;
    e.courseId = course.id;
    e.studentId = student.id;
    enrollments.push_back(store().courseEnrollment().create(e).id);
  }
  Group group;
  group.name = "Doubled";
  group.teacherId = teacher.id;
  group = store().group().create(group);
  for (int i = 0; i < 2; ++i) {
    GroupMember m;
    m.groupId = group.id;
    m.studentId = student.id;
    store().groupMember().create(m);
  }
  const std::string code = "DUP" + new_id().substr(0, 6);
  std::string first_invite;
  for (int i = 0; i < 2; ++i) {
    GroupInvite invite;
    invite.code = code;
    invite.creatorId = teacher.id;
    auto created = store().groupInvite().create(invite);
    if (i == 0) first_invite = created.id;
  }

  EXPECT_EQ(store().migrate(), 1);
  auto kept = store().courseEnrollment().find_many(
      Query<CourseEnrollment>(eq(&CourseEnrollment::courseId, course.id)));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front().id, enrollments.front());
  EXPECT_EQ(store().groupMember().count(Query<GroupMember>(eq(&GroupMember::groupId, group.id))), 1);
  auto invites = store().groupInvite().find_many(Query<GroupInvite>(eq(&GroupInvite::code, code)));
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites.front().id, first_invite);
  auto canvas = store().sharedCanvas().find(group.id);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->groupId, group.id);
  EXPECT_EQ(canvas->title, "Doubled");

  // The keys hold from now on.
  CourseEnrollment again;
  again.courseId = course.id;
  again.studentId = student.id;
  EXPECT_THROW(store().courseEnrollment().create(again), UniqueViolation);
  GroupInvite same_code;
  same_code.code = code;
  same_code.creatorId = teacher.id;
  EXPECT_THROW(store().groupInvite().create(same_code), UniqueViolation);
}

TEST_P(StoreTest, ValuesOfEveryKindRoundTrip) {
  User student = make_user();
  StudentProfile profile;
  profile.studentId = student.id;
  profile.averageScore = 0.1;
  profile.totalStudyTime = 1234.5678901234;
  profile.strengths = {"algebra", "it's \"quoted\""};
  profile.studyGoals = {};
  profile.lastActivity = timestamp_from_ms(1);
  store().studentProfile().create(profile);
  auto read = store().studentProfile().find_by_student_id(student.id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->averageScore, 0.1);
  EXPECT_EQ(read->totalStudyTime, 1234.5678901234);
  EXPECT_EQ(read->strengths, profile.strengths);
  EXPECT_TRUE(read->studyGoals.empty());
  EXPECT_EQ(to_ms(*read->lastActivity), 1);
  EXPECT_THROW(store().studentProfile().create(profile), UniqueViolation);

  CanvasElement element;
  element.canvasId = "default-community";
  element.creatorId = student.id;
  element.positionX = -12.25;
  element.height = std::nullopt;
  element = store().canvasElement().create(element);
  auto e = store().canvasElement().find(element.id);
  EXPECT_EQ(e->positionX, -12.25);
  EXPECT_EQ(e->width, 100.0);
  EXPECT_FALSE(e->height);

  GroupInvite invite;
  invite.code = "AB12CD";
  invite.creatorId = student.id;
  invite = store().groupInvite().create(invite);
  auto i = store().groupInvite().find_by(&GroupInvite::code, "AB12CD");
  ASSERT_TRUE(i);
  EXPECT_TRUE(i->isActive);
  EXPECT_FALSE(i->groupId);
  i->isActive = false;
  store().groupInvite().update(*i);
  EXPECT_FALSE(store().groupInvite().find(invite.id)->isActive);
}

TEST_P(StoreTest, ManyThreadsShareThePool) {
  User student = make_user();
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        try {
          FocusSession session;
          session.userId = student.id;
          session.duration = t * 100 + i;
          store().focusSession().create(session);
          store().focusSession().count(Query<FocusSession>(eq(&FocusSession::userId, student.id)));
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(store().focusSession().count(Query<FocusSession>(eq(&FocusSession::userId, student.id))), 120);
}

INSTANTIATE_TEST_SUITE_P(Dialects, StoreTest, ::testing::Values("sqlite", "postgresql", "mysql"),
                         [](const auto& info) { return info.param; });

TEST(StoreOpen, UnreachableServerIsAStoreError) {
  EXPECT_THROW(Store(StoreOptions{"postgresql://nobody:pw@127.0.0.1:1/none?connect_timeout=2", 1}),
               StoreError);
}

}  // namespace
