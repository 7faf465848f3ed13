#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// Practice tests of the caller: POST /api/students/fake-tests/generate, GET /api/students/fake-tests,
// GET /api/students/fake-tests/{id} and POST /api/students/fake-tests/submit (graded and stored).
void register_fake_tests(http::Router& router, Services& services);

}  // namespace tavrel::api
