#pragma once
// The teachers' curriculum plans: the fixed list of subjects and the units (topics) a teacher plans in
// them. Materials and quizzes name the unit they were made for (Material::topicId, Quiz::topicId).
#include <boost/json/object.hpp>

#include <optional>
#include <string>

#include "model/repository.hpp"
#include "model/table.hpp"
#include "model/time.hpp"

namespace tavrel::model {

// A subject units are planned in; seeded by the migration, in `position` order.
struct CurriculumSubject {
  std::string id;
  std::string code;
  std::string name;
  int position = 0;
  static const Table<CurriculumSubject>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

// One unit of a teacher's plan. `startDate` and `endDate` are calendar days "YYYY-MM-DD": a unit runs
// over school days, not instants, so a day never shifts with the viewer's time zone.
struct CurriculumTopic {
  std::string id;
  std::string teacherId;
  std::string subjectCode;
  std::string name;
  std::string description;
  std::string learningObjectives;
  std::optional<std::string> startDate;
  std::optional<std::string> endDate;
  std::optional<std::string> difficulty;
  std::optional<std::string> gradeLevelId;
  Timestamp createdAt{};
  Timestamp updatedAt{};
  static const Table<CurriculumTopic>& table();
  boost::json::object to_json(boost::json::storage_ptr sp = {}) const;
};

inline Repository<CurriculumSubject> curriculumSubjects(Database& db) {
  return Repository<CurriculumSubject>(db);
}
inline Repository<CurriculumTopic> curriculumTopics(Database& db) {
  return Repository<CurriculumTopic>(db);
}

}  // namespace tavrel::model
