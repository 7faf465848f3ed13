#pragma once
#include "api/services.hpp"
#include "core/router.hpp"

namespace tavrel::api {

// POST /api/telemetry/jitsi-errors: a signed-in page reports that the conference script failed to load.
// The report is checked and logged (without the room name or anything that identifies the browser's
// session); the answer carries nothing.
void register_telemetry(http::Router& router, Services& services);

}  // namespace tavrel::api
