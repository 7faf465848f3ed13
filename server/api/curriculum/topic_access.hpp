#pragma once
// A curriculum unit belongs to the teacher who planned it: only they read, change or attach work to it.
#include <string>

#include "api/services.hpp"
#include "model/curriculum.hpp"

namespace tavrel::api {

// The unit named by `topic_id` when `user_id` planned it: 404 "Topic not found" (no such unit),
// 403 "Forbidden" (someone else's). `db` is the store's or a transaction's connection.
model::CurriculumTopic require_own_topic(model::Database& db, const std::string& user_id,
                                         const std::string& topic_id);

}  // namespace tavrel::api
