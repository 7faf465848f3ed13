#include "model/teaching.hpp"

namespace tavrel::model {

const Table<Quiz>& Quiz::table() {
  static const Table<Quiz> t(
      "quizzes",
      {column("id", &Quiz::id), column("title", &Quiz::title), column("questions", &Quiz::questions),
       column("courseId", &Quiz::courseId), column("teacherId", &Quiz::teacherId),
       column("createdAt", &Quiz::createdAt), column("topicId", &Quiz::topicId)},
      &Quiz::createdAt);
  return t;
}

const Table<CourseTask>& CourseTask::table() {
  static const Table<CourseTask> t(
      "course_tasks",
      {column("id", &CourseTask::id), column("courseId", &CourseTask::courseId), column("title", &CourseTask::title),
       column("description", &CourseTask::description), column("dueDate", &CourseTask::dueDate),
       column("creatorId", &CourseTask::creatorId), column("createdAt", &CourseTask::createdAt)},
      &CourseTask::createdAt);
  return t;
}

const Table<StoredFile>& StoredFile::table() {
  static const Table<StoredFile> t(
      "stored_files",
      {column("id", &StoredFile::id), column("storageName", &StoredFile::storageName),
       column("ownerId", &StoredFile::ownerId), column("mediaType", &StoredFile::mediaType),
       column("fileName", &StoredFile::fileName), column("sizeBytes", &StoredFile::sizeBytes),
       column("materialId", &StoredFile::materialId), column("createdAt", &StoredFile::createdAt)},
      &StoredFile::createdAt);
  return t;
}

const Table<RemedialAssignment>& RemedialAssignment::table() {
  static const Table<RemedialAssignment> t(
      "remedial_assignments",
      {column("id", &RemedialAssignment::id), column("courseId", &RemedialAssignment::courseId),
       column("studentId", &RemedialAssignment::studentId), column("teacherId", &RemedialAssignment::teacherId),
       column("day", &RemedialAssignment::day), column("reason", &RemedialAssignment::reason),
       column("createdAt", &RemedialAssignment::createdAt)},
      &RemedialAssignment::createdAt);
  return t;
}

const Table<PlagiarismSettings>& PlagiarismSettings::table() {
  static const Table<PlagiarismSettings> t(
      "plagiarism_settings",
      {column("id", &PlagiarismSettings::id), column("teacherId", &PlagiarismSettings::teacherId),
       column("sensitivity", &PlagiarismSettings::sensitivity),
       column("checkAcademic", &PlagiarismSettings::checkAcademic), column("checkWeb", &PlagiarismSettings::checkWeb),
       column("checkSubmissions", &PlagiarismSettings::checkSubmissions),
       column("autoFlagThreshold", &PlagiarismSettings::autoFlagThreshold),
       column("updatedAt", &PlagiarismSettings::updatedAt)},
      nullptr, &PlagiarismSettings::updatedAt);
  return t;
}

boost::json::object Quiz::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CourseTask::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object RemedialAssignment::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object PlagiarismSettings::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object StoredFile::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
