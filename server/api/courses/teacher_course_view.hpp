#pragma once
// What teachers see of and do with their own courses.
#include <optional>
#include <string>

#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The teacher's own courses, oldest first, each with `enrollments`, `materials` and `quizzes`; with a
// search term only those whose title or description holds it.
http::Response own_courses_with_content(Services& services, const std::string& teacher_id,
                                        const std::optional<std::string>& term = std::nullopt);

// PUT /api/courses { id, title, description }: the course's teacher or an administrator renames it.
void register_course_updates(http::Router& router, Services& services);

}  // namespace tavrel::api
