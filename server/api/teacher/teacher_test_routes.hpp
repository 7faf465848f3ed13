#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/teacher/fake-tests/generate (a practice test for chosen students) and
// POST /api/teacher/fake-tests/assign (give it to students, once per student and test).
void register_teacher_tests(http::Router& router, Services& services);

}  // namespace tavrel::api
