/*
 * Maps the curriculum's subjects and topics to their tables and gives their JSON form. Each type
 * has one Table, built on the first call and shared afterwards, and both to_json methods leave the
 * work to entity_json.
 */
#include "model/curriculum.hpp"

namespace tavrel::model {

const Table<CurriculumSubject>& CurriculumSubject::table() {
  static const Table<CurriculumSubject> t(
      "curriculum_subjects",
      {column("id", &CurriculumSubject::id), column("code", &CurriculumSubject::code),
       column("name", &CurriculumSubject::name), column("position", &CurriculumSubject::position)});
  return t;
}

const Table<CurriculumTopic>& CurriculumTopic::table() {
  // The last two arguments are the creation and update times, in that order; CurriculumSubject has
  // neither and passes none.
  static const Table<CurriculumTopic> t(
      "curriculum_topics",
      {column("id", &CurriculumTopic::id), column("teacherId", &CurriculumTopic::teacherId),
       column("subjectCode", &CurriculumTopic::subjectCode), column("name", &CurriculumTopic::name),
       column("description", &CurriculumTopic::description),
       column("learningObjectives", &CurriculumTopic::learningObjectives),
       column("startDate", &CurriculumTopic::startDate), column("endDate", &CurriculumTopic::endDate),
       column("difficulty", &CurriculumTopic::difficulty),
       column("gradeLevelId", &CurriculumTopic::gradeLevelId),
       column("createdAt", &CurriculumTopic::createdAt), column("updatedAt", &CurriculumTopic::updatedAt)},
      &CurriculumTopic::createdAt, &CurriculumTopic::updatedAt);
  return t;
}

// The storage pointer is taken by value and moved on, which saves a reference-count change when it
// is a counted one.
boost::json::object CurriculumSubject::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}
boost::json::object CurriculumTopic::to_json(boost::json::storage_ptr sp) const {
  return entity_json(*this, std::move(sp));
}

}  // namespace tavrel::model
