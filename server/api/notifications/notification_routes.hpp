#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// The caller's own notifications: GET and DELETE /api/notifications, POST /api/notifications/read-all,
// POST /api/notifications/{id}/read, DELETE /api/notifications/{id}.
void register_notifications(http::Router& router, Services& services);

}  // namespace tavrel::api
