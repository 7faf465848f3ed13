#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// What teachers see of their students' progress and how they act on it:
// GET /api/teacher/struggling-students, GET /api/teacher/insights,
// GET /api/teacher/interventions/risk-radar?courseId=, POST /api/teacher/interventions/remedial,
// GET /api/teacher/nudge-templates and POST /api/teacher/send-nudge.
// A teacher sees and reaches only the students of their own courses; an administrator every course.
void register_teacher_insights(http::Router& router, Services& services);

}  // namespace tavrel::api
