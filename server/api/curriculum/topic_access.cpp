/*
 * Loads a curriculum unit for the user who planned it and refuses everyone else, with no exception
 * for administrators. An id of the wrong shape is not looked up and gets the same 404 as an
 * unknown one.
 */
#include "api/curriculum/topic_access.hpp"

#include "api/common/refusal.hpp"
#include "api/common/text_checks.hpp"

namespace tavrel::api {

model::CurriculumTopic require_own_topic(model::Database& db, const std::string& user_id,
                                         const std::string& topic_id) {
  std::optional<model::CurriculumTopic> topic;
  if (looks_like_id(topic_id)) topic = model::curriculumTopics(db).find(topic_id);
  if (!topic) refuse(404, "Topic not found");
  if (topic->teacherId != user_id) refuse(403, "Forbidden");
  return std::move(*topic);
}

}  // namespace tavrel::api
