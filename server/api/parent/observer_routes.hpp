#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// Observer links: POST /api/parent/observer/create (a parent for a linked child, a teacher for a
// student they manage, an administrator for any student), GET /api/teacher/observer-links (the
// caller's unexpired links), DELETE /api/teacher/observer-links/{id} (only by its creator), and
// POST /api/parent/observer/view, the read-only progress a valid link opens without any session.
void register_observer_links(http::Router& router, Services& services);

}  // namespace tavrel::api
