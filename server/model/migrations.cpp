/*
 * Produces the ordered list of schema changes for one database dialect, as SQL text ready to run.
 * The source list holds each change once, with placeholders where types differ; migrations_for
 * picks the type names for the dialect and MySQL flavor, fills them in, then adds the statements
 * that a per-version function writes for that dialect alone. No SQL is executed here, so the order
 * of the output is what makes a table exist before a later statement refers to it. The source list
 * is built once and shared, while each call renders its own copy.
 */
#include "model/migrations.hpp"

#include "model/material_search.hpp"

#include <map>

namespace tavrel::model {
namespace {

// Statements are written once with {placeholders} for the types that differ per dialect:
//   {id}    keys and references      {key}   short indexed or enumerated texts
//   {text}  free texts of any length {int}   32-bit integers
//   {real}  floating point numbers   {bool}  0 or 1
//   {time}  instants as milliseconds since 1970 UTC
//   {table} options after a CREATE TABLE (character set and collation on MySQL)
struct MigrationSource {
  // Versions rise through the list, from 1 to 26, with no entry for 25. A database that has
  // already run a step keeps the schema that step gave it, so editing an old entry changes only
  // databases that have yet to run it; a change meant for all of them needs a new entry.
  int version;
  // Copied into the result as it stands. It does not go through render, so a placeholder written
  // in a name would stay in it.
  const char* name;
  // Each element is one SQL statement, which is why a table and its indexes are separate elements.
  // Neighbouring string literals without a comma between them join into one element; long index
  // statements use this on purpose, but a forgotten comma would merge two statements. The pointers
  // refer to string literals, which live as long as the program, so nothing has to own them.
  std::vector<const char*> statements;
  // Statements written for each dialect on its own (triggers, say); run after `statements`.
  std::vector<std::string> (*dialect_statements)(Dialect) = nullptr;
};

// The tables whose writes change cached answers (see data_versions.hpp).
constexpr const char* kVersionedTables[] = {"users", "courses", "course_enrollments", "materials"};

// Every insert, update or delete on a versioned table bumps that table's row in data_versions, in
// the writing transaction itself. MySQL gets no triggers (they need extra rights there when the
// binary log is on, and cascaded deletes skip them): its answers are not cached.
// Materials and quizzes name the unit they were made for; a unit that goes (with its teacher) leaves
// them without one. MySQL ignores a REFERENCES clause written in a column definition, so it gets
// the constraint spelled out.
std::vector<std::string> unit_links(Dialect dialect) {
  // Used by version 20, whose shared statements create curriculum_topics; these run after them, so
  // the referenced table is already there. The result is four statements: column and index for
  // materials, then column and index for quizzes. The column accepts NULL in each dialect, since
  // rows that exist already have no unit and ON DELETE SET NULL must be able to clear it.
  std::vector<std::string> out;
  // The loop variable is a std::string rather than a const char pointer, so that + below joins
  // text.
  for (const std::string table : {"materials", "quizzes"}) {
    if (dialect == Dialect::MySql) {
      // One ALTER adds both the column and its constraint, named fk_materials_topic or
      // fk_quizzes_topic. MySQL accepts a foreign key between text columns only if character set
      // and collation agree. The new column names neither and so takes the table's defaults, the
      // same ones that the {table} options gave curriculum_topics.
      out.push_back("ALTER TABLE " + table + " ADD COLUMN topic_id VARCHAR(64) NULL, ADD CONSTRAINT fk_" +
                    table +
                    "_topic FOREIGN KEY (topic_id) REFERENCES curriculum_topics (id) ON DELETE SET NULL");
    } else {
      // This text does not pass through render, so the type is written out: VARCHAR(64) on
      // PostgreSQL and TEXT on SQLite, just what {id} stands for in type_names. A change of {id}
      // there has to be repeated here. SQLite, when it enforces foreign keys, allows an added
      // column with REFERENCES only if its default is NULL, which holds here because no default is
      // given.
      out.push_back("ALTER TABLE " + table + " ADD COLUMN topic_id " +
                    std::string(dialect == Dialect::Postgres ? "VARCHAR(64)" : "TEXT") +
                    " REFERENCES curriculum_topics (id) ON DELETE SET NULL");
    }
    // Besides lookups by unit, the index helps when a unit is deleted: the database must then find
    // the rows that point at it to clear them. PostgreSQL and SQLite do not index the referring
    // side of a foreign key by themselves.
    out.push_back("CREATE INDEX ix_" + table + "_topic_id ON " + table + " (topic_id)");
  }
  return out;
}

// Used by version 4, after its shared statements have created data_versions and inserted one row
// for each of the four tables. The triggers only update a row and never insert one, so a table
// added to kVersionedTables without its row would fire triggers that change nothing. Since the
// bump belongs to the writer's transaction, a rollback undoes it together with the write. For
// MySQL the result is empty, and version 4 then consists of its shared statements alone.
std::vector<std::string> data_version_triggers(Dialect dialect) {
  std::vector<std::string> out;
  // One function serves all the tables: TG_TABLE_NAME holds the name of the table whose trigger
  // fired, so the names in data_versions must be exactly the table names. It has to come first,
  // because the triggers below refer to it. Returning NULL is fine in an AFTER trigger, whose
  // result PostgreSQL ignores. The body contains semicolons, so the text must reach the server as
  // one statement and not be split at them.
  if (dialect == Dialect::Postgres) {
    out.emplace_back(
        "CREATE OR REPLACE FUNCTION tavrel_bump_data_version() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN UPDATE data_versions SET version = version + 1 WHERE name = TG_TABLE_NAME; RETURN NULL; END $$");
  }
  // The number of statements depends on the dialect: PostgreSQL gets five (the function and one
  // trigger per table), SQLite twelve (three triggers for each of four tables), MySQL none.
  for (const char* table : kVersionedTables) {
    const std::string name(table);
    // A statement trigger fires once however many rows the statement touches, and also when it
    // touches none. A version can therefore rise although no row changed, but a committed change
    // by INSERT, UPDATE or DELETE does not leave it the same.
    if (dialect == Dialect::Postgres) {
      // Statement triggers also fire for rows removed by a cascade from another table.
      out.push_back("CREATE TRIGGER tv_" + name + " AFTER INSERT OR UPDATE OR DELETE ON " + name +
                    " FOR EACH STATEMENT EXECUTE FUNCTION tavrel_bump_data_version()");
    } else if (dialect == Dialect::Sqlite) {
      // A SQLite trigger names a single event, so each table needs three, for example
      // tv_users_INSERT, tv_users_UPDATE and tv_users_DELETE. They fire once per row: deleting ten
      // users adds 10 to the version, where PostgreSQL adds 1. Compare versions only for being
      // equal or different; the distance between two of them says nothing about how many writes
      // took place.
      for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
        // SQLite offers a trigger no variable with its table's name, so the name is written into
        // the body as a literal. It comes from the constant list above and contains no quote that
        // would need escaping.
        out.push_back("CREATE TRIGGER tv_" + name + "_" + event + " AFTER " + event + " ON " + name +
                      " BEGIN UPDATE data_versions SET version = version + 1 WHERE name = '" + name + "'; END");
      }
    }
  }
  return out;
}

// Full-text search over materials (material_search.hpp), kept in step with every write of a
// material by the database itself, whichever code path writes it.
std::vector<std::string> material_search_index(Dialect dialect) {
  // The limit is written into the SQL as a number, so a database keeps the value it had when
  // version 16 ran. Changing the constant later leaves the SQLite triggers and the MySQL column on
  // the old limit. On PostgreSQL it also changes the expression that searches use, which then no
  // longer matches the existing index. Such a change needs a further migration that rebuilds the
  // index.
  const std::string chars = std::to_string(kMaterialSearchedChars);
  // The dialects differ in who keeps the index up to date: SQLite needs a separate table with
  // triggers, PostgreSQL maintains an index over an expression, and MySQL computes a stored column
  // and indexes that.
  switch (dialect) {
    case Dialect::Sqlite: {
      // Diacritics removed: "cebela" finds "čebela". Rows follow their material by its id (the
      // materials table's rowids may change on VACUUM).
      const std::string add_new = "INSERT INTO material_search (material_id, title, content) "
                                  "VALUES (new.id, new.title, substr(new.content, 1, " + chars + "));";
      // The order matters. The virtual table comes first, then a copy of the materials that exist
      // already, then the triggers that follow later writes. The material id is stored UNINDEXED:
      // it links a hit back to its material but is not searched itself. The update trigger removes
      // the row under old.id and adds one under new.id, so a changed id leaves no stale entry
      // behind. It fires only for updates that name id, title or content; marking a material as
      // completed does not touch the index.
      return {
          "CREATE VIRTUAL TABLE material_search USING fts5(material_id UNINDEXED, title, content, "
          "tokenize = 'unicode61 remove_diacritics 2')",
          "INSERT INTO material_search (material_id, title, content) "
          "SELECT id, title, substr(content, 1, " + chars + ") FROM materials",
          "CREATE TRIGGER ms_materials_insert AFTER INSERT ON materials BEGIN " + add_new + " END",
          "CREATE TRIGGER ms_materials_update AFTER UPDATE OF id, title, content ON materials BEGIN "
          "DELETE FROM material_search WHERE material_id = old.id; " + add_new + " END",
          "CREATE TRIGGER ms_materials_delete AFTER DELETE ON materials BEGIN "
          "DELETE FROM material_search WHERE material_id = old.id; END",
      };
    }
    case Dialect::Postgres:
      // An expression index, which PostgreSQL keeps in step; searches use the same expression.
      return {"CREATE INDEX ix_materials_search ON materials USING GIN (" + material_search_vector_pg() + ")"};
    case Dialect::MySql:
      // A generated column in a case-insensitive collation (the table's own is binary, which would
      // make the search case-sensitive), under InnoDB's full-text index.
      return {
          "ALTER TABLE materials ADD COLUMN search_text LONGTEXT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci "
          "GENERATED ALWAYS AS (CONCAT(title, ' ', LEFT(content, " + chars + "))) STORED",
          "CREATE FULLTEXT INDEX ix_materials_search ON materials (search_text)",
      };
  }
  // Reached only with a value outside the three dialects; version 16 would then add nothing.
  return {};
}

// Deleting a row acts on others through the foreign keys in these entries. Removing a user removes
// the courses they teach, and with them the enrollments, while materials of such a course stay and
// lose only their course_id. Some references have no foreign key, among them
// flashcard_decks.material_id, canvas_elements.canvas_id, peer_reviews.submission_id and
// users.former_teacher_id: the database neither checks them nor clears them when their target
// goes, so readers must expect a target that no longer exists.
const std::vector<MigrationSource>& sources() {
  // Several entries add a unique index to a table that may already hold doubled rows. Versions 3,
  // 5 and 6 delete the extra rows first, since creating the index would fail while they exist. The
  // comparisons in 3 and 6 end with the id, so exactly one row of each set stays: of two daily
  // rows with 30 and 20 points the 30 stays, and with 20 and 20 the one with the smaller id.
  // Version 22 instead sets all join codes to NULL before its unique index, which accepts any
  // number of NULLs.
  static const std::vector<MigrationSource> all = {
      {1,
       "initial schema",
       {
           R"(CREATE TABLE users (
  id {id} NOT NULL PRIMARY KEY,
  email {key} NOT NULL,
  name {text},
  password {text},
  role {key} NOT NULL,
  teacher_id {id},
  parent_id {id},
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT uq_users_email UNIQUE (email),
  CONSTRAINT fk_users_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE SET NULL,
  CONSTRAINT fk_users_parent FOREIGN KEY (parent_id) REFERENCES users (id) ON DELETE SET NULL
){table})",
           "CREATE INDEX ix_users_created_at ON users (created_at)",
           "CREATE INDEX ix_users_teacher_id ON users (teacher_id)",
           "CREATE INDEX ix_users_parent_id ON users (parent_id)",

           R"(CREATE TABLE courses (
  id {id} NOT NULL PRIMARY KEY,
  title {text} NOT NULL,
  description {text},
  teacher_id {id} NOT NULL,
  join_code {key},
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT fk_courses_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_courses_teacher_id ON courses (teacher_id)",

           R"(CREATE TABLE course_enrollments (
  id {id} NOT NULL PRIMARY KEY,
  course_id {id} NOT NULL,
  student_id {id} NOT NULL,
  status {key} NOT NULL,
  enrolled_at {time} NOT NULL,
  notes {text},
  CONSTRAINT fk_course_enrollments_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_course_enrollments_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_course_enrollments_course ON course_enrollments (course_id, student_id)",
           "CREATE INDEX ix_course_enrollments_student ON course_enrollments (student_id, enrolled_at)",

           R"(CREATE TABLE materials (
  id {id} NOT NULL PRIMARY KEY,
  title {text} NOT NULL,
  type {key} NOT NULL,
  content {text} NOT NULL,
  url {text},
  course_id {id},
  teacher_id {id},
  student_id {id},
  completed {bool} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_materials_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE SET NULL,
  CONSTRAINT fk_materials_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE SET NULL,
  CONSTRAINT fk_materials_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_materials_course_id ON materials (course_id)",
           "CREATE INDEX ix_materials_teacher_id ON materials (teacher_id)",
           "CREATE INDEX ix_materials_student_id ON materials (student_id)",

           R"(CREATE TABLE flashcard_decks (
  id {id} NOT NULL PRIMARY KEY,
  title {text} NOT NULL,
  subject {text} NOT NULL,
  student_id {id} NOT NULL,
  material_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_flashcard_decks_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_flashcard_decks_student_id ON flashcard_decks (student_id)",

           R"(CREATE TABLE flashcards (
  id {id} NOT NULL PRIMARY KEY,
  deck_id {id} NOT NULL,
  front {text} NOT NULL,
  back {text} NOT NULL,
  difficulty {key} NOT NULL,
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT fk_flashcards_deck FOREIGN KEY (deck_id) REFERENCES flashcard_decks (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_flashcards_deck_id ON flashcards (deck_id)",

           R"(CREATE TABLE flashcard_reviews (
  id {id} NOT NULL PRIMARY KEY,
  flashcard_id {id} NOT NULL,
  quality {int} NOT NULL,
  interval_days {int} NOT NULL DEFAULT 1,
  next_review {time} NOT NULL,
  last_reviewed {time} NOT NULL,
  CONSTRAINT uq_flashcard_reviews_flashcard UNIQUE (flashcard_id),
  CONSTRAINT fk_flashcard_reviews_flashcard FOREIGN KEY (flashcard_id) REFERENCES flashcards (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_flashcard_reviews_next_review ON flashcard_reviews (next_review)",

           R"(CREATE TABLE focus_sessions (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  duration {int} NOT NULL,
  music_type {key} NOT NULL,
  pomodoro_cycles {int} NOT NULL,
  completed_at {time},
  created_at {time} NOT NULL,
  CONSTRAINT fk_focus_sessions_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_focus_sessions_user ON focus_sessions (user_id, created_at)",

           R"(CREATE TABLE study_groups (
  id {id} NOT NULL PRIMARY KEY,
  name {text} NOT NULL,
  description {text},
  teacher_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_study_groups_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_study_groups_teacher_id ON study_groups (teacher_id)",

           R"(CREATE TABLE group_members (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  student_id {id} NOT NULL,
  CONSTRAINT fk_group_members_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_members_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_members_group ON group_members (group_id, student_id)",
           "CREATE INDEX ix_group_members_student_id ON group_members (student_id)",

           R"(CREATE TABLE group_invites (
  id {id} NOT NULL PRIMARY KEY,
  code {key} NOT NULL,
  group_id {id},
  creator_id {id} NOT NULL,
  title {text} NOT NULL,
  description {text} NOT NULL,
  max_members {int} NOT NULL,
  is_active {bool} NOT NULL DEFAULT 1,
  expires_at {time},
  created_at {time} NOT NULL,
  CONSTRAINT fk_group_invites_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_invites_creator FOREIGN KEY (creator_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_invites_code ON group_invites (code)",
           "CREATE INDEX ix_group_invites_group_id ON group_invites (group_id)",
           "CREATE INDEX ix_group_invites_creator_id ON group_invites (creator_id)",

           R"(CREATE TABLE shared_canvases (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  title {text} NOT NULL,
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT fk_shared_canvases_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_shared_canvases_group_id ON shared_canvases (group_id)",

           R"(CREATE TABLE canvas_elements (
  id {id} NOT NULL PRIMARY KEY,
  canvas_id {key} NOT NULL,
  type {key} NOT NULL,
  content {text} NOT NULL,
  position_x {real} NOT NULL,
  position_y {real} NOT NULL,
  width {real},
  height {real},
  creator_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_canvas_elements_creator FOREIGN KEY (creator_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_canvas_elements_canvas ON canvas_elements (canvas_id, created_at)",
           "CREATE INDEX ix_canvas_elements_creator_id ON canvas_elements (creator_id)",

           R"(CREATE TABLE student_profiles (
  id {id} NOT NULL PRIMARY KEY,
  student_id {id} NOT NULL,
  total_points {int} NOT NULL,
  current_streak {int} NOT NULL,
  average_score {real} NOT NULL,
  total_study_time {real} NOT NULL,
  completed_quizzes {int} NOT NULL,
  learning_streak {int} NOT NULL,
  last_activity {time},
  strengths {text} NOT NULL,
  weaknesses {text} NOT NULL,
  study_goals {text} NOT NULL,
  preferred_study_time {text},
  CONSTRAINT uq_student_profiles_student UNIQUE (student_id),
  CONSTRAINT fk_student_profiles_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",

           R"(CREATE TABLE fake_tests (
  id {id} NOT NULL PRIMARY KEY,
  subject {text} NOT NULL,
  topic {text} NOT NULL,
  grade {int} NOT NULL,
  difficulty {key} NOT NULL,
  questions {text} NOT NULL,
  user_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_fake_tests_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_fake_tests_user ON fake_tests (user_id, created_at)",

           R"(CREATE TABLE fake_test_assignments (
  id {id} NOT NULL PRIMARY KEY,
  student_id {id} NOT NULL,
  test_id {id} NOT NULL,
  CONSTRAINT fk_fake_test_assignments_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_fake_test_assignments_test FOREIGN KEY (test_id) REFERENCES fake_tests (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_fake_test_assignments_student_id ON fake_test_assignments (student_id)",
           "CREATE INDEX ix_fake_test_assignments_test_id ON fake_test_assignments (test_id)",

           R"(CREATE TABLE fake_test_results (
  id {id} NOT NULL PRIMARY KEY,
  test_id {id} NOT NULL,
  user_id {id} NOT NULL,
  answers {text} NOT NULL,
  score {real} NOT NULL,
  grade {key} NOT NULL,
  feedback {text} NOT NULL,
  review {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_fake_test_results_test FOREIGN KEY (test_id) REFERENCES fake_tests (id) ON DELETE CASCADE,
  CONSTRAINT fk_fake_test_results_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_fake_test_results_test ON fake_test_results (test_id, created_at)",
           "CREATE INDEX ix_fake_test_results_user ON fake_test_results (user_id, created_at)",

           R"(CREATE TABLE ai_chat_messages (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  role {key} NOT NULL,
  content {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_ai_chat_messages_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_ai_chat_messages_user ON ai_chat_messages (user_id, created_at)",

           R"(CREATE TABLE user_analytics (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  total_points {int} NOT NULL,
  current_streak {int} NOT NULL,
  average_score {real} NOT NULL,
  CONSTRAINT uq_user_analytics_user UNIQUE (user_id),
  CONSTRAINT fk_user_analytics_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",

           R"(CREATE TABLE progress (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  course_id {id} NOT NULL,
  completed {bool} NOT NULL,
  CONSTRAINT fk_progress_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_progress_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_progress_user ON progress (user_id, course_id)",
           "CREATE INDEX ix_progress_course_id ON progress (course_id)",

           R"(CREATE TABLE daily_activities (
  id {id} NOT NULL PRIMARY KEY,
  student_id {id} NOT NULL,
  activity_date {time} NOT NULL,
  points_earned {int} NOT NULL,
  CONSTRAINT fk_daily_activities_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_daily_activities_student ON daily_activities (student_id, activity_date)",

           R"(CREATE TABLE course_forums (
  id {id} NOT NULL PRIMARY KEY,
  course_id {id} NOT NULL,
  title {text} NOT NULL,
  CONSTRAINT fk_course_forums_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_course_forums_course_id ON course_forums (course_id)",

           R"(CREATE TABLE course_forum_messages (
  id {id} NOT NULL PRIMARY KEY,
  forum_id {id} NOT NULL,
  user_id {id} NOT NULL,
  title {text} NOT NULL,
  content {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_course_forum_messages_forum FOREIGN KEY (forum_id) REFERENCES course_forums (id) ON DELETE CASCADE,
  CONSTRAINT fk_course_forum_messages_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_course_forum_messages_forum ON course_forum_messages (forum_id, created_at)",
           "CREATE INDEX ix_course_forum_messages_user_id ON course_forum_messages (user_id)",
       }},
      {2,
       "study rooms and peer reviews",
       {
           R"(CREATE TABLE study_rooms (
  id {id} NOT NULL PRIMARY KEY,
  name {text} NOT NULL,
  description {text} NOT NULL,
  subject {text} NOT NULL,
  max_participants {int} NOT NULL,
  created_by {id} NOT NULL,
  is_active {bool} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_study_rooms_creator FOREIGN KEY (created_by) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_study_rooms_created_at ON study_rooms (created_at)",
           R"(CREATE TABLE study_room_participants (
  id {id} NOT NULL PRIMARY KEY,
  room_id {id} NOT NULL,
  user_id {id} NOT NULL,
  name {text} NOT NULL,
  role {key} NOT NULL,
  node {key},
  joined_at {time} NOT NULL,
  CONSTRAINT uq_study_room_participants UNIQUE (room_id, user_id),
  CONSTRAINT fk_study_room_participants_room FOREIGN KEY (room_id) REFERENCES study_rooms (id) ON DELETE CASCADE,
  CONSTRAINT fk_study_room_participants_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_study_room_participants_user_id ON study_room_participants (user_id)",
           "CREATE INDEX ix_study_room_participants_node ON study_room_participants (node)",
           R"(CREATE TABLE peer_reviews (
  id {id} NOT NULL PRIMARY KEY,
  submission_id {key} NOT NULL,
  reviewer_id {id} NOT NULL,
  rating {int} NOT NULL,
  comments {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_peer_reviews_reviewer FOREIGN KEY (reviewer_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_peer_reviews_submission_id ON peer_reviews (submission_id)",
       }},
      {3,
       "review schedule state and one activity row per student and day",
       {
           "ALTER TABLE flashcard_reviews ADD COLUMN ease_factor {real} NOT NULL DEFAULT 2.5",
           "ALTER TABLE flashcard_reviews ADD COLUMN repetitions {int} NOT NULL DEFAULT 0",
           // Activity recorded by the server is keyed by the UTC midnight of its day. Of rows already
           // doubled, the one with the most points stays.
           R"(DELETE FROM daily_activities WHERE id IN (SELECT id FROM (
  SELECT DISTINCT d.id FROM daily_activities d JOIN daily_activities k
    ON k.student_id = d.student_id AND k.activity_date = d.activity_date
   AND (k.points_earned > d.points_earned OR (k.points_earned = d.points_earned AND k.id < d.id))) doubled))",
           "CREATE UNIQUE INDEX uq_daily_activities_student_day ON daily_activities (student_id, "
           "activity_date)",
       }},
      {4,
       "data versions of cached answers, indexes of the list orders",
       {
           "CREATE TABLE data_versions (name {key} NOT NULL PRIMARY KEY, version {time} NOT NULL){table}",
           "INSERT INTO data_versions (name, version) VALUES ('users', 1), ('courses', 1), "
           "('course_enrollments', 1), ('materials', 1)",
           // The orders of the course list and of a caller's materials.
           "CREATE INDEX ix_courses_created_at ON courses (created_at)",
           "CREATE INDEX ix_course_enrollments_enrolled_at ON course_enrollments (enrolled_at)",
           "CREATE INDEX ix_course_enrollments_course_enrolled ON course_enrollments (course_id, "
           "enrolled_at)",
           "CREATE INDEX ix_materials_created_at ON materials (created_at)",
       },
       data_version_triggers},
      {5,
       "quizzes, course tasks, uploaded files and one assignment per student and test",
       {
           R"(CREATE TABLE quizzes (
  id {id} NOT NULL PRIMARY KEY,
  title {text} NOT NULL,
  questions {text} NOT NULL,
  course_id {id},
  teacher_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_quizzes_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_quizzes_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_quizzes_course_id ON quizzes (course_id)",
           "CREATE INDEX ix_quizzes_teacher_id ON quizzes (teacher_id, created_at)",
           R"(CREATE TABLE course_tasks (
  id {id} NOT NULL PRIMARY KEY,
  course_id {id} NOT NULL,
  title {text} NOT NULL,
  description {text} NOT NULL,
  due_date {key},
  creator_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_course_tasks_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_course_tasks_creator FOREIGN KEY (creator_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_course_tasks_course ON course_tasks (course_id, created_at)",
           // A file row outlives its material's deletion only until the file is cleaned up; the
           // owner's quota counts every row.
           R"(CREATE TABLE stored_files (
  id {id} NOT NULL PRIMARY KEY,
  storage_name {key} NOT NULL,
  owner_id {id} NOT NULL,
  media_type {key} NOT NULL,
  file_name {text} NOT NULL,
  size_bytes {int} NOT NULL,
  material_id {id},
  created_at {time} NOT NULL,
  CONSTRAINT uq_stored_files_storage_name UNIQUE (storage_name),
  CONSTRAINT fk_stored_files_owner FOREIGN KEY (owner_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_stored_files_material FOREIGN KEY (material_id) REFERENCES materials (id) ON DELETE SET NULL
){table})",
           "CREATE INDEX ix_stored_files_owner_id ON stored_files (owner_id)",
           "CREATE INDEX ix_stored_files_material_id ON stored_files (material_id)",
           // Earlier duplicates of an assignment go before the key that forbids them.
           R"(DELETE FROM fake_test_assignments WHERE id NOT IN (
  SELECT keep_id FROM (SELECT MIN(id) AS keep_id FROM fake_test_assignments GROUP BY student_id, test_id) kept))",
           "CREATE UNIQUE INDEX uq_fake_test_assignments_student_test ON fake_test_assignments (student_id, "
           "test_id)",
       }},
      {6,
       "one enrollment per course and student, one membership per group and student, unique invite codes, "
       "a shared canvas for every group",
       {
           // Rows doubled by concurrent requests go first: the earliest of each stays. (DISTINCT keeps
           // MySQL from merging the inner select into the delete, which it refuses.)
           R"(DELETE FROM course_enrollments WHERE id IN (SELECT id FROM (
  SELECT DISTINCT e.id FROM course_enrollments e JOIN course_enrollments k
    ON k.course_id = e.course_id AND k.student_id = e.student_id
   AND (k.enrolled_at < e.enrolled_at OR (k.enrolled_at = e.enrolled_at AND k.id < e.id))) doubled))",
           "CREATE UNIQUE INDEX uq_course_enrollments_course_student ON course_enrollments (course_id, "
           "student_id)",
           R"(DELETE FROM group_members WHERE id IN (SELECT id FROM (
  SELECT DISTINCT m.id FROM group_members m JOIN group_members k
    ON k.group_id = m.group_id AND k.student_id = m.student_id AND k.id < m.id) doubled))",
           "CREATE UNIQUE INDEX uq_group_members_group_student ON group_members (group_id, student_id)",
           R"(DELETE FROM group_invites WHERE id IN (SELECT id FROM (
  SELECT DISTINCT i.id FROM group_invites i JOIN group_invites k
    ON k.code = i.code AND (k.created_at < i.created_at OR (k.created_at = i.created_at AND k.id < i.id))) doubled))",
           "CREATE UNIQUE INDEX uq_group_invites_code ON group_invites (code)",
           // A group's canvas has the group's id.
           R"(INSERT INTO shared_canvases (id, group_id, title, created_at, updated_at)
