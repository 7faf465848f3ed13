#pragma once
// What teachers add to their courses beyond materials: quizzes, tasks, and the files uploaded with
// materials. Reached through the free accessors below, on the store or inside a transaction.
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

// A quiz a teacher prepared for a course; `questions` is the question list as one JSON array text.
struct Quiz {
  std::string id;
  std::string title;
  std::string questions = "[]";
  std::optional<std::string> courseId;
  std::string teacherId;
  Timestamp createdAt{};
  std::optional<std::string> topicId;  // the curriculum unit it was made for, if any
  static const Table<Quiz>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A task a teacher set in a course; `dueDate` is a calendar day "YYYY-MM-DD" or null.
struct CourseTask {
  std::string id;
  std::string courseId;
  std::string title;
  std::string description;
  std::optional<std::string> dueDate;
  std::string creatorId;
  Timestamp createdAt{};
  static const Table<CourseTask>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A file uploaded with a material, kept under a server-made name in the upload folder. `ownerId`
// is the uploader whose quota it counts against.
struct StoredFile {
  std::string id;
  std::string storageName;  // the file's name inside the upload folder
  std::string ownerId;
  std::string mediaType;  // judged from the content
  std::string fileName;   // the name it was uploaded with, for downloads
  int sizeBytes = 0;
  std::optional<std::string> materialId;
  Timestamp createdAt{};
  static const Table<StoredFile>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// Extra work a teacher gave a student who fell behind in a course: one per student, course and
// calendar day "YYYY-MM-DD" (a unique key), so repeated or concurrent assignments on a day add nothing.
struct RemedialAssignment {
  std::string id;
  std::string courseId;
  std::string studentId;
  std::string teacherId;
  std::string day;
  std::string reason;  // what the at-risk rule saw when it was given
  Timestamp createdAt{};
  static const Table<RemedialAssignment>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// A teacher's plagiarism-check settings: one row per teacher (a unique key on teacherId).
struct PlagiarismSettings {
  std::string id;
  std::string teacherId;
  int sensitivity = 75;  // per cent
  bool checkAcademic = true;
  bool checkWeb = true;
  bool checkSubmissions = true;
  double autoFlagThreshold = 60;  // originality per cent below which a submission is flagged
  Timestamp updatedAt{};
  static const Table<PlagiarismSettings>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// `db` is the store's or a transaction's connection (Repositories::database()).
inline Repository<Quiz> quizzes(Database& db) { return Repository<Quiz>(db); }
inline Repository<CourseTask> courseTasks(Database& db) { return Repository<CourseTask>(db); }
inline Repository<RemedialAssignment> remedialAssignments(Database& db) { return Repository<RemedialAssignment>(db); }
inline Repository<PlagiarismSettings> plagiarismSettings(Database& db) { return Repository<PlagiarismSettings>(db); }
inline Repository<StoredFile> storedFiles(Database& db) { return Repository<StoredFile>(db); }

}  // namespace tavrel::model
