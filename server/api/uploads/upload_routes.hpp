#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/uploads/{id}: an uploaded material file, for the material's course teacher, the students
// enrolled in its course, the student it was given to, its uploader and administrators.
void register_uploads(http::Router& router, Services& services);

}  // namespace tavrel::api
