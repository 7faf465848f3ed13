#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/teacher/ai for teachers and administrators: { type: "chat", message } answers `reply`;
// { type: "generate-task", topic, difficulty, questionType } answers `task`; { type: "analyze-class" }
// answers `summary`, written from class-wide figures of the caller's own students. The model is
// called on the AI call threads.
void register_teacher_ai(http::Router& router, Services& services);

}  // namespace tavrel::api
