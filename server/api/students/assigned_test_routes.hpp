#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// DELETE /api/students/assigned-tests (the caller's own assignment) and
// GET /api/students/assigned-tests/submit?resultId=<assignmentId> (whether its analysis is done).
void register_assigned_test_actions(http::Router& router, Services& services);

}  // namespace tavrel::api
