#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/curriculum/subjects: the subjects units are planned in.
// GET /api/curriculum/topics[?subjectCode=]: the caller's own units, each with the materials and
// quizzes made for it; POST creates a unit, PUT changes one of the caller's units. Teachers and
// administrators only; a unit is only ever its planner's.
void register_curriculum(http::Router& router, Services& services);

}  // namespace tavrel::api