SELECT g.id, g.id, g.name, g.created_at, g.created_at FROM study_groups g
 WHERE NOT EXISTS (SELECT 1 FROM shared_canvases c WHERE c.id = g.id))",
       }},
      {7,
       "session epochs, platform settings and daily cloud AI use",
       {
           R"(CREATE TABLE account_sessions (
  user_id {id} NOT NULL PRIMARY KEY,
  epoch {time} NOT NULL,
  CONSTRAINT fk_account_sessions_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           R"(CREATE TABLE platform_settings (
  name {key} NOT NULL PRIMARY KEY,
  value {text} NOT NULL,
  updated_at {time} NOT NULL
){table})",
           R"(CREATE TABLE cloud_ai_usage (
  user_id {id} NOT NULL,
  day {time} NOT NULL,
  calls {int} NOT NULL,
  CONSTRAINT pk_cloud_ai_usage PRIMARY KEY (user_id, day),
  CONSTRAINT fk_cloud_ai_usage_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {8,
       "per-day study counts, feature unlocks and opened materials",
       {
           "ALTER TABLE daily_activities ADD COLUMN quizzes_completed {int} NOT NULL DEFAULT 0",
           "ALTER TABLE daily_activities ADD COLUMN materials_read {int} NOT NULL DEFAULT 0",
           "ALTER TABLE daily_activities ADD COLUMN cards_reviewed {int} NOT NULL DEFAULT 0",
           "ALTER TABLE daily_activities ADD COLUMN focus_minutes {int} NOT NULL DEFAULT 0",
           "ALTER TABLE student_profiles ADD COLUMN unlocked_features {text}",
           R"(CREATE TABLE material_views (
  id {id} NOT NULL PRIMARY KEY,
  material_id {id} NOT NULL,
  user_id {id} NOT NULL,
  viewed_at {time} NOT NULL,
  CONSTRAINT uq_material_views UNIQUE (material_id, user_id),
  CONSTRAINT fk_material_views_material FOREIGN KEY (material_id) REFERENCES materials (id) ON DELETE CASCADE,
  CONSTRAINT fk_material_views_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_material_views_user_id ON material_views (user_id)",
       }},
      {9,
       "last sign-in, parent links and notifications",
       {
           "ALTER TABLE users ADD COLUMN last_login {time}",
           // Several parents may follow one student; each pair once.
           R"(CREATE TABLE parent_links (
  id {id} NOT NULL PRIMARY KEY,
  parent_id {id} NOT NULL,
  student_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT uq_parent_links UNIQUE (parent_id, student_id),
  CONSTRAINT fk_parent_links_parent FOREIGN KEY (parent_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_parent_links_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_parent_links_student_id ON parent_links (student_id)",
           R"(CREATE TABLE notifications (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  type {key} NOT NULL,
  title {text} NOT NULL,
  message {text} NOT NULL,
  action_url {text},
  action_text {text},
  is_read {bool} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_notifications_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_notifications_user ON notifications (user_id, created_at)",
       }},
      {10,
       "remedial work given to students, once per student, course and day",
       {
           R"(CREATE TABLE remedial_assignments (
  id {id} NOT NULL PRIMARY KEY,
  course_id {id} NOT NULL,
  student_id {id} NOT NULL,
  teacher_id {id} NOT NULL,
  day {key} NOT NULL,
  reason {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT uq_remedial_assignments UNIQUE (course_id, student_id, day),
  CONSTRAINT fk_remedial_assignments_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_remedial_assignments_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_remedial_assignments_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_remedial_assignments_student ON remedial_assignments (student_id)",
       }},
      {11,
       "plagiarism-check settings, one row per teacher",
       {
           R"(CREATE TABLE plagiarism_settings (
  id {id} NOT NULL PRIMARY KEY,
  teacher_id {id} NOT NULL,
  sensitivity {int} NOT NULL,
  check_academic {bool} NOT NULL,
  check_web {bool} NOT NULL,
  check_submissions {bool} NOT NULL,
  auto_flag_threshold {real} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT uq_plagiarism_settings_teacher UNIQUE (teacher_id),
  CONSTRAINT fk_plagiarism_settings_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {12,
       "observer links: read-only views of a student's progress, kept as a token hash",
       {
           R"(CREATE TABLE observer_links (
  id {id} NOT NULL PRIMARY KEY,
  student_id {id} NOT NULL,
  creator_id {id} NOT NULL,
  token_hash {key} NOT NULL,
  sealed_token {text} NOT NULL,
  expires_at {time} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_observer_links_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_observer_links_creator FOREIGN KEY (creator_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_observer_links_student ON observer_links (student_id, expires_at)",
           "CREATE INDEX ix_observer_links_creator ON observer_links (creator_id)",
       }},
      {13,
       "saved AI settings per user",
       {
           R"(CREATE TABLE user_ai_settings (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  settings {text} NOT NULL,
  api_key_sealed {text} NOT NULL,
  search_api_key_sealed {text} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT uq_user_ai_settings_user UNIQUE (user_id),
  CONSTRAINT fk_user_ai_settings_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {14,
       "receipts of study actions a client may send twice (queued offline), one per user and action id",
       {
           R"(CREATE TABLE action_receipts (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  action_id {key} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT uq_action_receipts UNIQUE (user_id, action_id),
  CONSTRAINT fk_action_receipts_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {15,
       "work shared for peer review, review details, mentors and mentoring sessions",
       {
           R"(CREATE TABLE peer_submissions (
  id {id} NOT NULL PRIMARY KEY,
  author_id {id} NOT NULL,
  title {text} NOT NULL,
  description {text} NOT NULL,
  type {key} NOT NULL,
  content {text} NOT NULL,
  due_date {time},
  status {key} NOT NULL,
  submitted_at {time} NOT NULL,
  CONSTRAINT fk_peer_submissions_author FOREIGN KEY (author_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_peer_submissions_submitted_at ON peer_submissions (submitted_at)",
           "CREATE INDEX ix_peer_submissions_author_id ON peer_submissions (author_id)",
           // Text columns take no literal default on MySQL: a missing list reads as empty.
           "ALTER TABLE peer_reviews ADD COLUMN strengths {text}",
           "ALTER TABLE peer_reviews ADD COLUMN improvements {text}",
           "ALTER TABLE peer_reviews ADD COLUMN is_anonymous {bool} NOT NULL DEFAULT 0",
           "ALTER TABLE peer_reviews ADD COLUMN helpful {int} NOT NULL DEFAULT 0",
           "CREATE INDEX ix_peer_reviews_reviewer_id ON peer_reviews (reviewer_id)",
           R"(CREATE TABLE mentor_profiles (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  subjects {text} NOT NULL,
  grade {text} NOT NULL,
  bio {text} NOT NULL,
  availability {text} NOT NULL,
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT uq_mentor_profiles_user UNIQUE (user_id),
  CONSTRAINT fk_mentor_profiles_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           R"(CREATE TABLE mentoring_sessions (
  id {id} NOT NULL PRIMARY KEY,
  mentor_id {id} NOT NULL,
  mentee_id {id} NOT NULL,
  subject {text} NOT NULL,
  topic {text} NOT NULL,
  preferred_time {text} NOT NULL,
  scheduled_at {time} NOT NULL,
  duration {int} NOT NULL,
  status {key} NOT NULL,
  notes {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_mentoring_sessions_mentor FOREIGN KEY (mentor_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_mentoring_sessions_mentee FOREIGN KEY (mentee_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_mentoring_sessions_mentee ON mentoring_sessions (mentee_id, scheduled_at)",
           "CREATE INDEX ix_mentoring_sessions_mentor ON mentoring_sessions (mentor_id)",
       }},
      {16, "full-text search over materials", {}, material_search_index},
      {17,
       "group roles, subjects and member limits; group messages, assignments, presence and join attempts",
       {
           "ALTER TABLE study_groups ADD COLUMN subject {text}",
           "UPDATE study_groups SET subject = ''",
           "ALTER TABLE study_groups ADD COLUMN max_members {int}",
           "ALTER TABLE group_members ADD COLUMN role {key} NOT NULL DEFAULT 'member'",
           "ALTER TABLE group_members ADD COLUMN joined_at {time} NOT NULL DEFAULT 0",
           // Until now the creator was the only one who could own a group.
           R"(UPDATE group_members SET role = 'owner' WHERE EXISTS (
  SELECT 1 FROM study_groups g WHERE g.id = group_members.group_id AND g.teacher_id = group_members.student_id))",
           R"(UPDATE group_members SET joined_at = (
  SELECT g.created_at FROM study_groups g WHERE g.id = group_members.group_id))",
           R"(CREATE TABLE group_messages (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  user_id {id} NOT NULL,
  content {text} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_group_messages_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_messages_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_messages_group ON group_messages (group_id, created_at)",
           "CREATE INDEX ix_group_messages_user_id ON group_messages (user_id)",
           R"(CREATE TABLE group_assignments (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  quiz_id {id},
  title {text} NOT NULL,
  course_id {id},
  creator_id {id} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT fk_group_assignments_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_assignments_quiz FOREIGN KEY (quiz_id) REFERENCES quizzes (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_assignments_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_assignments_creator FOREIGN KEY (creator_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_assignments_group ON group_assignments (group_id, created_at)",
           "CREATE INDEX ix_group_assignments_quiz_id ON group_assignments (quiz_id)",
           "CREATE INDEX ix_group_assignments_course_id ON group_assignments (course_id)",
           "CREATE INDEX ix_group_assignments_creator_id ON group_assignments (creator_id)",
           R"(CREATE TABLE group_activities (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  user_id {id} NOT NULL,
  activity_type {key} NOT NULL,
  happened_at {time} NOT NULL,
  CONSTRAINT uq_group_activities_group_user UNIQUE (group_id, user_id),
  CONSTRAINT fk_group_activities_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_activities_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_activities_user_id ON group_activities (user_id)",
           R"(CREATE TABLE group_join_attempts (
  user_id {id} NOT NULL,
  day {time} NOT NULL,
  calls {int} NOT NULL,
  CONSTRAINT pk_group_join_attempts PRIMARY KEY (user_id, day),
  CONSTRAINT fk_group_join_attempts_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {18,
       "canvas elements keep the drawing's object id and a freehand path's commands",
       {
           "ALTER TABLE canvas_elements ADD COLUMN object_id {key}",
           "ALTER TABLE canvas_elements ADD COLUMN path_data {text}",
       }},
      {19,
       "video materials: live sessions with their conference room, recordings with length and preview",
       {
           R"(CREATE TABLE video_sessions (
  id {id} NOT NULL PRIMARY KEY,
  material_id {id} NOT NULL,
  is_live {bool} NOT NULL,
  meeting_id {key},
  duration {int},
  thumbnail_url {text},
  created_at {time} NOT NULL,
  CONSTRAINT uq_video_sessions_material UNIQUE (material_id),
  CONSTRAINT uq_video_sessions_meeting UNIQUE (meeting_id),
  CONSTRAINT fk_video_sessions_material FOREIGN KEY (material_id) REFERENCES materials (id) ON DELETE CASCADE
){table})",
       }},
      {20,
       "curriculum subjects and units, and the unit a material or quiz was made for",
       {
           R"(CREATE TABLE curriculum_subjects (
  id {id} NOT NULL PRIMARY KEY,
  code {key} NOT NULL,
  name {text} NOT NULL,
  position {int} NOT NULL,
  CONSTRAINT uq_curriculum_subjects_code UNIQUE (code)
){table})",
           R"(INSERT INTO curriculum_subjects (id, code, name, position) VALUES
 ('subject-mathematics', 'mathematics', 'Mathematics', 1),
 ('subject-science', 'science', 'Science', 2),
 ('subject-english', 'english', 'English', 3),
 ('subject-history', 'history', 'History', 4),
 ('subject-geography', 'geography', 'Geography', 5),
 ('subject-biology', 'biology', 'Biology', 6),
 ('subject-chemistry', 'chemistry', 'Chemistry', 7),
 ('subject-physics', 'physics', 'Physics', 8),
 ('subject-computer-science', 'computer-science', 'Computer Science', 9),
 ('subject-art', 'art', 'Art', 10),
 ('subject-music', 'music', 'Music', 11),
 ('subject-physical-education', 'physical-education', 'Physical Education', 12),
 ('subject-civics', 'civics', 'Civics', 13),
 ('subject-economics', 'economics', 'Economics', 14),
 ('subject-foreign-languages', 'foreign-languages', 'Foreign Languages', 15))",
           R"(CREATE TABLE curriculum_topics (
  id {id} NOT NULL PRIMARY KEY,
  teacher_id {id} NOT NULL,
  subject_code {key} NOT NULL,
  name {text} NOT NULL,
  description {text} NOT NULL,
  learning_objectives {text} NOT NULL,
  start_date {key},
  end_date {key},
  difficulty {key},
  grade_level_id {key},
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT fk_curriculum_topics_teacher FOREIGN KEY (teacher_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_curriculum_topics_subject FOREIGN KEY (subject_code) REFERENCES curriculum_subjects (code)
){table})",
           "CREATE INDEX ix_curriculum_topics_teacher ON curriculum_topics (teacher_id, subject_code)",
       },
       unit_links},
      {21,
       "study-group goals with their assignees; a group's subject is never NULL",
       {
           R"(CREATE TABLE group_goals (
  id {id} NOT NULL PRIMARY KEY,
  group_id {id} NOT NULL,
  title {text} NOT NULL,
  description {text} NOT NULL,
  target {real} NOT NULL,
  progress {real} NOT NULL,
  deadline {time} NOT NULL,
  completed_at {time},
  completed_by {id},
  created_at {time} NOT NULL,
  updated_at {time} NOT NULL,
  CONSTRAINT fk_group_goals_group FOREIGN KEY (group_id) REFERENCES study_groups (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_goals_completed_by FOREIGN KEY (completed_by) REFERENCES users (id) ON DELETE SET NULL
){table})",
           "CREATE INDEX ix_group_goals_group ON group_goals (group_id, created_at)",
           "CREATE INDEX ix_group_goals_completed_by ON group_goals (completed_by)",
           R"(CREATE TABLE group_goal_assignees (
  id {id} NOT NULL PRIMARY KEY,
  goal_id {id} NOT NULL,
  user_id {id} NOT NULL,
  CONSTRAINT uq_group_goal_assignees UNIQUE (goal_id, user_id),
  CONSTRAINT fk_group_goal_assignees_goal FOREIGN KEY (goal_id) REFERENCES group_goals (id) ON DELETE CASCADE,
  CONSTRAINT fk_group_goal_assignees_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_group_goal_assignees_user_id ON group_goal_assignees (user_id)",
           // Rows made before the subject existed, or by writers that left it out.
           "UPDATE study_groups SET subject = '' WHERE subject IS NULL",
       }},
      {22,
       "consent for relationships: teacher accounts awaiting approval, course invitations, join codes",
       {
           "ALTER TABLE users ADD COLUMN awaiting_approval {bool} NOT NULL DEFAULT 0",
           // A student's teacher used to be set by whoever enrolled them first. Such a link may not
           // have been chosen by an administrator, so it grants nothing now: it is kept aside (the
           // administrators can confirm it) and the student has no responsible teacher until then.
           "ALTER TABLE users ADD COLUMN former_teacher_id {id}",
           R"(UPDATE users SET former_teacher_id = teacher_id WHERE teacher_id IS NOT NULL AND EXISTS (
  SELECT 1 FROM course_enrollments e JOIN courses c ON c.id = e.course_id
  WHERE e.student_id = users.id AND c.teacher_id = users.teacher_id))",
           "UPDATE users SET teacher_id = NULL WHERE former_teacher_id IS NOT NULL",
           // Join codes now admit students; codes stored before nobody made, so none of them admits.
           "UPDATE courses SET join_code = NULL",
           "CREATE UNIQUE INDEX ux_courses_join_code ON courses (join_code)",
           R"(CREATE TABLE course_invitations (
  id {id} NOT NULL PRIMARY KEY,
  course_id {id} NOT NULL,
  student_id {id} NOT NULL,
  invited_by {id},
  status {key} NOT NULL,
  created_at {time} NOT NULL,
  CONSTRAINT uq_course_invitations UNIQUE (course_id, student_id),
  CONSTRAINT fk_course_invitations_course FOREIGN KEY (course_id) REFERENCES courses (id) ON DELETE CASCADE,
  CONSTRAINT fk_course_invitations_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE,
  CONSTRAINT fk_course_invitations_inviter FOREIGN KEY (invited_by) REFERENCES users (id) ON DELETE SET NULL
){table})",
           "CREATE INDEX ix_course_invitations_student ON course_invitations (student_id, status)",
           R"(CREATE TABLE course_join_attempts (
  user_id {id} NOT NULL,
  day {time} NOT NULL,
  calls {int} NOT NULL,
  CONSTRAINT pk_course_join_attempts PRIMARY KEY (user_id, day),
  CONSTRAINT fk_course_join_attempts_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
      {23,
       "when a study-room seat's holder was last seen; seats taken earlier count as long unseen",
       {
           "ALTER TABLE study_room_participants ADD COLUMN last_seen_at {time} NOT NULL DEFAULT 0",
           "CREATE INDEX ix_study_room_participants_last_seen ON study_room_participants (last_seen_at)",
       }},
      {24,
       "sessions ended on one device, kept until their tokens run out",
       {
           R"(CREATE TABLE ended_sessions (
  session_id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  until_at {time} NOT NULL,
  CONSTRAINT fk_ended_sessions_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_ended_sessions_user ON ended_sessions (user_id, until_at)",
       }},
      {26,
       "flashcard memory model: deck schedule settings, card memory, the review log, fitted parameters",
       {
           "ALTER TABLE flashcard_decks ADD COLUMN scheduler {key} NOT NULL DEFAULT 'fsrs'",
           "ALTER TABLE flashcard_decks ADD COLUMN desired_retention {real} NOT NULL DEFAULT 0.9",
           "ALTER TABLE flashcard_decks ADD COLUMN maximum_interval {int} NOT NULL DEFAULT 36500",
           "ALTER TABLE flashcard_decks ADD COLUMN exact_intervals {bool} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcard_decks ADD COLUMN learning_steps {key} NOT NULL DEFAULT '1 10'",
           "ALTER TABLE flashcard_decks ADD COLUMN relearning_steps {key} NOT NULL DEFAULT '10'",
           "ALTER TABLE flashcard_decks ADD COLUMN new_cards_per_day {int} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcards ADD COLUMN tags {key} NOT NULL DEFAULT ''",
           // Cards keep their ease and interval; their memory state is derived from those when first read.
           "ALTER TABLE flashcard_reviews ADD COLUMN memory_state {key}",
           "ALTER TABLE flashcard_reviews ADD COLUMN memory_step {int} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcard_reviews ADD COLUMN stability {real} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcard_reviews ADD COLUMN memory_difficulty {real} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcard_reviews ADD COLUMN lapses {int} NOT NULL DEFAULT 0",
           "ALTER TABLE flashcard_reviews ADD COLUMN reps {int} NOT NULL DEFAULT 0",
           R"(CREATE TABLE flashcard_review_logs (
  id {id} NOT NULL PRIMARY KEY,
  flashcard_id {id} NOT NULL,
  student_id {id} NOT NULL,
  reviewed_at {time} NOT NULL,
  rating {int} NOT NULL,
  state_before {key} NOT NULL,
  elapsed_days {int} NOT NULL,
  duration_ms {int},
  CONSTRAINT fk_flashcard_review_logs_card FOREIGN KEY (flashcard_id) REFERENCES flashcards (id) ON DELETE CASCADE,
  CONSTRAINT fk_flashcard_review_logs_student FOREIGN KEY (student_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
           "CREATE INDEX ix_flashcard_review_logs_card ON flashcard_review_logs (flashcard_id, reviewed_at)",
           "CREATE INDEX ix_flashcard_review_logs_student ON flashcard_review_logs (student_id, reviewed_at)",
           R"(CREATE TABLE flashcard_parameters (
  id {id} NOT NULL PRIMARY KEY,
  user_id {id} NOT NULL,
  parameters {text} NOT NULL,
  review_count {int} NOT NULL,
  loss_before {real} NOT NULL,
  loss_after {real} NOT NULL,
  fitted_at {time} NOT NULL,
  CONSTRAINT uq_flashcard_parameters_user UNIQUE (user_id),
  CONSTRAINT fk_flashcard_parameters_user FOREIGN KEY (user_id) REFERENCES users (id) ON DELETE CASCADE
){table})",
       }},
  };
  // New entries belong at the end of the list, because statements rely on what earlier ones made:
  // a referenced table must come first, as quizzes in version 5 does for group_assignments in 17.
  // A NOT NULL column added to a table with rows needs a default; text columns are added as
  // nullable instead. Within version 22 the order matters too: former_teacher_id is filled before
  // teacher_id is cleared, because the second UPDATE picks its rows by the result of the first and
  // the old link would otherwise be lost.
  return all;
}

// Gives the SQL text for each placeholder in one dialect. The three tables hold the same eight
// names and must stay that way: render copies an unknown placeholder unchanged, so a name missing
// from one table would leave braces in the SQL of that dialect alone. The flavor matters only for
// MySQL; the other two dialects ignore it.
std::map<std::string, std::string> type_names(Dialect dialect, MySqlFlavor flavor) {
  switch (dialect) {
    case Dialect::Postgres:
      // Truth values are SMALLINT because the shared statements write DEFAULT 0 and DEFAULT 1,
      // which PostgreSQL refuses for a BOOLEAN column. Instants need 64 bits: milliseconds since
      // 1970 are above 1,700,000,000,000 today, while a 32-bit INTEGER ends at 2,147,483,647. The
      // version counter in data_versions uses {time} too, simply as a 64-bit number.
      return {{"id", "VARCHAR(64)"},        {"key", "VARCHAR(255)"}, {"text", "TEXT"},   {"int", "INTEGER"},
              {"real", "DOUBLE PRECISION"}, {"bool", "SMALLINT"},    {"time", "BIGINT"}, {"table", ""}};
    case Dialect::MySql: {
      // Binary, no-pad collation: e-mails and codes compare exactly, as in the other dialects.
      const std::string collation = flavor == MySqlFlavor::MariaDb ? "utf8mb4_nopad_bin" : "utf8mb4_0900_bin";
      // Indexed texts need a bounded type, as MySQL cannot index a LONGTEXT without a prefix
      // length. With up to four bytes per character a {key} takes at most 1020 bytes, below
      // InnoDB's limit of 3072 for an index key in its default row format. Free texts are LONGTEXT
      // because TEXT ends at 65,535 bytes, less than the 100,000 characters the search alone may
      // take from one material. InnoDB is named because the schema depends on foreign keys, which
      // not all MySQL engines enforce.
      return {
          {"id", "VARCHAR(64)"}, {"key", "VARCHAR(255)"},
          {"text", "LONGTEXT"},  {"int", "INT"},
          {"real", "DOUBLE"},    {"bool", "TINYINT"},
          {"time", "BIGINT"},    {"table", " ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=" + collation}};
    }
    case Dialect::Sqlite:
      // Leaves the switch for the return below, which holds the SQLite types and also answers for
      // a value outside the enumeration.
      break;
  }
  // SQLite stores integers in up to 64 bits whatever the column is called, so {int}, {bool} and
  // {time} can share one type. A TEXT primary key may hold NULL in SQLite unless the column says
  // otherwise, which is why the shared statements write NOT NULL next to PRIMARY KEY.
  return {{"id", "TEXT"},   {"key", "TEXT"},     {"text", "TEXT"},    {"int", "INTEGER"},
          {"real", "REAL"}, {"bool", "INTEGER"}, {"time", "INTEGER"}, {"table", ""}};
}

// Replaces {name} by its text from types in a single pass; inserted text is not scanned again.
// With the PostgreSQL types, "email {key} NOT NULL" becomes "email VARCHAR(255) NOT NULL". Braces
// around an unknown name, or one never closed, are copied as they are and raise no error, so a
// misspelled placeholder shows up only when the database rejects the statement. The source must be
// a valid, zero-terminated string.
std::string render(const char* source, const std::map<std::string, std::string>& types) {
  std::string out;
  for (const char* p = source; *p;) {
    if (*p == '{') {
      // The name runs up to the next closing brace or to the end of the string, whichever comes
      // first; the test for the terminator keeps the search inside the string.
      const char* end = p + 1;
      while (*end && *end != '}') ++end;
      auto found = types.find(std::string(p + 1, end));
      // Both conditions are needed: without the first, a known name at the very end of the string,
      // such as "{id" with no closing brace, would be replaced too, and p would then be set beyond
      // the terminator.
      if (*end == '}' && found != types.end()) {
        out += found->second;
        p = end + 1;
        continue;
      }
    }
    // Taken for ordinary characters and for an opening brace that starts no known placeholder.
    // Only that one character is passed over, so a placeholder right after it is still found: in
    // "{x{id}" the name "x{id" is unknown, "{x" is copied, and then {id} is replaced.
    out += *p++;
  }
  return out;
}

}  // namespace

