#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/teacher/plagiarism-settings (the caller's stored settings, or the defaults) and PUT (checks
// every field it is given and stores them; fields left out keep their value).
void register_plagiarism_settings(http::Router& router, Services& services);

}  // namespace tavrel::api
