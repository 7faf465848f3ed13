#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// GET /api/mentoring/mentors (with their online state), PUT and DELETE /api/mentoring/mentors/me (a
// student offers to mentor, or stops), GET and POST /api/mentoring/sessions (the caller's sessions, as
// mentee or mentor; a request for a mentor's offered time).
void register_mentoring(http::Router& router, Services& services);

}  // namespace tavrel::api