// Versions, names and their order are the same for all dialects; only the statements differ. The
// caller owns the returned list, and changing it does not affect the shared source list.
// Statements have to be run in the order given, both across the versions and within one.
std::vector<Migration> migrations_for(Dialect dialect, MySqlFlavor flavor) {
  // The type names depend only on the arguments, so one lookup table serves all statements of the
  // call.
  const auto types = type_names(dialect, flavor);
  std::vector<Migration> out;
  for (const auto& source : sources()) {
    // The statement list starts empty and is filled in two steps below. For version 16, which has
    // no shared statements, only the second step adds something.
    Migration m{source.version, source.name, {}};
    // Shared statements come first: the dialect's own ones build on them, as the triggers of
    // version 4 need data_versions and the links of version 20 need curriculum_topics.
    for (const char* statement : source.statements) m.statements.push_back(render(statement, types));
    // Set for versions 4, 16 and 20 and null for the others, so it must be tested before the call.
    // These functions receive the dialect but not the flavor, so MySQL and MariaDB get the same
    // text from them.
    if (source.dialect_statements) {
      // These statements are added without going through render, so their functions must write
      // real type names and not placeholders. The list is a temporary that lives until the loop
      // ends, which makes it fine to move the strings out of it.
      for (auto& statement : source.dialect_statements(dialect)) m.statements.push_back(std::move(statement));
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace tavrel::model
